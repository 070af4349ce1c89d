#pragma once

// The enums and the hit and contact records shared by the physics components, the physics world and
// the queries.

#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Reflection.h"

namespace platform {

class Rigidbody;

// Whether queries see trigger colliders.
enum class QueryTriggers { Ignore, Collide };

enum class CollisionDetectionMode { Discrete, Continuous };
template <>
struct EnumNames<CollisionDetectionMode> {
    static const EnumInfo info;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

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

}  // namespace platform
