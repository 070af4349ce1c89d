#pragma once

// Colliders, rigid bodies, the character capsule and the physics queries. The simulation runs in the
// world's PhysicsWorld, made when the first collider goes live and stepped at the fixed rate. Colliders
// pick up moved transforms through the transforms' change counters, so thousands of walls that never
// move cost next to nothing per step.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/Reflection.h"
#include "platform/World.h"

namespace platform {

class Rigidbody;
class PhysicsWorld;

// Whether queries see trigger colliders.
enum class QueryTriggers { Ignore, Collide };

enum class CollisionDetectionMode { Discrete, Continuous };
template <>
struct EnumNames<CollisionDetectionMode> {
    static const EnumInfo info;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

namespace physics_detail {
struct ColliderBody;
struct RigidState;

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, Mesh };

// What a collider looks like in its own units; the physics world rebuilds a shape when this changes.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    int axis = 1;  // capsule: 0/1/2 = X/Y/Z
    bool trigger = false;
    bool simulated = true;  // false keeps the collider out of the world while it stays enabled
    bool upright = false;   // ignores the transform's rotation (the character capsule)
    Vec3 center;
    Vec3 size;                      // box: size; sphere: radius in x; capsule: radius, height in x, y
    const void* mesh = nullptr;     // the mesh collider itself
    std::uint32_t meshVersion = 0;  // goes up with each new set of triangles
    bool operator==(const ShapeDesc&) const = default;
};
}  // namespace physics_detail

// A collision shape on an object. Its layer is the object's layer; it takes part in physics while the
// component is enabled and the object active. Sizes scale with the transform's lossy scale. Moved
// transforms count at once, for queries too; changed fields (size, isTrigger...) at the next step.
class Collider : public Component {
  public:
    bool isTrigger = false;
    Vec3 center;  // local offset of the shape

    ~Collider() override;

    // The rigidbody this collider moves with: on this object or the nearest parent; null for a
    // static collider.
    Rigidbody* GetRigidbody() const;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

  protected:
    virtual physics_detail::ShapeDesc Describe() const = 0;
    // Taken in by the physics world (enabled and active).
    bool InPhysicsWorld() const { return body_ != nullptr; }

  private:
    friend class PhysicsWorld;
    physics_detail::ColliderBody* body_ = nullptr;
    Rigidbody* attached_ = nullptr;
};

class BoxCollider final : public Collider {
  public:
    Vec3 size = Vec3::One();
    void Reflect(Reflector& r) override;

  protected:
    physics_detail::ShapeDesc Describe() const override;
};

class SphereCollider final : public Collider {
  public:
    float radius = 0.5f;
    void Reflect(Reflector& r) override;

  protected:
    physics_detail::ShapeDesc Describe() const override;
};

class CapsuleCollider final : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;   // end to end, hemispheres included
    int direction = 1;  // the long axis: 0/1/2 = X/Y/Z
    void Reflect(Reflector& r) override;

  protected:
    physics_detail::ShapeDesc Describe() const override;
};

// A static triangle mesh, set from code. Faces are seen from the side their clockwise winding faces;
// rays do not hit their backs.
class MeshCollider final : public Collider {
  public:
    // Three indices per triangle into `vertices` (local space). Bad indices drop their triangle.
    void SetTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices);
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }

  protected:
    physics_detail::ShapeDesc Describe() const override;

  private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    std::uint32_t version_ = 0;
};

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

struct ContactPoint {
    Vec3 point;
    Vec3 normal;           // from the other collider towards this one
    float separation = 0;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other collider's, if any
    Vec3 relativeVelocity;           // the other's velocity relative to this one, before the impact
    std::vector<ContactPoint> contacts;
    GameObject& gameObject() const { return collider->gameObject(); }
    Transform& transform() const { return collider->transform(); }
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
    Rigidbody* rigidbody() const { return collider ? collider->GetRigidbody() : nullptr; }
};

// What the last CharacterController::Move touched.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
    return a = a | b;
}
constexpr bool Any(CollisionFlags f) {
    return f != CollisionFlags::None;
}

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

// The simulation of one World: owns the physics backend, steps it at the fixed rate and sends trigger
// and collision notifications.
class PhysicsWorld final : public WorldSystem {
  public:
    explicit PhysicsWorld(World& world);
    PhysicsWorld(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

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
