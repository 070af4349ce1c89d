#pragma once

#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Mesh.h"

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
};

}  // namespace platform
