// The physics world over Bullet: one btDiscreteDynamicsWorld per World. Colliders without a rigidbody
// are static collision objects, colliders of kinematic bodies (and the character capsule) kinematic
// bodies that follow their transforms, and the solid colliders of a dynamic rigidbody one compound
// body. Triggers, and meshes, of a dynamic rigidbody follow it as kinematic objects.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat ToQuat(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// What each broadphase proxy is, in its filter group; the pair filter reads it.
constexpr int kStaticBit = 1;
// An object's filter group can hold more than one of these bits. KindBits starts from the static
// or kinematic bit and adds the trigger bit, so a static trigger is 1 | 8 = 9 and a kinematic
// trigger 2 | 8 = 10, while a compound body is plain 4.
constexpr int kKinematicBit = 2;
constexpr int kDynamicBit = 4;
constexpr int kTriggerBit = 8;

// User index of a collision object: which record its user pointer is.
constexpr int kColliderTag = 1;
// Resolve casts the user pointer by this tag: a ColliderBody for kColliderTag, a RigidState for
// kBodyTag. An object with neither tag resolves to null, so the tag and the pointer have to be set
// together and agree.
constexpr int kBodyTag = 2;

// Solid contacts closer than this start a touch for collision notifications; the touch then lasts
// while Bullet keeps any contact between the two (a few centimetres), so resting bodies that jitter
// do not hit again and again.
constexpr float kTouchDistance = 0.005f;
// Bullet drops a compound child's contacts now and then for a step while it rests; a solid touch
// ends only after this many steps without contact.
constexpr int kTouchGraceSteps = 5;
// Floor for shape sizes. A collider scaled to zero on an axis still gets a shape with some
// thickness, since Bullet's shapes and their inertia break down at size zero.
constexpr float kMinExtent = 1e-4f;
// Bullet multiplies the friction of the two objects in a contact, so two objects with this value
// meet with 0.6 * 0.6 = 0.36.
constexpr float kFriction = 0.6f;

// Pairs that can lead to a notification or a response: anything with a dynamic body, and triggers
// against anything that is not static. Static and kinematic solids never need a pair.
struct PairFilter final : btOverlapFilterCallback {
    // Only the groups are read; the masks of -1 given when objects are added play no part. A
    // static trigger (9) against a static wall (1) has no dynamic bit and is static on both sides,
    // so it makes no pair; the same trigger against a kinematic body (2) makes one.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const int ka = a->m_collisionFilterGroup, kb = b->m_collisionFilterGroup;
        if ((ka | kb) & kDynamicBit) return true;
        return ((ka | kb) & kTriggerBit) && !((ka & kStaticBit) && (kb & kStaticBit));
    }
};

}  // namespace

namespace physics_detail {

// Attach picks the role and the rest of the code branches on it. Static and Kinematic records own
// a collision object; a Part has none and exists in Bullet only as a child of its owner's
// compound.
enum class Role : std::uint8_t {
    Static,     // its own collision object, moved only when its transform changes
    Kinematic,  // its own kinematic body following its transform
    Part,       // a child of a dynamic body's compound
};

// One record per registered collider. It lives on the heap behind Tracked::body, so the raw
// pointers to it in Collider::body_, in Bullet's user pointers, in RigidState and in Pair stay
// valid while the tracked array grows or is reordered; Remove has to clear them before it frees
// the record.
struct ColliderBody {
    Collider* collider = nullptr;
    bool character = false;
    // Handed out from nextId, which starts at 1. It gives the two colliders of a pair a fixed
    // order, and lets Dispatch tell a collider that was removed and added again from the one an
    // event was made for.
    std::uint32_t id = 0;
    std::size_t slot = 0;  // in Impl::tracked
    ShapeDesc desc;
    // The lossy scale the shape was built with. Moved and UpdateParts compare it with the
    // transform's current scale to tell a plain move from one that needs a new shape.
    Vec3 scale = Vec3::One();
    Role role = Role::Static;
    // Mirrored in the collider's own attached_. Attach and Detach change the two together, and
    // Moved compares this one with a fresh search to notice that the collider came under another
    // rigidbody.
    Rigidbody* attached = nullptr;
    RigidState* owner = nullptr;  // the dynamic body of a part
    // Bullet keeps plain pointers to shapes and never frees them, so this record is the owner,
    // both for its own object and for a compound that uses the shape as a child.
    std::unique_ptr<btCollisionShape> shape;
    // Meshes: a copy of the triangles (the collider's own arrays may change under us) and the unscaled
    // tree that `shape` scales.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    std::unique_ptr<btCollisionObject> object;
    // True only while `object` is in the dynamics world. It stays false for parts, for colliders
    // whose description is not simulated and for meshes without triangles.
    bool inWorld = false;
};

// Bullet's side of one registered rigidbody. `body` and `compound` exist only while there are
// solid parts; a kinematic rigidbody, or one with nothing but triggers and meshes, has neither,
// and its colliders follow their transforms on their own. `body` is declared after `compound` and
// so is destroyed before the shape it points to.
struct RigidState {
    Rigidbody* rb = nullptr;
    bool kinematic = false;              // as the members were attached
    std::vector<ColliderBody*> members;  // every collider moving with it
    std::vector<ColliderBody*> parts;    // the compound's children, in order
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    // Starts true so that the first Sync after parts arrive builds the body. Rebuild clears it.
    bool rebuild = true;
    // Set when a part or the body itself was moved from outside: the children's poses are relative
    // to the body, so either one makes them stale.
    bool partsMoved = false;
    // The transform's change count as last taken over or written by this code. A different count
    // in Sync means somebody else moved the object, which leads to Teleport.
    std::uint32_t seen = 0;
    // Settings as last applied.
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true, freezeRotation = false;
    CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
    // Velocities as last written to the component, to tell the game's writes apart.
    Vec3 lastVelocity, lastAngularVelocity;
    // Velocity just before the solver ran. VelocityOf reports it for collisions, because by the
    // time events are made the solver has already stopped or deflected the body.
    Vec3 preStepVelocity;
};

}  // namespace physics_detail

using physics_detail::ColliderBody;
using physics_detail::RigidState;
using physics_detail::Role;
using physics_detail::ShapeDesc;
using physics_detail::ShapeKind;

namespace {

// Which colliders a query sees.
struct QueryFilter {
    LayerMask mask = LayerMask::Everything();
    bool triggers = false;
    const Transform* ignoredTree = nullptr;

    // Triggers are dropped unless asked for, then the layer is tested, then the hierarchy. With
    // `ignoredTree` set, colliders that count as children of that transform are skipped, which
    // lets a character query the world without hitting itself.
    bool Accepts(const ColliderBody& b) const {
        if (b.desc.trigger && !triggers) return false;
        if (!mask.Contains(b.collider->gameObject().Layer())) return false;
        return !ignoredTree || !b.collider->transform().IsChildOf(*ignoredTree);
    }
};

// Maps a Bullet object, and for a compound the child index, to a collider record. For a collider's
// own object the index is ignored, as there it may be a triangle number. For a compound, parts[i]
// is child i; an index outside the range falls back to the first part, and a body without parts
// gives null.
ColliderBody* Resolve(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    if (object->getUserIndex() == kColliderTag) return static_cast<ColliderBody*>(object->getUserPointer());
    if (object->getUserIndex() == kBodyTag) {
        auto* state = static_cast<RigidState*>(object->getUserPointer());
        if (state->parts.empty()) return nullptr;
        const auto index = static_cast<std::size_t>(childIndex);
        return childIndex >= 0 && index < state->parts.size() ? state->parts[index] : state->parts.front();
    }
    return nullptr;
}

// Object-level filter shared by every query callback; compound children are checked per result.
bool ProxyPasses(const QueryFilter& filter, const btBroadphaseProxy* proxy, const btCollisionObject* skip) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == skip) return false;
    // A compound always passes here, since its parts can differ in layer or in hierarchy; each
    // result is checked again once the child is known.
    if (object->getUserIndex() == kBodyTag) return true;
    const ColliderBody* b = Resolve(object, -1);
    return b && filter.Accepts(*b);
}

// Exact ray tests in a shape's own frame, along from + t (to - from) for t in [0, 1]; a ray that starts
// inside the shape does not hit it. Bullet's convex ray casts stop up to a centimetre short.
bool RaySphere(const btVector3& from, const btVector3& delta, btScalar radius, btScalar& t,
               btVector3& normal) {
    // Solves |from + t * delta|² = radius² as a t² + 2 b t + c = 0. From z = -3 along 4 with
    // radius 1: a = 16, b = -12, c = 8, disc = 144 - 128 = 16, so t = (12 - 4) / 16 = 0.5, the
    // point is z = -1 and the normal points to -z.
    const btScalar a = delta.length2();
    const btScalar b = from.dot(delta);
    const btScalar c = from.length2() - radius * radius;
    // c <= 0 means the start is inside or on the sphere, which counts as no hit; a <= 0 is a ray
    // of no length and would divide by zero below.
    if (c <= 0 || a <= 0) return false;
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    // The smaller root is where the ray enters. The other one is the way out and is never wanted,
    // as starts inside were turned away above.
    t = (-b - std::sqrt(disc)) / a;
    if (t < 0 || t > 1) return false;
    normal = (from + delta * t) / radius;
    return true;
}

bool RayBox(const btVector3& from, const btVector3& delta, const btVector3& half, btScalar& t,
            btVector3& normal) {
    // Slab test: on each axis the ray is between the two faces for t in [t1, t2], and it is inside
    // the box where the three intervals overlap. `enter` is the latest entry and `leave` the
    // earliest exit. From x = -3 along 4 with half size 1, t1 = 0.5 and t2 = 1, so the ray enters
    // the -x face halfway.
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces never crosses them and would divide by almost zero. It
        // misses if it runs outside the slab; otherwise this axis sets no limit.
        if (std::fabs(delta[i]) < 1e-12f) {
            if (std::fabs(from[i]) > half[i]) return false;
            continue;
        }
        btScalar t1 = (-half[i] - from[i]) / delta[i], t2 = (half[i] - from[i]) / delta[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            axis = i;
            // The face hit looks against the ray: moving towards +x it is the -x face, so the
            // normal's sign is the opposite of the direction's.
            side = delta[i] > 0 ? -1 : 1;
        }
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    // enter <= 0 covers a start inside or on the box as well as a box behind the ray; enter > 1
    // means it lies past the ray's end. `axis` stays -1 when no axis limited the ray, as with a
    // ray of no length inside the box.
    if (axis < 0 || enter <= 0 || enter > 1) return false;
    t = enter;
    normal.setZero();
    normal[axis] = side;
    return true;
}

bool RayCapsule(const btVector3& from, const btVector3& delta, btScalar radius, btScalar halfLength, int axis,
                btScalar& t, btVector3& normal) {
    // Inside: closer to the axis segment than the radius.
    btVector3 nearest(0, 0, 0);
    // The point of the axis segment closest to the start. Within the radius of that point is
    // inside the capsule, whether beside the straight part or in a cap.
    nearest[axis] = btClamped(from[axis], -halfLength, halfLength);
    if ((from - nearest).length2() <= radius * radius) return false;
    bool found = false;
    btVector3 o = from, d = delta;
    // Dropping the axis component turns the cylinder into a circle in the plane across it, which
    // is solved like the sphere. The side has to be tried before the caps, whose hits are compared
    // with it.
    o[axis] = 0;
    d[axis] = 0;
    const btScalar a = d.length2();
    // A ray along the axis has no movement across it, so it cannot enter through the side and only
    // the caps are tried.
    if (a > 1e-12f) {
        const btScalar b = o.dot(d), c = o.length2() - radius * radius;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar tc = (-b - std::sqrt(disc)) / a;
            // Where along the axis the infinite cylinder was hit. Beyond halfLength there is no
            // side surface any more, and only a cap can be hit there.
            const btScalar along = from[axis] + delta[axis] * tc;
            if (tc >= 0 && tc <= 1 && std::fabs(along) <= halfLength) {
                t = tc;
                normal = (o + d * tc) / radius;
                found = true;
            }
        }
    }
    // Whole spheres stand in for the half caps. Their inner halves lie within the cylinder, which
    // an outside ray enters first, so keeping the smallest t gives the real surface.
    for (btScalar end : {-halfLength, halfLength}) {
        btVector3 centre(0, 0, 0);
        centre[axis] = end;
        btScalar ts;
        btVector3 ns;
        if (RaySphere(from - centre, delta, radius, ts, ns) && (!found || ts < t)) {
            t = ts;
            normal = ns;
            found = true;
        }
    }
    return found;
}

// Tests the ray against one primitive collision shape placed at `pose`.
bool RayPrimitive(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                  const btVector3& to, btScalar& t, btVector3& normal) {
    const btTransform inverse = pose.inverse();
    const btVector3 localFrom = inverse * from;
    // Rotated but not normalised. The pose has no scale, so t means the same fraction of the ray
    // here and in the world, and fractions of different shapes can be compared directly.
    const btVector3 localDelta = inverse.getBasis() * (to - from);
    bool hit = false;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            hit = RaySphere(localFrom, localDelta, static_cast<const btSphereShape&>(shape).getRadius(), t,
                            normal);
            break;
        case BOX_SHAPE_PROXYTYPE:
            hit = RayBox(localFrom, localDelta,
                         static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), t, normal);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            hit = RayCapsule(localFrom, localDelta, capsule.getRadius(), capsule.getHalfHeight(),
                             capsule.getUpAxis(), t, normal);
            break;
        }
        default:
            return false;
    }
    // The test worked in the shape's frame; a direction needs only the rotation to go back to the
    // world.
    if (hit) normal = pose.getBasis() * normal;
    return hit;
}

// These are the types RayPrimitive handles. ClosestRay leaves other shapes to Bullet's own ray
// test.
bool IsPrimitive(const btCollisionShape* shape) {
    const int type = shape->getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// Finds the nearest hit of one ray. Spheres, boxes and capsules are answered inside
// needsCollision, which then returns false so that Bullet does not test them again; meshes go on
// to addSingleResult. Both ways lower m_closestHitFraction, so they compete on the same scale.
struct ClosestRay final : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to, direction;
    // Written while the broadphase walks the candidates (primitive shapes are tested right there).
    mutable ColliderBody* best = nullptr;
    mutable btVector3 normal;

    // The fraction starts at 1, so a primitive counts only if it is nearer than the best so far,
    // and one met exactly at the ray's end does not count.
    void Consider(ColliderBody* b, const btCollisionShape& shape, const btTransform& pose) const {
        btScalar t;
        btVector3 n;
        if (!filter.Accepts(*b) || !RayPrimitive(shape, pose, from, to, t, n) || t >= m_closestHitFraction)
            return;
        // needsCollision is const in Bullet's interface, but the new fraction has to reach the
        // base class: Bullet reads it to skip what lies farther away.
        auto* self = const_cast<ClosestRay*>(this);
        self->m_closestHitFraction = t;
        best = b;
        normal = n.normalized();
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A compound is taken apart here so that each part is filtered and tested as its own
        // collider, with its world pose being the body's pose times the child's.
        if (object->getUserIndex() == kBodyTag) {
            const auto* state = static_cast<const RigidState*>(object->getUserPointer());
            const btTransform& pose = object->getWorldTransform();
            const int children =
                std::min(static_cast<int>(state->parts.size()), state->compound->getNumChildShapes());
            for (int i = 0; i < children; ++i)
                Consider(state->parts[static_cast<std::size_t>(i)], *state->compound->getChildShape(i),
                         pose * state->compound->getChildTransform(i));
            return false;
        }
        ColliderBody* b = Resolve(object, -1);
        if (!b || !filter.Accepts(*b)) return false;
        if (IsPrimitive(object->getCollisionShape())) {
            Consider(b, *object->getCollisionShape(), object->getWorldTransform());
            return false;
        }
        return true;  // meshes: Bullet's triangle test is exact
    }
    // Returning the unchanged fraction rejects a result and lets the search go on; returning the
    // hit's fraction shortens the ray for what follows.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderBody* b = Resolve(r.m_collisionObject, child);
        if (!b || !filter.Accepts(*b)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A ray that starts inside a shape reports it at once, facing the wrong way: not a hit.
        if (r.m_hitFraction <= 0 || n.dot(direction) >= 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = b;
        normal = n.normalized();
        return r.m_hitFraction;
    }
};

// Nearest hit of a moving shape. Unlike ClosestRay it leaves the geometry to Bullet and only
// filters and records; a compound's child number arrives in m_triangleIndex and selects the part.
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    bool skipStartingOverlap = false;
    ColliderBody* best = nullptr;
    btVector3 point, normal;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ProxyPasses(filter, proxy, nullptr);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderBody* b = Resolve(r.m_hitCollisionObject, child);
        if (!b || !filter.Accepts(*b)) return m_closestHitFraction;
        // A result at fraction 0 means the shapes touched before any movement. SphereCast ignores
        // those; SweepCapsule keeps them, as a character has to know it is already blocked.
        if (skipStartingOverlap && r.m_hitFraction <= 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = b;
        point = r.m_hitPointLocal;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        normal.normalize();
        return r.m_hitFraction;
    }
};

// Gathers what overlaps a probe that is not itself in the world, and on the side the push out of
// the deepest overlap. OverlapSphere uses the list and CapsulePushOut the push.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    std::vector<ColliderBody*> found;
    // The deepest penetration, as a push for the probe.
    float deepest = 0;
    btVector3 push{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(filter, proxy, probe); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet may pass the two objects in either order, so the probe's side is found first; the
        // child index and the sign of the normal depend on it.
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
        const int index = probeFirst ? index1 : index0;
        ColliderBody* b = Resolve(other->getCollisionObject(), other->m_index >= 0 ? other->m_index : index);
        if (!b || !filter.Accepts(*b)) return 0;
        const float distance = cp.getDistance();
        // Negative distance is penetration. A gap is rejected, while exact contact at 0 counts as
        // an overlap but adds no push.
        if (distance > 0) return 0;
        // One collider can give several contact points, but it is listed once.
        if (std::find(found.begin(), found.end(), b) == found.end()) found.push_back(b);
        if (-distance > deepest) {
            deepest = -distance;
            // The normal on B points at A.
            push = (probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * -distance;
        }
        return 0;
    }
};

// Bullet walks every collision object each step to refresh bounds and kinematic velocities; here only
// the objects that can move are walked, so thousands of static walls cost nothing.
class MoversOnlyWorld final : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::addRigidBody;
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Rigid bodies enter and leave movers_ here, so they must be added through this overload, with
    // group and mask. Bullet's removeCollisionObject forwards rigid bodies to removeRigidBody, so
    // removing a kinematic collider that way keeps the list right too.
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        movers_.push_back(body);
    }
    void removeRigidBody(btRigidBody* body) override {
        std::erase(movers_, body);
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }

    // Static colliders are plain collision objects and never get into movers_. Their bounds are
    // refreshed only by an explicit updateSingleAabb, so code that moves one has to call it.
    void updateAabbs() override {
        for (btRigidBody* body : movers_)
            if (body->isActive()) updateSingleAabb(body);
    }
    // Bullet derives a kinematic body's velocity here, from its pose at the last step and its pose
    // now. That velocity is what pushes dynamic bodies and what VelocityOf reports.
    void saveKinematicState(btScalar timeStep) override {
        for (btRigidBody* body : movers_)
            if (body->isKinematicObject() && body->getActivationState() != ISLAND_SLEEPING)
                body->saveKinematicState(timeStep);
    }

  private:
    std::vector<btRigidBody*> movers_;
};

// Wakes the dynamic bodies whose bounds meet the tested box. Other objects need no waking:
// kinematic bodies never sleep and static ones do not move. Returning true keeps the walk going.
struct WakeCallback final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == kBodyTag) object->activate(true);
        return true;
    }
};

// The transform and its last seen change count are kept next to each other, outside the record, so
// that Sync can pass over unmoved colliders without touching their ColliderBody.
struct Tracked {
    const Transform* transform = nullptr;
    std::uint32_t seen = 0;
    std::unique_ptr<ColliderBody> body;
};

// Two colliders touching after a step; a has the lower id.
struct Pair {
    std::uint32_t aId = 0, bId = 0;
    ColliderBody* a = nullptr;
    ColliderBody* b = nullptr;
    bool trigger = false;
    int missed = 0;  // steps without contact (solid touches only)
    // Compares ids only. Two entries of the same colliders count as equal even if `trigger` or
    // `missed` differ, which StepNotifications relies on to match the last step with this one.
    bool operator<(const Pair& o) const { return aId != o.aId ? aId < o.aId : bId < o.bId; }
};

struct PairContacts {
    Pair pair;
    std::vector<ContactPoint> contacts;  // as seen from a
    float closest = 0;
};

enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

// Holds everything a notification needs by value or through Ref. Callbacks run after the step and
// may destroy colliders, so a raw record pointer kept here could outlive its record.
struct Event {
    EventKind kind;
    Ref<Collider> a, b;
    std::uint32_t aId = 0, bId = 0;
    Vec3 aVelocity, bVelocity;
    std::vector<ContactPoint> contacts;  // as seen from a
};

}  // namespace

// ---------------------------------------------------------------- the world

struct PhysicsWorld::Impl {
    Impl() {
        dynamics.setGravity(ToBt(gravity));
        dynamics.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    }
    // `tracked` and `rigids` are declared after `dynamics` and are destroyed before it. The
    // objects have to leave the world first, or Bullet would go through freed objects when it is
    // torn down.
    ~Impl() {
        for (auto& state : rigids)
            if (state->body && state->body->isInWorld()) dynamics.removeRigidBody(state->body.get());
        for (Tracked& t : tracked)
            if (t.body->inWorld) dynamics.removeCollisionObject(t.body->object.get());
    }

    Vec3 gravity{0, -9.81f, 0};
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Takes pointers to the four members above, so those must stay declared before it: they are
    // then built first and destroyed last.
    MoversOnlyWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<Tracked> tracked;
    std::vector<std::unique_ptr<RigidState>> rigids;
    std::vector<Pair> pairs;  // touching after the last step, sorted
    std::uint32_t nextId = 1;
    // Starts at the largest value, which the change epoch will not have at the beginning, so the
    // first Sync does its work.
    std::uint64_t syncedEpoch = ~std::uint64_t{0};
    // Set when a body gained or lost parts. No transform has to change for that, so without the
    // flag a light Sync would return early and leave the old body in place.
    bool rebuildPending = false;
    bool warnedMesh = false;
    std::vector<Event> deferredExits;  // from colliders that left the world between steps

    // The nearest registered rigidbody on the collider's object or above.
    static Rigidbody* FindLiveRigidbody(const Collider& collider) {
        for (const Transform* t = &collider.transform(); t; t = t->Parent()) {
            std::vector<Rigidbody*> bodies;
            t->gameObject().GetComponents(bodies);
            for (Rigidbody* rb : bodies)
                if (rb->state_) return rb;
        }
        return nullptr;
    }

    // ------------------------------------------------ shapes and poses

    static btTransform PoseOf(const Collider& c, const ShapeDesc& d) {
        // The centre goes through the full transform, scale included, even for an upright shape,
        // which drops only the rotation.
        const Transform& t = c.transform();
        const Quat rotation = d.upright ? Quat::Identity() : t.Rotation();
        return btTransform(ToBt(rotation), ToBt(t.TransformPoint(d.center)));
    }

    // The origin is the transform's position, not the middle of the parts. Bullet treats a body's
    // origin as its centre of mass, so off-centre colliders do not shift the mass.
    static btTransform BodyPose(const Rigidbody& rb) {
        const Transform& t = rb.transform();
        return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
    }

    // Builds b.shape from b.desc and b.scale; false when there is nothing to collide with.
    bool BuildShape(ColliderBody& b) {
        // Released from the user to the used: the scaled shape points to the tree, and the tree to
        // the arrays.
        b.shape.reset();
        b.meshShape.reset();
        b.meshArrays.reset();
        const ShapeDesc& d = b.desc;
        const Vec3 s = Abs(b.scale);
        switch (d.kind) {
            case ShapeKind::Box: {
                const Vec3 half = Vec3::Max(Abs(Vec3::Scale(d.size, s)) * 0.5f, Vec3::One() * kMinExtent);
                auto box = std::make_unique<btBoxShape>(ToBt(half));
                // A thin margin keeps faces and edges sharp for rays and the character; dynamic
                // bodies get Bullet's usual one for steadier contacts.
                const float smallest = std::min({half.x, half.y, half.z});
                // The margin is part of the given size, so it must stay smaller than the box. A
                // part with smallest half size 0.5 gets 0.04; a plate with half size 0.01 gets
                // 0.005.
                box->setMargin(std::min(b.role == Role::Part ? 0.04f : 0.005f, smallest * 0.5f));
                b.shape = std::move(box);
                break;
            }
            case ShapeKind::Sphere:
                // The largest axis scales the radius, as Bullet's sphere cannot be stretched:
                // radius 0.5 under scale (1, 2, 1) becomes 1.
                b.shape = std::make_unique<btSphereShape>(
                    std::max(std::fabs(d.size.x) * std::max({s.x, s.y, s.z}), kMinExtent));
                break;
            case ShapeKind::Capsule: {
                const int axis = d.axis;
                const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
                // size.x is the radius and grows with the larger of the two scales across the
                // axis. size.y is the full height with caps, while Bullet wants the straight part
                // alone: radius 0.5 and height 2 give 2 - 1 = 1. A height below two radii is
                // raised to that, which leaves a sphere.
                const float radius = std::max(std::fabs(d.size.x) * across, kMinExtent);
                const float height = std::max(std::fabs(d.size.y) * s[axis], 2 * radius);
                const float straight = height - 2 * radius;
                if (axis == 0)
                    b.shape = std::make_unique<btCapsuleShapeX>(radius, straight);
                else if (axis == 2)
                    b.shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
                else
                    b.shape = std::make_unique<btCapsuleShape>(radius, straight);
                break;
            }
            case ShapeKind::Mesh: {
                const auto* mesh = static_cast<const MeshCollider*>(d.mesh);
                b.meshVertices.clear();
                for (Vec3 v : mesh->Vertices())
                    b.meshVertices.insert(b.meshVertices.end(), {v.x, v.y, v.z});
                b.meshIndices = mesh->Indices();
                // Without triangles there is no shape. BuildOwnObject then returns before it makes
                // an object, and the collider stays registered with nothing in the world.
                if (b.meshIndices.empty()) return false;
                b.meshArrays = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(b.meshIndices.size() / 3), b.meshIndices.data(),
                    static_cast<int>(3 * sizeof(int)), static_cast<int>(b.meshVertices.size() / 3),
                    b.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
                b.meshShape = std::make_unique<btBvhTriangleMeshShape>(b.meshArrays.get(), true);
                b.shape = std::make_unique<btScaledBvhTriangleMeshShape>(
                    b.meshShape.get(), ToBt(Vec3::Max(s, Vec3::One() * kMinExtent)));
                break;
            }
        }
        return true;
    }

    static int KindBits(const ColliderBody& b) {
        int bits = b.role == Role::Static ? kStaticBit : kKinematicBit;
        if (b.desc.trigger) bits |= kTriggerBit;
        return bits;
    }

    // ------------------------------------------------ attaching

    void Attach(ColliderBody& b) {
        Collider& c = *b.collider;
        b.desc = c.Describe();
        b.scale = c.transform().LossyScale();
        Rigidbody* rb = b.character ? nullptr : FindLiveRigidbody(c);
        RigidState* state = rb ? rb->state_ : nullptr;
        if (!state) rb = nullptr;
        b.attached = rb;
        c.attached_ = rb;
        b.owner = nullptr;
        // Members include triggers and meshes, not just parts: if the rigidbody turns kinematic or
        // goes away, they all have to be attached anew.
        if (state) state->members.push_back(&b);

        const bool solidPart = state && !rb->isKinematic && !b.desc.trigger;
        if (solidPart && b.desc.kind == ShapeKind::Mesh && !warnedMesh) {
            warnedMesh = true;
            Log::Warning("a mesh collider on a dynamic rigidbody only follows it ('" + c.gameObject().Path() +
                         "')");
        }
        // A part builds nothing now. The flags make the next Sync rebuild the compound once,
        // however many parts were added before it.
        if (solidPart && b.desc.kind != ShapeKind::Mesh) {
            b.role = Role::Part;
            b.owner = state;
            state->parts.push_back(&b);
            state->rebuild = true;
            rebuildPending = true;
            return;
        }
        b.role = state || b.character ? Role::Kinematic : Role::Static;
        BuildOwnObject(b);
    }

    // For Static and Kinematic roles only. Makes the shape and the object from b.desc at the
    // current pose, then puts the object into the world if the description says it is simulated.
    void BuildOwnObject(ColliderBody& b) {
        if (!BuildShape(b)) return;
        const btTransform pose = PoseOf(*b.collider, b.desc);
        if (b.role == Role::Kinematic) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.shape.get());
            info.m_startWorldTransform = pose;
            auto body = std::make_unique<btRigidBody>(info);
            // Massless bodies come out static; a static one would get no velocity from its moves.
            body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            // A sleeping kinematic body would be left out of saveKinematicState and would have no
            // velocity when it starts to move.
            body->setActivationState(DISABLE_DEACTIVATION);
            b.object = std::move(body);
        } else {
            b.object = std::make_unique<btCollisionObject>();
            b.object->setCollisionShape(b.shape.get());
            b.object->setWorldTransform(pose);
            b.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            b.object->setActivationState(ISLAND_SLEEPING);
        }
        // Bullet still finds contacts for such an object, which TouchingPairs needs, but the
        // solver does not push anything with them.
        if (b.desc.trigger)
            b.object->setCollisionFlags(b.object->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
        b.object->setFriction(kFriction);
        b.object->setUserIndex(kColliderTag);
        b.object->setUserPointer(&b);
        // The object is kept although it is not in the world, so its pose goes on being updated;
        // `inWorld` stays false and queries do not find it.
        if (!b.desc.simulated) return;
        if (b.role == Role::Kinematic) {
            dynamics.addRigidBody(static_cast<btRigidBody*>(b.object.get()), KindBits(b), -1);
        } else {
            dynamics.addCollisionObject(b.object.get(), KindBits(b), -1);
        }
        b.inWorld = true;
        // A sleeping body would not notice a wall that appears beside or inside it.
        if (b.role == Role::Static) WakeNear(*b.object);
    }

    void Detach(ColliderBody& b) {
        if (b.inWorld) {
            // Comes before the removal, while the object still gives its bounds. A body asleep on
            // this collider would otherwise stay hanging in the air.
            WakeNear(*b.object);
            dynamics.removeCollisionObject(b.object.get());
            b.inWorld = false;
        }
        b.object.reset();
        // After a rigidbody has been taken out its state_ is null, and there is no list left to
        // leave.
        if (RigidState* state = b.attached ? b.attached->state_ : nullptr) {
            std::erase(state->members, &b);
            if (b.role == Role::Part) {
                std::erase(state->parts, &b);
                state->rebuild = true;
                rebuildPending = true;
            }
        }
        b.shape.reset();
        b.meshShape.reset();
        b.meshArrays.reset();
        b.owner = nullptr;
        b.attached = nullptr;
        b.collider->attached_ = nullptr;
    }

    void Reattach(ColliderBody& b) {
        Detach(b);
        Attach(b);
    }

    // The 0.05 margin reaches bodies that rest against the object with a small gap between the
    // bounds.
    void WakeNear(const btCollisionObject& object) {
        if (!object.getCollisionShape()) return;
        btVector3 lo, hi;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
        const btVector3 margin(0.05f, 0.05f, 0.05f);
        WakeCallback wake;
        broadphase.aabbTest(lo - margin, hi + margin, wake);
    }

    // ------------------------------------------------ dynamic bodies

    void ApplySettings(RigidState& s, bool all) {
        Rigidbody& rb = *s.rb;
        btRigidBody& body = *s.body;
        // Bullet takes a mass of zero as a static body, so a dynamic one is kept just above it.
        const float mass = std::max(rb.mass, 1e-4f);
        if (all || mass != s.mass) {
            s.mass = mass;
            btVector3 inertia(0, 0, 0);
            const btCompoundShape& compound = *s.compound;
            // For a single centred child its own formula is used. A compound computes its inertia
            // from its bounding box, which would make a lone sphere turn like a cube.
            if (compound.getNumChildShapes() == 1 && compound.getChildTransform(0).getOrigin().fuzzyZero())
                compound.getChildShape(0)->calculateLocalInertia(mass, inertia);
            else
                s.compound->calculateLocalInertia(mass, inertia);
            body.setMassProps(mass, inertia);
            // setMassProps changes only the local values; the inertia in world space, which the
            // solver uses, is brought up to date here.
            body.updateInertiaTensor();
        }
        if (all || rb.drag != s.drag || rb.angularDrag != s.angularDrag) {
            s.drag = rb.drag;
            s.angularDrag = rb.angularDrag;
            body.setDamping(std::clamp(rb.drag, 0.f, 1.f), std::clamp(rb.angularDrag, 0.f, 1.f));
        }
        if (all || rb.useGravity != s.useGravity) {
            s.useGravity = rb.useGravity;
            body.setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
            body.activate(true);
        }
        if (all || rb.freezeRotation != s.freezeRotation) {
            s.freezeRotation = rb.freezeRotation;
            // A factor of 0 removes all turning that contacts would cause. Spin the body already
            // had is not affected by the factor, so it is cleared separately.
            body.setAngularFactor(rb.freezeRotation ? 0.f : 1.f);
            if (rb.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
        }
        if (all || rb.collisionDetection != s.detection) {
            s.detection = rb.collisionDetection;
            btVector3 lo, hi;
            s.compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 extent = hi - lo;
            const float smallest = std::min({extent.x(), extent.y(), extent.z()});
            const bool continuous = rb.collisionDetection == CollisionDetectionMode::Continuous;
            // Bullet sweeps a sphere along the path once a step moves the body farther than the
            // threshold; 0 turns this off. With a thinnest extent of 0.2 that starts at 0.1, with
            // a sphere of radius 0.08, which is less than half the extent and so fits inside the
            // body.
            body.setCcdMotionThreshold(continuous ? smallest * 0.5f : 0.f);
            body.setCcdSweptSphereRadius(continuous ? smallest * 0.4f : 0.f);
        }
    }

    // Makes the body and its compound anew from s.parts. Needed whenever parts come, go or change
    // size, because mass, inertia and the sweep settings depend on them. With no parts left the
    // rigidbody ends up without a body.
    void Rebuild(RigidState& s) {
        s.rebuild = false;
        s.partsMoved = false;
        // A first body starts with the component's velocity. A later one carries on with that of
        // the body it replaces; a value the game wrote since the last step is still applied
        // afterwards by BeforeStep.
        btVector3 linear = ToBt(s.rb->velocity), angular = ToBt(s.rb->angularVelocity);
        if (s.body) {
            linear = s.body->getLinearVelocity();
            angular = s.body->getAngularVelocity();
            if (s.body->isInWorld()) dynamics.removeRigidBody(s.body.get());
            s.body.reset();
        }
        s.compound.reset();
        if (s.parts.empty()) return;
        s.compound = std::make_unique<btCompoundShape>();
        const btTransform pose = BodyPose(*s.rb);
        const btTransform inverse = pose.inverse();
        std::vector<ColliderBody*> parts = s.parts;
        // The list is filled again together with the compound, so that parts[i] stays the collider
        // of child i. Resolve, ClosestRay and UpdateParts depend on that.
        s.parts.clear();
        for (ColliderBody* part : parts) {
            part->scale = part->collider->transform().LossyScale();
            if (!BuildShape(*part)) continue;
            s.parts.push_back(part);
            // World pose turned into the body's frame: with an unrotated body at (1, 0, 0), a part
            // at (1, 2, 0) becomes a child at (0, 2, 0).
            s.compound->addChildShape(inverse * PoseOf(*part->collider, part->desc), part->shape.get());
        }
        if (s.parts.empty()) {
            s.compound.reset();
            return;
        }
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s.compound.get());
        info.m_startWorldTransform = pose;
        info.m_friction = kFriction;
        s.body = std::make_unique<btRigidBody>(info);
        // Without this flag addRigidBody would overwrite the body's gravity with the world's, and
        // useGravity = false would be lost.
        s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        s.body->setUserIndex(kBodyTag);
        s.body->setUserPointer(&s);
        ApplySettings(s, true);
        dynamics.addRigidBody(s.body.get(), kDynamicBit, -1);
        s.body->setLinearVelocity(linear);
        s.body->setAngularVelocity(s.rb->freezeRotation ? btVector3(0, 0, 0) : angular);
        s.body->activate(true);
        // The new body already stands at the current transforms, so their counts are recorded and
        // the next Sync does not take them for a move.
        s.seen = s.rb->transform().ChangeCount();
        for (ColliderBody* part : s.parts)
            tracked[part->slot].seen = part->collider->transform().ChangeCount();
    }

    // A part moved against its body (or the body was moved by the game): new child poses.
    void UpdateParts(RigidState& s) {
        s.partsMoved = false;
        if (!s.body) return;
        const btTransform inverse = BodyPose(*s.rb).inverse();
        for (std::size_t i = 0; i < s.parts.size(); ++i) {
            ColliderBody& part = *s.parts[i];
            // A child pose cannot express a new size. Sync looks at `rebuild` right after this
            // call, so the body is rebuilt in the same pass.
            if (part.collider->transform().LossyScale() != part.scale) {
                s.rebuild = true;
                return;
            }
            // The false puts off the bounds, which are then recalculated once after the loop
            // instead of after each child.
            s.compound->updateChildTransform(static_cast<int>(i), inverse * PoseOf(*part.collider, part.desc),
                                             false);
        }
        s.compound->recalculateLocalAabb();
        dynamics.updateSingleAabb(s.body.get());
    }

    // The game moved the rigidbody's transform, so the body is set there directly, with its
    // velocity kept. The interpolation pose is set as well, so that Bullet does not treat the jump
    // as motion.
    void Teleport(RigidState& s) {
        s.seen = s.rb->transform().ChangeCount();
        if (!s.body) return;
        const btTransform pose = BodyPose(*s.rb);
        s.body->setWorldTransform(pose);
        s.body->setInterpolationWorldTransform(pose);
        s.body->activate(true);
        // Parts on child objects may have moved against the body in the same change, so their
        // relative poses are worked out again.
        s.partsMoved = true;
        dynamics.updateSingleAabb(s.body.get());
    }

    // ------------------------------------------------ following transforms

    void Moved(ColliderBody& b) {
        Collider& c = *b.collider;
        // A transform also changes when its object is put under another parent. If the nearest
        // live rigidbody is a different one now, the role may change too, and everything is
        // attached afresh.
        if (!b.character && FindLiveRigidbody(c) != b.attached) {
            Reattach(b);
            return;
        }
        if (b.role == Role::Part) {
            b.owner->partsMoved = true;
            return;
        }
        if (c.transform().LossyScale() != b.scale) {
            Reshape(b, b.desc);
            return;
        }
        if (!b.object) return;
        const btTransform pose = PoseOf(c, b.desc);
        // Static colliders wake bodies twice, at the old place for those that lose their support
        // and below at the new place for those now touched.
        if (b.role == Role::Static && b.inWorld) WakeNear(*b.object);
        // For a kinematic body this is all: the next step compares the pose with the last one and
        // derives the velocity from it.
        b.object->setWorldTransform(pose);
        if (b.inWorld) {
            dynamics.updateSingleAabb(b.object.get());
            if (b.role == Role::Static) WakeNear(*b.object);
        }
    }

    // The collider's description or scale changed: a new shape (and maybe a new role).
    void Reshape(ColliderBody& b, const ShapeDesc& desc) {
        const bool wasIn = b.inWorld;
        // A trigger change can turn a part into a kinematic object or back, and a part has no
        // object of its own to replace, so both go through Reattach. Otherwise the role stays and
        // only the shape and object are made again.
        const bool roleMayChange = desc.trigger != b.desc.trigger;
        b.desc = desc;
        if (roleMayChange || b.role == Role::Part) {
            Reattach(b);
        } else {
            if (b.inWorld) {
                WakeNear(*b.object);
                dynamics.removeCollisionObject(b.object.get());
                b.inWorld = false;
            }
            b.object.reset();
            b.scale = b.collider->transform().LossyScale();
            BuildOwnObject(b);
        }
        // The collider left the world, for example because it is no longer simulated. Its trigger
        // exits wait for the next StepNotifications, since Sync also runs in the middle of
        // queries, where game callbacks would come unexpectedly.
        if (wasIn && !b.inWorld) {
            std::vector<Event> exits = DropPairs(b);
            deferredExits.insert(deferredExits.end(), exits.begin(), exits.end());
        }
    }

    // Takes over moved transforms; with `full`, also changed collider settings and body settings.
    void Sync(bool full) {
        // The cheap way out for queries: no transform has changed since the last Sync and no body
        // waits for a rebuild. A full Sync cannot use it, as changed collider settings do not show
        // in the epoch.
        if (!full && !rebuildPending && Transform::ChangeEpoch() == syncedEpoch) return;
        for (std::size_t i = 0; i < tracked.size(); ++i) {
            Tracked& t = tracked[i];
            ColliderBody& b = *t.body;
            if (full) {
                const ShapeDesc desc = b.collider->Describe();
                if (!(desc == b.desc)) {
                    t.seen = t.transform->ChangeCount();
                    Reshape(b, desc);
                    continue;
                }
            }
            if (t.transform->ChangeCount() == t.seen) continue;
            t.seen = t.transform->ChangeCount();
            Moved(b);
        }
        // Comes after the colliders: their loop only marks parts as moved, and Teleport adds its
        // own mark, so UpdateParts below runs once per body with the final transforms.
        for (auto& s : rigids)
            if (s->rb->transform().ChangeCount() != s->seen) Teleport(*s);
        rebuildPending = false;
        for (auto& s : rigids) {
            // This order matters, as UpdateParts may find a new scale and ask for the rebuild that
            // the next line does.
            if (s->partsMoved && !s->rebuild) UpdateParts(*s);
            if (s->rebuild) Rebuild(*s);
        }
        syncedEpoch = Transform::ChangeEpoch();
    }

    // ------------------------------------------------ the step

    void BeforeStep() {
        for (std::size_t i = 0; i < rigids.size(); ++i) {
            RigidState& s = *rigids[i];
            Rigidbody& rb = *s.rb;
            if (rb.isKinematic != s.kinematic) {
                s.kinematic = rb.isKinematic;
                // Reattach edits s.members, so the loop runs over a copy.
                const std::vector<ColliderBody*> members = s.members;
                for (ColliderBody* m : members)
                    Reattach(*m);
                s.rebuild = true;
            }
            // Moves set the transform now; the scan below carries them into the world, and a
            // kinematic body gets the velocity of the move.
            if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
                Transform& t = rb.transform();
                if (rb.hasMovePosition_) t.SetPosition(rb.movePosition_);
                if (rb.hasMoveRotation_) t.SetRotation(rb.moveRotation_);
                // A request counts for one step only; left set, it would pull the body back on
                // each later step.
                rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            }
        }
        Sync(true);
        for (auto& sp : rigids) {
            RigidState& s = *sp;
            Rigidbody& rb = *s.rb;
            if (!s.body) {
                // Forces given to a rigidbody without a body are dropped, so they do not pile up
                // and strike at once when it gets one.
                rb.pendingForce_ = rb.pendingImpulse_ = Vec3::Zero();
                continue;
            }
            ApplySettings(s, false);
            btRigidBody& body = *s.body;
            // `lastVelocity` is what AfterStep wrote to the component. A difference therefore
            // comes from the game and replaces the simulated velocity; equality leaves Bullet's
            // value alone.
            if (rb.velocity != s.lastVelocity) {
                body.setLinearVelocity(ToBt(rb.velocity));
                body.activate(true);
            }
            if (rb.angularVelocity != s.lastAngularVelocity && !rb.freezeRotation) {
                body.setAngularVelocity(ToBt(rb.angularVelocity));
                body.activate(true);
            }
            if (rb.pendingForce_ != Vec3::Zero() || rb.pendingImpulse_ != Vec3::Zero()) {
                // The force acts over the coming step and Bullet clears it afterwards; the impulse
                // changes the velocity at once. `preStepVelocity` is read below and so includes
                // the impulse but not the force or gravity.
                body.applyCentralForce(ToBt(rb.pendingForce_));
                body.applyCentralImpulse(ToBt(rb.pendingImpulse_));
                body.activate(true);
                rb.pendingForce_ = rb.pendingImpulse_ = Vec3::Zero();
            }
            s.preStepVelocity = ToVec(body.getLinearVelocity());
        }
    }

    void AfterStep() {
        for (auto& sp : rigids) {
            RigidState& s = *sp;
            if (!s.body) continue;
            Rigidbody& rb = *s.rb;
            // A sleeping body has not moved, so its transform is left alone and does not count as
            // changed, which keeps later Syncs cheap.
            if (s.body->isActive()) {
                const btTransform& pose = s.body->getWorldTransform();
                Transform& t = rb.transform();
                // With rotation frozen only the position is written, so the game's own rotation of
                // the object is not replaced by a converted copy.
                if (rb.freezeRotation)
                    t.SetPosition(ToVec(pose.getOrigin()));
                else
                    t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
                // Our own write has raised the counts; storing them keeps the next Sync from
                // teleporting the body to where it already is. Triggers and meshes of the body are
                // left out on purpose: their stale count is what makes the next Sync carry them
                // along.
                s.seen = t.ChangeCount();
                for (ColliderBody* part : s.parts)
                    tracked[part->slot].seen = part->collider->transform().ChangeCount();
            }
            rb.velocity = s.lastVelocity = ToVec(s.body->getLinearVelocity());
            rb.angularVelocity = s.lastAngularVelocity = ToVec(s.body->getAngularVelocity());
        }
    }

    // Velocity for a collision event. Only a Kinematic record's object is a btRigidBody; a Static
    // one is a plain collision object, so the role is checked before the cast.
    Vec3 VelocityOf(const ColliderBody& b) const {
        if (b.role == Role::Part) return b.owner ? b.owner->preStepVelocity : Vec3{};
        if (b.role == Role::Kinematic && b.object)
            return ToVec(static_cast<const btRigidBody*>(b.object.get())->getLinearVelocity());
        return {};
    }

    // ------------------------------------------------ notifications

    std::vector<PairContacts> TouchingPairs() {
        std::vector<PairContacts> found;
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                ColliderBody* a = Resolve(m->getBody0(), p.m_index0);
                ColliderBody* b = Resolve(m->getBody1(), p.m_index1);
                if (!a || !b || a == b) continue;
                const bool trigger = a->desc.trigger || b->desc.trigger;
                const float distance = p.getDistance();
                // Triggers must really overlap. Solid contacts pass at any distance here;
                // StepNotifications decides which are close enough to start a touch.
                if (trigger && distance >= 0) continue;
                // Solid contacts without a dynamic part on either side, such as a kinematic door
                // in a wall, are not reported.
                if (!trigger && a->role != Role::Part && b->role != Role::Part) continue;
                // As seen from a: the normal on body 1 points at body 0.
                Vec3 normal = ToVec(p.m_normalWorldOnB);
                // The lower id becomes a, whatever order Bullet used, so the same two colliders
                // give the same key each step. Turning the normal as well keeps it pointing from b
                // towards a.
                if (a->id > b->id) {
                    std::swap(a, b);
                    normal = -normal;
                }
                PairContacts pc{{a->id, b->id, a, b, trigger}, {}, distance};
                pc.contacts.push_back({ToVec((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f), normal,
                                       distance, a->collider, b->collider});
                found.push_back(std::move(pc));
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const PairContacts& x, const PairContacts& y) { return x.pair < y.pair; });
        // One entry per pair, with all its contact points.
        std::vector<PairContacts> merged;
        for (auto& pc : found) {
            // The list is sorted, so if the last entry is not less than this one, both are the
            // same pair.
            if (!merged.empty() && !(merged.back().pair < pc.pair)) {
                merged.back().contacts.insert(merged.back().contacts.end(), pc.contacts.begin(),
                                              pc.contacts.end());
                merged.back().closest = std::min(merged.back().closest, pc.closest);
            } else {
                merged.push_back(std::move(pc));
            }
        }
        return merged;
    }

    Event MakeEvent(EventKind kind, const Pair& p) const {
        Event e{kind, Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider), p.aId, p.bId, {}, {}, {}};
        return e;
    }

    // Compares this step's pairs with the last step's and makes events from the difference. Both
    // lists are sorted by id and walked side by side: with {(1,2), (1,5)} before and {(1,5),
    // (3,4)} now, (1,2) has ended, (1,5) goes on and (3,4) begins.
    void StepNotifications() {
        std::vector<PairContacts> now = TouchingPairs();
        // A solid touch begins only when the bodies really meet.
        std::erase_if(now, [&](const PairContacts& pc) {
            return !pc.pair.trigger && pc.closest > kTouchDistance &&
                   !std::binary_search(pairs.begin(), pairs.end(), pc.pair);
        });
        std::vector<Event> events;
        // Exits saved since the last step go first, so a collider that left and came back gives
        // its exit before the new enter.
        events.swap(deferredExits);
        std::vector<Pair> next;
        std::size_t i = 0, j = 0;
        while (i < pairs.size() || j < now.size()) {
            if (j == now.size() || (i < pairs.size() && pairs[i] < now[j].pair)) {
                // A trigger pair ends at once. A solid pair stays through four steps without
                // contact and is dropped, without an event, on the fifth; a contact in between
                // starts the count again, as the new entry has `missed` at 0.
                if (pairs[i].trigger)
                    events.push_back(MakeEvent(EventKind::TriggerExit, pairs[i]));
                else if (++pairs[i].missed < kTouchGraceSteps)
                    next.push_back(pairs[i]);
                ++i;
            } else if (i == pairs.size() || now[j].pair < pairs[i]) {
                const Pair& p = now[j].pair;
                if (p.trigger) {
                    events.push_back(MakeEvent(EventKind::TriggerEnter, p));
                } else {
                    Event e = MakeEvent(EventKind::CollisionEnter, p);
                    e.aVelocity = VelocityOf(*p.a);
                    e.bVelocity = VelocityOf(*p.b);
                    e.contacts = std::move(now[j].contacts);
                    events.push_back(std::move(e));
                }
                next.push_back(p);
                ++j;
            } else {
                const Pair& p = now[j].pair;
                if (pairs[i].trigger && p.trigger) {
                    events.push_back(MakeEvent(EventKind::TriggerStay, p));
                } else if (pairs[i].trigger != p.trigger) {
                    // Became or stopped being a trigger while touching.
                    if (pairs[i].trigger) events.push_back(MakeEvent(EventKind::TriggerExit, pairs[i]));
                    if (p.trigger) events.push_back(MakeEvent(EventKind::TriggerEnter, p));
                }
                // Pairs are added in id order, so `next` comes out sorted, as the binary search
                // and the walk of the next step require.
                next.push_back(p);
                ++i;
                ++j;
            }
        }
        // The new state is in place before any callback runs. A callback may remove a collider,
        // and DropPairs must then find its pairs in `pairs`.
        pairs.swap(next);
        Dispatch(events);
    }

    static bool Registered(const Ref<Collider>& c, std::uint32_t id);

    // Sends each notification to the components of both objects (and of their rigidbodies' objects).
    void Dispatch(const std::vector<Event>& events) {
        for (const Event& e : events) {
            // An exit is sent even for a collider that is no longer registered, as leaving the
            // world is often its cause. The other kinds need both colliders still registered under
            // the same id, because an earlier callback in this batch may have removed one.
            const bool ending = e.kind == EventKind::TriggerExit;
            if (!e.a || !e.b) continue;
            if (!ending && (!Registered(e.a, e.aId) || !Registered(e.b, e.bId))) continue;
            switch (e.kind) {
                case EventKind::TriggerEnter:
                    Notify(e.a, e.b, [](Component& c, Collider& other) { c.OnTriggerEnter(other); });
                    Notify(e.b, e.a, [](Component& c, Collider& other) { c.OnTriggerEnter(other); });
                    break;
                case EventKind::TriggerStay:
                    Notify(e.a, e.b, [](Component& c, Collider& other) { c.OnTriggerStay(other); });
                    Notify(e.b, e.a, [](Component& c, Collider& other) { c.OnTriggerStay(other); });
                    break;
                case EventKind::TriggerExit:
                    Notify(e.a, e.b, [](Component& c, Collider& other) { c.OnTriggerExit(other); });
                    Notify(e.b, e.a, [](Component& c, Collider& other) { c.OnTriggerExit(other); });
                    break;
                case EventKind::CollisionEnter: {
                    // Each side gets the other's velocity relative to its own: with a at rest and
                    // b moving at 3, a receives 3 and b receives -3. For b the normals are turned
                    // and the two colliders of each contact swapped.
                    Collision forA{e.b.Get(), e.b->GetRigidbody(), e.bVelocity - e.aVelocity, e.contacts};
                    Collision forB{e.a.Get(), e.a->GetRigidbody(), e.aVelocity - e.bVelocity, {}};
                    for (const ContactPoint& p : e.contacts)
                        forB.contacts.push_back(
                            {p.point, -p.normal, p.separation, p.otherCollider, p.thisCollider});
                    Notify(e.a, e.b, [&](Component& c, Collider&) { c.OnCollisionEnter(forA); });
                    Notify(e.b, e.a, [&](Component& c, Collider&) { c.OnCollisionEnter(forB); });
                    break;
                }
            }
        }
    }

    template <class F>
    static void Notify(const Ref<Collider>& self, const Ref<Collider>& other, F&& call) {
        if (!self || !other) return;
        // The collider's own object comes first, then the object of its rigidbody if that is
        // another one, so components on one object are not told twice.
        GameObject* objects[2] = {&self->gameObject(), nullptr};
        if (Rigidbody* rb = self->GetRigidbody(); rb && &rb->gameObject() != objects[0])
            objects[1] = &rb->gameObject();
        for (GameObject* object : objects) {
            if (!object) continue;
            Ref<GameObject> alive(object);
            // By index: a notification may add components.
            for (std::size_t k = 0; alive && k < object->Components().size(); ++k) {
                Component* c = object->Components()[k].get();
                // Checked before each call, since the component called before may have destroyed
                // this one or the other collider.
                if (!c || !c->Alive() || !other) continue;
                call(*c, *other);
            }
        }
    }

    // Forgets the pairs of a collider leaving the world; returns the trigger pairs to close.
    std::vector<Event> DropPairs(const ColliderBody& b) {
        std::vector<Event> exits;
        std::erase_if(pairs, [&](const Pair& p) {
            if (p.a != &b && p.b != &b) return false;
            if (p.trigger) exits.push_back(MakeEvent(EventKind::TriggerExit, p));
            return true;
        });
        return exits;
    }

    void SendExits(const std::vector<Event>& exits) {
        if (!exits.empty()) Dispatch(exits);
    }

    // ------------------------------------------------ registration

    void Add(Collider& c) {
        // body_ is set from Add to Remove, so adding a registered collider again does nothing.
        if (c.body_) return;
        Tracked t;
        t.transform = &c.transform();
        t.seen = t.transform->ChangeCount();
        t.body = std::make_unique<ColliderBody>();
        ColliderBody& b = *t.body;
        b.collider = &c;
        b.character = dynamic_cast<CharacterController*>(&c) != nullptr;
        b.id = nextId++;
        b.slot = tracked.size();
        tracked.push_back(std::move(t));
        c.body_ = &b;
        Attach(b);
    }

    void Remove(Collider& c) {
        ColliderBody* b = c.body_;
        if (!b) return;
        // Must run while the record still exists, as the events are made from it. Sending them
        // waits until the end of the function.
        std::vector<Event> exits = DropPairs(*b);
        Detach(*b);
        c.body_ = nullptr;
        const std::size_t slot = b->slot;
        std::unique_ptr<ColliderBody> owned = std::move(tracked[slot].body);
        // The last entry fills the gap and learns its new slot: with three tracked, removing slot
        // 0 moves entry 2 to 0. For the last entry itself this is skipped, as its record has just
        // been moved out and there is nothing to renumber.
        if (slot + 1 != tracked.size()) {
            tracked[slot] = std::move(tracked.back());
            tracked[slot].body->slot = slot;
        }
        tracked.pop_back();
        owned.reset();
        // Callbacks may add or remove colliders themselves, so they run only when the arrays are
        // consistent again.
        SendExits(exits);
    }

    void Add(Rigidbody& rb) {
        if (rb.state_) return;
        auto state = std::make_unique<RigidState>();
        state->rb = &rb;
        state->kinematic = rb.isKinematic;
        state->seen = rb.transform().ChangeCount();
        // Taken as already known, so the first BeforeStep sees no change by the game; Rebuild
        // gives the starting velocity to the new body itself.
        state->lastVelocity = rb.velocity;
        state->lastAngularVelocity = rb.angularVelocity;
        // Must be set before the loop below, as FindLiveRigidbody sees only rigidbodies with a
        // state. Colliders whose nearest one has now changed, from none or from one higher up,
        // move over to this one.
        rb.state_ = state.get();
        rigids.push_back(std::move(state));
        for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
            if (c->body_ && !c->body_->character && FindLiveRigidbody(*c) != c->body_->attached)
                Reattach(*c->body_);
    }

    void Remove(Rigidbody& rb) {
        RigidState* state = rb.state_;
        if (!state) return;
        // Cleared first, so that Attach below no longer finds this rigidbody and goes on to one
        // above it or to none.
        rb.state_ = nullptr;
        if (state->body) {
            if (state->body->isInWorld()) dynamics.removeRigidBody(state->body.get());
            WakeNear(*state->body);
        }
        // Its colliders fall back to a parent's body, or become static.
        const std::vector<ColliderBody*> members = state->members;
        // Each member is taken out of the world and cleared by hand, then attached as if new. Its
        // pairs are kept, so an overlap that lasts through the change does not begin a second
        // time.
        for (ColliderBody* m : members) {
            std::erase(state->members, m);
            std::erase(state->parts, m);
            if (m->inWorld) {
                dynamics.removeCollisionObject(m->object.get());
                m->inWorld = false;
            }
            m->object.reset();
            m->attached = nullptr;
            m->collider->attached_ = nullptr;
            Attach(*m);
        }
        std::erase_if(rigids, [&](const auto& s) { return s.get() == state; });
    }
};

// Tests the id as well as the record: a collider removed and added again has a new id, and an
// event made for its former registration no longer applies.
bool PhysicsWorld::Impl::Registered(const Ref<Collider>& c, std::uint32_t id) {
    return c && c->body_ && c->body_->id == id;
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(World&) : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Colliders still registered (a world torn down oddly) must not point at freed records.
    for (Tracked& t : impl_->tracked) {
        t.body->collider->body_ = nullptr;
        t.body->collider->attached_ = nullptr;
    }
    for (auto& s : impl_->rigids)
        s->rb->state_ = nullptr;
}

// The order is fixed: BeforeStep carries the game's state into Bullet, AfterStep writes the
// results back, and the notifications come last so that callbacks see the new transforms and
// velocities.
void PhysicsWorld::FixedStep(float deltaTime) {
    if (deltaTime <= 0) return;
    impl_->BeforeStep();
    // With 0 substeps Bullet advances exactly once by deltaTime instead of cutting the time into
    // its own fixed steps.
    impl_->dynamics.stepSimulation(deltaTime, 0);
    impl_->AfterStep();
    impl_->StepNotifications();
}

Vec3 PhysicsWorld::Gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    impl_->gravity = gravity;
    impl_->dynamics.setGravity(ToBt(gravity));
    // Bodies carry BT_DISABLE_WORLD_GRAVITY, so the world's setGravity does not reach them and
    // each one that uses gravity is set here. They are woken, as a sleeping body would ignore the
    // new direction.
    for (auto& s : impl_->rigids)
        if (s->body && s->rb->useGravity) {
            s->body->setGravity(ToBt(gravity));
            s->body->activate(true);
        }
}

void PhysicsWorld::SyncTransforms() {
    impl_->Sync(false);
}

std::size_t PhysicsWorld::ColliderCount() const {
    std::size_t count = 0;
    // Parts have no object in the world and count once their owner's body exists, so a newly added
    // part is not counted before the next Sync builds it.
    for (const Tracked& t : impl_->tracked)
        if (t.body->inWorld || (t.body->role == Role::Part && t.body->owner && t.body->owner->body)) ++count;
    return count;
}

void PhysicsWorld::Add(Collider& collider) {
    impl_->Add(collider);
}
void PhysicsWorld::Remove(Collider& collider) {
    impl_->Remove(collider);
}
void PhysicsWorld::Add(Rigidbody& body) {
    impl_->Add(body);
}
void PhysicsWorld::Remove(Rigidbody& body) {
    impl_->Remove(body);
}

// False for a rigidbody without a dynamic body, such as a kinematic one.
bool PhysicsWorld::IsSleeping(const Rigidbody& body) const {
    return body.state_ && body.state_->body && !body.state_->body->isActive();
}

void PhysicsWorld::WakeUp(Rigidbody& body) {
    if (body.state_ && body.state_->body) body.state_->body->activate(true);
}

// ---------------------------------------------------------------- queries

namespace {
bool CastRay(btCollisionWorld& world, const QueryFilter& filter, Vec3 origin, Vec3 direction,
             float maxDistance, RaycastHit& hit) {
    const Vec3 dir = direction.Normalized();
    // The cap turns an infinite distance into a finite end point. Written as !(length > 0), the
    // test below also turns away NaN.
    const float length = std::min(maxDistance, Physics::kMaxDistance);
    if (dir == Vec3::Zero() || !(length > 0)) return false;
    ClosestRay ray;
    ray.filter = filter;
    ray.direction = ToBt(dir);
    ray.from = ToBt(origin);
    ray.to = ToBt(origin + dir * length);
    // Makes Bullet skip triangles seen from behind, so a mesh is hit only on its front sides.
    ray.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    world.rayTest(ray.from, ray.to, ray);
    if (!ray.best) return false;
    hit.collider = ray.best->collider;
    // The fraction is relative to the capped length: 0.25 of a ray of 20 gives a distance of 5.
    hit.distance = ray.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = ToVec(ray.normal);
    return true;
}
}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    impl_->Sync(false);
    return CastRay(impl_->dynamics, {mask, triggers == QueryTriggers::Collide, nullptr}, origin, direction,
                   maxDistance, hit);
}

bool PhysicsWorld::CharacterRay(Vec3 origin, Vec3 direction, float maxDistance, const Transform& ignored,
                                RaycastHit& hit) {
    // Does not call Sync, unlike Raycast, so it sees the poses taken over last; SyncTransforms
    // brings them up to date. Triggers and the colliders under `ignored` are left out.
    return CastRay(impl_->dynamics, {LayerMask::Everything(), false, &ignored}, origin, direction,
                   maxDistance, hit);
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              LayerMask mask, QueryTriggers triggers) {
    const Vec3 dir = direction.Normalized();
    const float length = std::min(maxDistance, Physics::kMaxDistance);
    if (dir == Vec3::Zero() || !(length > 0)) return false;
    impl_->Sync(false);
    btSphereShape sphere(std::max(radius, kMinExtent));
    ClosestSweep sweep;
    sweep.filter = {mask, triggers == QueryTriggers::Collide, nullptr};
    // Colliders the sphere already overlaps at the origin are not hits; the sweep goes on past
    // them.
    sweep.skipStartingOverlap = true;
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    impl_->dynamics.convexSweepTest(&sphere, from, to, sweep, 0);
    if (!sweep.best) return false;
    hit.collider = sweep.best->collider;
    // How far the centre travels until the touch, not the distance from the origin to the touched
    // point.
    hit.distance = sweep.m_closestHitFraction * length;
    hit.point = ToVec(sweep.point);
    hit.normal = ToVec(sweep.normal);
    return true;
}

// Returns each overlapping collider once. The contact test runs in full even with `firstOnly`,
// which only shortens the result to at most one entry, in no particular order.
std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask,
                                                   QueryTriggers triggers, bool firstOnly) {
    impl_->Sync(false);
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    OverlapCollector collector;
    collector.filter = {mask, triggers == QueryTriggers::Collide, nullptr};
    collector.probe = &probe;
    impl_->dynamics.contactTest(&probe, collector);
    std::vector<Collider*> out;
    for (ColliderBody* b : collector.found) {
        out.push_back(b->collider);
        if (firstOnly) break;
    }
    return out;
}

// The capsule stands along y, and halfLength is half of its straight part, so Bullet's height is
// twice that. A motion below 1e-7 counts as none and gives no hit. Contacts at the start are kept,
// with distance 0.
bool PhysicsWorld::SweepCapsule(Vec3 centre, float radius, float halfLength, Vec3 motion,
                                const Transform& ignored, CapsuleHit& hit) {
    const float length = motion.Magnitude();
    if (length < 1e-7f) return false;
    btCapsuleShape capsule(std::max(radius, kMinExtent), std::max(2 * halfLength, 0.f));
    ClosestSweep sweep;
    sweep.filter = {LayerMask::Everything(), false, &ignored};
    const btTransform from(btQuaternion::getIdentity(), ToBt(centre));
    const btTransform to(btQuaternion::getIdentity(), ToBt(centre + motion));
    impl_->dynamics.convexSweepTest(&capsule, from, to, sweep, 0);
    if (!sweep.best) return false;
    hit.collider = sweep.best->collider;
    hit.distance = sweep.m_closestHitFraction * length;
    hit.point = ToVec(sweep.point);
    hit.normal = ToVec(sweep.normal);
    return true;
}

// Gives the push out of the single deepest contact, not the sum of all, and a zero vector when
// nothing overlaps. Moving out of one collider can leave or cause another overlap, so one call
// need not free the capsule.
Vec3 PhysicsWorld::CapsulePushOut(Vec3 centre, float radius, float halfLength, const Transform& ignored) {
    btCapsuleShape capsule(std::max(radius, kMinExtent), std::max(2 * halfLength, 0.f));
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    OverlapCollector collector;
    collector.filter = {LayerMask::Everything(), false, &ignored};
    collector.probe = &probe;
    impl_->dynamics.contactTest(&probe, collector);
    return ToVec(collector.push);
}

}  // namespace platform
