#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Reflection.h"

namespace platform {

// The player's capsule: moved only by Move, which slides along what it hits and climbs steps. It has
// no rigidbody but sits in the world as a kinematic capsule, so triggers see it and rays hit it. The
// capsule stays upright whatever the transform's rotation.
class CharacterController final : public Collider {
  public:
    float height = 2;  // end to end
    float radius = 0.5f;
    float skinWidth = 0.02f;       // the gap kept to surfaces
    float stepOffset = 0.3f;       // the highest step climbed while walking
    float slopeLimit = 45;         // degrees: steeper ground is a wall
    bool detectCollisions = true;  // false: moves through everything and leaves the physics world

    // Written by Move.
    bool isGrounded = false;  // the last move touched something below
    Vec3 velocity;            // the last move's displacement over the frame time
    CollisionFlags collisionFlags = CollisionFlags::None;

    // Moves by `motion` (metres, this frame), stopping at and sliding along what is in the way.
    CollisionFlags Move(Vec3 motion);

    void Reflect(Reflector& r) override;

  protected:
    physics_detail::ShapeDesc Describe() const override;
};

}  // namespace platform
