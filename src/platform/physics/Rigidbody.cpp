/*
 * Collects forces and target poses on a body and ties the component to its world's PhysicsWorld.
 * Forces and moves only gather in pending fields here, which PhysicsWorld can reach as a friend.
 * Enabling registers the body there and disabling removes it, while sleep queries and wake-ups are
 * passed on only while the body has a state.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/World.h"

namespace platform {

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        // Scaled by the mass at the time of the call: with mass 2, an acceleration of 3 adds a
        // force of 6, and changing the mass later does not rescale it.
        case ForceMode::Acceleration:
            pendingForce_ += force * mass;
            break;
        case ForceMode::Impulse:
            pendingImpulse_ += force;
            break;
        case ForceMode::VelocityChange:
            pendingImpulse_ += force * mass;
            break;
    }
    WakeUp();
}

void Rigidbody::MovePosition(Vec3 position) {
    hasMovePosition_ = true;
    movePosition_ = position;
}

// A second call before the target is used replaces the first, whereas forces add up.
void Rigidbody::MoveRotation(Quat rotation) {
    hasMoveRotation_ = true;
    moveRotation_ = rotation.Normalized();
}

bool Rigidbody::IsSleeping() const {
    if (!state_) return false;
    PhysicsWorld* physics = gameObject().world().FindSystem<PhysicsWorld>();
    return physics && physics->IsSleeping(*this);
}

void Rigidbody::WakeUp() {
    if (!state_) return;
    if (PhysicsWorld* physics = gameObject().world().FindSystem<PhysicsWorld>()) physics->WakeUp(*this);
}

void Rigidbody::Reflect(Reflector& r) {
    r.field("mass", mass);
    r.field("drag", drag);
    r.field("angularDrag", angularDrag);
    r.field("useGravity", useGravity);
    r.field("isKinematic", isKinematic);
    r.field("freezeRotation", freezeRotation);
    r.field("collisionDetection", collisionDetection);
    r.state("velocity", velocity);
    r.state("angularVelocity", angularVelocity);
}

void Rigidbody::OnEnable() {
    gameObject().world().System<PhysicsWorld>().Add(*this);
}

// FindSystem may return null, in which case there is nothing to leave.
void Rigidbody::OnDisable() {
    if (!state_) return;
    if (PhysicsWorld* physics = gameObject().world().FindSystem<PhysicsWorld>()) physics->Remove(*this);
}

DESVELO_COMPONENT(Rigidbody);

}  // namespace platform
