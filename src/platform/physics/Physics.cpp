/*
 * Forwards the free query functions to the physics world of the current world, looked up afresh on
 * each call. Without one, queries report no hit or an empty list, and syncing does nothing.
 * Reading never creates a physics world; only setting the gravity does.
 */
#include "platform/physics/Physics.h"

#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/World.h"

namespace platform {

namespace {
PhysicsWorld* CurrentPhysics() {
    World* world = World::CurrentOrNull();
    return world ? world->FindSystem<PhysicsWorld>() : nullptr;
}
}  // namespace

namespace Physics {

LayerMask DefaultRaycastLayers() {
    // Clears bit 2 and leaves the other 31 set, which gives the mask 0xFFFFFFFB.
    return {~(1u << 2)};
}

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
             QueryTriggers triggers) {
    PhysicsWorld* physics = CurrentPhysics();
    // With no physics world this returns false before the query runs, and hit keeps what the
    // caller had in it.
    return physics && physics->Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Linecast(Vec3 from, Vec3 to, RaycastHit& hit, LayerMask mask, QueryTriggers triggers) {
    const Vec3 delta = to - from;
    const float length = delta.Magnitude();
    // Points that nearly coincide have no usable direction, so this returns before the division by
    // length below.
    if (length < kEpsilon) return false;
    // The length doubles as the maximum distance, so nothing beyond `to` counts: from (0, 0, 0) to
    // (0, 0, 5) casts along (0, 0, 1) for 5 units.
    return Raycast(from, delta / length, hit, length, mask, triggers);
}

bool Linecast(Vec3 from, Vec3 to, LayerMask mask, QueryTriggers triggers) {
    RaycastHit hit;
    return Linecast(from, to, hit, mask, triggers);
}

bool CheckSphere(Vec3 centre, float radius, LayerMask mask, QueryTriggers triggers) {
    PhysicsWorld* physics = CurrentPhysics();
    return physics && !physics->OverlapSphere(centre, radius, mask, triggers, true).empty();
}

std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, LayerMask mask, QueryTriggers triggers) {
    PhysicsWorld* physics = CurrentPhysics();
    return physics ? physics->OverlapSphere(centre, radius, mask, triggers) : std::vector<Collider*>{};
}

bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                QueryTriggers triggers) {
    PhysicsWorld* physics = CurrentPhysics();
    return physics && physics->SphereCast(origin, radius, direction, hit, maxDistance, mask, triggers);
}

void SyncTransforms() {
    if (PhysicsWorld* physics = CurrentPhysics()) physics->SyncTransforms();
}

Vec3 Gravity() {
    PhysicsWorld* physics = CurrentPhysics();
    // Callers still get a usable downward pull before any collider has brought the physics world
    // into being.
    return physics ? physics->Gravity() : Vec3{0, -9.81f, 0};
}

void SetGravity(Vec3 gravity) {
    // The value is stored in the physics world, so one is made here if needed; unlike the queries,
    // this asks for the current world without a null check and needs one to exist.
    World::Current().System<PhysicsWorld>().SetGravity(gravity);
}

}  // namespace Physics

}  // namespace platform
