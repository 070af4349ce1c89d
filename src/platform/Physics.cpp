/*
 * Connects the collider, rigidbody and character components to the world's PhysicsWorld, which
 * does the simulating. Enabling a component adds it and disabling removes it; a non-null body_ or
 * state_ marks one that is currently in. Colliders describe their shape through Describe, while a
 * Rigidbody gathers forces and move targets for the next step. The free functions in Physics
 * forward to the current world's simulation and give a neutral answer when there is none.
 */
#include "platform/Physics.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace platform {

const EnumInfo EnumNames<CollisionDetectionMode>::info{{
    {"Discrete", static_cast<int>(CollisionDetectionMode::Discrete)},
    {"Continuous", static_cast<int>(CollisionDetectionMode::Continuous)},
}};

// ---------------------------------------------------------------- colliders

Collider::~Collider() {
    // Normally gone already (OnDisable runs before destruction); this covers odd teardown orders.
    if (body_)
        if (PhysicsWorld* physics = gameObject().world().FindSystem<PhysicsWorld>()) physics->Remove(*this);
}

Rigidbody* Collider::GetRigidbody() const {
    // Once in the simulation, the body recorded there is used, which is null for a static
    // collider. Before that, the hierarchy is searched.
    return body_ ? attached_ : gameObject().GetComponentInParent<Rigidbody>();
}

void Collider::Reflect(Reflector& r) {
    r.field("isTrigger", isTrigger);
    r.field("center", center);
}

void Collider::OnEnable() {
    // System makes the physics world if needed. The removal paths use FindSystem instead, so that
    // teardown doesn't create one just to remove something from it.
    gameObject().world().System<PhysicsWorld>().Add(*this);
}

void Collider::OnDisable() {
    // A null body_ means the collider was never taken in or is already out, so repeated calls do
    // nothing.
    if (!body_) return;
    if (PhysicsWorld* physics = gameObject().world().FindSystem<PhysicsWorld>()) physics->Remove(*this);
}

void BoxCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.field("size", size);
}

physics_detail::ShapeDesc BoxCollider::Describe() const {
    physics_detail::ShapeDesc d;
    d.kind = physics_detail::ShapeKind::Box;
    d.trigger = isTrigger;
    d.center = center;
    d.size = size;
    return d;
}

void SphereCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.field("radius", radius);
}

physics_detail::ShapeDesc SphereCollider::Describe() const {
    physics_detail::ShapeDesc d;
    d.kind = physics_detail::ShapeKind::Sphere;
    d.trigger = isTrigger;
    d.center = center;
    // Only x carries meaning for a sphere. The unused parts stay 0, so that comparing two
    // descriptions reacts to real changes only.
    d.size = {radius, 0, 0};
    return d;
}

void CapsuleCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.field("radius", radius);
    r.field("height", height);
    r.field("direction", direction);
}

physics_detail::ShapeDesc CapsuleCollider::Describe() const {
    physics_detail::ShapeDesc d;
    d.kind = physics_detail::ShapeKind::Capsule;
    // A direction outside 0 to 2 falls back to the Y axis, so 3 or -1 gives 1.
    d.axis = direction >= 0 && direction <= 2 ? direction : 1;
    d.trigger = isTrigger;
    d.center = center;
    d.size = {radius, height, 0};
    return d;
}

void MeshCollider::SetTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
    vertices_ = vertices;
    indices_.clear();
    const int count = static_cast<int>(vertices.size());
    // Adding 2 to i rather than subtracting from the unsigned size avoids wrap-around on short
    // lists. Leftover indices are ignored: 7 indices give the triangles at 0 and 3, and the last
    // one is dropped.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // The whole triangle goes if one corner is out of range, so the stored indices always
        // point into vertices_.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        indices_.insert(indices_.end(), {a, b, c});
    }
    // The description holds this collider's address, which stays the same when the triangles
    // change. The version is what makes it compare as different and get the shape rebuilt.
    ++version_;
}

physics_detail::ShapeDesc MeshCollider::Describe() const {
    physics_detail::ShapeDesc d;
    d.kind = physics_detail::ShapeKind::Mesh;
    d.trigger = isTrigger;
    d.center = center;
    d.mesh = this;
    d.meshVersion = version_;
    return d;
}

// ---------------------------------------------------------------- rigid bodies

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    // The four modes reduce to two sums, a force and an impulse, and repeated calls add up. The
    // modes that ignore mass are multiplied by it here: with mass 2, an acceleration of 3 becomes
    // a force of 6, and a velocity change of 3 an impulse of 6. The mass used is the one at the
    // time of the call.
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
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
    // Does nothing while the body is outside the simulation, but the sums above are kept.
    WakeUp();
}

void Rigidbody::MovePosition(Vec3 position) {
    // Records a target without touching the transform; a second call before the step replaces the
    // first.
    hasMovePosition_ = true;
    movePosition_ = position;
}

void Rigidbody::MoveRotation(Quat rotation) {
    hasMoveRotation_ = true;
    moveRotation_ = rotation.Normalized();
}

bool Rigidbody::IsSleeping() const {
    // A body outside the simulation counts as awake.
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

void Rigidbody::OnDisable() {
    if (!state_) return;
    if (PhysicsWorld* physics = gameObject().world().FindSystem<PhysicsWorld>()) physics->Remove(*this);
}

// ---------------------------------------------------------------- character

void CharacterController::Reflect(Reflector& r) {
    r.field("center", center);
    r.field("height", height);
    r.field("radius", radius);
    r.field("skinWidth", skinWidth);
    r.field("stepOffset", stepOffset);
    r.field("slopeLimit", slopeLimit);
    r.field("detectCollisions", detectCollisions);
    r.state("isGrounded", isGrounded);
    r.state("velocity", velocity);
    // Passed through reflection as an int. The mask keeps the three defined bits, Sides, Above and
    // Below, so 13 becomes 5, which is Sides and Below.
    r.property<int>(
        "collisionFlags", [this] { return static_cast<int>(collisionFlags); },
        [this](int flags) { collisionFlags = static_cast<CollisionFlags>(flags & 7); });
}

// Leaves trigger at false whatever isTrigger says, so the character is always a solid capsule
// along Y.
physics_detail::ShapeDesc CharacterController::Describe() const {
    physics_detail::ShapeDesc d;
    d.kind = physics_detail::ShapeKind::Capsule;
    d.axis = 1;
    d.upright = true;
    // Turning detectCollisions off takes the capsule out of the simulation while the component
    // stays enabled.
    d.simulated = detectCollisions;
    d.center = center;
    d.size = {radius, height, 0};
    return d;
}

// ---------------------------------------------------------------- queries

namespace {
// Null when there is no current world or it has no physics yet; the queries below then report no
// hit.
PhysicsWorld* CurrentPhysics() {
    World* world = World::CurrentOrNull();
    return world ? world->FindSystem<PhysicsWorld>() : nullptr;
}
}  // namespace

namespace Physics {

LayerMask DefaultRaycastLayers() {
    // All bits set except bit 2, the layer that raycasts skip by default.
    return {~(1u << 2)};
}

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
             QueryTriggers triggers) {
    PhysicsWorld* physics = CurrentPhysics();
    return physics && physics->Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Linecast(Vec3 from, Vec3 to, RaycastHit& hit, LayerMask mask, QueryTriggers triggers) {
    const Vec3 delta = to - from;
    const float length = delta.Magnitude();
    // Points that nearly coincide give no usable direction, and dividing by the length could
    // divide by zero. The result is no hit, with `hit` left untouched.
    if (length < kEpsilon) return false;
    // The unit direction with the length as limit ends the ray at `to`: from (0,0,0) to (0,0,4) it
    // runs along (0,0,1) for 4.
    return Raycast(from, delta / length, hit, length, mask, triggers);
}

bool Linecast(Vec3 from, Vec3 to, LayerMask mask, QueryTriggers triggers) {
    RaycastHit hit;
    return Linecast(from, to, hit, mask, triggers);
}

bool CheckSphere(Vec3 centre, float radius, LayerMask mask, QueryTriggers triggers) {
    PhysicsWorld* physics = CurrentPhysics();
    // The last argument asks for the first overlap only, as one is enough to answer.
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
    // Without a physics world, callers still get the usual downward 9.81 m/s².
    return physics ? physics->Gravity() : Vec3{0, -9.81f, 0};
}

void SetGravity(Vec3 gravity) {
    // Uses System, so gravity can be set before the first collider goes live.
    World::Current().System<PhysicsWorld>().SetGravity(gravity);
}

}  // namespace Physics

DESVELO_COMPONENT(BoxCollider);
DESVELO_COMPONENT(SphereCollider);
DESVELO_COMPONENT(CapsuleCollider);
DESVELO_COMPONENT(MeshCollider);
DESVELO_COMPONENT(Rigidbody);
DESVELO_COMPONENT(CharacterController);

}  // namespace platform
