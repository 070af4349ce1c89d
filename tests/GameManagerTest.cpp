// The run manager: difficulty rows, the safe code, the play timer, captures and the day change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <optional>
#include <set>

#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "player/JugadorMovimiento.h"
#include "player/MouseLook.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"

using namespace platform;
using namespace desvelo;

namespace {

using testsupport::kFrameTime;

// Common ground for the run manager's tests. BuildRun wires a manager by hand, the first Step or
// Awaken brings it to life, and Despertar then runs frames until play begins; most tests go in
// that order. A test that needs a difficulty stores it before the manager wakes, since that is
// when it is applied.
class GameManagerTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        // With the key absent a run plays as normal, four days, so a test that stores nothing can
        // change day once without losing.
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        // Paused on purpose, so that a test can see the manager lift it.
        AudioListener::SetPause(true);
        world.AddSceneText("Menu_Principal", "[Menu]\n");  // where a lost run returns
    }
    // The preferences are global and outlive the world: the difficulty 3 of the last-day test
    // would otherwise reach whatever runs next.
    void TearDown() override { Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD); }

    // A small run: the manager, a player with a camera, a joystick and a black screen with its title.
    GameManager& BuildRun() {
        GameObject& sistemas = world.CreateObject("Sistemas");
        GameManager& gm = sistemas.AddComponent<GameManager>();
        GameObject& jugador = world.CreateObject("Jugador");
        jugador.AddComponent<JugadorMovimiento>();
        GameObject& camara = world.CreateObject("Camara", &jugador.transform());
        GameObject& cama = world.CreateObject("Cama");
        cama.transform().SetPosition({3, 0.5f, -2});
        GameObject& joystick = world.CreateObject("Joystick");
        GameObject& marco = world.CreateObject("Marco", &joystick.transform());
        // The component sits on a child of the object handed to the manager, so hiding the
        // joystick and releasing its stick concern two different objects.
        joystickComponent = &marco.AddComponent<VirtualJoystick>();
        GameObject& negra = world.CreateObject("Negra");
        // Starts clear and inactive, with its title inactive too, so a test that finds them
        // showing knows the day change did it.
        negra.AddComponent<UiImage>().color = Color(0, 0, 0, 0);
        negra.SetActive(false);
        GameObject& titulo = world.CreateObject("Titulo", &negra.transform());
        titulo.SetActive(false);
        GameObject& efectos = world.CreateObject("Efectos");
        gm.sourceEfectos = efectos.AddComponent<AudioSource>();
        // The references are set before the world wakes, so the manager finds them all in place
        // when it starts.
        gm.jugador = jugador;
        gm.puntoReaparicionJugador = cama.transform();
        gm.scriptDeCamara = camara.AddComponent<MouseLook>();
        gm.camaraJugadorTrans = camara.transform();
        gm.joystickMapeadoUI = joystick;
        gm.manoDelJugador = world.CreateObject("Mano", &camara.transform());
        gm.pantallaNegraUI = negra;
        gm.textoDiaUI = titulo.AddComponent<UiText>();
        return gm;
    }

    // The start sequence holds the player in bed until the controls come back.
    void Despertar(GameManager& gm) {
        // Waits for the timer instead of a fixed time, so the tests do not depend on how long
        // waking up takes.
        StepUntil([&] { return gm.CronometroActivo(); }, 30);
    }

    // Not owned: the world holds it. Null until BuildRun runs, and not to be used once its object
    // is destroyed.
    VirtualJoystick* joystickComponent = nullptr;
};

// An empty dificultad means the key is deleted, which is not the same as storing 0: absent gives 4
// days, 0 gives 5.
struct DifficultyRow {
    std::optional<int> dificultad;
    int dias, espacios;
    float velocidad, oido;
};

TEST_F(GameManagerTest, DifficultyPickedInTheMenuSetsTheRun) {
    // The out-of-range rows would catch clamping: -1 clamped to 0 would give 3 slots instead of 2,
    // and 7 clamped to 3 would give 1 day instead of 5.
    const DifficultyRow rows[] = {
        {std::nullopt, 4, 2, 0.85f, 1.0f},  // first launch plays normal
        {0, 5, 3, 0.7f, 0.6f},
        {1, 4, 2, 0.85f, 1.0f},
        {2, 3, 2, 1.0f, 1.25f},
        {3, 1, 1, 1.35f, 1.5f},
        {7, 5, 2, 1.0f, 1.0f},  // out of range: the component's own values
        {-1, 5, 2, 1.0f, 1.0f},
    };
    for (const DifficultyRow& row : rows) {
        // A world per row, gone at the end of its turn. In a shared one the next manager would
        // count as a second and have its object destroyed.
        World run;
        if (row.dificultad)
            Preferences::Global().SetInt(ClavesPreferencias::KEY_DIFICULTAD, *row.dificultad);
        else
            Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        GameManager& gm = run.CreateObject("GM").AddComponent<GameManager>();
        run.Awaken();
        SCOPED_TRACE(row.dificultad ? std::to_string(*row.dificultad) : "absent");
        EXPECT_EQ(gm.diasMaximos, row.dias);
        EXPECT_EQ(gm.espaciosInventario, row.espacios);
        EXPECT_FLOAT_EQ(gm.multiplicadorVelocidad, row.velocidad);
        EXPECT_FLOAT_EQ(gm.multiplicadorOido, row.oido);
    }
}

TEST_F(GameManagerTest, OutOfRangeDifficultyKeepsTheScenesOwnValues) {
    Preferences::Global().SetInt(ClavesPreferencias::KEY_DIFICULTAD, 9);
    GameManager& gm = world.CreateObject("GM").AddComponent<GameManager>();
    // 8 and 2.0 match neither a difficulty row nor the component's defaults, so finding them after
    // waking proves nothing wrote over them.
    gm.diasMaximos = 8;
    gm.multiplicadorOido = 2.0f;
    world.Awaken();
    EXPECT_EQ(gm.diasMaximos, 8);
    EXPECT_FLOAT_EQ(gm.multiplicadorOido, 2.0f);
}

TEST_F(GameManagerTest, SafeCodeIsAlwaysFourDigitsFrom1000To9999) {
    std::set<std::string> seen;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        World run;
        // Seeded before the world wakes, because the code is drawn then.
        Random::InitState(seed);
        GameManager& gm = run.CreateObject("GM").AddComponent<GameManager>();
        EXPECT_EQ(gm.codigoCajaFuerte, "0000") << "drawn at creation, not before";
        run.Awaken();
        // The length is checked on the string itself, since the number read from it no longer
        // shows leading zeros.
        ASSERT_EQ(gm.codigoCajaFuerte.size(), 4u);
        int value = std::stoi(gm.codigoCajaFuerte);
        EXPECT_GE(value, 1000);
        EXPECT_LE(value, 9999);
        seen.insert(gm.codigoCajaFuerte);
    }
    // Repeats are expected: 300 draws from 9000 values make about 300 × 299 / 2 / 9000 ≈ 5 equal
    // pairs, so some 295 different codes. 250 leaves ample room for chance, yet fails if the seed
    // hardly matters.
    EXPECT_GT(seen.size(), 250u) << "runs draw independent codes";
}

TEST_F(GameManagerTest, CreationLiftsTheAudioPauseAndLetsTheEffectsSourcePlayThroughIt) {
    GameManager& gm = BuildRun();
    // Checked before waking, so that the true value below can only come from the manager's start.
    EXPECT_FALSE(gm.sourceEfectos->ignoreListenerPause);
    world.Awaken();
    EXPECT_FALSE(AudioListener::Paused());
    EXPECT_TRUE(gm.sourceEfectos->ignoreListenerPause);
}

TEST_F(GameManagerTest, SecondManagerDestroysItsOwnObjectAndTheFirstKeepsItsValues) {
    GameManager& first = BuildRun();
    GameObject& other = world.CreateObject("Otro");
    other.AddComponent<GameManager>();
    // A Ref reads as empty once its object is destroyed, where the plain reference could no longer
    // be touched.
    Ref<GameObject> otherRef(other);
    Step();
    EXPECT_EQ(GameManager::Instancia.Get(), &first);
    EXPECT_FALSE(otherRef);
}

TEST_F(GameManagerTest, ManagerOfANewSceneTakesThePlaceOfOneDestroyedWithTheOldScene) {
    {
        World old;
        old.CreateObject("GM").AddComponent<GameManager>();
        old.Awaken();
        EXPECT_TRUE(GameManager::Instancia);
    }
    // The shared instance must read as empty after its world is gone, or the manager made next
    // would be taken for a second one.
    EXPECT_FALSE(GameManager::Instancia);
    GameManager& gm = world.CreateObject("GM").AddComponent<GameManager>();
    world.Awaken();
    EXPECT_EQ(GameManager::Instancia.Get(), &gm);
}

TEST_F(GameManagerTest, PlayTimerRunsInPlayAndStopsWhilePaused) {
    GameManager& gm = BuildRun();
    Step();
    EXPECT_FALSE(gm.CronometroActivo()) << "the player lies in bed";
    Despertar(gm);
    EXPECT_TRUE(gm.CronometroActivo()) << "the start sequence hands control back";
    EXPECT_EQ(gm.TiempoJugado(), 0) << "the time in bed is not play time";
    StepSeconds(1.0);
    float played = gm.TiempoJugado();
    EXPECT_NEAR(played, 1.0, 1e-4);
    // StepSeconds goes on running frames at scale 0, so five seconds pass here without adding to
    // the timer.
    world.SetTimeScale(0);
    StepSeconds(5.0);
    EXPECT_FLOAT_EQ(gm.TiempoJugado(), played);
    world.SetTimeScale(1);
    Step();
    EXPECT_GT(gm.TiempoJugado(), played);
}

// Half an hour of play decides the fast-win achievement, so the timer must not drift with the frame
// rate over that long.
TEST_F(GameManagerTest, HalfAnHourOfFramesReadsHalfAnHourAtAnyFrameRate) {
    // 108,000 frames at 60 and 216,000 at 120. Near 1800 a single-precision sum moves in steps of
    // about 0.00012, so rounding on each frame would add up far beyond the tolerance of 0.001.
    for (const int fps : {60, 120}) {
        SCOPED_TRACE(fps);
        World run;
        GameManager& gm = run.CreateObject("GM").AddComponent<GameManager>();
        const double frame = 1.0 / fps;
        // Gives up after twenty seconds' worth of frames, so a start sequence that never ends
        // fails at the assert below instead of hanging.
        for (int f = 0; f < 20 * fps && !gm.CronometroActivo(); ++f)
            testsupport::StepFrames(run, 1, frame);
        ASSERT_TRUE(gm.CronometroActivo());
        // Subtracted from the final reading, so play time already counted while waking up does not
        // matter.
        const double antes = gm.TiempoJugado();
        testsupport::StepFrames(run, 30 * 60 * fps, frame);
        EXPECT_NEAR(gm.TiempoJugado() - antes, 1800.0, 1e-3);
    }
}

TEST_F(GameManagerTest, CaptureFreezesThePlayer) {
    GameManager& gm = BuildRun();
    Step();
    Despertar(gm);
    Step(10);
    gm.MonstruoMeAtrapo();
    // Read right after the capture; the ten frames that follow must not add to it.
    float played = gm.TiempoJugado();
    Step(10);
    EXPECT_FALSE(gm.CronometroActivo());
    EXPECT_FLOAT_EQ(gm.TiempoJugado(), played);
    EXPECT_FALSE(gm.joystickMapeadoUI->ActiveSelf());
    EXPECT_FALSE(gm.scriptDeCamara->Enabled());
    EXPECT_FALSE(gm.jugador->GetComponent<JugadorMovimiento>()->Enabled());
    EXPECT_FALSE(gm.manoDelJugador->ActiveSelf());
}

TEST_F(GameManagerTest, CaptureWithNothingSetOnlyStopsTheTimer) {
    GameManager& gm = world.CreateObject("GM").AddComponent<GameManager>();
    Step();
    // No reference is set here, so the capture has to pass over each thing it would switch off.
    gm.MonstruoMeAtrapo();
    EXPECT_FALSE(gm.CronometroActivo());
}

TEST_F(GameManagerTest, DayChangeCountsTheDayAndGivesControlBackOnTheNextDay) {
    GameManager& gm = BuildRun();
    Step();
    Despertar(gm);
    // The stick is pushed first, so the zeros checked later show that the day change let it go.
    joystickComponent->SetInput({0.5f, 1.0f});
    gm.IniciarCambioDeDia();
    EXPECT_TRUE(gm.CambioDeDiaEnCurso());
    // Two frames are enough for a fully black screen, while the day is counted only after the wait
    // that follows.
    Step(2);
    EXPECT_TRUE(gm.pantallaNegraUI->ActiveSelf());
    EXPECT_FLOAT_EQ(gm.pantallaNegraUI->GetComponent<UiImage>()->color.a, 1.0f);
    EXPECT_EQ(gm.diaActual, 1);
    StepSeconds(2.0);
    EXPECT_EQ(gm.diaActual, 2);
    EXPECT_TRUE(AudioListener::Paused());
    EXPECT_EQ(gm.textoDiaUI->text, "Día 2");
    EXPECT_TRUE(gm.textoDiaUI->gameObject().ActiveSelf());
    // Put back in bed, with the joystick released and hidden.
    EXPECT_NEAR(gm.jugador->transform().Position().x, 3, 1e-5);
    EXPECT_FALSE(gm.joystickMapeadoUI->ActiveSelf());
    EXPECT_EQ(joystickComponent->Horizontal(), 0.f);
    EXPECT_EQ(joystickComponent->Vertical(), 0.f);
    EXPECT_EQ(joystickComponent->HandlePosition(), Vec2::Zero());
    // After this the screen and the sound are back but the controls are not: they return only when
    // the change is over, which the next wait looks for.
    StepSeconds(2.5 + 1.0);
    EXPECT_FALSE(gm.pantallaNegraUI->ActiveSelf());
    EXPECT_FALSE(AudioListener::Paused());
    EXPECT_FALSE(gm.joystickMapeadoUI->ActiveSelf()) << "the player wakes up first";
    StepUntil([&] { return !gm.CambioDeDiaEnCurso(); }, 10);
    EXPECT_TRUE(gm.joystickMapeadoUI->ActiveSelf());
    EXPECT_TRUE(gm.CronometroActivo());
    EXPECT_FALSE(gm.CambioDeDiaEnCurso());
    EXPECT_EQ(gm.diaActual, 2);
}

TEST_F(GameManagerTest, DayChangeWaitsInRealTimeWhilePaused) {
    GameManager& gm = BuildRun();
    Step();
    Despertar(gm);
    world.SetTimeScale(0);
    gm.IniciarCambioDeDia();
    // The day is still counted at scale 0, so a pause cannot hold the change halfway.
    StepSeconds(2.1);
    EXPECT_EQ(gm.diaActual, 2);
}

TEST_F(GameManagerTest, CaptureOnTheLastDayEndsTheRun) {
    // Difficulty 3 allows one day, so going from day 1 to 2 already passes the limit. It has to be
    // stored before the first Step.
    Preferences::Global().SetInt(ClavesPreferencias::KEY_DIFICULTAD, 3);
    GameManager& gm = BuildRun();
    Step();
    Despertar(gm);
    gm.IniciarCambioDeDia();
    Step(2);
    StepSeconds(2.0);
    EXPECT_EQ(gm.diaActual, 2);
    EXPECT_FALSE(gm.CronometroActivo());
    EXPECT_FALSE(gm.CambioDeDiaEnCurso());
    EXPECT_FALSE(AudioListener::Paused());
    EXPECT_NE(gm.textoDiaUI->text, "Día 2") << "no title for a day that is never played";
    // The manager is destroyed when the menu loads, so from there on it is asked about through
    // this Ref and not through gm.
    const Ref<GameManager> manager(&gm);
    StepSeconds(1.0);
    EXPECT_FALSE(gm.CronometroActivo());
    // The game over goes back to the menu by itself, and the run manager goes with its scene.
    StepSeconds(4.0);
    EXPECT_EQ(world.ActiveSceneName(), "Menu_Principal");
    EXPECT_FALSE(manager);
}

TEST_F(GameManagerTest, JoystickWithoutItsComponentIsOnlyHidden) {
    GameManager& gm = BuildRun();
    // Only the child with the component goes; the joystick object stays wired. Both waking up and
    // the day change must then cope without a stick to release.
    world.DestroyImmediate(joystickComponent->gameObject());
    Step();
    Despertar(gm);
    gm.IniciarCambioDeDia();
    StepSeconds(2.1);
    EXPECT_FALSE(gm.joystickMapeadoUI->ActiveSelf());
}

TEST_F(GameManagerTest, EscapeStopsTheTimer) {
    GameManager& gm = BuildRun();
    Step();
    Despertar(gm);
    gm.JugadorEscapo();
    // A full second of frames, to show that nothing starts the timer again after the escape.
    StepSeconds(1.0);
    EXPECT_FALSE(gm.CronometroActivo());
}

}  // namespace
