#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Layers.h"
#include "platform/scene/World.h"

namespace platform {

class PhysicsBackend;
class Rigidbody;
using PhysicsId = std::uint32_t;

// The simulation of one World: owns the physics backend, steps it at the fixed rate, keeps it up to
// date with the colliders and bodies, writes back what it simulated and sends trigger and collision
// notifications.
class PhysicsWorld final : public WorldSystem {
  public:
    // Over Bullet (made when first needed).
    explicit PhysicsWorld(World& world);
    PhysicsWorld(World& world, std::unique_ptr<PhysicsBackend> backend);
    PhysicsWorld(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

    // Another backend (tests): only while no collider or body is registered.
    void SetBackend(std::unique_ptr<PhysicsBackend> backend);
    // The id the backend knows a registered collider or rigidbody by; 0 when it is not registered.
    PhysicsId BackendId(const Collider& collider) const;
    PhysicsId BackendId(const Rigidbody& body) const;

    void FixedStep(float deltaTime) override;

    Vec3 Gravity() const;
    void SetGravity(Vec3 gravity);
    // Takes over moved transforms now (queries do it themselves).
    void SyncTransforms();
    // Colliders now in the simulation.
    std::size_t ColliderCount() const;

    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                 QueryTriggers triggers);
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                    LayerMask mask, QueryTriggers triggers);
    std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, LayerMask mask, QueryTriggers triggers,
                                         bool firstOnly = false);

    // The character capsule's view of the world: every collider except triggers and those on or under
    // `ignored`, on every layer. The capsule is upright: centre, radius and the half length of its
    // straight part.
    struct CapsuleHit {
        Vec3 point;
        Vec3 normal;
        float distance = 0;
        Collider* collider = nullptr;
    };
    bool SweepCapsule(Vec3 centre, float radius, float halfLength, Vec3 motion, const Transform& ignored,
                      CapsuleHit& hit);
    // The push that takes the capsule out of what it overlaps, zero when it is clear.
    Vec3 CapsulePushOut(Vec3 centre, float radius, float halfLength, const Transform& ignored);
    // A ray against the same colliders.
    bool CharacterRay(Vec3 origin, Vec3 direction, float maxDistance, const Transform& ignored,
                      RaycastHit& hit);

  private:
    friend class Collider;
    friend class Rigidbody;
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    bool IsSleeping(const Rigidbody& body) const;
    void WakeUp(Rigidbody& body);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
