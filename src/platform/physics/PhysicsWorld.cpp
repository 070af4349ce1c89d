// The physics world's bookkeeping, with the simulation itself in a PhysicsBackend. Colliders without
// a rigidbody are static colliders, those of kinematic bodies (and the character capsule) kinematic
// colliders that follow their transforms, and the solid colliders of a dynamic rigidbody the parts of
// one dynamic body. Triggers, and meshes, of a dynamic rigidbody follow it as kinematic colliders.
//
// Here: which collider and body is which backend id, what moved or changed since the backend last
// heard, every write to a component or a transform (a dynamic body's pose, velocities), and the
// turning of each step's contact points into trigger enter/stay/exit and collision-enter calls.

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBackend.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Solid contacts closer than this start a touch for collision notifications; the touch then lasts
// while the backend keeps any contact between the two (a few centimetres), so resting bodies that
// jitter do not hit again and again.
constexpr float kTouchDistance = 0.005f;
// Bullet drops a compound child's contacts now and then for a step while it rests; a solid touch
// ends only after this many steps without contact.
constexpr int kTouchGraceSteps = 5;
// No extent of a shape or a probe is smaller.
constexpr float kMinExtent = 1e-4f;

}  // namespace

namespace physics_detail {

enum class Role : std::uint8_t {
    Static,     // a collider on its own, moved only when its transform changes
    Kinematic,  // a collider on its own following its transform
    Part,       // a part of a dynamic body
};

struct ColliderBody {
    Collider* collider = nullptr;
    bool character = false;
    std::uint32_t id = 0;  // in the order of registration: pairs and notifications follow it
    PhysicsId handle = 0;  // the backend's name for it
    std::size_t slot = 0;  // in Impl::tracked
    ShapeDesc desc;
    Vec3 scale = Vec3::One();
    Role role = Role::Static;
    Rigidbody* attached = nullptr;
    RigidState* owner = nullptr;  // the dynamic body of a part
    bool inWorld = false;         // in the backend on its own
};

struct RigidState {
    Rigidbody* rb = nullptr;
    PhysicsId handle = 0;
    bool kinematic = false;              // as the members were attached
    std::vector<ColliderBody*> members;  // every collider moving with it
    std::vector<ColliderBody*> parts;    // the dynamic body's parts, in order
    bool hasBody = false;                // the backend holds a body made of the parts
    bool rebuild = true;
    bool partsMoved = false;
    std::uint32_t seen = 0;
    // Settings as last given to the backend.
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true, freezeRotation = false;
    CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
    // Velocities as last written to the component, to tell the game's writes apart.
    Vec3 lastVelocity, lastAngularVelocity;
};

}  // namespace physics_detail

using physics_detail::ColliderBody;
using physics_detail::RigidState;
using physics_detail::Role;
using physics_detail::ShapeDesc;
using physics_detail::ShapeKind;

namespace {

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
    bool operator<(const Pair& o) const { return aId != o.aId ? aId < o.aId : bId < o.bId; }
};

// A contact point that counts, with its pair: the index of the point the backend reported, and
// whether the pair's a was the backend's b.
struct Touch {
    Pair pair;
    std::size_t point = 0;
    bool flipped = false;
};

// A pair touching after a step, with its points (as seen from a) in Impl::points.
struct PairContacts {
    Pair pair;
    std::size_t first = 0, count = 0;
    float closest = 0;
    Vec3 aVelocity, bVelocity;
};

enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

struct Event {
    EventKind kind;
    Ref<Collider> a, b;
    std::uint32_t aId = 0, bId = 0;
    Vec3 aVelocity, bVelocity;
    std::vector<ContactPoint> contacts;  // as seen from a
};

PhysicsPose PoseOf(const Collider& c, const ShapeDesc& d) {
    const Transform& t = c.transform();
    return {t.TransformPoint(d.center), d.upright ? Quat::Identity() : t.Rotation()};
}

PhysicsPose BodyPose(const Rigidbody& rb) {
    const Transform& t = rb.transform();
    return {t.Position(), t.Rotation()};
}

// The shape of a description at a scale; false when there is nothing to collide with.
bool MakeShape(const ShapeDesc& d, Vec3 scale, PhysicsShape& out) {
    const Vec3 s = Abs(scale);
    switch (d.kind) {
        case ShapeKind::Box:
            out.kind = PhysicsShape::Kind::Box;
            out.halfExtents = Vec3::Max(Abs(Vec3::Scale(d.size, s)) * 0.5f, Vec3::One() * kMinExtent);
            return true;
        case ShapeKind::Sphere:
            out.kind = PhysicsShape::Kind::Sphere;
            out.radius = std::max(std::fabs(d.size.x) * std::max({s.x, s.y, s.z}), kMinExtent);
            return true;
        case ShapeKind::Capsule: {
            const int axis = d.axis;
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float radius = std::max(std::fabs(d.size.x) * across, kMinExtent);
            const float height = std::max(std::fabs(d.size.y) * s[axis], 2 * radius);
            out.kind = PhysicsShape::Kind::Capsule;
            out.axis = axis;
            out.radius = radius;
            out.length = height - 2 * radius;
            return true;
        }
        case ShapeKind::Mesh: {
            const auto* mesh = static_cast<const MeshCollider*>(d.mesh);
            if (mesh->Indices().empty()) return false;
            out.kind = PhysicsShape::Kind::Mesh;
            out.vertices = &mesh->Vertices();
            out.indices = &mesh->Indices();
            out.scale = Vec3::Max(s, Vec3::One() * kMinExtent);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- the world

struct PhysicsWorld::Impl {
    explicit Impl(std::unique_ptr<PhysicsBackend> given) : backend(std::move(given)) {
        if (backend) backend->SetGravity(gravity);
    }

    // Bullet unless a backend was given.
    PhysicsBackend& Backend() {
        if (!backend) {
            backend = MakeBulletPhysicsBackend();
            backend->SetGravity(gravity);
        }
        return *backend;
    }

    Vec3 gravity{0, -9.81f, 0};
    std::unique_ptr<PhysicsBackend> backend;

    std::vector<Tracked> tracked;
    std::vector<std::unique_ptr<RigidState>> rigids;
    std::vector<Pair> pairs;  // touching after the last step, sorted
    std::uint32_t nextId = 1;
    PhysicsId nextBodyHandle = 1;
    std::uint64_t syncedEpoch = ~std::uint64_t{0};
    bool rebuildPending = false;
    bool warnedMesh = false;
    std::vector<Event> deferredExits;  // from colliders that left the world between steps
    // Scratch of each step's notifications, kept for their room.
    std::vector<PhysicsContact> contacts;
    std::vector<Touch> touches;
    std::vector<ContactPoint> points;
    std::vector<PairContacts> now;
    std::vector<Pair> nextPairs;

    // ------------------------------------------------ backend ids of colliders
    // A slot in `handles` and its generation: an id the backend answers with finds its collider at
    // once, and an id from before the slot was reused finds nothing.

    static constexpr int kSlotBits = 20;
    static constexpr PhysicsId kSlotMask = (PhysicsId{1} << kSlotBits) - 1;
    struct Handle {
        ColliderBody* body = nullptr;
        PhysicsId generation = 0;
    };
    std::vector<Handle> handles;
    std::vector<std::size_t> freeHandles;

    PhysicsId NewHandle(ColliderBody* b) {
        std::size_t slot;
        if (!freeHandles.empty()) {
            slot = freeHandles.back();
            freeHandles.pop_back();
        } else {
            if (handles.size() >= kSlotMask) throw std::length_error("too many colliders");
            slot = handles.size();
            handles.emplace_back();
        }
        Handle& h = handles[slot];
        h.body = b;
        h.generation = (h.generation + 1) & (~PhysicsId{0} >> kSlotBits);
        return h.generation << kSlotBits | static_cast<PhysicsId>(slot + 1);
    }

    void FreeHandle(PhysicsId id) {
        const std::size_t slot = (id & kSlotMask) - 1;
        handles[slot].body = nullptr;
        freeHandles.push_back(slot);
    }

    ColliderBody* Lookup(PhysicsId id) const {
        const PhysicsId index = id & kSlotMask;
        if (index == 0 || index > handles.size()) return nullptr;
        const Handle& h = handles[index - 1];
        return h.generation == id >> kSlotBits ? h.body : nullptr;
    }

    // A cast's hit in the caller's terms; false when what it hit is gone. `length` is the cast's.
    template <class Hit>
    bool TakeSweepHit(const PhysicsSweepHit& found, float length, Hit& hit) const {
        const ColliderBody* b = Lookup(found.collider);
        if (!b) return false;
        hit.collider = b->collider;
        hit.distance = found.fraction * length;
        hit.point = found.point;
        hit.normal = found.normal;
        return true;
    }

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
        if (state) state->members.push_back(&b);

        const bool solidPart = state && !rb->isKinematic && !b.desc.trigger;
        if (solidPart && b.desc.kind == ShapeKind::Mesh && !warnedMesh) {
            warnedMesh = true;
            Log::Warning("a mesh collider on a dynamic rigidbody only follows it ('" + c.gameObject().Path() +
                         "')");
        }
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

    // Puts a collider that is on its own into the backend, if it collides at all.
    void BuildOwnObject(ColliderBody& b) {
        PhysicsColliderDesc desc;
        if (!MakeShape(b.desc, b.scale, desc.shape) || !b.desc.simulated) return;
        desc.pose = PoseOf(*b.collider, b.desc);
        desc.kinematic = b.role == Role::Kinematic;
        desc.trigger = b.desc.trigger;
        Backend().AddCollider(b.handle, desc);
        b.inWorld = true;
    }

    void Detach(ColliderBody& b) {
        if (b.inWorld) {
            Backend().RemoveCollider(b.handle, true);
            b.inWorld = false;
        }
        if (RigidState* state = b.attached ? b.attached->state_ : nullptr) {
            std::erase(state->members, &b);
            if (b.role == Role::Part) {
                std::erase(state->parts, &b);
                state->rebuild = true;
                rebuildPending = true;
            }
        }
        b.owner = nullptr;
        b.attached = nullptr;
        b.collider->attached_ = nullptr;
    }

    void Reattach(ColliderBody& b) {
        Detach(b);
        Attach(b);
    }

    // ------------------------------------------------ dynamic bodies

    // The body's settings now; with `all`, or for what changed since the backend last heard, the
    // record of what it was given is brought up to date. Returns what changed (kBody... bits).
    static unsigned TakeSettings(RigidState& s, bool all, PhysicsBodySettings& out) {
        const Rigidbody& rb = *s.rb;
        const float mass = std::max(rb.mass, 1e-4f);
        unsigned changes = 0;
        if (all || mass != s.mass) {
            s.mass = mass;
            changes |= kBodyMass;
        }
        if (all || rb.drag != s.drag || rb.angularDrag != s.angularDrag) {
            s.drag = rb.drag;
            s.angularDrag = rb.angularDrag;
            changes |= kBodyDamping;
        }
        if (all || rb.useGravity != s.useGravity) {
            s.useGravity = rb.useGravity;
            changes |= kBodyGravity;
        }
        if (all || rb.freezeRotation != s.freezeRotation) {
            s.freezeRotation = rb.freezeRotation;
            changes |= kBodyRotation;
        }
        if (all || rb.collisionDetection != s.detection) {
            s.detection = rb.collisionDetection;
            changes |= kBodyDetection;
        }
        out.mass = mass;
        out.drag = rb.drag;
        out.angularDrag = rb.angularDrag;
        out.useGravity = rb.useGravity;
        out.freezeRotation = rb.freezeRotation;
        out.continuous = rb.collisionDetection == CollisionDetectionMode::Continuous;
        return changes;
    }

    void Rebuild(RigidState& s) {
        s.rebuild = false;
        s.partsMoved = false;
        if (s.parts.empty()) {
            if (s.hasBody) Backend().SetBody(s.handle, {});
            s.hasBody = false;
            return;
        }
        PhysicsBodyDesc desc;
        desc.velocity = s.rb->velocity;
        desc.angularVelocity = s.rb->angularVelocity;
        desc.pose = BodyPose(*s.rb);
        desc.parts.reserve(s.parts.size());
        for (ColliderBody* part : s.parts) {
            part->scale = part->collider->transform().LossyScale();
            PhysicsPart p;
            p.collider = part->handle;
            MakeShape(part->desc, part->scale, p.shape);  // never a mesh: always a shape
            p.pose = PoseOf(*part->collider, part->desc);
            desc.parts.push_back(p);
        }
        TakeSettings(s, true, desc.settings);
        Backend().SetBody(s.handle, desc);
        s.hasBody = true;
        s.seen = s.rb->transform().ChangeCount();
        for (ColliderBody* part : s.parts)
            tracked[part->slot].seen = part->collider->transform().ChangeCount();
    }

    // A part moved against its body (or the body was moved by the game): new part poses.
    void UpdateParts(RigidState& s) {
        s.partsMoved = false;
        if (!s.hasBody) return;
        std::vector<PhysicsPose> poses;
        poses.reserve(s.parts.size());
        for (ColliderBody* part : s.parts) {
            if (part->collider->transform().LossyScale() != part->scale) {
                s.rebuild = true;
                return;
            }
            poses.push_back(PoseOf(*part->collider, part->desc));
        }
        Backend().MoveParts(s.handle, BodyPose(*s.rb), poses);
    }

    void Teleport(RigidState& s) {
        s.seen = s.rb->transform().ChangeCount();
        if (!s.hasBody) return;
        Backend().TeleportBody(s.handle, BodyPose(*s.rb));
        s.partsMoved = true;
    }

    // ------------------------------------------------ following transforms

    void Moved(ColliderBody& b) {
        Collider& c = *b.collider;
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
        if (b.inWorld) Backend().MoveCollider(b.handle, PoseOf(c, b.desc));
    }

    // The collider's description or scale changed: a new shape (and maybe a new role).
    void Reshape(ColliderBody& b, const ShapeDesc& desc) {
        const bool wasIn = b.inWorld;
        const bool roleMayChange = desc.trigger != b.desc.trigger;
        b.desc = desc;
        if (roleMayChange || b.role == Role::Part) {
            Reattach(b);
        } else {
            if (b.inWorld) {
                Backend().RemoveCollider(b.handle, true);
                b.inWorld = false;
            }
            b.scale = b.collider->transform().LossyScale();
            BuildOwnObject(b);
        }
        if (wasIn && !b.inWorld) {
            std::vector<Event> exits = DropPairs(b);
            deferredExits.insert(deferredExits.end(), exits.begin(), exits.end());
        }
    }

    // Takes over moved transforms; with `full`, also changed collider settings and body settings.
    void Sync(bool full) {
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
        for (auto& s : rigids)
            if (s->rb->transform().ChangeCount() != s->seen) Teleport(*s);
        rebuildPending = false;
        for (auto& s : rigids) {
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
                rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            }
        }
        Sync(true);
        for (auto& sp : rigids) {
            RigidState& s = *sp;
            Rigidbody& rb = *s.rb;
            if (!s.hasBody) {
                rb.pendingForce_ = rb.pendingImpulse_ = Vec3::Zero();
                continue;
            }
            PhysicsBodySettings settings;
            if (const unsigned changes = TakeSettings(s, false, settings))
                Backend().SetBodySettings(s.handle, settings, changes);
            if (rb.velocity != s.lastVelocity) Backend().SetBodyVelocity(s.handle, rb.velocity);
            if (rb.angularVelocity != s.lastAngularVelocity && !rb.freezeRotation)
                Backend().SetBodyAngularVelocity(s.handle, rb.angularVelocity);
            if (rb.pendingForce_ != Vec3::Zero() || rb.pendingImpulse_ != Vec3::Zero()) {
                Backend().PushBody(s.handle, rb.pendingForce_, rb.pendingImpulse_);
                rb.pendingForce_ = rb.pendingImpulse_ = Vec3::Zero();
            }
        }
    }

    void AfterStep() {
        for (auto& sp : rigids) {
            RigidState& s = *sp;
            if (!s.hasBody) continue;
            Rigidbody& rb = *s.rb;
            const PhysicsBodyState state = Backend().BodyState(s.handle);
            if (state.awake) {
                Transform& t = rb.transform();
                if (rb.freezeRotation)
                    t.SetPosition(state.pose.position);
                else
                    t.SetPositionAndRotation(state.pose.position, state.pose.rotation);
                s.seen = t.ChangeCount();
                for (ColliderBody* part : s.parts)
                    tracked[part->slot].seen = part->collider->transform().ChangeCount();
            }
            rb.velocity = s.lastVelocity = state.velocity;
            rb.angularVelocity = s.lastAngularVelocity = state.angularVelocity;
        }
    }

    // ------------------------------------------------ notifications

    // Whether a contact point between two colliders counts as their touching: triggers overlapping
    // (not two static colliders), or solids touching with at least one dynamic body between them;
    // never two colliders of one rigidbody.
    static bool Counts(const ColliderBody& a, const ColliderBody& b, float distance) {
        if (a.attached && a.attached == b.attached) return false;
        if (a.desc.trigger || b.desc.trigger)
            return distance < 0 && !(a.role == Role::Static && b.role == Role::Static);
        return a.role == Role::Part || b.role == Role::Part;
    }

    // The pairs touching after the step, sorted, into `now` (their points into `points`).
    void TouchingPairs() {
        Backend().Contacts(contacts);
        touches.clear();
        for (std::size_t i = 0; i < contacts.size(); ++i) {
            const PhysicsContact& k = contacts[i];
            ColliderBody* a = Lookup(k.a);
            ColliderBody* b = Lookup(k.b);
            if (!a || !b || a == b || !Counts(*a, *b, k.distance)) continue;
            const bool trigger = a->desc.trigger || b->desc.trigger;
            const bool flipped = a->id > b->id;
            if (flipped) std::swap(a, b);
            touches.push_back({{a->id, b->id, a, b, trigger}, i, flipped});
        }
        std::sort(touches.begin(), touches.end(),
                  [](const Touch& x, const Touch& y) { return x.pair < y.pair; });
        // One entry per pair, with all its contact points.
        now.clear();
        points.clear();
        for (const Touch& t : touches) {
            const PhysicsContact& k = contacts[t.point];
            if (!now.empty() && !(now.back().pair < t.pair)) {
                ++now.back().count;
                now.back().closest = std::min(now.back().closest, k.distance);
            } else {
                now.push_back({t.pair, points.size(), 1, k.distance, t.flipped ? k.velocityB : k.velocityA,
                               t.flipped ? k.velocityA : k.velocityB});
            }
            // As seen from a: the normal on b points at a.
            points.push_back({k.point, t.flipped ? -k.normal : k.normal, k.distance, t.pair.a->collider,
                              t.pair.b->collider});
        }
    }

    Event MakeEvent(EventKind kind, const Pair& p) const {
        Event e{kind, Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider), p.aId, p.bId, {}, {}, {}};
        return e;
    }

    Event MakeCollision(const Pair& p, const PairContacts& touch) const {
        const auto first = points.begin() + static_cast<std::ptrdiff_t>(touch.first);
        Event e{EventKind::CollisionEnter,
                Ref<Collider>(p.a->collider),
                Ref<Collider>(p.b->collider),
                p.aId,
                p.bId,
                touch.aVelocity,
                touch.bVelocity,
                std::vector<ContactPoint>(first, first + static_cast<std::ptrdiff_t>(touch.count))};
        return e;
    }

    void StepNotifications() {
        TouchingPairs();
        // A solid touch begins only when the bodies really meet.
        std::erase_if(now, [&](const PairContacts& pc) {
            return !pc.pair.trigger && pc.closest > kTouchDistance &&
                   !std::binary_search(pairs.begin(), pairs.end(), pc.pair);
        });
        std::vector<Event> events;
        events.swap(deferredExits);
        std::vector<Pair>& next = nextPairs;
        next.clear();
        std::size_t i = 0, j = 0;
        while (i < pairs.size() || j < now.size()) {
            if (j == now.size() || (i < pairs.size() && pairs[i] < now[j].pair)) {
                if (pairs[i].trigger)
                    events.push_back(MakeEvent(EventKind::TriggerExit, pairs[i]));
                else if (++pairs[i].missed < kTouchGraceSteps)
                    next.push_back(pairs[i]);
                ++i;
            } else if (i == pairs.size() || now[j].pair < pairs[i]) {
                const Pair& p = now[j].pair;
                if (p.trigger)
                    events.push_back(MakeEvent(EventKind::TriggerEnter, p));
                else
                    events.push_back(MakeCollision(p, now[j]));
                next.push_back(p);
                ++j;
            } else {
                const Pair& p = now[j].pair;
                if (pairs[i].trigger && p.trigger) {
                    events.push_back(MakeEvent(EventKind::TriggerStay, p));
                    next.push_back(p);
                } else if (pairs[i].trigger != p.trigger) {
                    // Became or stopped being a trigger while touching: the trigger's touch ends or
                    // begins, and a solid touch begins once the two really meet.
                    if (pairs[i].trigger) events.push_back(MakeEvent(EventKind::TriggerExit, pairs[i]));
                    if (p.trigger) {
                        events.push_back(MakeEvent(EventKind::TriggerEnter, p));
                        next.push_back(p);
                    } else if (now[j].closest <= kTouchDistance) {
                        events.push_back(MakeCollision(p, now[j]));
                        next.push_back(p);
                    }
                } else {
                    next.push_back(p);
                }
                ++i;
                ++j;
            }
        }
        pairs.swap(next);
        Dispatch(events);
    }

    static bool Registered(const Ref<Collider>& c, std::uint32_t id);

    // Sends each notification to the components of both objects (and of their rigidbodies' objects).
    // A touch that a handler ends (by switching a side off or destroying it) sends its exit at once,
    // and none of its enter or stay reaches anyone after that.
    void Dispatch(const std::vector<Event>& events) {
        const auto always = [] { return true; };
        for (const Event& e : events) {
            const bool ending = e.kind == EventKind::TriggerExit;
            if (!e.a || !e.b) continue;
            const auto touching = [&] { return Registered(e.a, e.aId) && Registered(e.b, e.bId); };
            if (!ending && !touching()) continue;
            switch (e.kind) {
                case EventKind::TriggerEnter:
                    Notify(e.a, e.b, touching,
                           [](Component& c, Collider& other) { c.OnTriggerEnter(other); });
                    Notify(e.b, e.a, touching,
                           [](Component& c, Collider& other) { c.OnTriggerEnter(other); });
                    break;
                case EventKind::TriggerStay:
                    Notify(e.a, e.b, touching, [](Component& c, Collider& other) { c.OnTriggerStay(other); });
                    Notify(e.b, e.a, touching, [](Component& c, Collider& other) { c.OnTriggerStay(other); });
                    break;
                case EventKind::TriggerExit:
                    Notify(e.a, e.b, always, [](Component& c, Collider& other) { c.OnTriggerExit(other); });
                    Notify(e.b, e.a, always, [](Component& c, Collider& other) { c.OnTriggerExit(other); });
                    break;
                case EventKind::CollisionEnter: {
                    Collision forA{e.b.Get(), e.b->GetRigidbody(), e.bVelocity - e.aVelocity, e.contacts};
                    Collision forB{e.a.Get(), e.a->GetRigidbody(), e.aVelocity - e.bVelocity, {}};
                    for (const ContactPoint& p : e.contacts)
                        forB.contacts.push_back(
                            {p.point, -p.normal, p.separation, p.otherCollider, p.thisCollider});
                    Notify(e.a, e.b, always, [&](Component& c, Collider&) { c.OnCollisionEnter(forA); });
                    Notify(e.b, e.a, always, [&](Component& c, Collider&) { c.OnCollisionEnter(forB); });
                    break;
                }
            }
        }
    }

    // Calls each live component of `self`'s object (and of its rigidbody's) while `still()` holds.
    template <class Still, class F>
    static void Notify(const Ref<Collider>& self, const Ref<Collider>& other, const Still& still, F&& call) {
        if (!self || !other) return;
        GameObject* objects[2] = {&self->gameObject(), nullptr};
        if (Rigidbody* rb = self->GetRigidbody(); rb && &rb->gameObject() != objects[0])
            objects[1] = &rb->gameObject();
        for (GameObject* object : objects) {
            if (!object) continue;
            Ref<GameObject> alive(object);
            // By index: a notification may add components.
            for (std::size_t k = 0; alive && k < object->Components().size(); ++k) {
                Component* c = object->Components()[k].get();
                if (!c || !c->Alive() || !other || !still()) continue;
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
        if (c.body_) return;
        Tracked t;
        t.transform = &c.transform();
        t.seen = t.transform->ChangeCount();
        t.body = std::make_unique<ColliderBody>();
        ColliderBody& b = *t.body;
        b.collider = &c;
        b.character = dynamic_cast<CharacterController*>(&c) != nullptr;
        b.id = nextId++;
        b.handle = NewHandle(&b);
        b.slot = tracked.size();
        tracked.push_back(std::move(t));
        c.body_ = &b;
        Attach(b);
    }

    void Remove(Collider& c) {
        ColliderBody* b = c.body_;
        if (!b) return;
        std::vector<Event> exits = DropPairs(*b);
        Detach(*b);
        c.body_ = nullptr;
        FreeHandle(b->handle);
        const std::size_t slot = b->slot;
        std::unique_ptr<ColliderBody> owned = std::move(tracked[slot].body);
        if (slot + 1 != tracked.size()) {
            tracked[slot] = std::move(tracked.back());
            tracked[slot].body->slot = slot;
        }
        tracked.pop_back();
        owned.reset();
        SendExits(exits);
    }

    void Add(Rigidbody& rb) {
        if (rb.state_) return;
        auto state = std::make_unique<RigidState>();
        state->rb = &rb;
        state->handle = nextBodyHandle++;
        state->kinematic = rb.isKinematic;
        state->seen = rb.transform().ChangeCount();
        state->lastVelocity = rb.velocity;
        state->lastAngularVelocity = rb.angularVelocity;
        rb.state_ = state.get();
        rigids.push_back(std::move(state));
        for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
            if (c->body_ && !c->body_->character && FindLiveRigidbody(*c) != c->body_->attached)
                Reattach(*c->body_);
    }

    void Remove(Rigidbody& rb) {
        RigidState* state = rb.state_;
        if (!state) return;
        rb.state_ = nullptr;
        if (state->hasBody) Backend().RemoveBody(state->handle);
        state->hasBody = false;
        // Its colliders fall back to a parent's body, or become static.
        const std::vector<ColliderBody*> members = state->members;
        for (ColliderBody* m : members) {
            std::erase(state->members, m);
            std::erase(state->parts, m);
            if (m->inWorld) {
                Backend().RemoveCollider(m->handle, false);
                m->inWorld = false;
            }
            m->attached = nullptr;
            m->collider->attached_ = nullptr;
            Attach(*m);
        }
        std::erase_if(rigids, [&](const auto& s) { return s.get() == state; });
    }

    // ------------------------------------------------ queries

    // Which colliders a query sees, by what the physics world knows of them now.
    struct QueryFilter final : PhysicsQueryFilter {
        const Impl* impl = nullptr;
        LayerMask mask = LayerMask::Everything();
        bool triggers = false;
        const Transform* ignoredTree = nullptr;

        QueryFilter(const Impl& world, LayerMask m, bool t, const Transform* ignored)
            : impl(&world), mask(m), triggers(t), ignoredTree(ignored) {}

        bool Accepts(PhysicsId id) const override {
            const ColliderBody* b = impl->Lookup(id);
            if (!b) return false;
            if (b->desc.trigger && !triggers) return false;
            if (!mask.Contains(b->collider->gameObject().Layer())) return false;
            return !ignoredTree || !b->collider->transform().IsChildOf(*ignoredTree);
        }
    };

    bool CastRay(const QueryFilter& filter, Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) {
        const Vec3 dir = direction.Normalized();
        const float length = std::min(maxDistance, Physics::kMaxDistance);
        if (dir == Vec3::Zero() || !(length > 0)) return false;
        PhysicsRayHit found;
        if (!Backend().Raycast(origin, dir, length, filter, found)) return false;
        const ColliderBody* b = Lookup(found.collider);
        if (!b) return false;
        hit.collider = b->collider;
        hit.distance = found.fraction * length;
        hit.point = origin + dir * hit.distance;
        hit.normal = found.normal;
        return true;
    }
};

bool PhysicsWorld::Impl::Registered(const Ref<Collider>& c, std::uint32_t id) {
    return c && c->body_ && c->body_->id == id;
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(World&) : impl_(std::make_unique<Impl>(nullptr)) {}

PhysicsWorld::PhysicsWorld(World&, std::unique_ptr<PhysicsBackend> backend)
    : impl_(std::make_unique<Impl>(std::move(backend))) {}

PhysicsWorld::~PhysicsWorld() {
    // Colliders still registered (a world torn down oddly) must not point at freed records.
    for (Tracked& t : impl_->tracked) {
        t.body->collider->body_ = nullptr;
        t.body->collider->attached_ = nullptr;
    }
    for (auto& s : impl_->rigids)
        s->rb->state_ = nullptr;
}

void PhysicsWorld::SetBackend(std::unique_ptr<PhysicsBackend> backend) {
    if (!impl_->tracked.empty() || !impl_->rigids.empty())
        throw std::logic_error("the physics backend can only change while nothing is in the world");
    impl_->backend = std::move(backend);
    if (impl_->backend) impl_->backend->SetGravity(impl_->gravity);
}

void PhysicsWorld::FixedStep(float deltaTime) {
    if (deltaTime <= 0) return;
    impl_->BeforeStep();
    impl_->Backend().Step(deltaTime);
    impl_->AfterStep();
    impl_->StepNotifications();
}

Vec3 PhysicsWorld::Gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    impl_->gravity = gravity;
    PhysicsBackend& backend = impl_->Backend();
    backend.SetGravity(gravity);
    PhysicsBodySettings settings;
    settings.useGravity = true;
    for (auto& s : impl_->rigids)
        if (s->hasBody && s->rb->useGravity) backend.SetBodySettings(s->handle, settings, kBodyGravity);
}

void PhysicsWorld::SyncTransforms() {
    impl_->Sync(false);
}

std::size_t PhysicsWorld::ColliderCount() const {
    std::size_t count = 0;
    for (const Tracked& t : impl_->tracked)
        if (t.body->inWorld || (t.body->role == Role::Part && t.body->owner && t.body->owner->hasBody))
            ++count;
    return count;
}

PhysicsId PhysicsWorld::BackendId(const Collider& collider) const {
    return collider.body_ ? collider.body_->handle : 0;
}

PhysicsId PhysicsWorld::BackendId(const Rigidbody& body) const {
    return body.state_ ? body.state_->handle : 0;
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

bool PhysicsWorld::IsSleeping(const Rigidbody& body) const {
    return body.state_ && body.state_->hasBody && impl_->Backend().IsBodySleeping(body.state_->handle);
}

void PhysicsWorld::WakeUp(Rigidbody& body) {
    if (body.state_ && body.state_->hasBody) impl_->Backend().WakeBody(body.state_->handle);
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    impl_->Sync(false);
    return impl_->CastRay(Impl::QueryFilter(*impl_, mask, triggers == QueryTriggers::Collide, nullptr),
                          origin, direction, maxDistance, hit);
}

bool PhysicsWorld::CharacterRay(Vec3 origin, Vec3 direction, float maxDistance, const Transform& ignored,
                                RaycastHit& hit) {
    return impl_->CastRay(Impl::QueryFilter(*impl_, LayerMask::Everything(), false, &ignored), origin,
                          direction, maxDistance, hit);
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              LayerMask mask, QueryTriggers triggers) {
    const Vec3 dir = direction.Normalized();
    const float length = std::min(maxDistance, Physics::kMaxDistance);
    if (dir == Vec3::Zero() || !(length > 0)) return false;
    impl_->Sync(false);
    PhysicsProbe sphere;
    sphere.radius = std::max(radius, kMinExtent);
    PhysicsSweepHit found;
    if (!impl_->Backend().Sweep(sphere, origin, origin + dir * length, true,
                                Impl::QueryFilter(*impl_, mask, triggers == QueryTriggers::Collide, nullptr),
                                found))
        return false;
    return impl_->TakeSweepHit(found, length, hit);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask,
                                                   QueryTriggers triggers, bool firstOnly) {
    impl_->Sync(false);
    PhysicsProbe sphere;
    sphere.radius = std::max(radius, kMinExtent);
    PhysicsOverlap found;
    impl_->Backend().Overlap(
        sphere, centre, Impl::QueryFilter(*impl_, mask, triggers == QueryTriggers::Collide, nullptr), found);
    std::vector<Collider*> out;
    for (PhysicsId id : found.colliders) {
        const ColliderBody* b = impl_->Lookup(id);
        if (!b) continue;
        out.push_back(b->collider);
        if (firstOnly) break;
    }
    return out;
}

bool PhysicsWorld::SweepCapsule(Vec3 centre, float radius, float halfLength, Vec3 motion,
                                const Transform& ignored, CapsuleHit& hit) {
    const float length = motion.Magnitude();
    if (length < 1e-7f) return false;
    PhysicsProbe capsule;
    capsule.radius = std::max(radius, kMinExtent);
    capsule.capsule = true;
    capsule.length = std::max(2 * halfLength, 0.f);
    PhysicsSweepHit found;
    if (!impl_->Backend().Sweep(capsule, centre, centre + motion, false,
                                Impl::QueryFilter(*impl_, LayerMask::Everything(), false, &ignored), found))
        return false;
    return impl_->TakeSweepHit(found, length, hit);
}

Vec3 PhysicsWorld::CapsulePushOut(Vec3 centre, float radius, float halfLength, const Transform& ignored) {
    PhysicsProbe capsule;
    capsule.radius = std::max(radius, kMinExtent);
    capsule.capsule = true;
    capsule.length = std::max(2 * halfLength, 0.f);
    PhysicsOverlap found;
    impl_->Backend().Overlap(capsule, centre,
                             Impl::QueryFilter(*impl_, LayerMask::Everything(), false, &ignored), found);
    return found.push;
}

}  // namespace platform
