// The player's frame in the test level: movement, look and the physics steps it needs.
#include <benchmark/benchmark.h>

#include "JuegoDespierto.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "player/JugadorMovimiento.h"

using namespace platform;

namespace {

void BM_PlayerFrame(benchmark::State& state) {
    World world;
    if (!bench::CargarJuegoDespierto(world)) {
        state.SkipWithError("the player never got up in Juego");
        return;
    }
    Input::SetAxis("Vertical", 1);
    Input::SetAxis("Horizontal", 0.3f);
    Touch look;
    look.fingerId = 1;
    look.position = Vec2(1500, 500);
    look.deltaPosition = Vec2(2, 0);
    look.phase = TouchPhase::Moved;
    int frame = 0;
    for (auto _ : state) {
        // Walk back and forth across the hall, looking around.
        if (++frame % 240 == 0) Input::SetAxis("Vertical", -Input::GetAxis("Vertical"));
        Input::AddTouch(look);
        world.Step(1.0 / 60.0);
        Input::EndFrame();
    }
    Input::Reset();
}
BENCHMARK(BM_PlayerFrame);

// Crouched under the test level's low ceiling, asking to stand: every frame tests the headroom.
void BM_PlayerWaitingToStand(benchmark::State& state) {
    World world;
    if (!bench::CargarJuegoDespierto(world)) {
        state.SkipWithError("the player never got up in Juego");
        return;
    }
    GameObject* jugador = world.Find("Jugador");
    auto* movimiento = jugador ? jugador->GetComponent<desvelo::JugadorMovimiento>() : nullptr;
    if (!movimiento) {
        state.SkipWithError("no player in Juego");
        return;
    }
    movimiento->ToggleCrouch();
    for (int i = 0; i < 120; ++i)
        world.Step(1.0 / 60.0);
    jugador->transform().SetPosition({-3.5f, 0.62f, 24});
    Physics::SyncTransforms();
    world.Step(1.0 / 60.0);
    movimiento->ToggleCrouch();
    for (auto _ : state)
        world.Step(1.0 / 60.0);
    state.counters["crouched"] = movimiento->EstaAgachado();
}
BENCHMARK(BM_PlayerWaitingToStand);

}  // namespace
