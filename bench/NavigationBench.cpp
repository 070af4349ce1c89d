// Navigation in a furnished two-storey house of about 3000 boxes (40 x 30 m): the bake at scene load,
// from scratch and from memory, a path across the house and the frame of one patrolling agent.
#include <benchmark/benchmark.h>

#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;

namespace {

void Box(World& world, Vec3 position, Vec3 size) {
    GameObject& g = world.CreateObject("Box");
    g.transform().SetPosition(position);
    g.AddComponent<BoxCollider>().size = size;
}

// Each storey has 1200 floor tiles, 140 outer wall boxes, 30 inner ones and 150 pieces of
// furniture: 1520 boxes, so 3040 for the two.
void BuildHouse(World& world) {
    for (int storey = 0; storey < 2; ++storey) {
        const float y = storey * 3.0f;
        // Tiles are 0.2 thick and centred 0.1 below y, which puts the walking surface exactly at
        // the storey's height.
        for (int x = 0; x < 40; ++x)
            for (int z = 0; z < 30; ++z)
                Box(world, {x - 19.5f, y - 0.1f, z - 14.5f}, {1, 0.2f, 1});
        for (int i = 0; i < 40; ++i) {
            Box(world, {i - 19.5f, y + 1.5f, -15}, {1, 3, 0.2f});
            Box(world, {i - 19.5f, y + 1.5f, 15}, {1, 3, 0.2f});
            // Leaving out two neighbouring boxes in every eight makes five doorways 2 m wide; the
            // first, i = 3 and 4, runs from x = -17 to -15.
            if (i % 8 != 3 && i % 8 != 4) Box(world, {i - 19.5f, y + 1.5f, 0}, {1, 3, 0.2f});
        }
        for (int i = 0; i < 30; ++i) {
            Box(world, {-20, y + 1.5f, i - 14.5f}, {0.2f, 3, 1});
            Box(world, {20, y + 1.5f, i - 14.5f}, {0.2f, 3, 1});
        }
        // Lays furniture in 15 columns and 10 rows, the integer division picking the row: i = 31
        // is column 1, row 2, at x = -15.4, z = -7.4.
        for (int i = 0; i < 150; ++i)
            Box(world, {(i % 15) * 2.6f - 18.0f, y + 0.4f, (i / 15) * 2.8f - 13.0f}, {0.6f, 0.8f, 0.6f});
    }
    world.CreateObject("Nav").AddComponent<NavMeshSettings>();
    // Doors in two of the doorways, one closed.
    for (int d = 0; d < 2; ++d) {
        GameObject& door = world.CreateObject("Door");
        door.transform().SetPosition({d * 8 - 15.5f, 1, 0});
        auto& obstacle = door.AddComponent<NavMeshObstacle>();
        obstacle.size = {2, 2, 0.2f};
        obstacle.SetEnabled(d == 0);
    }
}

void BM_NavBakeHouse(benchmark::State& state) {
    World world;
    BuildHouse(world);
    world.Step(1.0 / 60.0);
    auto& nav = world.System<NavMeshSystem>();
    for (auto _ : state) {
        // Both calls are needed: Invalidate asks for a new build, and without emptying the cache
        // that build could be served from memory, which is the case the next benchmark measures.
        NavMeshSystem::ClearBakeCache();
        nav.Invalidate();
        benchmark::DoNotOptimize(nav.EnsureBuilt());
    }
    state.counters["boxes"] = nav.LastBake().sources;
    state.counters["tiles"] = nav.LastBake().tiles;
    state.counters["layers"] = nav.LastBake().layers;
}
BENCHMARK(BM_NavBakeHouse)->Unit(benchmark::kMillisecond);

void BM_NavBakeHouseFromMemory(benchmark::State& state) {
    World world;
    BuildHouse(world);
    world.Step(1.0 / 60.0);
    auto& nav = world.System<NavMeshSystem>();
    // Fills the bake memory before timing starts, so the first measured iteration does not pay for
    // a bake from scratch.
    nav.EnsureBuilt();
    for (auto _ : state) {
        nav.Invalidate();
        benchmark::DoNotOptimize(nav.EnsureBuilt());
    }
}
BENCHMARK(BM_NavBakeHouseFromMemory)->Unit(benchmark::kMillisecond);

// The two ends lie on opposite sides of the inner wall at z = 0, so a complete path on the ground
// floor has to pass through a doorway.
void BM_NavPathAcrossHouse(benchmark::State& state) {
    World world;
    BuildHouse(world);
    world.Step(1.0 / 60.0);
    NavMeshPath path;
    for (auto _ : state)
        benchmark::DoNotOptimize(NavMesh::CalculatePath({-17, 0, -12}, {17, 0, 12}, path));
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_NavPathAcrossHouse)->Unit(benchmark::kMicrosecond);

// The navigation's share of a frame: one agent walking back and forth across the house.
void BM_NavAgentFrame(benchmark::State& state) {
    World world;
    BuildHouse(world);
    GameObject& monster = world.CreateObject("Monster");
    monster.transform().SetPosition({-17, 0, -12});
    auto& agent = monster.AddComponent<NavMeshAgent>();
    world.Step(1.0 / 60.0);
    auto& nav = world.System<NavMeshSystem>();
    const Vec3 ends[2] = {{17, 0, 12}, {-17, 0, -12}};
    int leg = 0;
    agent.SetDestination(ends[0]);
    for (auto _ : state) {
        // Turns round only when no path is held or still being computed. leg is raised before it
        // is used, so the first turn picks ends[1], back at the start, and the next one ends[0].
        if (!agent.pathPending && !agent.hasPath) agent.SetDestination(ends[++leg % 2]);
        // Runs the navigation system alone instead of a whole world step, which keeps physics and
        // component updates out of the measured time.
        nav.AfterUpdate(1.0f / 60.0f);
    }
    // Counts the turns made, not the destinations set: the one given before the loop is not
    // included.
    state.counters["legs"] = leg;
}
BENCHMARK(BM_NavAgentFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
