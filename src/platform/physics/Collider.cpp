/*
 * Puts a collider into the physics world when it is enabled and takes it out when it is disabled
 * or destroyed, with body_ telling whether it is in.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace platform {

Collider::~Collider() {
    // Normally gone already (OnDisable runs before destruction); this covers odd teardown orders.
    if (body_)
        if (PhysicsWorld* physics = gameObject().world().FindSystem<PhysicsWorld>()) physics->Remove(*this);
}

Rigidbody* Collider::GetRigidbody() const {
    // attached_ counts only while body_ is set; outside the physics world the hierarchy is
    // searched instead.
    return body_ ? attached_ : gameObject().GetComponentInParent<Rigidbody>();
}

void Collider::Reflect(Reflector& r) {
    r.field("isTrigger", isTrigger);
    r.field("center", center);
}

void Collider::OnEnable() {
    // System makes the physics world if there is none yet, whereas the removal paths use
    // FindSystem so that teardown never creates one.
    gameObject().world().System<PhysicsWorld>().Add(*this);
}

void Collider::OnDisable() {
    if (!body_) return;
    if (PhysicsWorld* physics = gameObject().world().FindSystem<PhysicsWorld>()) physics->Remove(*this);
}

}  // namespace platform
