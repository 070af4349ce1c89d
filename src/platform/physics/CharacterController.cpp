// The character capsule's collide-and-slide. A move goes in three passes, the way a walker moves: up
// (a jump, plus the step height while walking on the ground), across (sliding along walls), then down
// (gravity, plus whatever the step-up added), so a step lower than stepOffset is climbed and a higher
// one is a wall. Each pass sweeps the capsule and stops a skin short of what it hits.

#include <algorithm>
#include <cmath>

#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/World.h"

namespace platform {

namespace {

constexpr int kSlideIterations = 4;
constexpr float kMinMove = 1e-5f;
constexpr int kPushOutIterations = 4;
// Where the surface beyond a slanted contact is probed: this far past the contact, from this high up.
constexpr float kEdgeProbeInset = 0.01f;
constexpr float kEdgeProbeHeight = 0.05f;

struct Walker {
    PhysicsWorld& physics;
    const Transform& self;
    float radius = 0.5f;
    float halfLength = 0.5f;  // half the straight part
    float skin = 0.02f;
    float minGroundNormalY = 0.7f;  // cos(slopeLimit)
    float climbTop = 0;  // world height up to which a walkable contact may be climbed in the side pass

    struct Result {
        Vec3 centre;
        CollisionFlags flags = CollisionFlags::None;
        bool stepped = false;
        bool steepLanding = false;  // came down on ground too steep to stand on
    };

    bool Sweep(Vec3 centre, Vec3 motion, PhysicsWorld::CapsuleHit& hit) const {
        return physics.SweepCapsule(centre, radius, halfLength, motion, self, hit);
    }

    // Where on the capsule the contact is: the bottom hemisphere, the top one or the sides.
    CollisionFlags Classify(Vec3 centre, Vec3 point) const {
        if (point.y < centre.y - halfLength) return CollisionFlags::Below;
        if (point.y > centre.y + halfLength) return CollisionFlags::Above;
        return CollisionFlags::Sides;
    }

    // Moves along `motion` up to the first hit, keeping a skin's gap along the hit's normal. Returns
    // whether something was hit; `moved` is the distance travelled. The sweep reaches a skin further
    // than the motion, so that the move never ends closer than a skin to a surface.
    bool Advance(Vec3& centre, Vec3 motion, PhysicsWorld::CapsuleHit& hit, float& moved) const {
        const float length = motion.Magnitude();
        moved = 0;
        if (length <= 0) return false;
        const Vec3 dir = motion / length;
        if (!Sweep(centre, dir * (length + skin), hit)) {
            centre += motion;
            moved = length;
            return false;
        }
        const float facing = Mathf::Clamp(-Vec3::Dot(dir, hit.normal), 0.05f, 1.f);
        moved = Mathf::Clamp(hit.distance - skin / facing, 0.f, length);
        centre += dir * moved;
        return true;
    }

    void PushOut(Vec3& centre) const {
        for (int i = 0; i < kPushOutIterations; ++i) {
            const Vec3 push = physics.CapsulePushOut(centre, radius, halfLength, self);
            if (push.SqrMagnitude() < kMinMove * kMinMove) return;
            centre += push + push.Normalized() * (skin * 0.5f);
        }
    }

    void SlideAcross(Vec3& centre, Vec3 motion, CollisionFlags& flags) const {
        Vec3 remaining = motion;
        Vec3 previousNormal;
        bool hasPrevious = false;
        for (int i = 0; i < kSlideIterations && remaining.SqrMagnitude() > kMinMove * kMinMove; ++i) {
            PhysicsWorld::CapsuleHit hit;
            float moved = 0;
            if (!Advance(centre, remaining, hit, moved)) return;
            flags |= Classify(centre, hit.point);
            Vec3 normal = hit.normal;
            // Walkable ground is slid up only where it is low enough to step on; anything else is a wall.
            const bool walkable = normal.y >= minGroundNormalY && hit.point.y <= climbTop;
            if (!walkable) {
                normal = Vec3(normal.x, 0, normal.z).Normalized();
                if (normal == Vec3::Zero()) return;
            }
            const float length = remaining.Magnitude();
            remaining = Vec3::ProjectOnPlane(remaining / length * (length - moved), normal);
            if (hasPrevious && Vec3::Dot(remaining, previousNormal) < 0) {
                // In a corner: along the crease, or nowhere when the crease is upright.
                const Vec3 crease = Vec3::Cross(previousNormal, normal).Normalized();
                if (std::fabs(crease.y) > 0.99f) return;
                remaining = crease * Vec3::Dot(remaining, crease);
            }
            // The side pass never takes the capsule down: that is the down pass's job.
            if (remaining.y < 0) remaining.y = 0;
            previousNormal = normal;
            hasPrevious = true;
        }
    }

    // Whether a contact below is ground to stand on. The rounded capsule meets the edge of a step or
    // a ledge at a slant, so a steep contact low enough to step on is judged by the surface beyond it.
    bool IsGround(Vec3 centre, const PhysicsWorld::CapsuleHit& hit) const {
        if (hit.normal.y >= minGroundNormalY) return true;
        if (hit.normal.y <= 0 || hit.point.y > climbTop) return false;
        const Vec3 outward = Vec3(hit.point.x - centre.x, 0, hit.point.z - centre.z).Normalized();
        RaycastHit below;
        return physics.CharacterRay(hit.point + outward * kEdgeProbeInset + Vec3(0, kEdgeProbeHeight, 0),
                                    Vec3::Down(), 2 * kEdgeProbeHeight, self, below) &&
               below.normal.y >= minGroundNormalY;
    }

    // Returns whether it came to rest on walkable ground; `steep` tells it slid on steeper ground.
    bool SlideDown(Vec3& centre, float drop, CollisionFlags& flags, bool& steep) const {
        Vec3 remaining(0, -drop, 0);
        for (int i = 0; i < kSlideIterations && remaining.SqrMagnitude() > kMinMove * kMinMove; ++i) {
            PhysicsWorld::CapsuleHit hit;
            float moved = 0;
            if (!Advance(centre, remaining, hit, moved)) return false;
            flags |= Classify(centre, hit.point);
            if (IsGround(centre, hit)) return true;
            steep = true;
            const float length = remaining.Magnitude();
            remaining = Vec3::ProjectOnPlane(remaining / length * (length - moved), hit.normal);
            if (remaining.y > 0) return false;
        }
        return false;
    }

    // `stepUp`: how high it lifts before going across (a step); `followDown`: how far below it keeps
    // to the ground when walking off a slope or a stair.
    Result Walk(Vec3 centre, Vec3 motion, float stepUp, float followDown) const {
        Result result;
        const float up = std::max(motion.y, 0.f);
        const float down = std::max(-motion.y, 0.f);
        const Vec3 across(motion.x, 0, motion.z);

        float risen = 0;
        if (up + stepUp > 0) {
            PhysicsWorld::CapsuleHit hit;
            if (Advance(centre, Vec3(0, up + stepUp, 0), hit, risen) && risen < up)
                result.flags |= CollisionFlags::Above;
        }
        const float stepRaised = std::max(risen - up, 0.f);

        if (across.SqrMagnitude() > kMinMove * kMinMove) SlideAcross(centre, across, result.flags);

        bool steep = false;
        bool landed = false;
        if (stepRaised + down > 0) landed = SlideDown(centre, stepRaised + down, result.flags, steep);
        // Walking down a slope or a stair: keep to the ground if it is no more than a step below.
        if (!landed && !steep && followDown > 0 && up == 0) {
            Vec3 probe = centre;
            PhysicsWorld::CapsuleHit hit;
            float moved = 0;
            if (Advance(probe, Vec3(0, -followDown, 0), hit, moved) && IsGround(probe, hit)) {
                centre = probe;
                result.flags |= Classify(centre, hit.point);
            }
        }
        result.centre = centre;
        result.stepped = stepRaised > 0;
        result.steepLanding = steep && !landed;
        return result;
    }
};

}  // namespace

CollisionFlags CharacterController::Move(Vec3 motion) {
    Transform& t = transform();
    const Vec3 start = t.Position();
    Vec3 end = start + motion;
    CollisionFlags flags = CollisionFlags::None;
    PhysicsWorld* physics =
        InPhysicsWorld() && detectCollisions ? gameObject().world().FindSystem<PhysicsWorld>() : nullptr;
    if (physics) {
        physics->SyncTransforms();
        const Vec3 scale = t.LossyScale();
        const float across = std::max(std::fabs(scale.x), std::fabs(scale.z));
        const float vertical = std::fabs(scale.y);
        Walker walker{*physics, t};
        walker.radius = std::max(radius * across, 1e-3f);
        walker.halfLength = std::max(height * vertical, 2 * walker.radius) * 0.5f - walker.radius;
        walker.skin = std::max(skinWidth, 1e-3f);
        walker.minGroundNormalY = std::cos(Mathf::Clamp(slopeLimit, 0.f, 90.f) * kDeg2Rad);
        const float step = std::max(stepOffset * vertical, 0.f);

        const Vec3 offset = t.TransformPoint(center) - start;
        Vec3 centre = start + offset;
        walker.PushOut(centre);
        // Climbable contacts reach no higher than a step (or a walkable slope's own roundness) above
        // the feet.
        const float bottom = centre.y - walker.halfLength - walker.radius;
        walker.climbTop =
            bottom + std::max(step, walker.radius * (1 - walker.minGroundNormalY)) + walker.skin + 1e-3f;

        // Walk flat first; only when something is in the way try again lifted by a step, and keep
        // that if it got further. Lifting on every move would catch the head on low lintels.
        const bool walking = isGrounded && (motion.x != 0 || motion.z != 0) && step > 0;
        Walker::Result result = walker.Walk(centre, motion, 0, walking ? step : 0);
        auto travelled = [&](const Walker::Result& r) {
            Vec3 d = r.centre - centre;
            return d.x * d.x + d.z * d.z;
        };
        const float wanted = motion.x * motion.x + motion.z * motion.z;
        if (walking && travelled(result) < 0.98f * wanted) {
            Walker::Result stepped = walker.Walk(centre, motion, step, step);
            if (!(stepped.stepped && stepped.steepLanding) && travelled(stepped) > travelled(result) + 1e-8f)
                result = stepped;
        }
        end = result.centre - offset;
        flags = result.flags;
    }
    t.SetPosition(end);
    const float dt = gameObject().world().Clock().deltaTime;
    velocity = dt > 0 ? (end - start) / dt : Vec3::Zero();
    collisionFlags = flags;
    isGrounded = Any(flags & CollisionFlags::Below);
    return flags;
}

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
    r.property<int>(
        "collisionFlags", [this] { return static_cast<int>(collisionFlags); },
        [this](int flags) { collisionFlags = static_cast<CollisionFlags>(flags & 7); });
}

physics_detail::ShapeDesc CharacterController::Describe() const {
    physics_detail::ShapeDesc d;
    d.kind = physics_detail::ShapeKind::Capsule;
    d.axis = 1;
    d.upright = true;
    d.simulated = detectCollisions;
    d.center = center;
    d.size = {radius, height, 0};
    return d;
}

DESVELO_COMPONENT(CharacterController);

}  // namespace platform
