#pragma once

// One frame's drawing, gathered from the world and handed to the render backend. Engine-internal:
// game code never sees it. Pointers stay valid until the frame is drawn (the same end of frame).

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Rect.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Texture.h"

namespace platform {

// The most lamps that light one drawn thing; past that, those brightest at it win.
constexpr int kMaxItemLights = 8;

// How light fades with distance besides reaching 0 at its range: 1 / (1 + k d²). A spot's beam is
// focused, so it carries much further than a bare bulb's glow: a flashlight lights the far wall.
constexpr float kBulbFalloff = 0.25f;
constexpr float kSpotFalloff = 0.04f;

// The lamps that light one drawn thing, as indices into RenderFrame::lights, in the order they apply.
struct ItemLights {
    std::array<std::uint16_t, kMaxItemLights> index{};
    int count = 0;

    const std::uint16_t* begin() const { return index.data(); }
    const std::uint16_t* end() const { return index.data() + count; }
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Mat4 model = Mat4::Identity();
    ItemLights lights;  // none for an unlit material
    bool outlined = false;
    Color outlineColor;
    float outlineWidth = 0;  // pixels of the scene image
};

struct LightItem {
    LightType type = LightType::Point;
    Vec3 position;
    Vec3 direction{0, 0, 1};  // spot and directional
    Color color = Color::White();
    float intensity = 1;
    float range = 10;
    float cosOuter = 0, cosInner = 0;  // spot cone half-angles, as cosines
};

// Flat-coloured, textured and text triangles. Interface lists are in screen pixels with the origin
// at the bottom left; world-text lists are in metres in the text's own plane.
struct Vertex2D {
    Vec2 position;
    Vec2 uv;
    Color color;
};
struct Batch2D {
    const Texture* texture = nullptr;  // never null: flat colour uses "White"
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};
struct DrawList2D {
    std::vector<Vertex2D> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Batch2D> batches;  // in drawing order; a new batch starts when the texture changes

    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
    // A rectangle with texture coordinates uvMin..uvMax, merged into the last batch when it shares
    // its texture.
    void AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color color, const Texture* texture);
};

struct TextItem {
    Mat4 model = Mat4::Identity();
    bool unlit = true;
    ItemLights lights;  // none when unlit
    DrawList2D glyphs;
};

struct RenderFrame {
    int width = 0, height = 0;  // the screen, pixels

    bool hasCamera = false;
    Mat4 view = Mat4::Identity();        // world to the camera's left-handed view space
    Mat4 projection = Mat4::Identity();  // view space to GL clip space
    Vec3 cameraPosition;
    Color background = Color::Black();
    float nearClip = 0.05f, farClip = 100;

    std::vector<DrawItem> items;  // solid first, then transparent back to front
    std::vector<LightItem> lights;
    std::vector<TextItem> texts;
    Color ambient{0.06f, 0.06f, 0.08f, 1};
    PostProcessProfile post;  // all effects off when the scene has no volume
    float time = 0;           // seconds, for the grain of the screen effect

    DrawList2D overlay;  // the interface: drawn last, at full resolution, over the effects

    void Clear();
};

}  // namespace platform
