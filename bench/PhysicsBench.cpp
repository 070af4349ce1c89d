// Physics cost of a frame in a furnished house: about 2000 static boxes (floor tiles, walls, furniture),
// a few moving doors and the player's capsule walking in circles; and of a room of bouncing crates
// and kinematic movers crossing trigger zones, where contacts turn into notifications every step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;

namespace {

// Steers by heading, not towards a point: 4 m/s while turning 0.5 rad/s would trace a circle of 8
// m radius, one lap in about 12.6 s, where nothing blocks it. The steady 2 m/s downwards presses
// the capsule to the floor, as this code applies no gravity of its own. Needs a
// CharacterController on the same object.
class CircleWalker final : public Component {
  public:
    float angle = 0;
    void Update() override {
        auto* cc = GetComponent<CharacterController>();
        const float dt = Time::DeltaTime();
        angle += dt * 0.5f;
        cc->Move(Vec3(std::cos(angle), 0, std::sin(angle)) * (4 * dt) + Vec3(0, -2 * dt, 0));
    }
};

// Swings between 0 and 90 degrees about the vertical axis, one full swing in about 6.3 s; the
// starting phase sets where in the swing it begins.
class Swinger final : public Component {
  public:
    float phase = 0;
    void Update() override {
        phase += Time::DeltaTime();
        transform().SetLocalEulerAngles({0, 45 + 45 * std::sin(phase), 0});
    }
};

// The position is set after parenting and is given in world space, so callers need not work out
// offsets from the parent. A null parent makes a root object.
void Box(World& world, Transform* parent, Vec3 position, Vec3 size) {
    GameObject& g = world.CreateObject("Box", parent);
    g.transform().SetPosition(position);
    g.AddComponent<BoxCollider>().size = size;
}

// 40 x 40 floor tiles, walls round the edge and across, furniture scattered on a grid: ~2000 boxes.
void BuildHouse(World& world) {
    Transform& house = world.CreateObject("House").transform();
    for (int x = 0; x < 40; ++x)
        for (int z = 0; z < 40; ++z)
            Box(world, &house, {x - 19.5f, -0.1f, z - 19.5f}, {1, 0.2f, 1});
    for (int i = 0; i < 40; ++i) {
        const float c = i - 19.5f;
        Box(world, &house, {c, 1.5f, -20}, {1, 3, 0.1f});
        Box(world, &house, {c, 1.5f, 20}, {1, 3, 0.1f});
        Box(world, &house, {-20, 1.5f, c}, {0.1f, 3, 1});
        Box(world, &house, {20, 1.5f, c}, {0.1f, 3, 1});
        // Drops one box in eight, so each of the two inner walls has 35 boxes and five doorways 1
        // m wide.
        if (i % 8 != 3) {  // inner walls with doorways
            Box(world, &house, {c, 1.5f, 0}, {1, 3, 0.1f});
            Box(world, &house, {0, 1.5f, c}, {0.1f, 3, 1});
        }
    }
    // Skips every cell whose x + z is a multiple of 3, which leaves 96 of the 144.
    for (int x = 0; x < 12; ++x)
        for (int z = 0; z < 12; ++z)
            if ((x + z) % 3 != 0)
                Box(world, &house, {x * 3.f - 16.5f, 0.4f, z * 3.f - 16.5f}, {0.8f, 0.8f, 0.8f});
    for (int d = 0; d < 8; ++d) {
        GameObject& hinge = world.CreateObject("Door");
        hinge.transform().SetPosition({d * 4.f - 14, 0, 8});
        // A different phase for each door keeps the eight of them out of step.
        hinge.AddComponent<Swinger>().phase = static_cast<float>(d);
        // The panel's centre is 0.5 m to the side of its parent and the panel is 1 m wide, so it
        // turns about its edge like a real door.
        Box(world, &hinge.transform(), {d * 4.f - 13.5f, 1, 8}, {1, 2, 0.05f});
    }
}

void BM_PhysicsFrameCapsuleInHouse(benchmark::State& state) {
    World world;
    BuildHouse(world);
    GameObject& player = world.CreateObject("Player");
    player.transform().SetPosition({2, 1.1f, 2});
    player.AddComponent<CharacterController>();
    player.AddComponent<CircleWalker>();
    // Half a second of simulation goes by untimed, so that start-up work and the capsule's first
    // contact with the floor stay out of the measurement.
    for (int i = 0; i < 30; ++i)
        world.Step(1.0 / 60.0);
    state.counters["colliders"] = static_cast<double>(world.System<PhysicsWorld>().ColliderCount());
    for (auto _ : state)
        world.Step(1.0 / 60.0);
}
BENCHMARK(BM_PhysicsFrameCapsuleInHouse)->Unit(benchmark::kMicrosecond);

void BM_PhysicsRaycastInHouse(benchmark::State& state) {
    World world;
    BuildHouse(world);
    world.Step(1.0 / 60.0);
    float angle = 0;
    RaycastHit hit;
    for (auto _ : state) {
        // Turning 0.1 rad each time spreads the rays over the whole house. The slight downward
        // slope would bring a ray from 1.5 m to the floor after 15 m, well inside the 30 m limit,
        // if no wall or furniture stopped it sooner.
        angle += 0.1f;
        benchmark::DoNotOptimize(
            Physics::Raycast({2, 1.5f, 2}, {std::cos(angle), -0.1f, std::sin(angle)}, hit, 30));
    }
}
BENCHMARK(BM_PhysicsRaycastInHouse);

// Throws its body up every two seconds, so the crates never settle and sleep.
class Bouncer final : public Component {
  public:
    int frame = 0;
    void Update() override {
        // The count goes on from the value given at creation, so bodies with different starting
        // values jump on different frames.
        if (++frame % 120 == 0) GetComponent<Rigidbody>()->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    }
};

// Walks a kinematic body round a circle through its transform.
class Circler final : public Component {
  public:
    float angle = 0;
    void Update() override {
        angle += Time::DeltaTime();
        transform().SetPosition({6 * std::cos(angle), 0.5f, 6 * std::sin(angle)});
    }
};

// Counts what it hears.
class Counter final : public Component {
  public:
    // One total for all four notifications. What matters is that crates, zones and movers each
    // have a listener, so the notifications have somewhere to be delivered.
    int heard = 0;
    void OnTriggerEnter(Collider&) override { ++heard; }
    void OnTriggerStay(Collider&) override { ++heard; }
    void OnTriggerExit(Collider&) override { ++heard; }
    void OnCollisionEnter(const Collision&) override { ++heard; }
};

void BM_PhysicsFrameCratesAndTriggers(benchmark::State& state) {
    World world;
    Box(world, nullptr, {0, -0.5f, 0}, {30, 1, 30});
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 8; ++z) {
            GameObject& crate = world.CreateObject("Crate");
            // Crates start 1.5 m apart and 0.6 m wide, at heights of 0.5, 1.5 or 2.5 m, so none
            // overlap at the start and they land at different moments.
            crate.transform().SetPosition({x * 1.5f - 5, 0.5f + (x + z) % 3, z * 1.5f - 5});
            crate.AddComponent<BoxCollider>().size = {0.6f, 0.6f, 0.6f};
            crate.AddComponent<Rigidbody>();
            // Gives starting counts from 0 to 63, which spreads the throws over 64 frames instead
            // of launching every crate at once.
            crate.AddComponent<Bouncer>().frame = x * 8 + z;
            crate.AddComponent<Counter>();
        }
    for (int i = 0; i < 12; ++i) {
        GameObject& zone = world.CreateObject("Zone");
        // Twelve steps of 0.52 rad go almost exactly once round, at the same 6 m radius the movers
        // follow. Zone centres are about 3.1 m apart and zones 2 m wide, so a mover leaves one
        // before entering the next.
        zone.transform().SetPosition({6 * std::cos(i * 0.52f), 0.5f, 6 * std::sin(i * 0.52f)});
        auto& box = zone.AddComponent<BoxCollider>();
        box.size = {2, 1, 2};
        box.isTrigger = true;
        zone.AddComponent<Counter>();
    }
    for (int i = 0; i < 10; ++i) {
        GameObject& mover = world.CreateObject("Mover");
        mover.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        mover.AddComponent<Rigidbody>().isKinematic = true;
        // Ten steps of 0.63 rad space the movers about evenly round the circle, and as they all
        // turn at the same rate they keep that spacing.
        mover.AddComponent<Circler>().angle = i * 0.63f;
        mover.AddComponent<Counter>();
    }
    for (int i = 0; i < 30; ++i)
        world.Step(1.0 / 60.0);
    for (auto _ : state)
        world.Step(1.0 / 60.0);
}
BENCHMARK(BM_PhysicsFrameCratesAndTriggers)->Unit(benchmark::kMicrosecond);

}  // namespace
