#pragma once

#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

class PhysicsWorld;

namespace physics_detail {
struct RigidState;
}  // namespace physics_detail

// A simulated body for the colliders on its object and below. Dynamic bodies are moved by the
// simulation and written back to the transform after each step; kinematic ones follow their transform.
// A dynamic body needs at least one solid collider; its triggers follow it a step behind.
class Rigidbody final : public Component {
  public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    CollisionDetectionMode collisionDetection = CollisionDetectionMode::Discrete;
    Vec3 velocity;         // m/s, read back after each step; writing it sets the body's velocity
    Vec3 angularVelocity;  // radians/s

    // Applied at the next physics step.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Moves there during the next physics step (a kinematic body pushes what is in the way).
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    bool IsSleeping() const;
    void WakeUp();

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    physics_detail::RigidState* state_ = nullptr;
    Vec3 pendingForce_;    // N, as a force over the step
    Vec3 pendingImpulse_;  // N s
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vec3 movePosition_;
    Quat moveRotation_;
};

}  // namespace platform
