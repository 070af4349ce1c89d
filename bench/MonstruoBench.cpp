// One frame of the monster (senses, state machine and its agent) in a small walled level, headless at
// 60 Hz: patrolling with the player shut away out of every sense, and chasing a player who runs in a
// circle in the open. The same level without the monster gives the engine's own share of a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "monster/PatrullaMonstruo.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;
using namespace desvelo;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kParedes = 10;

void Caja(World& world, Vec3 centro, Vec3 tamano, int capa = 0) {
    GameObject& g = world.CreateObject("Caja");
    g.SetLayer(capa);
    g.transform().SetPosition(centro);
    g.AddComponent<BoxCollider>().size = tamano;
}

// 30 x 30 m: an open south half for the chase, a north half split by walls, and a closed room in the
// north-east corner where the player hides.
GameObject& Nivel(World& world) {
    Caja(world, {0, -0.1f, 0}, {30, 0.2f, 30});
    for (float x : {-15.0f, 15.0f})
        Caja(world, {x, 1.5f, 0}, {0.2f, 3, 30}, kParedes);
    for (float z : {-15.0f, 15.0f})
        Caja(world, {0, 1.5f, z}, {30, 3, 0.2f}, kParedes);
    Caja(world, {-9, 1.5f, 2}, {12, 3, 0.2f}, kParedes);  // the north half's wall, a gap in the middle
    Caja(world, {6, 1.5f, 2}, {6, 3, 0.2f}, kParedes);
    Caja(world, {-6, 1.5f, 8}, {0.2f, 3, 8}, kParedes);
    Caja(world, {2, 1.5f, 10}, {6, 3, 0.2f}, kParedes);
    for (int i = 0; i < 6; ++i)  // furniture
        Caja(world, {-12.0f + 4.5f * static_cast<float>(i), 0.4f, 13}, {0.8f, 0.8f, 0.8f}, kParedes);
    Caja(world, {10, 1.5f, 8}, {0.2f, 3, 8}, kParedes);  // the closed room: x 10..15, z 4..12
    Caja(world, {12.5f, 1.5f, 4}, {5, 3, 0.2f}, kParedes);
    Caja(world, {12.5f, 1.5f, 12}, {5, 3, 0.2f}, kParedes);
    world.CreateObject("Navegacion").AddComponent<NavMeshSettings>();
    GameObject& jugador = world.CreateObject("Jugador");
    jugador.SetTag("Player");
    jugador.transform().SetPosition({12.5f, 0, 8});
    return jugador;
}

PatrullaMonstruo& Monstruo(World& world, Vec3 en, std::initializer_list<Vec3> puntos) {
    GameObject& m = world.CreateObject("Monstruo");
    m.transform().SetPosition(en);
    auto& agente = m.AddComponent<NavMeshAgent>();
    agente.acceleration = 20;
    agente.stoppingDistance = 0.3f;
    auto& p = m.AddComponent<PatrullaMonstruo>();
    p.capaObstaculos.bits = 1u << kParedes;
    int i = 0;
    for (Vec3 punto : puntos) {
        GameObject& w = world.CreateObject("Punto" + std::to_string(i++));
        w.transform().SetPosition(punto);
        p.puntosDePatrulla.push_back(w.transform());
    }
    return p;
}

using Estado = PatrullaMonstruo::EstadoIA;

void BM_NivelSinMonstruo(benchmark::State& state) {
    World world;
    Nivel(world);
    world.Step(kDt);
    for (auto _ : state)
        world.Step(kDt);
}
BENCHMARK(BM_NivelSinMonstruo);

// Walks and pauses over seven waypoints on both halves; nothing ever alerts it.
void BM_MonstruoPatrulla(benchmark::State& state) {
    Random::InitState(1);
    World world;
    Nivel(world);
    PatrullaMonstruo& p =
        Monstruo(world, {0, 0, -8},
                 {{-10, 0, -10}, {10, 0, -10}, {0, 0, -3}, {-10, 0, 6}, {-3, 0, 13}, {6, 0, 13}, {5, 0, 6}});
    world.Step(kDt);
    double caminando = 0, frames = 0, alertas = 0;
    for (auto _ : state) {
        world.Step(kDt);
        caminando += p.EstadoActual() == Estado::Caminando;
        alertas += p.EstadoActual() == Estado::Persiguiendo || p.EstadoActual() == Estado::Buscando;
        ++frames;
    }
    state.counters["walking"] = caminando / frames;
    if (alertas > 0) state.SkipWithError("the monster noticed the hidden player");
}
BENCHMARK(BM_MonstruoPatrulla);

// The player runs a 7 m circle at 5 m/s: faster than the monster, so the chase never ends and never
// catches, and the destination is refreshed both on the clock and by the player's moves.
void BM_MonstruoPersecucion(benchmark::State& state) {
    Random::InitState(1);
    World world;
    GameObject& jugador = Nivel(world);
    const Vec3 centro{0, 0, -7.5f};
    constexpr float kRadio = 7, kVelocidad = 5;
    float angulo = kPi / 2;  // straight ahead of the monster
    auto colocar = [&] {
        jugador.transform().SetPosition(centro +
                                        Vec3(kRadio * std::cos(angulo), 0, kRadio * std::sin(angulo)));
    };
    colocar();
    PatrullaMonstruo& p = Monstruo(world, {0, 0, -12}, {{-10, 0, -10}, {10, 0, -10}});
    world.Step(kDt);
    double persiguiendo = 0, frames = 0;
    float menor = 1e9f;
    for (auto _ : state) {
        angulo += kVelocidad / kRadio * static_cast<float>(kDt);
        colocar();
        world.Step(kDt);
        persiguiendo += p.EstadoActual() == Estado::Persiguiendo;
        menor = std::min(menor, Vec3::Distance(p.transform().Position(), jugador.transform().Position()));
        ++frames;
    }
    state.counters["chasing"] = persiguiendo / frames;
    state.counters["closest_m"] = menor;
    if (menor <= p.distanciaParaMatar) state.SkipWithError("the monster caught the player");
}
BENCHMARK(BM_MonstruoPersecucion);

}  // namespace
