#pragma once

#include <array>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Reflection.h"

namespace platform {

class BoxCollider final : public Collider {
  public:
    Vec3 size = Vec3::One();
    void Reflect(Reflector& r) override;

    // The eight corners in world space: corner i lies on the +x, +y and +z sides where bits 0, 1 and
    // 2 of i are set.
    std::array<Vec3, 8> WorldCorners() const;

  protected:
    physics_detail::ShapeDesc Describe() const override;
};

}  // namespace platform
