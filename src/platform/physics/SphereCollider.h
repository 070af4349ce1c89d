/*
 * A ball-shaped collider that adds a radius to Collider and describes itself as a sphere.
 */
#pragma once

#include "platform/physics/Collider.h"
#include "platform/scene/Reflection.h"

namespace platform {

class SphereCollider final : public Collider {
  public:
    float radius = 0.5f;
    void Reflect(Reflector& r) override;

  protected:
    physics_detail::ShapeDesc Describe() const override;
};

}  // namespace platform
