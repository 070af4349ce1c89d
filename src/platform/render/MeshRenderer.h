#pragma once

#include <cstdint>

#include "platform/render/LightPicker.h"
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
        std::uint64_t meshId = 0, meshVersion = 0;
        std::uint32_t changeCount = 0;
        bool valid = false;
        Mat4 model;
        Vec3 centre;  // the bounds' sphere, for culling
        float radius = 0;
        Sphere lit;  // the vertices' sphere, for choosing lamps
    };
    Placement placement_;
};

}  // namespace platform
