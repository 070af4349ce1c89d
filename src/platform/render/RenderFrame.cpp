#include "platform/render/RenderFrame.h"

namespace platform {

void DrawList2D::AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color color, const Texture* texture) {
    if (!texture) {
        // Held here so flat colour keeps a picture even if someone registers another "White".
        static const TextureRef white = Textures::Find("White");
        texture = white.get();
    }
    const auto first = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({min, uvMin, color});
    vertices.push_back({{max.x, min.y}, {uvMax.x, uvMin.y}, color});
    vertices.push_back({max, uvMax, color});
    vertices.push_back({{min.x, max.y}, {uvMin.x, uvMax.y}, color});
    // Counter-clockwise with y up, like every other front face.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices.push_back(first + i);
    if (batches.empty() || batches.back().texture != texture)
        batches.push_back({texture, static_cast<std::uint32_t>(indices.size() - 6), 0});
    batches.back().indexCount += 6;
}

void RenderFrame::Clear() {
    // Lists keep their memory for the next frame.
    width = height = 0;
    hasCamera = false;
    view = projection = Mat4::Identity();
    cameraPosition = Vec3::Zero();
    background = Color::Black();
    nearClip = 0.05f;
    farClip = 100;
    items.clear();
    lights.clear();
    texts.clear();
    ambient = RenderFrame{}.ambient;
    post = PostProcessProfile::Plain();
    time = 0;
    overlay.Clear();
}

}  // namespace platform
