// The monster's chase and search with its navigation agent walking a small walled floor, and the noise
// trap's cooldown. Frames run at a fixed 60 Hz with a seeded generator.
#include <gtest/gtest.h>

#include "MonstruoFixture.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "monster/PatrullaMonstruo.h"
#include "monster/TrampaDeRuido.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"

using namespace platform;
using namespace desvelo;
using Estado = PatrullaMonstruo::EstadoIA;

namespace {

using testsupport::kFrameTime;

constexpr int kParedes = 10;
constexpr double kPaciencia = 30;  // seconds: every walk and wait here ends well within
constexpr Vec3 kLejos{0, 0, -18};  // behind the monster at the origin, beyond every sense

class PatrullaMonstruoPersecucionTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Random::InitState(5);
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        monstruofixture::SueloNavegable(world, 40);
        jugador = &world.CreateObject("Jugador");
        jugador->SetTag("Player");
        Colocar(kLejos);
    }
    void TearDown() override { Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD); }

    // The monster at the origin looking along +Z; the walls must be up before the first frame bakes.
    PatrullaMonstruo& Monstruo(std::initializer_list<Vec3> puntos, bool conAgente = true) {
        GameObject& m = world.CreateObject("Monstruo");
        if (conAgente) {
            agente = &m.AddComponent<NavMeshAgent>();
            agente->acceleration = 20;
            agente->stoppingDistance = 0.2f;
        }
        monstruo = &m.AddComponent<PatrullaMonstruo>();
        monstruo->capaObstaculos.bits = 1u << kParedes;
        monstruofixture::PuntosDePatrulla(world, *monstruo, puntos);
        puntos_.insert(puntos_.end(), puntos.begin(), puntos.end());
        return *monstruo;
    }
    void Pared(Vec3 centro, Vec3 tamano) {
        GameObject& pared = world.CreateObject("Pared");
        pared.SetLayer(kParedes);
        pared.transform().SetPosition(centro);
        pared.AddComponent<BoxCollider>().size = tamano;
    }
    void Colocar(Vec3 en) { jugador->transform().SetPosition(en); }
    Vec3 Jugador() const { return jugador->transform().Position(); }
    Vec3 Yo() const { return monstruo->transform().Position(); }
    bool AcabaDeRetargetear() { return testsupport::FieldValue<float>(*monstruo, "timerDestino") == 0.15f; }

    GameObject* jugador = nullptr;
    PatrullaMonstruo* monstruo = nullptr;
    NavMeshAgent* agente = nullptr;
    std::vector<Vec3> puntos_;
};

TEST_F(PatrullaMonstruoPersecucionTest, APlayerWalkingSlowlyIsRetargetedOnTheClockOnly) {
    Monstruo({{0, 0, 15}, {-10, 0, -10}});
    monstruo->velocidadPersiguiendo = 0.8f;  // slower than the player: no capture
    Colocar({0, 0, 6});
    Step();
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
    EXPECT_EQ(agente->destination, Jugador()) << "the first chase step re-targets at once";

    // 1 m/s: 0.15 m between re-targets, well inside 0.5 m.
    std::vector<int> cambios;
    Vec3 anterior = agente->destination;
    for (int frame = 1; frame <= 120; ++frame) {
        Colocar(Jugador() + Vec3(0, 0, static_cast<float>(kFrameTime)));
        Step();
        ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
        if (agente->destination != anterior) {
            EXPECT_EQ(agente->destination, Jugador()) << "the player's true position";
            cambios.push_back(frame);
            anterior = agente->destination;
        }
    }
    ASSERT_GE(cambios.size(), 10u);
    int previo = 0;
    for (int frame : cambios) {
        // 0.15 s at 60 Hz is 9 frames; the float countdown may land a hair above 0 and take a tenth.
        EXPECT_GE(frame - previo, 9) << "at frame " << frame;
        EXPECT_LE(frame - previo, 10) << "at frame " << frame;
        previo = frame;
    }
}

TEST_F(PatrullaMonstruoPersecucionTest, AJumpOfMoreThanHalfAMetreRetargetsOnTheNextFrame) {
    struct Caso {
        float salto;
        bool enseguida;
    };
    // Sizes exact in binary, so that 0.5 m is exactly the limit.
    const Caso casos[] = {{0.25f, false}, {0.5f, false}, {0.75f, true}, {4.0f, true}};
    Monstruo({{0, 0, 15}, {-10, 0, -10}});
    monstruo->velocidadPersiguiendo = 0.2f;
    Colocar({0, 0, 10});
    Step();
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.salto);
        StepUntil([&] { return AcabaDeRetargetear(); }, kPaciencia);
        ASSERT_TRUE(AcabaDeRetargetear());
        const Vec3 antes = agente->destination;
        ASSERT_EQ(antes, Jugador());
        Colocar(Jugador() + Vec3(c.salto, 0, 0));
        int frames = 0;
        do {
            Step();
            ++frames;
        } while (agente->destination == antes && frames < 60);
        EXPECT_EQ(agente->destination, Jugador());
        if (c.enseguida) {
            EXPECT_EQ(frames, 1);
        } else {
            EXPECT_GE(frames, 9) << "only when 0.15 s have passed";
            EXPECT_LE(frames, 10);
        }
    }
}

TEST_F(PatrullaMonstruoPersecucionTest,
       LostPlayerInspectionThenTheWaypointNearestThePlayerNowThenAStayThenPatrol) {
    // A closed room the player slips into: nothing sees or reaches it from outside.
    Pared({10, 1.5f, 6}, {8.2f, 3, 0.2f});
    Pared({10, 1.5f, 14}, {8.2f, 3, 0.2f});
    Pared({6, 1.5f, 10}, {0.2f, 3, 8.2f});
    Pared({14, 1.5f, 10}, {0.2f, 3, 8.2f});
    // 0 is the nearest to where the player is first seen, 1 the nearest to the room.
    Monstruo({{-8, 0, 12}, {10, 0, 1}, {-12, 0, -12}});
    agente->stoppingDistance = 1;
    Colocar({-5, 0, 9});
    Step();
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
    Step(30);
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
    EXPECT_GT(agente->velocity.Magnitude(), 3.0f) << "running after the player";

    Colocar({10, 0, 10});
    const int gracia =
        StepUntil([&] { return monstruo->EstadoActual() != Estado::Persiguiendo; }, kPaciencia);
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Buscando);
    EXPECT_GE(gracia * kFrameTime, 1.35);
    EXPECT_LE(gracia * kFrameTime, 1.8);

    // Inspection: it brakes and stands where it lost the player.
    const Vec3 perdido = Yo();
    const Vec3 destinoDeLaCaza = agente->destination;
    const int inspeccion = StepUntil([&] { return agente->destination != destinoDeLaCaza; }, kPaciencia);
    EXPECT_NEAR(inspeccion * kFrameTime, 2.5, 1.5 * kFrameTime);
    EXPECT_LT(Vec3::Distance(Yo(), perdido), 0.6f);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Buscando);
    EXPECT_EQ(agente->destination, puntos_[1]) << "nearest the player now, not where it was last seen";

    // Visit: a walk, not a run, to within the stopping distance, where it counts as arrived.
    float maxima = 0;
    const int visita = StepUntil(
        [&] {
            maxima = std::max(maxima, agente->velocity.Magnitude());
            return !agente->pathPending && agente->remainingDistance <= agente->stoppingDistance;
        },
        kPaciencia);
    ASSERT_LT(visita * kFrameTime, 30);
    EXPECT_LE(maxima, monstruo->velocidadCaminando + 0.01f);
    EXPECT_GT(maxima, 1.0f);
    // The agent stops reading exactly its stopping distance: that is an arrival.
    ASSERT_EQ(agente->remainingDistance, agente->stoppingDistance);
    EXPECT_NEAR(Vec3::Distance(Yo(), puntos_[1]), 1.0f, 0.1f);

    // Stay, then back to the patrol.
    const int estancia = StepUntil([&] { return monstruo->EstadoActual() != Estado::Buscando; }, kPaciencia);
    EXPECT_NEAR(estancia * kFrameTime, 4.0, 1.5 * kFrameTime);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Caminando);
    EXPECT_TRUE(agente->destination == puntos_[1] || agente->destination == puntos_[2])
        << "a random waypoint other than the current one (0)";
}

// A player in view but out of reach is given up after a few seconds of getting no closer, as a lost
// player is; one who can be reached is chased as long as it is seen, however far ahead it runs.
TEST_F(PatrullaMonstruoPersecucionTest, AChaseGivesUpOnAPlayerItCannotReachButNotOnOneItCan) {
    // A crate 1 m high: the monster cannot climb it nor reach the top of it from beside it.
    GameObject& caja = world.CreateObject("Caja");
    caja.transform().SetPosition({0, 0.5f, 16});
    caja.AddComponent<BoxCollider>().size = {2, 1, 2};
    // The search and the patrol after it keep the crate in view, straight ahead to the north.
    Monstruo({{0, 0, 4}, {0, 0, -10}});
    monstruo->velocidadPersiguiendo = 0.8f;  // slower than the player
    AudioClips::Register({"grito", 1});
    monstruo->fuentePrincipal = world.CreateObject("Voz").AddComponent<AudioSource>();
    monstruo->sonidoDeteccion = AudioClips::Find("grito");
    int gritos = 0;
    bool gritaba = false;
    auto frame = [&] {
        Step();
        const bool grita = testsupport::FieldValue<bool>(*monstruo, "yaGritoAlerta");
        gritos += grita && !gritaba;
        gritaba = grita;
    };

    // Ahead of it on the floor, walking away at 1 m/s: chased all along.
    Colocar({0, 0, 4});
    frame();
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
    for (int i = FramesIn(8); i > 0; --i) {
        Colocar(Jugador() + Vec3(0, 0, static_cast<float>(kFrameTime)));
        frame();
        ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo) << "at " << Jugador().z << " m";
    }

    // On top of the crate, in full view: the monster comes as near as it can, then gives up.
    Colocar({0, 1, 16});
    double quieto = 0;
    float cerca = Vec3::Distance(Yo(), Jugador());
    const int frames = StepUntil(
        [&] {
            const float d = Vec3::Distance(Yo(), Jugador());
            quieto = d < cerca - 0.05f ? 0 : quieto + kFrameTime;
            cerca = std::min(cerca, d);
            return monstruo->EstadoActual() != Estado::Persiguiendo;
        },
        kPaciencia);
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Buscando) << "after " << frames * kFrameTime << " s";
    EXPECT_FALSE(testsupport::FieldValue<bool>(*monstruo, "ejecutandoScreamer"));
    EXPECT_GT(cerca, monstruo->distanciaParaMatar);
    EXPECT_GE(quieto, 2.0) << "it gave up only once it got no closer";
    EXPECT_LE(quieto, 5.0);

    // It does not take the chase up again while the player stays up there, seen again and again...
    int vistas = 0;
    for (int i = FramesIn(20); i > 0; --i) {
        frame();
        ASSERT_NE(monstruo->EstadoActual(), Estado::Persiguiendo) << "while out of reach";
        vistas += monstruo->viendoAlJugador;
    }
    EXPECT_GT(vistas * kFrameTime, 2.0) << "in view again and again";
    EXPECT_EQ(gritos, 1);
    // ...and does as soon as the player comes down where it can be caught.
    Colocar(Yo() + monstruo->transform().Forward() * 3);
    for (int i = FramesIn(0.5); i > 0 && monstruo->EstadoActual() != Estado::Persiguiendo; --i)
        frame();
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
    EXPECT_EQ(gritos, 2);
}

TEST_F(PatrullaMonstruoPersecucionTest, ASoundSearchRunsWithoutInspectionAndASecondSoundRestartsTheStay) {
    Monstruo({{-12, 0, -12}, {12, 0, -12}});
    Step();
    monstruo->RecibirSonido({0, 0, 5}, 1);  // beyond the near range, within 6 m
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Buscando);
    Step(20);
    EXPECT_GT(agente->velocity.Magnitude(), monstruo->velocidadCaminando + 0.5f) << "runs at once";
    const int ida =
        StepUntil([&] { return !agente->pathPending && agente->remainingDistance <= 0.2f; }, kPaciencia);
    EXPECT_NEAR(Vec3::Distance(Yo(), {0, 0, 5}), 0.2f, 0.05f);
    EXPECT_LT(ida * kFrameTime, 2.5);

    Step(120);  // half the stay
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Buscando);
    monstruo->RecibirSonido({5, 0, 5}, 1);
    ASSERT_EQ(agente->destination, Vec3(5, 0, 5));
    StepUntil([&] { return !agente->pathPending && agente->remainingDistance <= 0.2f; }, kPaciencia);
    const int estancia = StepUntil([&] { return monstruo->EstadoActual() != Estado::Buscando; }, kPaciencia);
    EXPECT_NEAR(estancia * kFrameTime, 4.0, 1.5 * kFrameTime) << "a full stay at the new spot";
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Caminando);
}

// The trap behind a monster without an agent (it stays put); dificultad 1 hears the trap within 9 m.
class PatrullaMonstruoTrampaTest : public PatrullaMonstruoPersecucionTest {
  protected:
    void SetUp() override {
        PatrullaMonstruoPersecucionTest::SetUp();
        Preferences::Global().SetInt(ClavesPreferencias::KEY_DIFICULTAD, 1);
        GameManager& gm = world.CreateObject("GM").AddComponent<GameManager>();
        Monstruo({}, false);
        gm.monstruo = monstruo->gameObject();
        GameObject& t = world.CreateObject("Trampa");
        t.transform().SetPosition({0, 0, -8});
        auto& volumen = t.AddComponent<BoxCollider>();
        volumen.isTrigger = true;
        volumen.size = {4, 2, 4};
        t.AddComponent<TrampaDeRuido>().cooldownRuido = 0.5f;
        // Past the first cooldown since the start of the game, and past the run's start sequence, which
        // keeps the monster deaf until the player is up.
        Step(60);
        StepUntil([&] { return gm.CronometroActivo(); }, kPaciencia);
        jugador->AddComponent<CharacterController>();
    }
    // Runs a frame; true when the monster heard the trap in it. It is put back on patrol to hear the next.
    bool Oyo() {
        Step();
        if (monstruo->EstadoActual() == Estado::Caminando) return false;
        monstruo->estadoActual = Estado::Caminando;
        return true;
    }
    double Ahora() const { return world.Clock().time; }
};

TEST_F(PatrullaMonstruoTrampaTest, WalkingAcrossIsReportedOncePerCooldownAndAfterAPauseAtOnce) {
    Colocar({-1.5f, 0, -8});
    EXPECT_FALSE(Oyo()) << "entering is not moving";
    std::vector<double> ruidos;
    for (int frame = 0; frame < 100; ++frame) {  // 1 m/s for 1.67 s, 2 cm per physics step
        Colocar(Jugador() + Vec3(static_cast<float>(kFrameTime), 0, 0));
        if (Oyo()) ruidos.push_back(Ahora());
    }
    ASSERT_GE(ruidos.size(), 3u);
    EXPECT_LE(ruidos.size(), 4u);
    EXPECT_LT(ruidos[0] - (Ahora() - 100 * kFrameTime), 3.5 * kFrameTime) << "the first step makes a noise";
    for (std::size_t i = 1; i < ruidos.size(); ++i) {
        // Never inside the cooldown; the first physics step after it when the player keeps moving.
        EXPECT_GE(ruidos[i] - ruidos[i - 1], 0.5 - 1e-4);
        EXPECT_LE(ruidos[i] - ruidos[i - 1], 0.5 + 2.5 * kFrameTime);
    }

    for (int frame = 0; frame < 60; ++frame)
        EXPECT_FALSE(Oyo()) << "standing still";
    Colocar(Jugador() + Vec3(0.05f, 0, 0));
    const bool enSeguida = Oyo() || Oyo();  // within the next physics step
    EXPECT_TRUE(enSeguida) << "the cooldown runs from the last noise, not from the last move";
}

TEST_F(PatrullaMonstruoTrampaTest, SteppingOffAndBackOnDoesNotResetTheCooldown) {
    Colocar({-1.5f, 0, -8});
    Oyo();
    bool primero = false;
    for (int frame = 0; frame < 10 && !primero; ++frame) {
        Colocar(Jugador() + Vec3(0.05f, 0, 0));
        primero = Oyo();
    }
    ASSERT_TRUE(primero);
    const double t0 = Ahora();
    Colocar({0, 0, -14});  // off the trap
    Step(3);
    Colocar({1.5f, 0, -8});
    EXPECT_FALSE(Oyo());
    double siguiente = -1;
    for (int frame = 0; frame < 60 && siguiente < 0; ++frame) {
        Colocar(Jugador() - Vec3(0.05f, 0, 0));
        if (Oyo()) siguiente = Ahora();
    }
    ASSERT_GT(siguiente, 0);
    EXPECT_GE(siguiente - t0, 0.5 - 1e-4);
}

}  // namespace
