#pragma once

// A physics backend that simulates nothing: it keeps what the physics world tells it, logs each call,
// and answers each step and each query with what the test scripted. With it the physics world's
// bookkeeping and notifications are tested without Bullet.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/physics/PhysicsBackend.h"

namespace testsupport {

class FakePhysicsBackend final : public platform::PhysicsBackend {
  public:
    using PhysicsId = platform::PhysicsId;

    struct Body {
        platform::PhysicsBodyDesc desc;
        platform::PhysicsBodyState state;  // what BodyState answers; a test may set it
        platform::PhysicsBodySettings settings;
        unsigned lastChanges = 0;  // of the last SetBodySettings
        platform::Vec3 force, impulse;
    };

    // ------------------------------------------------ what the physics world put in
    std::map<PhysicsId, platform::PhysicsColliderDesc> colliders;  // colliders on their own
    std::map<PhysicsId, Body> bodies;
    std::vector<std::string> calls;  // "AddCollider", "MoveCollider"... with the id: "MoveCollider 3"
    platform::Vec3 gravity;
    int steps = 0;

    // ------------------------------------------------ the script
    // The contact points of every step from now on; those of colliders no longer in the backend are
    // left out, as a real one would.
    std::vector<platform::PhysicsContact> contacts;
    // Runs at the start of each step, with the step's number (from 0): a script over several steps.
    std::function<void(int step)> onStep;
    // Query candidates, nearest first: the first one the filter accepts is the answer; overlaps
    // answer every accepted one.
    std::vector<platform::PhysicsRayHit> rayHits;
    std::vector<platform::PhysicsSweepHit> sweepHits;
    std::vector<PhysicsId> overlapping;
    platform::Vec3 push;
    bool honourFilter = true;  // false: answers as scripted, filter or not (a faulty backend)
    // The last sweep's and overlap's probe, and whether the sweep skipped starting overlaps.
    platform::PhysicsProbe lastProbe;
    bool lastSkipStartingOverlap = false;

    // Whether the collider is in the backend, on its own or as the part of a body.
    bool Holds(PhysicsId id) const {
        if (colliders.count(id)) return true;
        for (const auto& [bodyId, body] : bodies)
            for (const platform::PhysicsPart& part : body.desc.parts)
                if (part.collider == id) return true;
        return false;
    }

    // One contact point between two colliders; penetrating by a centimetre unless told.
    static platform::PhysicsContact Touch(PhysicsId a, PhysicsId b, float distance = -0.01f,
                                          platform::Vec3 point = {}, platform::Vec3 normal = {0, 1, 0}) {
        platform::PhysicsContact c;
        c.a = a;
        c.b = b;
        c.distance = distance;
        c.point = point;
        c.normal = normal;
        return c;
    }

    // The calls logged since the last time, and no more.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    // ------------------------------------------------ PhysicsBackend

    void SetGravity(platform::Vec3 g) override { gravity = g; }

    void AddCollider(PhysicsId id, const platform::PhysicsColliderDesc& desc) override {
        Log("AddCollider", id);
        colliders[id] = desc;
    }
    void RemoveCollider(PhysicsId id, bool wake) override {
        Log(wake ? "RemoveCollider" : "RemoveCollider(no wake)", id);
        colliders.erase(id);
    }
    void MoveCollider(PhysicsId id, const platform::PhysicsPose& pose) override {
        Log("MoveCollider", id);
        if (auto it = colliders.find(id); it != colliders.end()) it->second.pose = pose;
    }

    void SetBody(PhysicsId id, const platform::PhysicsBodyDesc& desc) override {
        Log("SetBody", id);
        if (desc.parts.empty()) {
            bodies.erase(id);
            return;
        }
        auto it = bodies.find(id);
        const bool fresh = it == bodies.end();
        Body& body = bodies[id];
        body.desc = desc;
        body.settings = desc.settings;
        body.state.awake = true;
        body.state.pose = desc.pose;
        if (fresh) {
            body.state.velocity = desc.velocity;
            body.state.angularVelocity = desc.angularVelocity;
        }
    }
    void RemoveBody(PhysicsId id) override {
        Log("RemoveBody", id);
        bodies.erase(id);
    }
    void SetBodySettings(PhysicsId id, const platform::PhysicsBodySettings& settings,
                         unsigned changes) override {
        Log("SetBodySettings", id);
        if (Body* b = Find(id)) {
            b->lastChanges = changes;
            if (changes & platform::kBodyMass) b->settings.mass = settings.mass;
            if (changes & platform::kBodyDamping) {
                b->settings.drag = settings.drag;
                b->settings.angularDrag = settings.angularDrag;
            }
            if (changes & platform::kBodyGravity) b->settings.useGravity = settings.useGravity;
            if (changes & platform::kBodyRotation) b->settings.freezeRotation = settings.freezeRotation;
            if (changes & platform::kBodyDetection) b->settings.continuous = settings.continuous;
        }
    }
    void TeleportBody(PhysicsId id, const platform::PhysicsPose& pose) override {
        Log("TeleportBody", id);
        if (Body* b = Find(id)) b->state.pose = pose;
    }
    void MoveParts(PhysicsId id, const platform::PhysicsPose&,
                   const std::vector<platform::PhysicsPose>&) override {
        Log("MoveParts", id);
    }
    void SetBodyVelocity(PhysicsId id, platform::Vec3 velocity) override {
        Log("SetBodyVelocity", id);
        if (Body* b = Find(id)) b->state.velocity = velocity;
    }
    void SetBodyAngularVelocity(PhysicsId id, platform::Vec3 angularVelocity) override {
        Log("SetBodyAngularVelocity", id);
        if (Body* b = Find(id)) b->state.angularVelocity = angularVelocity;
    }
    void PushBody(PhysicsId id, platform::Vec3 force, platform::Vec3 impulse) override {
        Log("PushBody", id);
        if (Body* b = Find(id)) {
            b->force += force;
            b->impulse += impulse;
        }
    }
    void WakeBody(PhysicsId id) override {
        Log("WakeBody", id);
        if (Body* b = Find(id)) b->state.awake = true;
    }
    bool IsBodySleeping(PhysicsId id) const override {
        auto it = bodies.find(id);
        return it != bodies.end() && !it->second.state.awake;
    }
    platform::PhysicsBodyState BodyState(PhysicsId id) const override {
        auto it = bodies.find(id);
        return it != bodies.end() ? it->second.state : platform::PhysicsBodyState{};
    }

    void Step(float) override {
        if (onStep) onStep(steps);
        ++steps;
    }
    void Contacts(std::vector<platform::PhysicsContact>& out) const override {
        out.clear();
        for (const platform::PhysicsContact& c : contacts)
            if (Holds(c.a) && Holds(c.b)) out.push_back(c);
    }

    bool Raycast(platform::Vec3, platform::Vec3, float, const platform::PhysicsQueryFilter& filter,
                 platform::PhysicsRayHit& hit) override {
        for (const platform::PhysicsRayHit& h : rayHits)
            if (!honourFilter || filter.Accepts(h.collider)) {
                hit = h;
                return true;
            }
        return false;
    }
    bool Sweep(const platform::PhysicsProbe& probe, platform::Vec3, platform::Vec3, bool skipStartingOverlap,
               const platform::PhysicsQueryFilter& filter, platform::PhysicsSweepHit& hit) override {
        lastProbe = probe;
        lastSkipStartingOverlap = skipStartingOverlap;
        for (const platform::PhysicsSweepHit& h : sweepHits)
            if (!honourFilter || filter.Accepts(h.collider)) {
                hit = h;
                return true;
            }
        return false;
    }
    void Overlap(const platform::PhysicsProbe& probe, platform::Vec3,
                 const platform::PhysicsQueryFilter& filter, platform::PhysicsOverlap& out) override {
        lastProbe = probe;
        out.colliders.clear();
        for (PhysicsId id : overlapping)
            if (!honourFilter || filter.Accepts(id)) out.colliders.push_back(id);
        out.push = push;
    }

  private:
    Body* Find(PhysicsId id) {
        auto it = bodies.find(id);
        return it != bodies.end() ? &it->second : nullptr;
    }
    void Log(const char* call, PhysicsId id) {
        calls.push_back(std::string(call) + " " + std::to_string(id));
    }
};

}  // namespace testsupport
