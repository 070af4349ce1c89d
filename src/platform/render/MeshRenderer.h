#pragma once

#include <cstdint>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace platform {

class RenderSystem;

// Draws a mesh at its object's pose while enabled and active in the hierarchy.
class MeshRenderer final : public Component {
  public:
    MeshRef mesh;
    Material material;

    void Reflect(Reflector& r) override;  // mesh, color, texture, tiling, textureOffset, emission, ...
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class RenderSystem;
    // The world pose and bounding sphere as last gathered, reused while the transform and the mesh
    // stay the same: most of a level never moves.
    struct Placement {
        const Mesh* mesh = nullptr;
        std::uint32_t changeCount = 0;
        bool valid = false;
        Mat4 model;
        Vec3 centre;
        float radius = 0;
    };
    Placement placement_;
};

}  // namespace platform
