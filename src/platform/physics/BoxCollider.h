#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Reflection.h"

namespace platform {

class BoxCollider final : public Collider {
  public:
    Vec3 size = Vec3::One();
    void Reflect(Reflector& r) override;

  protected:
    physics_detail::ShapeDesc Describe() const override;
};

}  // namespace platform
