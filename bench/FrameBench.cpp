// The game scene, loaded from its scene file, headless: one frame of it, and its load.
#include <benchmark/benchmark.h>

#include "JuegoDespierto.h"
#include "platform/core/Preferences.h"
#include "platform/navigation/NavMesh.h"
#include "platform/scene/World.h"

using namespace platform;

namespace {

void BM_FrameOfJuego(benchmark::State& state) {
    World world;
    if (!bench::CargarJuegoDespierto(world)) {
        state.SkipWithError("the player never got up in Juego");
        return;
    }
    for (auto _ : state)
        world.Step(1.0 / 60.0);
}
BENCHMARK(BM_FrameOfJuego);

void BM_LoadJuego(benchmark::State& state) {
    World world;
    world.SetSceneDirectory(DESVELO_SCENES_DIR);
    for (auto _ : state)
        world.LoadSceneNow("Juego");
}
BENCHMARK(BM_LoadJuego)->Unit(benchmark::kMicrosecond);

// The game scene ready to play, as a fresh start finds it: the plans expanded, the walkable mesh baked
// from nothing (no bake kept in memory) and the items placed by the first frame.
void BM_JuegoListoParaJugar(benchmark::State& state) {
    World world;
    world.SetSceneDirectory(DESVELO_SCENES_DIR);
    for (auto _ : state) {
        NavMeshSystem::ClearBakeCache();
        world.LoadSceneNow("Juego");
        world.Step(1.0 / 60.0);
    }
}
BENCHMARK(BM_JuegoListoParaJugar)->Unit(benchmark::kMillisecond);

}  // namespace
