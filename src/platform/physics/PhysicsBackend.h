#pragma once

// The library that simulates and queries the world's shapes, as a plain server. It knows shapes and
// bodies only by the ids the physics world gives it, takes sizes, poses and settings in engine terms,
// and answers with ids: it never sees a component, a transform or an object. The physics world
// (PhysicsWorld.cpp) keeps the bookkeeping (which collider is which id, what moved, what changed),
// writes every component field and transform, and turns each step's contacts into notifications.
// Engine-internal: game code never needs it.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// A collider's or a body's name in the backend; 0 is none.
using PhysicsId = std::uint32_t;

struct PhysicsPose {
    Vec3 position;
    Quat rotation = Quat::Identity();
};

// A shape with the transform's scale already in it; no extent is below the physics world's minimum.
struct PhysicsShape {
    enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 halfExtents;  // box
    float radius = 0;  // sphere, capsule
    float length = 0;  // capsule: its straight part, end caps excluded
    int axis = 1;      // capsule: 0/1/2 = X/Y/Z
    // Mesh: triangles (three indices each, all valid, at least one) in the collider's own units,
    // scaled by `scale`. Read during the call only: the backend keeps its own copy.
    const std::vector<Vec3>* vertices = nullptr;
    const std::vector<int>* indices = nullptr;
    Vec3 scale = Vec3::One();
};

// A collider in the world on its own: static (never moves unless told), or kinematic (follows the
// poses it is given and pushes dynamic bodies out of its way). A trigger has no contact response.
struct PhysicsColliderDesc {
    PhysicsShape shape;
    PhysicsPose pose;
    bool kinematic = false;
    bool trigger = false;
};

// One solid collider of a dynamic body, with its pose in the world.
struct PhysicsPart {
    PhysicsId collider = 0;
    PhysicsShape shape;
    PhysicsPose pose;
};

struct PhysicsBodySettings {
    float mass = 1;  // kg, positive
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool freezeRotation = false;
    bool continuous = false;  // continuous collision detection
};

// Which settings a SetBodySettings call applies, in this order.
enum PhysicsBodyChange : unsigned {
    kBodyMass = 1,
    kBodyDamping = 2,
    kBodyGravity = 4,  // gives the body the world's gravity (or none) and wakes it
    kBodyRotation = 8,
    kBodyDetection = 16,
    kBodyAllSettings = 31,
};

// A dynamic body: the solid colliders that move with it as one.
struct PhysicsBodyDesc {
    PhysicsPose pose;
    std::vector<PhysicsPart> parts;
    PhysicsBodySettings settings;
    // A new body starts with these; a rebuilt one keeps its own.
    Vec3 velocity, angularVelocity;
};

// A dynamic body after a step.
struct PhysicsBodyState {
    bool awake = false;  // moved by the step (a sleeping body keeps its pose)
    PhysicsPose pose;
    Vec3 velocity, angularVelocity;
};

// One contact point of the last step between two colliders (a part, or a collider on its own). Every
// pair that may matter is reported: anything touching a dynamic body, and triggers touching anything
// not static; the physics world decides which of them touch.
struct PhysicsContact {
    PhysicsId a = 0, b = 0;
    Vec3 point;
    Vec3 normal;         // on b, pointing at a
    float distance = 0;  // negative while penetrating
    // The velocity of each side as the step saw it: a dynamic body's before the step, a kinematic
    // collider's over the step, none for a static one.
    Vec3 velocityA, velocityB;
};

// Which colliders a query sees; the physics world answers for each candidate.
class PhysicsQueryFilter {
  public:
    virtual ~PhysicsQueryFilter() = default;
    virtual bool Accepts(PhysicsId collider) const = 0;
};

struct PhysicsRayHit {
    PhysicsId collider = 0;
    float fraction = 0;  // of the ray's length
    Vec3 normal;
};

// A probe for sweeps and overlaps: a sphere, or a capsule standing upright.
struct PhysicsProbe {
    float radius = 0;
    bool capsule = false;
    float length = 0;  // capsule: its straight part
};

struct PhysicsSweepHit {
    PhysicsId collider = 0;
    float fraction = 0;  // along from -> to
    Vec3 point, normal;
};

struct PhysicsOverlap {
    std::vector<PhysicsId> colliders;  // each once, in the order found
    Vec3 push;                         // out of the deepest overlap, zero when none
};

class PhysicsBackend {
  public:
    virtual ~PhysicsBackend() = default;

    virtual void SetGravity(Vec3 gravity) = 0;

    // --- colliders on their own
    virtual void AddCollider(PhysicsId id, const PhysicsColliderDesc& desc) = 0;
    // `wake`: dynamic bodies around it wake up (they may have rested on it).
    virtual void RemoveCollider(PhysicsId id, bool wake) = 0;
    virtual void MoveCollider(PhysicsId id, const PhysicsPose& pose) = 0;

    // --- dynamic bodies
    // Makes the body, or rebuilds it with new parts (it keeps its velocities); no parts: no body.
    virtual void SetBody(PhysicsId id, const PhysicsBodyDesc& desc) = 0;
    // Takes the body out; what rested on it wakes up.
    virtual void RemoveBody(PhysicsId id) = 0;
    virtual void SetBodySettings(PhysicsId id, const PhysicsBodySettings& settings, unsigned changes) = 0;
    // Puts the body there at once (the game moved it).
    virtual void TeleportBody(PhysicsId id, const PhysicsPose& pose) = 0;
    // New poses of its parts, in the order they were given, with the body where `pose` says.
    virtual void MoveParts(PhysicsId id, const PhysicsPose& pose, const std::vector<PhysicsPose>& parts) = 0;
    virtual void SetBodyVelocity(PhysicsId id, Vec3 velocity) = 0;
    virtual void SetBodyAngularVelocity(PhysicsId id, Vec3 angularVelocity) = 0;
    // A force over the next step (N) and an impulse (N s), through the centre of mass.
    virtual void PushBody(PhysicsId id, Vec3 force, Vec3 impulse) = 0;
    virtual void WakeBody(PhysicsId id) = 0;
    virtual bool IsBodySleeping(PhysicsId id) const = 0;
    virtual PhysicsBodyState BodyState(PhysicsId id) const = 0;

    // --- the step
    virtual void Step(float deltaTime) = 0;
    // Every contact point after the last step, in the backend's order.
    virtual void Contacts(std::vector<PhysicsContact>& out) const = 0;

    // --- queries (colliders a ray starts inside, or a sweep starts in when asked, are not hit)
    // `direction` is a unit vector; the ray ends `length` along it.
    virtual bool Raycast(Vec3 origin, Vec3 direction, float length, const PhysicsQueryFilter& filter,
                         PhysicsRayHit& hit) = 0;
    virtual bool Sweep(const PhysicsProbe& probe, Vec3 from, Vec3 to, bool skipStartingOverlap,
                       const PhysicsQueryFilter& filter, PhysicsSweepHit& hit) = 0;
    virtual void Overlap(const PhysicsProbe& probe, Vec3 centre, const PhysicsQueryFilter& filter,
                         PhysicsOverlap& out) = 0;
};

// Bullet (backends/bullet): what scenes get.
std::unique_ptr<PhysicsBackend> MakeBulletPhysicsBackend();

}  // namespace platform
