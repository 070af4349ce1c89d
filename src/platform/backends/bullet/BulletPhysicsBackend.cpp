// The physics backend over Bullet: one btDiscreteDynamicsWorld. Colliders on their own are static
// collision objects or kinematic bodies that follow the poses they are given; the solid parts of a
// dynamic body are the children of one compound body. It knows them only by their ids and never sees
// a component: the physics world (platform/physics/PhysicsWorld.cpp) tells it what to hold.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/PhysicsBackend.h"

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
btTransform ToBt(const PhysicsPose& pose) {
    return btTransform(ToBt(pose.rotation), ToBt(pose.position));
}

// What each broadphase proxy is, in its filter group; the pair filter reads it.
constexpr int kStaticBit = 1;
constexpr int kKinematicBit = 2;
constexpr int kDynamicBit = 4;
// Added to the static or kinematic bit, not used alone: a static trigger is 1 | 8 = 9, a kinematic
// one 2 | 8 = 10.
constexpr int kTriggerBit = 8;

// User index of a collision object: which record its user pointer is.
constexpr int kShapeTag = 1;
// An object with neither tag, such as the temporary probe of an overlap query, resolves to no
// record.
constexpr int kBodyTag = 2;

// Bullet multiplies the friction of the two objects in a contact, so a pair that both carry this
// value slides with 0.36.
constexpr float kFriction = 0.6f;

// Pairs that can lead to a notification or a response: anything with a dynamic body, and triggers
// against anything that is not static. Static and kinematic solids never need a pair.
struct PairFilter final : btOverlapFilterCallback {
    // Once set, this replaces Bullet's own group and mask test, so the mask of -1 given to each
    // object decides nothing. A static trigger (9) against a static wall (1) gets no pair; against
    // a kinematic solid (2) it does.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const int ka = a->m_collisionFilterGroup, kb = b->m_collisionFilterGroup;
        if ((ka | kb) & kDynamicBit) return true;
        return ((ka | kb) & kTriggerBit) && !((ka & kStaticBit) && (kb & kStaticBit));
    }
};

struct Body;

// A collider: its own collision object, or a child of a dynamic body's compound.
struct Shape {
    PhysicsId id = 0;
    bool isStatic = false;  // own objects: static, or else kinematic
    bool trigger = false;
    Body* owner = nullptr;  // a part's body
    std::unique_ptr<btCollisionShape> shape;
    // Meshes: a copy of the triangles and the unscaled tree that `shape` scales.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    // Bullet keeps pointers into the two vectors above instead of copying them, so they must not
    // be resized or freed while the mesh shape is in use.
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    // Declared last and so destroyed first, while the shape it points to still exists. For a
    // kinematic collider this is really a btRigidBody, which VelocityOf relies on when it casts.
    std::unique_ptr<btCollisionObject> object;  // own objects
};

struct Body {
    PhysicsId id = 0;
    // Child i of the compound is parts[i]. Resolve, the ray test and MoveParts all translate
    // between the two by index, so both must be built in the same order.
    std::vector<std::unique_ptr<Shape>> parts;  // the compound's children, in order
    std::unique_ptr<btCompoundShape> compound;
    // Destroyed before the compound and the parts, which it refers to, because it is declared
    // after them.
    std::unique_ptr<btRigidBody> body;
    // Taken at the start of Step. By the time contacts are read the solver has already changed the
    // body's velocity, so the speed of the impact has to be remembered here.
    Vec3 preStepVelocity;
};

// Turns a Bullet object and child index into the collider record behind it. For a body with three
// parts, index 2 gives the third, while -1 or 7 falls back to the first, so a hit without a usable
// index still names one of the body's colliders.
Shape* Resolve(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    if (object->getUserIndex() == kShapeTag) return static_cast<Shape*>(object->getUserPointer());
    if (object->getUserIndex() == kBodyTag) {
        auto* body = static_cast<Body*>(object->getUserPointer());
        if (body->parts.empty()) return nullptr;
        const auto index = static_cast<std::size_t>(childIndex);
        return childIndex >= 0 && index < body->parts.size() ? body->parts[index].get()
                                                             : body->parts.front().get();
    }
    return nullptr;
}

bool Accepts(const PhysicsQueryFilter* filter, const Shape& s) {
    return filter->Accepts(s.id);
}

// Object-level filter shared by every query callback; compound children are checked per result.
bool ProxyPasses(const PhysicsQueryFilter* filter, const btBroadphaseProxy* proxy,
                 const btCollisionObject* skip) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == skip) return false;
    // A body's parts may differ in what the filter says of them, so the body as a whole is let
    // through and each result is judged by its part.
    if (object->getUserIndex() == kBodyTag) return true;
    const Shape* s = Resolve(object, -1);
    return s && Accepts(filter, *s);
}

// Exact ray tests in a shape's own frame, along from + t (to - from) for t in [0, 1]; a ray that starts
// inside the shape does not hit it. Bullet's convex ray casts stop up to a centimetre short.
bool RaySphere(const btVector3& from, const btVector3& delta, btScalar radius, btScalar& t,
               btVector3& normal) {
    const btScalar a = delta.length2();
    const btScalar b = from.dot(delta);
    const btScalar c = from.length2() - radius * radius;
    // Not positive c means the start is inside or on the sphere; a zero a means a ray without
    // length, which would divide by zero below.
    if (c <= 0 || a <= 0) return false;
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    // The smaller root is where the ray enters. From x = -3 with delta 4 and radius 1: a = 16, b =
    // -12, c = 8, the discriminant is 16, and t = (12 - 4) / 16 = 0.5, which is x = -1.
    t = (-b - std::sqrt(disc)) / a;
    if (t < 0 || t > 1) return false;
    normal = (from + delta * t) / radius;
    return true;
}

// Narrows the stretch of the ray that lies between each pair of opposite faces; what remains after
// three axes is inside the box. The last pair to be entered gives the face that was hit.
bool RayBox(const btVector3& from, const btVector3& delta, const btVector3& half, btScalar& t,
            btVector3& normal) {
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces never crosses them: it either misses the box outright or
        // this axis sets no limit. Dividing by such a small delta would be meaningless.
        if (std::fabs(delta[i]) < 1e-12f) {
            if (std::fabs(from[i]) > half[i]) return false;
            continue;
        }
        // From x = -3 with delta 4 and a half extent of 1, the faces are crossed at 0.5 and 1. The
        // swap below puts the nearer one first when the ray runs the other way.
        btScalar t1 = (-half[i] - from[i]) / delta[i], t2 = (half[i] - from[i]) / delta[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            axis = i;
            // The face that is entered looks back against the ray, so its normal has the opposite
            // sign to the travel on this axis.
            side = delta[i] > 0 ? -1 : 1;
        }
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    // No axis means a ray without length. An entry at or before zero means the ray starts inside
    // the box or the box lies behind it, and one beyond 1 is out of reach.
    if (axis < 0 || enter <= 0 || enter > 1) return false;
    t = enter;
    normal.setZero();
    normal[axis] = side;
    return true;
}

// Treats the capsule as a cylinder side with a sphere at each end, tests all three and keeps the
// earliest hit.
bool RayCapsule(const btVector3& from, const btVector3& delta, btScalar radius, btScalar halfLength, int axis,
                btScalar& t, btVector3& normal) {
    // Inside: closer to the axis segment than the radius.
    btVector3 nearest(0, 0, 0);
    nearest[axis] = btClamped(from[axis], -halfLength, halfLength);
    if ((from - nearest).length2() <= radius * radius) return false;
    bool found = false;
    btVector3 o = from, d = delta;
    // Without the component along the axis the cylinder becomes a circle, so the same quadratic as
    // for a sphere gives the side hit.
    o[axis] = 0;
    d[axis] = 0;
    const btScalar a = d.length2();
    // A ray running along the axis cannot enter through the side and is left to the end spheres.
    if (a > 1e-12f) {
        const btScalar b = o.dot(d), c = o.length2() - radius * radius;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar tc = (-b - std::sqrt(disc)) / a;
            const btScalar along = from[axis] + delta[axis] * tc;
            // The side exists just between the two sphere centres; a crossing further out belongs
            // to a cap or to nothing.
            if (tc >= 0 && tc <= 1 && std::fabs(along) <= halfLength) {
                t = tc;
                normal = (o + d * tc) / radius;
                found = true;
            }
        }
    }
    for (btScalar end : {-halfLength, halfLength}) {
        btVector3 centre(0, 0, 0);
        centre[axis] = end;
        btScalar ts;
        btVector3 ns;
        // Half of each end sphere lies inside the cylinder, and a hit there comes later than the
        // true entry, so comparing t is enough to discard it.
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
    // Moving the ray into the shape's frame lets the tests assume a shape centred at the origin. A
    // pose only rotates and shifts, so t means the same fraction in both frames and needs no
    // conversion.
    const btTransform inverse = pose.inverse();
    const btVector3 localFrom = inverse * from;
    // A difference of two points takes the rotation alone; the shift would cancel out.
    const btVector3 localDelta = inverse.getBasis() * (to - from);
    bool hit = false;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            hit = RaySphere(localFrom, localDelta, static_cast<const btSphereShape&>(shape).getRadius(), t,
                            normal);
            break;
        case BOX_SHAPE_PROXYTYPE:
            // Bullet stores box extents without the margin, so the margin is asked for to test
            // against the real faces.
            hit = RayBox(localFrom, localDelta,
                         static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), t, normal);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            // Bullet's half height reaches from the middle to a cap's centre and leaves out the
            // radius, which is what RayCapsule expects.
            hit = RayCapsule(localFrom, localDelta, capsule.getRadius(), capsule.getHalfHeight(),
                             capsule.getUpAxis(), t, normal);
            break;
        }
        default:
            return false;
    }
    if (hit) normal = pose.getBasis() * normal;
    return hit;
}

// Must name the same kinds as the switch in RayPrimitive: a type listed here but not handled there
// would be withheld from Bullet and never be hit.
bool IsPrimitive(const btCollisionShape* shape) {
    const int type = shape->getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// Finds the nearest accepted hit by two routes. Primitives and the parts of dynamic bodies are
// tested exactly while the broadphase offers them, and standalone meshes go on to Bullet and come
// back through addSingleResult. Both routes share m_closestHitFraction, so the nearer hit wins
// whichever way it was found.
struct ClosestRay final : btCollisionWorld::RayResultCallback {
    const PhysicsQueryFilter* filter = nullptr;
    btVector3 from, to, direction;
    // Written while the broadphase walks the candidates (primitive shapes are tested right there).
    mutable Shape* best = nullptr;
    mutable btVector3 normal;

    void Consider(Shape* s, const btCollisionShape& shape, const btTransform& pose) const {
        btScalar t;
        btVector3 n;
        // The fraction starts at 1, so a hit exactly at the ray's end does not count, and of two
        // equally near hits the first stays.
        if (!Accepts(filter, *s) || !RayPrimitive(shape, pose, from, to, t, n) || t >= m_closestHitFraction)
            return;
        // Bullet declares needsCollision const, yet a hit found there has to lower the fraction so
        // that farther hits lose to it. The cast is valid because Raycast's callback object is not
        // itself const.
        auto* self = const_cast<ClosestRay*>(this);
        self->m_closestHitFraction = t;
        best = s;
        normal = n.normalized();
    }

    // Returning false tells Bullet to leave the object alone, here because it was rejected or has
    // already been tested.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == kBodyTag) {
            const auto* body = static_cast<const Body*>(object->getUserPointer());
            const btTransform& pose = object->getWorldTransform();
            const int children =
                std::min(static_cast<int>(body->parts.size()), body->compound->getNumChildShapes());
            for (int i = 0; i < children; ++i)
                Consider(body->parts[static_cast<std::size_t>(i)].get(), *body->compound->getChildShape(i),
                         pose * body->compound->getChildTransform(i));
            return false;
        }
        Shape* s = Resolve(object, -1);
        if (!s || !Accepts(filter, *s)) return false;
        if (IsPrimitive(object->getCollisionShape())) {
            Consider(s, *object->getCollisionShape(), object->getWorldTransform());
            return false;
        }
        return true;  // meshes: Bullet's triangle test is exact
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a standalone mesh this is a triangle number, which does no harm because Resolve
        // ignores the index for objects tagged as a single shape.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Shape* s = Resolve(r.m_collisionObject, child);
        // Returning the old fraction leaves the search as it was, so a rejected collider does not
        // hide what lies behind it.
        if (!s || !Accepts(filter, *s)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A ray that starts inside a shape reports it at once, facing the wrong way: not a hit.
        if (r.m_hitFraction <= 0 || n.dot(direction) >= 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = s;
        normal = n.normalized();
        return r.m_hitFraction;
    }
};

// Keeps the nearest accepted hit of a moving probe. Bullet does the geometry, and a body's parts
// are told apart by the child index that comes with each result.
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    const PhysicsQueryFilter* filter = nullptr;
    bool skipStartingOverlap = false;
    Shape* best = nullptr;
    btVector3 point, normal;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ProxyPasses(filter, proxy, nullptr);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Shape* s = Resolve(r.m_hitCollisionObject, child);
        if (!s || !Accepts(filter, *s)) return m_closestHitFraction;
        // A fraction of zero means the probe already touches the shape where it starts. Passing
        // over it lets the sweep report something further along; otherwise nothing could be nearer
        // and it would win.
        if (skipStartingOverlap && r.m_hitFraction <= 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = s;
        // In spite of its name, Bullet gives this point in world space, so unlike the normal it is
        // never rotated.
        point = r.m_hitPointLocal;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        normal.normalize();
        return r.m_hitFraction;
    }
};

// Gathers each accepted collider that touches the probe once, however many contact points it
// yields, along with the one push that undoes the deepest penetration.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    const PhysicsQueryFilter* filter = nullptr;
    const btCollisionObject* probe = nullptr;
    std::vector<Shape*> found;
    // The deepest penetration, as a push for the probe.
    float deepest = 0;
    btVector3 push{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(filter, proxy, probe); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet may hand over the two objects in either order, so the probe's side is found first
        // and the index and normal are read to match.
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
        const int index = probeFirst ? index1 : index0;
        Shape* s = Resolve(other->getCollisionObject(), other->m_index >= 0 ? other->m_index : index);
        if (!s || !Accepts(filter, *s)) return 0;
        const float distance = cp.getDistance();
        // Bullet also reports points where the surfaces are still slightly apart, with a positive
        // distance. A distance of exactly zero counts as touching but adds no push.
        if (distance > 0) return 0;
        if (std::find(found.begin(), found.end(), s) == found.end()) found.push_back(s);
        if (-distance > deepest) {
            // A distance of -0.02 gives a push of length 0.02 away from the other shape. Pushes
            // are not summed, so a probe in a corner is told about its deepest contact alone.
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

    // Dynamic bodies and kinematic colliders both enter through here and so become movers; plain
    // static objects are added as collision objects and do not.
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        movers_.push_back(body);
    }
    // Bullet's removeCollisionObject passes rigid bodies on to this override, so removing a
    // kinematic collider that way also clears its pointer from the list.
    void removeRigidBody(btRigidBody* body) override {
        std::erase(movers_, body);
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }

    // A static object is never refreshed here, so code that moves one must call updateSingleAabb
    // itself, as MoveCollider does.
    void updateAabbs() override {
        for (btRigidBody* body : movers_)
            if (body->isActive()) updateSingleAabb(body);
    }
    // Bullet derives a kinematic body's velocity from how far its pose moved since the last step.
    // Without this call, contacts with a moving collider would see it as standing still.
    void saveKinematicState(btScalar timeStep) override {
        for (btRigidBody* body : movers_)
            if (body->isKinematicObject() && body->getActivationState() != ISLAND_SLEEPING)
                body->saveKinematicState(timeStep);
    }

  private:
    std::vector<btRigidBody*> movers_;
};

// Wakes the dynamic bodies among the objects a bounds test visits; returning true keeps the walk
// going.
struct WakeCallback final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == kBodyTag) object->activate(true);
        return true;
    }
};

// Owns the Bullet world and two maps of records by id, one for standalone colliders and one for
// dynamic bodies. Step advances the simulation and Contacts then reads what it left behind, while
// queries work on the current poses at any time between steps. Apart from the calls that add, an
// id not held here is ignored or answered with a default.
class BulletPhysicsBackend final : public PhysicsBackend {
  public:
    BulletPhysicsBackend() {
        dynamics_.setGravity(ToBt(gravity_));
        dynamics_.setForceUpdateAllAabbs(false);
        broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    }
    // The Bullet world is destroyed after the two maps, as it is declared before them, so it has
    // to let go of their objects here while those still exist.
    ~BulletPhysicsBackend() override {
        for (auto& [id, body] : bodies_)
            if (body->body && body->body->isInWorld()) dynamics_.removeRigidBody(body->body.get());
        for (auto& [id, shape] : colliders_)
            dynamics_.removeCollisionObject(shape->object.get());
    }

    void SetGravity(Vec3 gravity) override {
        // Remembered because bodies carry their own gravity: one already made keeps its value
        // until its gravity setting is applied again.
        gravity_ = gravity;
        dynamics_.setGravity(ToBt(gravity));
    }

    // ------------------------------------------------ colliders on their own

    void AddCollider(PhysicsId id, const PhysicsColliderDesc& desc) override {
        auto owned = std::make_unique<Shape>();
        Shape& s = *owned;
        s.id = id;
        s.isStatic = !desc.kinematic;
        s.trigger = desc.trigger;
        BuildShape(s, desc.shape, false);
        const btTransform pose = ToBt(desc.pose);
        if (desc.kinematic) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape.get());
            info.m_startWorldTransform = pose;
            auto body = std::make_unique<btRigidBody>(info);
            // Massless bodies come out static; a static one would get no velocity from its moves.
            body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            // Kept awake so that saveKinematicState goes on measuring its moves; Bullet would
            // otherwise put it to sleep after a rest.
            body->setActivationState(DISABLE_DEACTIVATION);
            s.object = std::move(body);
        } else {
            s.object = std::make_unique<btCollisionObject>();
            s.object->setCollisionShape(s.shape.get());
            s.object->setWorldTransform(pose);
            s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            // Bullet skips a pair when both objects are inactive, so a wall marked asleep costs
            // nothing next to a sleeping body.
            s.object->setActivationState(ISLAND_SLEEPING);
        }
        // A trigger still produces contact points, which Contacts reports, but the solver does not
        // push anything apart for it.
        if (s.trigger)
            s.object->setCollisionFlags(s.object->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
        s.object->setFriction(kFriction);
        s.object->setUserIndex(kShapeTag);
        // The record lives on the heap and the map takes over its pointer, so this address stays
        // valid when the map grows.
        s.object->setUserPointer(&s);
        const int bits = (s.isStatic ? kStaticBit : kKinematicBit) | (s.trigger ? kTriggerBit : 0);
        if (desc.kinematic)
            dynamics_.addRigidBody(static_cast<btRigidBody*>(s.object.get()), bits, -1);
        else
            dynamics_.addCollisionObject(s.object.get(), bits, -1);
        // A sleeping body is not tested against new neighbours, so those around the new collider
        // are woken to notice it.
        if (s.isStatic) WakeNear(*s.object);
        // The id must not be in use: assigning over an entry would destroy a collider that the
        // Bullet world still points to.
        colliders_[id] = std::move(owned);
    }

    void RemoveCollider(PhysicsId id, bool wake) override {
        auto it = colliders_.find(id);
        if (it == colliders_.end()) return;
        Shape& s = *it->second;
        // Bodies resting on the collider would otherwise go on sleeping in mid-air. The caller can
        // leave the waking out.
        if (wake) WakeNear(*s.object);
        dynamics_.removeCollisionObject(s.object.get());
        colliders_.erase(it);
    }

    void MoveCollider(PhysicsId id, const PhysicsPose& pose) override {
        auto it = colliders_.find(id);
        if (it == colliders_.end()) return;
        Shape& s = *it->second;
        // A static collider wakes bodies at the place it leaves and again at the place it reaches:
        // the first may have lost their support, the second may now be overlapped.
        if (s.isStatic) WakeNear(*s.object);
        s.object->setWorldTransform(ToBt(pose));
        // Bounds are refreshed at once so that a query made before the next step finds the
        // collider in its new place.
        dynamics_.updateSingleAabb(s.object.get());
        if (s.isStatic) WakeNear(*s.object);
    }

    // ------------------------------------------------ dynamic bodies

    void SetBody(PhysicsId id, const PhysicsBodyDesc& desc) override {
        // Builds a body, or rebuilds it from scratch when the id is known. A rebuilt body keeps
        // the velocities it has now, so those in the description matter just for a new one.
        auto it = bodies_.find(id);
        Body* s = it != bodies_.end() ? it->second.get() : nullptr;
        btVector3 linear = ToBt(desc.velocity), angular = ToBt(desc.angularVelocity);
        if (s) {
            if (s->body) {
                linear = s->body->getLinearVelocity();
                angular = s->body->getAngularVelocity();
                // The world must drop the body before it is destroyed, and the body must go before
                // the compound and parts it uses.
                if (s->body->isInWorld()) dynamics_.removeRigidBody(s->body.get());
                s->body.reset();
            }
            s->compound.reset();
            s->parts.clear();
        }
        // A body without parts is not kept. Each entry in the map therefore has a btRigidBody once
        // this method returns, and the methods below use it without a check.
        if (desc.parts.empty()) {
            if (s) bodies_.erase(it);
            return;
        }
        if (!s) {
            auto owned = std::make_unique<Body>();
            s = owned.get();
            s->id = id;
            bodies_[id] = std::move(owned);
        }
        s->compound = std::make_unique<btCompoundShape>();
        const btTransform pose = ToBt(desc.pose);
        const btTransform inverse = pose.inverse();
        for (const PhysicsPart& part : desc.parts) {
            auto shape = std::make_unique<Shape>();
            shape->id = part.collider;
            shape->owner = s;
            BuildShape(*shape, part.shape, true);
            // Part poses arrive in world space and become relative to the body: with an unrotated
            // body at (0, 2, 0), a part at (1, 2, 0) sits at (1, 0, 0).
            s->compound->addChildShape(inverse * ToBt(part.pose), shape->shape.get());
            s->parts.push_back(std::move(shape));
        }
        // The mass of 1 is a starting value that makes the body dynamic; ApplySettings puts in the
        // real mass and inertia before the body enters the world.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s->compound.get());
        info.m_startWorldTransform = pose;
        info.m_friction = kFriction;
        s->body = std::make_unique<btRigidBody>(info);
        // Without this flag, adding the body would overwrite its gravity with the world's, and a
        // body with useGravity off would fall.
        s->body->setFlags(s->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        s->body->setUserIndex(kBodyTag);
        s->body->setUserPointer(s);
        ApplySettings(*s, desc.settings, kBodyAllSettings);
        dynamics_.addRigidBody(s->body.get(), kDynamicBit, -1);
        s->body->setLinearVelocity(linear);
        s->body->setAngularVelocity(desc.settings.freezeRotation ? btVector3(0, 0, 0) : angular);
        s->body->activate(true);
    }

    void RemoveBody(PhysicsId id) override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return;
        Body& s = *it->second;
        if (s.body) {
            // Taken out first, so the search for neighbours to wake no longer meets the body
            // itself, whose shape and pose still supply the bounds.
            if (s.body->isInWorld()) dynamics_.removeRigidBody(s.body.get());
            WakeNear(*s.body);
        }
        bodies_.erase(it);
    }

    void SetBodySettings(PhysicsId id, const PhysicsBodySettings& settings, unsigned changes) override {
        if (Body* s = Find(id)) ApplySettings(*s, settings, changes);
    }

    void TeleportBody(PhysicsId id, const PhysicsPose& pose) override {
        Body* s = Find(id);
        if (!s) return;
        const btTransform transform = ToBt(pose);
        s->body->setWorldTransform(transform);
        // Bullet keeps a second pose for interpolation; setting both stops the jump from being
        // read as motion. The velocities are left as they were.
        s->body->setInterpolationWorldTransform(transform);
        s->body->activate(true);
        dynamics_.updateSingleAabb(s->body.get());
    }

    void MoveParts(PhysicsId id, const PhysicsPose& pose, const std::vector<PhysicsPose>& parts) override {
        Body* s = Find(id);
        if (!s) return;
        const btTransform inverse = ToBt(pose).inverse();
        // When the two lists differ in length, the surplus on either side is left alone.
        const std::size_t count = std::min(parts.size(), s->parts.size());
        for (std::size_t i = 0; i < count; ++i)
            s->compound->updateChildTransform(static_cast<int>(i), inverse * ToBt(parts[i]), false);
        // Each child update above passes false to put this off, so the bounds are worked out once
        // for the whole batch. Mass and inertia are not touched.
        s->compound->recalculateLocalAabb();
        dynamics_.updateSingleAabb(s->body.get());
    }

    void SetBodyVelocity(PhysicsId id, Vec3 velocity) override {
        if (Body* s = Find(id)) {
            s->body->setLinearVelocity(ToBt(velocity));
            // Setting a velocity does not wake a body in Bullet, and a sleeping one would not
            // move.
            s->body->activate(true);
        }
    }

    void SetBodyAngularVelocity(PhysicsId id, Vec3 angularVelocity) override {
        if (Body* s = Find(id)) {
            s->body->setAngularVelocity(ToBt(angularVelocity));
            s->body->activate(true);
        }
    }

    void PushBody(PhysicsId id, Vec3 force, Vec3 impulse) override {
        if (Body* s = Find(id)) {
            // The force acts over the next step, the impulse at once. On a 2 kg body a force of 4
            // during a 0.02 s step adds 0.04 m/s, while an impulse of 4 adds 2 m/s.
            s->body->applyCentralForce(ToBt(force));
            s->body->applyCentralImpulse(ToBt(impulse));
            s->body->activate(true);
        }
    }

    void WakeBody(PhysicsId id) override {
        if (Body* s = Find(id)) s->body->activate(true);
    }

    bool IsBodySleeping(PhysicsId id) const override {
        const Body* s = Find(id);
        // An unknown id counts as not sleeping.
        return s && !s->body->isActive();
    }

    PhysicsBodyState BodyState(PhysicsId id) const override {
        PhysicsBodyState state;
        const Body* s = Find(id);
        if (!s) return state;
        state.awake = s->body->isActive();
        const btTransform& pose = s->body->getWorldTransform();
        state.pose = {ToVec(pose.getOrigin()), ToQuat(pose.getRotation())};
        state.velocity = ToVec(s->body->getLinearVelocity());
        state.angularVelocity = ToVec(s->body->getAngularVelocity());
        return state;
    }

    // ------------------------------------------------ the step

    void Step(float deltaTime) override {
        // Must come before the simulation, since VelocityOf hands these values out with the
        // contacts of this step.
        for (auto& [id, body] : bodies_)
            body->preStepVelocity = ToVec(body->body->getLinearVelocity());
        // With zero substeps Bullet runs a single step of exactly deltaTime instead of splitting
        // it into its own fixed steps, so the caller decides how even the steps are.
        dynamics_.stepSimulation(deltaTime, 0);
    }

    // Gives one entry per contact point, so a box lying flat on the floor can list the same pair
    // several times.
    void Contacts(std::vector<PhysicsContact>& out) const override {
        out.clear();
        const int manifolds = dispatcher_.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                const Shape* a = Resolve(m->getBody0(), p.m_index0);
                const Shape* b = Resolve(m->getBody1(), p.m_index1);
                // Objects without a record are passed over, and so is a collider paired with
                // itself.
                if (!a || !b || a == b) continue;
                // The point is halfway between the two surfaces and the normal points from b
                // towards a. Bullet keeps points for a while after surfaces part, so the distance
                // may be positive and tells a gap from a penetration.
                out.push_back({a->id, b->id, ToVec((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f),
                               ToVec(p.m_normalWorldOnB), p.getDistance(), VelocityOf(*a), VelocityOf(*b)});
            }
        }
    }

    // ------------------------------------------------ queries

    bool Raycast(Vec3 origin, Vec3 direction, float length, const PhysicsQueryFilter& filter,
                 PhysicsRayHit& hit) override {
        ClosestRay ray;
        ray.filter = &filter;
        ray.direction = ToBt(direction);
        ray.from = ToBt(origin);
        ray.to = ToBt(origin + direction * length);
        // Mesh triangles struck from behind are ignored, so a ray that starts behind a one-sided
        // wall passes through it.
        ray.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
        dynamics_.rayTest(ray.from, ray.to, ray);
        if (!ray.best) return false;
        hit.collider = ray.best->id;
        // A share of the ray's length: with a length of 10, a fraction of 0.25 is a hit 2.5 along.
        // The output is left untouched on a miss.
        hit.fraction = ray.m_closestHitFraction;
        hit.normal = ToVec(ray.normal);
        return true;
    }

    bool Sweep(const PhysicsProbe& probe, Vec3 from, Vec3 to, bool skipStartingOverlap,
               const PhysicsQueryFilter& filter, PhysicsSweepHit& hit) override {
        ClosestSweep sweep;
        sweep.filter = &filter;
        sweep.skipStartingOverlap = skipStartingOverlap;
        // Start and end share the same rotation, so the probe slides without turning.
        const btTransform start(btQuaternion::getIdentity(), ToBt(from));
        const btTransform end(btQuaternion::getIdentity(), ToBt(to));
        if (probe.capsule) {
            // This capsule stands along Y, and its length is the distance between the cap centres:
            // radius 0.3 and length 1.2 make it 1.8 tall.
            btCapsuleShape capsule(probe.radius, probe.length);
            dynamics_.convexSweepTest(&capsule, start, end, sweep, 0);
        } else {
            btSphereShape sphere(probe.radius);
            dynamics_.convexSweepTest(&sphere, start, end, sweep, 0);
        }
        if (!sweep.best) return false;
        hit.collider = sweep.best->id;
        hit.fraction = sweep.m_closestHitFraction;
        hit.point = ToVec(sweep.point);
        hit.normal = ToVec(sweep.normal);
        return true;
    }

    void Overlap(const PhysicsProbe& probe, Vec3 centre, const PhysicsQueryFilter& filter,
                 PhysicsOverlap& out) override {
        // Both shapes are made up front because the object keeps a bare pointer to one of them,
        // which has to last until the test is done.
        btSphereShape sphere(probe.radius);
        btCapsuleShape capsule(probe.radius, probe.capsule ? probe.length : 0.f);
        btCollisionObject object;
        object.setCollisionShape(probe.capsule ? static_cast<btCollisionShape*>(&capsule) : &sphere);
        object.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
        OverlapCollector collector;
        collector.filter = &filter;
        collector.probe = &object;
        dynamics_.contactTest(&object, collector);
        // The output is overwritten even when nothing was found, leaving no colliders and a zero
        // push.
        out.colliders.clear();
        for (const Shape* s : collector.found)
            out.colliders.push_back(s->id);
        out.push = ToVec(collector.push);
    }

  private:
    Body* Find(PhysicsId id) const {
        auto it = bodies_.find(id);
        return it != bodies_.end() ? it->second.get() : nullptr;
    }

    // Parts of a body report the speed from before the step, kinematic colliders the speed Bullet
    // derived from their last move, and static ones zero.
    Vec3 VelocityOf(const Shape& s) const {
        if (s.owner) return s.owner->preStepVelocity;
        if (!s.isStatic) return ToVec(static_cast<const btRigidBody*>(s.object.get())->getLinearVelocity());
        return {};
    }

    // Fills in the Bullet shape for one collider. The part flag changes nothing but the margin of
    // a box.
    static void BuildShape(Shape& s, const PhysicsShape& d, bool part) {
        switch (d.kind) {
            case PhysicsShape::Kind::Box: {
                const Vec3 half = d.halfExtents;
                auto box = std::make_unique<btBoxShape>(ToBt(half));
                // A thin margin keeps faces and edges sharp for rays and the character; dynamic
                // bodies get Bullet's usual one for steadier contacts.
                const float smallest = std::min({half.x, half.y, half.z});
                // The cap at half the smallest half extent keeps thin boxes valid: a part with
                // half extents 1, 1 and 0.02 gets 0.01 instead of 0.04. The outer size stays the
                // same.
                box->setMargin(std::min(part ? 0.04f : 0.005f, smallest * 0.5f));
                s.shape = std::move(box);
                break;
            }
            case PhysicsShape::Kind::Sphere:
                s.shape = std::make_unique<btSphereShape>(d.radius);
                break;
            case PhysicsShape::Kind::Capsule:
                // Axis 0 is X and 2 is Z; any other value gives an upright capsule along Y.
                if (d.axis == 0)
                    s.shape = std::make_unique<btCapsuleShapeX>(d.radius, d.length);
                else if (d.axis == 2)
                    s.shape = std::make_unique<btCapsuleShapeZ>(d.radius, d.length);
                else
                    s.shape = std::make_unique<btCapsuleShape>(d.radius, d.length);
                break;
            case PhysicsShape::Kind::Mesh: {
                s.meshVertices.clear();
                for (Vec3 v : *d.vertices)
                    s.meshVertices.insert(s.meshVertices.end(), {v.x, v.y, v.z});
                s.meshIndices = *d.indices;
                // Both arrays are packed without gaps: six indices make two triangles, and twelve
                // scalars make four vertices. The strides tell Bullet how many bytes to step from
                // one to the next.
                s.meshArrays = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(s.meshIndices.size() / 3), s.meshIndices.data(),
                    static_cast<int>(3 * sizeof(int)), static_cast<int>(s.meshVertices.size() / 3),
                    s.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
                s.meshShape = std::make_unique<btBvhTriangleMeshShape>(s.meshArrays.get(), true);
                s.shape = std::make_unique<btScaledBvhTriangleMeshShape>(s.meshShape.get(), ToBt(d.scale));
                break;
            }
        }
    }

    // Applies just the groups of settings whose bits are set in changes. The body and its compound
    // must both exist, because mass and detection are worked out from the compound.
    void ApplySettings(Body& s, const PhysicsBodySettings& settings, unsigned changes) {
        btRigidBody& body = *s.body;
        if (changes & kBodyMass) {
            const float mass = settings.mass;
            btVector3 inertia(0, 0, 0);
            const btCompoundShape& compound = *s.compound;
            // A compound estimates its inertia from its bounding box, so a lone centred part is
            // asked directly. A sphere of mass 2 and radius 0.5 gets its exact 0.2 this way, not
            // about 0.33.
            if (compound.getNumChildShapes() == 1 && compound.getChildTransform(0).getOrigin().fuzzyZero())
                compound.getChildShape(0)->calculateLocalInertia(mass, inertia);
            else
                s.compound->calculateLocalInertia(mass, inertia);
            body.setMassProps(mass, inertia);
            body.updateInertiaTensor();
        }
        // Bullet takes damping as the share of speed lost per second: 0.25 leaves three quarters
        // after a second, and a drag of 3 counts as 1.
        if (changes & kBodyDamping)
            body.setDamping(std::clamp(settings.drag, 0.f, 1.f), std::clamp(settings.angularDrag, 0.f, 1.f));
        if (changes & kBodyGravity) {
            body.setGravity(settings.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
            // A body asleep in the air would not start to fall when gravity is switched on.
            body.activate(true);
        }
        if (changes & kBodyRotation) {
            body.setAngularFactor(settings.freezeRotation ? 0.f : 1.f);
            // A zero factor stops new spin from building up but leaves the present one, so that is
            // cleared as well.
            if (settings.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
        }
        if (changes & kBodyDetection) {
            btVector3 lo, hi;
            s.compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 extent = hi - lo;
            // For a smallest extent of 0.4, continuous detection starts once a step moves the body
            // more than 0.2 and sweeps a sphere of radius 0.16, which fits inside it. Zero turns
            // it off.
            const float smallest = std::min({extent.x(), extent.y(), extent.z()});
            body.setCcdMotionThreshold(settings.continuous ? smallest * 0.5f : 0.f);
            body.setCcdSweptSphereRadius(settings.continuous ? smallest * 0.4f : 0.f);
        }
    }

    void WakeNear(const btCollisionObject& object) {
        if (!object.getCollisionShape()) return;
        btVector3 lo, hi;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
        // Widening the bounds by 5 cm catches bodies that rest against the object without
        // overlapping it.
        const btVector3 margin(0.05f, 0.05f, 0.05f);
        WakeCallback wake;
        broadphase_.aabbTest(lo - margin, hi + margin, wake);
    }

    Vec3 gravity_{0, -9.81f, 0};
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    // Holds pointers to the four members above, so it must be declared after them to be built last
    // and destroyed first.
    MoversOnlyWorld dynamics_{&dispatcher_, &broadphase_, &solver_, &config_};
    PairFilter filter_;
    std::unordered_map<PhysicsId, std::unique_ptr<Shape>> colliders_;
    std::unordered_map<PhysicsId, std::unique_ptr<Body>> bodies_;
};

}  // namespace

std::unique_ptr<PhysicsBackend> MakeBulletPhysicsBackend() {
    return std::make_unique<BulletPhysicsBackend>();
}

}  // namespace platform
