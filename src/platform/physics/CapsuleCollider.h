#pragma once

#include "platform/physics/Collider.h"
#include "platform/scene/Reflection.h"

namespace platform {

class CapsuleCollider final : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;   // end to end, hemispheres included
    int direction = 1;  // the long axis: 0/1/2 = X/Y/Z
    void Reflect(Reflector& r) override;

  protected:
    physics_detail::ShapeDesc Describe() const override;
};

}  // namespace platform
