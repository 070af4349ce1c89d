#pragma once

// Colliders, rigid bodies, the character capsule and the physics queries. The simulation runs in the
// world's PhysicsWorld, made when the first collider goes live and stepped at the fixed rate. Colliders
// pick up moved transforms through the transforms' change counters, so thousands of walls that never
// move cost next to nothing per step.
//
// This header declares the queries and brings in every physics class, for code that uses several.

#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Layers.h"

namespace platform {

// Queries over the current world's physics. Each one first takes over moved transforms.
namespace Physics {
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Rays and casts stop this far away, however far they were asked to go.
inline constexpr float kMaxDistance = 1000;

// Every layer but "Ignore Raycast".
LayerMask DefaultRaycastLayers();

// The closest hit along the ray. Colliders the ray starts inside are not hit.
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
             LayerMask mask = DefaultRaycastLayers(), QueryTriggers triggers = QueryTriggers::Ignore);
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
             LayerMask mask = DefaultRaycastLayers(), QueryTriggers triggers = QueryTriggers::Ignore);
// Something between the two points.
bool Linecast(Vec3 from, Vec3 to, LayerMask mask = DefaultRaycastLayers(),
              QueryTriggers triggers = QueryTriggers::Ignore);
bool Linecast(Vec3 from, Vec3 to, RaycastHit& hit, LayerMask mask = DefaultRaycastLayers(),
              QueryTriggers triggers = QueryTriggers::Ignore);
// Something overlapping the sphere.
bool CheckSphere(Vec3 centre, float radius, LayerMask mask = DefaultRaycastLayers(),
                 QueryTriggers triggers = QueryTriggers::Ignore);
// Every collider overlapping the sphere, each once.
std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, LayerMask mask = LayerMask::Everything(),
                                     QueryTriggers triggers = QueryTriggers::Ignore);
// The first contact of a sphere swept along the ray: the point and normal on the surface hit and the
// distance the sphere travelled. Colliders the sphere starts in are not hit.
bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                LayerMask mask = DefaultRaycastLayers(), QueryTriggers triggers = QueryTriggers::Ignore);
void SyncTransforms();
Vec3 Gravity();
void SetGravity(Vec3 gravity);
}  // namespace Physics

}  // namespace platform
