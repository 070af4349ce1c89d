// The monster's senses, chase, search and music, on small fixture scenes. The monster has no
// navigation agent here: the rules under test do not need one.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "monster/PatrullaMonstruo.h"
#include "monster/TrampaDeRuido.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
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

class MonstruoTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Random::InitState(7);
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        jugador = &world.CreateObject("Jugador");
        jugador->SetTag("Player");
        GameObject& m = world.CreateObject("Monstruo");
        monstruo = &m.AddComponent<PatrullaMonstruo>();
        monstruo->capaObstaculos.bits = 1u << kParedes;
        Colocar({0, 0, -30});  // out of every sense until a test moves it
        Step();
    }
    void TearDown() override { Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD); }
    void Colocar(Vec3 jugadorEn) { jugador->transform().SetPosition(jugadorEn); }
    GameObject& Pared(Vec3 centro, Vec3 tamano) {
        GameObject& pared = world.CreateObject("Pared");
        pared.SetLayer(kParedes);
        pared.transform().SetPosition(centro);
        pared.AddComponent<BoxCollider>().size = tamano;
        world.Awaken();
        return pared;
    }
    GameManager& RunManager(int dificultad) {
        Preferences::Global().SetInt(ClavesPreferencias::KEY_DIFICULTAD, dificultad);
        GameManager& gm = world.CreateObject("GM").AddComponent<GameManager>();
        world.Awaken();
        gm.monstruo = monstruo->gameObject();
        // The run's start sequence keeps the monster blind and deaf until the player is up.
        StepUntil([&] { return gm.CronometroActivo(); }, 30);
        return gm;
    }

    GameObject* jugador = nullptr;
    PatrullaMonstruo* monstruo = nullptr;
};

TEST_F(MonstruoTest, SightSeesCloseInEveryDirectionAndFartherOnlyInItsCone) {
    struct Caso {
        const char* que;
        Vec3 jugador;
        bool visto;
    };
    // The monster stands at the origin looking along +Z; the cone is 110° wide, 15 m deep.
    const Caso casos[] = {
        {"3.9 m behind, same floor", {0, 0, -3.9f}, true},
        {"3.9 m behind, a floor below", {0, -2.0f, -3.5f}, false},
        {"4.5 m behind", {0, 0, -4.5f}, false},
        {"14.9 m ahead", {0, 0, 14.9f}, true},
        {"at the range and the cone's edge",
         {14.99f * std::sin(54.9f * kDeg2Rad), 0, 14.99f * std::cos(54.9f * kDeg2Rad)},
         true},
        {"just outside the cone", {10 * std::sin(56 * kDeg2Rad), 0, 10 * std::cos(56 * kDeg2Rad)}, false},
        {"15.1 m ahead", {0, 0, 15.1f}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        monstruo->PerderAlJugador();
        monstruo->estadoActual = Estado::Caminando;
        Colocar(c.jugador);
        Step(7);  // at least one vision update
        EXPECT_EQ(monstruo->viendoAlJugador, c.visto);
        EXPECT_EQ(monstruo->EstadoActual() == Estado::Persiguiendo, c.visto);
    }
}

TEST_F(MonstruoTest, WallsBlockSightButNotTheRearSense) {
    Pared({0, 1.5f, 5}, {10, 3, 0.2f});
    Colocar({0, 0, 10});
    Step(12);
    EXPECT_FALSE(monstruo->viendoAlJugador);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Caminando);

    Pared({0, 1.5f, -1}, {10, 3, 0.2f});
    Colocar({0, 0, -2.4f});  // right behind it, through the wall
    Step(15);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
}

// The line of sight goes to the player's body, wherever the player's origin sits in its capsule.
TEST_F(MonstruoTest, SightReachesThePlayersBodyThroughADoorwayWhereverItsOriginIs) {
    struct Caso {
        const char* que;
        bool origenEnElCentro;  // else at the feet
        float dintel;           // the doorway's height
        float x;                // the player's side offset, 3 m beyond the doorway
        bool visto;
    };
    const Caso casos[] = {
        {"feet origin, 1.9 m doorway", false, 1.9f, 0, true},
        {"centre origin, 1.9 m doorway", true, 1.9f, 0, true},
        {"feet origin, 1.5 m doorway", false, 1.5f, 0, true},
        {"centre origin, 1.5 m doorway", true, 1.5f, 0, true},
        {"feet origin, behind the wall", false, 1.9f, 2.5f, false},
        {"centre origin, behind the wall", true, 1.9f, 2.5f, false},
    };
    // A wall 3 m in front of the monster with a doorway 1.6 m wide; the lintel goes up to the ceiling.
    auto& capsula = jugador->AddComponent<CharacterController>();
    capsula.radius = 0.4f;
    world.Awaken();
    Pared({-4.4f, 1.5f, 3}, {7.2f, 3, 0.2f});
    Pared({4.4f, 1.5f, 3}, {7.2f, 3, 0.2f});
    GameObject* dintel = nullptr;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        if (dintel) world.DestroyImmediate(*dintel);
        dintel = &Pared({0, (c.dintel + 3) / 2, 3}, {1.6f, 3 - c.dintel, 0.2f});
        monstruo->PerderAlJugador();
        monstruo->estadoActual = Estado::Caminando;
        capsula.center = c.origenEnElCentro ? Vec3::Zero() : Vec3(0, 1, 0);
        Colocar({c.x, c.origenEnElCentro ? 1.0f : 0.0f, 6});
        Step(7);  // at least one vision update
        EXPECT_EQ(monstruo->viendoAlJugador, c.visto);
    }
}

// A player who stays close behind the monster with a wall between is one detection: one scream, one
// chase, then a search that lasts. Stepping away and coming back is a new one.
TEST_F(MonstruoTest, APlayerStayingCloseBehindAWallIsSensedOnceUntilItStepsAway) {
    AudioClips::Register({"grito", 1});
    monstruo->fuentePrincipal = world.CreateObject("Voz").AddComponent<AudioSource>();
    monstruo->sonidoDeteccion = AudioClips::Find("grito");
    world.Awaken();
    Pared({0, 1.5f, -1}, {10, 3, 0.2f});
    int gritos = 0, persecuciones = 0, cambios = 0;
    bool gritaba = false;
    Estado antes = monstruo->EstadoActual();
    double persiguiendo = 0;
    auto frames = [&](double segundos) {
        for (int i = FramesIn(segundos); i > 0; --i) {
            Step();
            const bool grita = testsupport::FieldValue<bool>(*monstruo, "yaGritoAlerta");
            gritos += grita && !gritaba;
            gritaba = grita;
            const Estado ahora = monstruo->EstadoActual();
            cambios += ahora != antes;
            persecuciones += ahora == Estado::Persiguiendo && antes != Estado::Persiguiendo;
            if (ahora == Estado::Persiguiendo) persiguiendo += kFrameTime;
            antes = ahora;
        }
    };
    Colocar({0, 0, -2.4f});
    frames(10);
    EXPECT_EQ(gritos, 1);
    EXPECT_EQ(persecuciones, 1);
    EXPECT_EQ(cambios, 2) << "a chase, then a search that stays";
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Buscando);
    EXPECT_GE(persiguiendo, 1.0) << "the chase it starts is a chase, not a blip";

    Colocar({0, 0, -6});  // out of its personal space
    frames(0.5);
    Colocar({0, 0, -2.4f});
    frames(10);
    EXPECT_EQ(gritos, 2);
    EXPECT_EQ(persecuciones, 2);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Buscando);
}

TEST_F(MonstruoTest, ChaseEndsAfterFifteenUpdatesWithoutSight) {
    Colocar({0, 0, 8});
    Step(7);
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
    Pared({0, 1.5f, 4}, {10, 3, 0.2f});
    // Out of sight from now: the grace of 1.5 s runs in fixed steps of 0.1 s per update.
    const int frames = StepUntil([&] { return monstruo->EstadoActual() != Estado::Persiguiendo; }, 10);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Buscando);
    // Fifteen updates of about 0.1 s each (a frame more when the countdown lands just above 0).
    EXPECT_GE(frames * kFrameTime, 1.45);
    EXPECT_LE(frames * kFrameTime, 1.8);
}

TEST_F(MonstruoTest, HearingRangeGrowsWithIntensityAndDifficulty) {
    struct Caso {
        int dificultad;
        float intensidad, distancia;
        bool oye;
    };
    const Caso casos[] = {
        {0, 1, 3.6f, true},    {0, 1, 3.7f, false},    {1, 1, 6.0f, true},      {1, 1, 6.1f, false},
        {2, 1, 7.5f, true},    {3, 1, 9.0f, true},     {3, 1, 9.1f, false},     {0, 1.5f, 5.4f, true},
        {1, 1.5f, 9.0f, true}, {3, 1.5f, 13.5f, true}, {3, 1.5f, 13.6f, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.dificultad << " " << c.intensidad << " " << c.distancia);
        World run;
        Preferences::Global().SetInt(ClavesPreferencias::KEY_DIFICULTAD, c.dificultad);
        run.CreateObject("GM").AddComponent<GameManager>();
        auto& m = run.CreateObject("M").AddComponent<PatrullaMonstruo>();
        testsupport::StepFrames(run);
        m.RecibirSonido({c.distancia, 0, 0}, c.intensidad);
        EXPECT_EQ(m.EstadoActual() != Estado::Caminando, c.oye);
    }
}

TEST_F(MonstruoTest, ANearSoundStartsAChaseAndAFartherOneASearchOfTheSpot) {
    Colocar({50, 0, 50});  // the player is far away and unseen
    monstruo->RecibirSonido({0, 0, 4}, 1);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo) << "a chase of the player, not of the sound";
    monstruo->PerderAlJugador();
    monstruo->estadoActual = Estado::Caminando;
    monstruo->RecibirSonido({0, 0, 4.5f}, 1);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Buscando);
}

TEST_F(MonstruoTest, SoundsAreIgnoredWhileChasingHiddenOrInTestMode) {
    monstruo->RecibirSonido({0, 0, 2}, 1);
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
    monstruo->RecibirSonido({0, 0, 5}, 1);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);

    monstruo->PerderAlJugador();
    monstruo->estadoActual = Estado::Caminando;
    monstruo->jugadorEscondido = true;
    monstruo->RecibirSonido({0, 0, 2}, 1);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Caminando);
    monstruo->jugadorEscondido = false;
    monstruo->ignorarJugador = true;
    monstruo->RecibirSonido({0, 0, 2}, 1);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Caminando);
}

TEST_F(MonstruoTest, LosingThePlayerStartsAStandingInspectionOfTwoAndAHalfSeconds) {
    monstruo->PerderAlJugador();
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Buscando);
    EXPECT_TRUE(testsupport::FieldValue<bool>(*monstruo, "faseInspeccionActiva"));
    Step(148);
    EXPECT_TRUE(testsupport::FieldValue<bool>(*monstruo, "faseInspeccionActiva"));
    Step(3);
    EXPECT_FALSE(testsupport::FieldValue<bool>(*monstruo, "faseInspeccionActiva"));
}

class MusicaTest : public MonstruoTest {
  protected:
    void SetUp() override {
        MonstruoTest::SetUp();
        AudioClips::Register({"calma", 30});
        AudioClips::Register({"caza", 30});
        Colocar({50, 0, 50});
        fuente = &world.CreateObject("Musica").AddComponent<AudioSource>();
        fuente->volume = 0.8f;
        fuente->playOnAwake = false;
        GameObject& otro = world.CreateObject("Monstruo2");
        m = &otro.AddComponent<PatrullaMonstruo>();
        m->fuenteMusica = *fuente;
        m->musicaAmbientalLimpia = AudioClips::Find("calma");
        m->musicaPersecucionFrita = AudioClips::Find("caza");
        m->ignorarJugador = false;
        Step();
        m->objetivo = nullptr;  // no player to lose: a chase lasts until it is called off
    }
    AudioSource* fuente = nullptr;
    PatrullaMonstruo* m = nullptr;
};

TEST_F(MusicaTest, AChaseFadesToSilenceInHalfTheFadeAndBackToFullVolumeAfterIt) {
    EXPECT_EQ(fuente->clip, m->musicaAmbientalLimpia);
    EXPECT_TRUE(fuente->IsPlaying());
    m->RecibirSonido(m->transform().Position() + Vec3(0, 0, 1), 1);
    ASSERT_EQ(m->EstadoActual(), Estado::Persiguiendo);
    Step(17);  // 0.3 s in: half way down
    EXPECT_NEAR(fuente->volume, 0.4f, 0.03f);
    Step(19);  // 0.6 s: silence, and the chase clip starts
    EXPECT_NEAR(fuente->volume, 0, 0.03f);
    EXPECT_EQ(fuente->clip, m->musicaPersecucionFrita);
    Step(37);  // 1.2 s
    EXPECT_FLOAT_EQ(fuente->volume, 0.8f);
}

TEST_F(MonstruoTest, MuteSurvivesMusicChanges) {
    AudioClips::Register({"calma", 30});
    AudioClips::Register({"caza", 30});
    auto& fuente = world.CreateObject("Musica").AddComponent<AudioSource>();
    monstruo->fuenteMusica = fuente;
    monstruo->musicaPersecucionFrita = AudioClips::Find("caza");
    world.Awaken();
    monstruo->SetMuteMusica(true);
    monstruo->RecibirSonido({0, 0, 1}, 1);
    Step(120);
    EXPECT_TRUE(fuente.mute);
    EXPECT_EQ(fuente.clip, monstruo->musicaPersecucionFrita);
}

TEST_F(MonstruoTest, NoiseTrapCrunchesWhenThePlayerMovesAndTellsTheMonster) {
    GameManager& gm = RunManager(1);
    (void)gm;
    GameObject& trampa = world.CreateObject("Trampa");
    trampa.transform().SetPosition({0, 0, -8});  // behind the monster, beyond its near senses
    trampa.AddComponent<BoxCollider>().isTrigger = true;
    trampa.GetComponent<BoxCollider>()->size = {2, 2, 2};
    auto& t = trampa.AddComponent<TrampaDeRuido>();
    t.cooldownRuido = 0.5f;
    world.Awaken();
    Colocar({30, 0, 30});
    Step();
    // The player's capsule is what the trigger sees.
    jugador->AddComponent<CharacterController>();
    Colocar({0, 0, -8});
    Step(3);
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Caminando) << "standing still is silent";
    // Creep: under 5 mm per physics step stays silent. A physics step (1/50 s) can span two frames of
    // 1/60 s, so 2 mm a frame is at most 4 mm a step.
    for (int i = 0; i < 20; ++i) {
        Colocar({0.002f * static_cast<float>(i), 0, -8});
        Step();
    }
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Caminando);
    for (int i = 0; i < 20; ++i) {
        Colocar({0.1f + 0.02f * static_cast<float>(i), 0, -8});
        Step();
    }
    EXPECT_NE(monstruo->EstadoActual(), Estado::Caminando) << "8 m with intensity 1.5 is within 9 m";
}

}  // namespace
