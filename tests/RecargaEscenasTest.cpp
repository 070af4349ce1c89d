// Long play in one process. The menu, a run of the house, back to the menu, over and over, the way a
// player goes in and out through the menu's play button and the pause panel's quit; and half an hour
// of play in which the monster keeps catching an idle player, the days run out, the lost run goes back
// to the menu and the player plays again. Whatever a round leaves behind (objects, sequences, clips,
// meshes, physics bodies, heap) shows up as memory that keeps growing; under the leak checker a leak
// fails the run by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "HeadlessScene.h"
#include "TestSupport.h"
#include "frontend/ControladorMenu.h"
#include "frontend/ManejadorPausa.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Preferences.h"
#include "platform/core/ProcessMemory.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace desvelo;
using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kMenu = "Menu_Principal";
constexpr const char* kJuego = "Juego";

// What the engine holds after a round, besides the heap: each of these must come back to the same
// figure every time the menu is up again.
struct Registros {
    std::size_t objetos = 0, escuchas = 0, secuencias = 0, colisionadores = 0;
    bool mallaNavegable = false;
    std::size_t horneadas = 0, mallas = 0, texturas = 0, clips = 0;
    bool operator==(const Registros&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Registros& r) {
    return out << "{objects " << r.objetos << ", scene-loaded listeners " << r.escuchas << ", sequences "
               << r.secuencias << ", colliders " << r.colisionadores << ", walkable mesh "
               << (r.mallaNavegable ? "built" : "none") << ", cached bakes " << r.horneadas << ", meshes "
               << r.mallas << ", textures " << r.texturas << ", clips " << r.clips << "}";
}

class RecargaEscenasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Preferences::OpenGlobal({});  // in memory: the player's file is never touched
        Input::Reset();
        std::string error;
        ASSERT_TRUE(tools::OpenHeadless(world, {DESVELO_SCENES_DIR, kMenu, 1, 2}, error)) << error;
    }
    void TearDown() override {
        AudioListener::LiftAllPauses();
        Input::Reset();
    }

    // Steps frame by frame until `done` holds, at most `limit` frames; false when it never did.
    bool StepUntil(const std::function<bool()>& done, int limit) {
        for (int frame = 0; frame < limit && !done(); ++frame)
            world.Step(kFrame);
        return done();
    }
    void StepFrames(int frames) {
        for (int frame = 0; frame < frames; ++frame)
            world.Step(kFrame);
    }
    bool En(const char* escena) const { return world.ActiveSceneName() == escena; }

    // The menu's play button on `nivel`; once the house has loaded it waits for Continuar.
    void Jugar(int nivel) {
        ControladorMenu* menu = world.FindObjectOfType<ControladorMenu>();
        ASSERT_NE(menu, nullptr);
        menu->SeleccionarDificultad(nivel);
        menu->Jugar();
    }
    void Continuar() {
        if (ControladorMenu* menu = world.FindObjectOfType<ControladorMenu>()) menu->BotonEntrarAlNivel();
    }

    // The menu's play button, its continue button once the house has loaded, `frames` of the run (its
    // start, the items scattered, the monster on its way), then the pause panel's quit and its
    // question answered yes.
    void UnaRonda(std::uint64_t semilla, int frames) {
        Random::InitState(semilla);
        ASSERT_NO_FATAL_FAILURE(Jugar(0));
        ASSERT_TRUE(StepUntil(
            [&] {
                Continuar();
                return En(kJuego);
            },
            600))
            << "the house never loaded";
        StepFrames(frames);
        ASSERT_TRUE(world.System<NavMeshSystem>().IsBuilt()) << "the run never needed its walkable mesh";
        ManejadorPausa* pausa = world.FindObjectOfType<ManejadorPausa>(true);
        ASSERT_NE(pausa, nullptr);
        pausa->PausarJuego();
        StepFrames(1);
        pausa->BotonSalir();
        StepFrames(1);
        pausa->ConfirmarSalida();
        ASSERT_TRUE(StepUntil([&] { return En(kMenu); }, 600)) << "the menu never came back";
        // Its start calls and the first frame of its panels.
        StepFrames(5);
    }

    // The monster's patrol made the bed alone: every day it walks from its restart point to the player
    // lying there.
    void MonstruoALaCama() {
        GameObject* cama = world.Find("Casa/Alta/Dormitorio/Despertar");
        GameObject* monstruo = world.Find("Monstruo");
        ASSERT_TRUE(cama && monstruo);
        monstruo->GetComponent<PatrullaMonstruo>()->puntosDePatrulla = {Ref<Transform>(cama->transform())};
    }

    Registros Contar() {
        Registros r;
        r.objetos = world.ObjectCount();
        r.escuchas = world.SceneLoadedListenerCount();
        r.secuencias = world.Sequences().RunningCount();
        r.colisionadores = world.System<PhysicsWorld>().ColliderCount();
        r.mallaNavegable = world.System<NavMeshSystem>().IsBuilt();
        r.horneadas = NavMeshSystem::CachedBakes();
        r.mallas = Meshes::Count();
        r.texturas = Textures::Count();
        r.clips = AudioClips::Count();
        return r;
    }

    World world;
};

// A hundred rounds (three seconds in the optimised build); under the sanitizers, where the leak
// checker does the catching, thirty.
TEST_F(RecargaEscenasTest, AHundredRoundsOfMenuAndHouseHoldTheMemoryAndTheEngineFlat) {
    const int rondas = testsupport::kUnderSanitizer ? 30 : 100;
    // The first rounds fill what is filled once and kept: the clips, meshes and textures the house
    // names, the walkable mesh's bake cache, the allocator's arenas.
    const int calentamiento = 10;
    // Two seconds of the run: the items are scattered on its first frame, the walkable mesh is baked
    // for the monster's first steps.
    const int framesDeJuego = 120;

    std::vector<long> residente;  // KiB of the process's own pages, after each round
    Registros trasCalentar;
    for (int ronda = 0; ronda < rondas; ++ronda) {
        ASSERT_NO_FATAL_FAILURE(UnaRonda(1 + ronda % 5, framesDeJuego)) << "round " << ronda;
        residente.push_back(CurrentResidentMemory().anonKiB);
        if (ronda + 1 == calentamiento) trasCalentar = Contar();
        if (ronda + 1 > calentamiento) {
            ASSERT_EQ(Contar(), trasCalentar) << "round " << ronda;
        }
    }

    // The quarantine of freed memory the address sanitizer keeps grows the resident pages by itself;
    // there the leak checker speaks for the heap.
    if (testsupport::kUnderSanitizer) return;
    // A leak of a few hundred KiB a round is tens of MiB over ninety rounds. The allocator's own drift
    // (free lists settling round the largest load seen) is under a hundred KiB there, and slows down:
    // a leak of 12 KiB a round already goes past the bound.
    const long kHolguraKiB = 1024;
    const long base = residente[calentamiento - 1];
    const long pico = *std::max_element(residente.begin() + calentamiento, residente.end());
    EXPECT_LT(pico - base, kHolguraKiB) << "resident after warm-up " << base << " KiB, peak " << pico
                                        << " KiB, at the end " << residente.back() << " KiB";
}

// Thirty minutes of game time on normal (four days a run): the monster sent to the bed catches the
// player every day, the fourth capture is the game over and the menu, and two seconds later the
// player plays again. The process's own memory, read every simulated minute, must stop growing once
// the first runs have filled what is kept. Under the sanitizers a quarter of an hour, for the leak
// checker.
TEST_F(RecargaEscenasTest, HalfAnHourOfCapturesAndLostRunsHoldsTheMemoryFlat) {
    const int minutos = testsupport::kUnderSanitizer ? 15 : 30;
    const int calentamiento = 8;  // minutes: the first run lost and the second begun
    constexpr int kFramesPorMinuto = 3600;
    constexpr int kNormal = 1;

    Random::InitState(7);
    std::vector<long> residente;  // KiB of the process's own pages, each minute
    std::vector<Registros> enElMenu;
    int capturas = 0, partidasPerdidas = 0, framesEnMenu = 0, dia = 0;
    std::string escena = world.ActiveSceneName();
    for (int frame = 0; frame < minutos * kFramesPorMinuto; ++frame) {
        world.Step(kFrame);
        const std::string ahora = world.ActiveSceneName();
        if (ahora != escena && ahora == kJuego) {
            ASSERT_NO_FATAL_FAILURE(MonstruoALaCama());
        }
        if (ahora != escena && ahora == kMenu) ++partidasPerdidas;
        escena = ahora;

        framesEnMenu = En(kMenu) ? framesEnMenu + 1 : 0;
        if (framesEnMenu == 120) {
            enElMenu.push_back(Contar());
            ASSERT_NO_FATAL_FAILURE(Jugar(kNormal));
        }
        if (framesEnMenu > 120) Continuar();

        const GameManager* partida = world.FindObjectOfType<GameManager>();
        const int hoy = partida ? partida->diaActual : 0;
        if (hoy > dia && dia > 0) ++capturas;
        dia = hoy;

        if ((frame + 1) % kFramesPorMinuto == 0) residente.push_back(CurrentResidentMemory().anonKiB);
    }

    // Every return to the menu finds the engine as the one before it (the first menu, before any run,
    // has not loaded the house's clips and meshes yet).
    for (std::size_t i = 2; i < enElMenu.size(); ++i)
        EXPECT_EQ(enElMenu[i], enElMenu[1]) << "menu " << i;
    if (testsupport::kUnderSanitizer) return;
    EXPECT_GE(capturas, 8) << "the monster kept finding the player";
    EXPECT_GE(partidasPerdidas, 2) << "the days ran out and the menu came back";
    // Over the last twenty-two minutes, some nine runs and thirty-odd days: the allocator's drift is a
    // few KiB there, and a leak of a few hundred KiB a run, or even of 30 KiB a day, goes past the bound.
    const long kHolguraKiB = 1024;
    const long base = residente[calentamiento - 1];
    const long pico = *std::max_element(residente.begin() + calentamiento, residente.end());
    EXPECT_LT(pico - base, kHolguraKiB)
        << "resident at minute " << calentamiento << ": " << base << " KiB, peak " << pico
        << " KiB, at the end " << residente.back() << " KiB";
}

}  // namespace
