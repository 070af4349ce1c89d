// The start of a run and the change of day: the black screen and the day's title, the intro,
// the player put back in bed, the wake-up looking at the ceiling, the sway and getting up, the controls
// given back; the days counted to the game over on each difficulty; the monster put back and blinded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MonstruoFixture.h"
#include "PartidaFixture.h"
#include "localisation/ManejadorIdiomas.h"

using namespace platform;
using namespace desvelo;
using partida::Cerca;
using partida::Extra;
using testsupport::FieldValue;

namespace {

class SecuenciasDelDiaTest : public partida::PartidaTest {};

// The start sequence, step by step, against the clock: everything taken away and the screen black in
// the first frame, the intro's length and a second on the black, then the wake-up, then control.
TEST_F(SecuenciasDelDiaTest, TheStartSequenceHoldsThePlayerInBedThroughTheIntroAndTheWakeUp) {
    BuildRun();
    joystick->SetInput({0.3f, 0.8f});
    Step();

    // 1. In the first frame.
    EXPECT_FALSE(gm->CronometroActivo());
    EXPECT_TRUE(AudioListener::Paused());
    EXPECT_FALSE(musica->IsPlaying());
    EXPECT_FALSE(look->Enabled());
    EXPECT_FALSE(movimiento->Enabled());
    EXPECT_FALSE(joystickUI->ActiveSelf());
    EXPECT_TRUE(FieldValue<bool>(*monstruo, "ejecutandoScreamer")) << "blind while the player lies in bed";
    EXPECT_TRUE(negra->gameObject().ActiveSelf());
    EXPECT_EQ(negra->color.a, 1.0f);
    EXPECT_EQ(negra->color.r, 0.0f) << "its colour is kept, only the opacity changes";
    EXPECT_TRUE(titulo->gameObject().ActiveSelf());
    EXPECT_EQ(titulo->text, "Día 1");
    EXPECT_TRUE(efectos->IsPlaying()) << "the intro";
    EXPECT_TRUE(efectos->ignoreListenerPause);
    EXPECT_NEAR(Vec3::Distance(jugador->transform().Position(), partida::kCama), 0, 1e-5);
    EXPECT_TRUE(Cerca(jugador->transform().Rotation(), Quat::Euler(0, partida::kRumboCama, 0)));
    EXPECT_FALSE(capsula->Enabled()) << "no collision while the player is put back";
    EXPECT_EQ(joystick->Horizontal(), 0.f) << "released";

    // 2-3. The intro's 2 s and 1 s more: still black.
    const double inicio = world.Clock().time;
    const int negro = StepUntil([&] { return !negra->gameObject().ActiveSelf(); }, 10);
    EXPECT_NEAR(world.Clock().time - inicio, 2.0 + 1.0, 1.5 * FrameTime());
    (void)negro;

    // 4. The house comes back and the player wakes up, lying.
    EXPECT_FALSE(titulo->gameObject().ActiveSelf());
    EXPECT_FALSE(AudioListener::Paused());
    EXPECT_TRUE(musica->IsPlaying());
    EXPECT_TRUE(capsula->Enabled());
    EXPECT_TRUE(Cerca(camara->LocalRotation(), Quat::Euler(-80, 0, 0)));
    EXPECT_FALSE(gm->CronometroActivo());

    // 5. Control after the 7.5 s of the wake-up.
    const double despierta = world.Clock().time;
    Despertar();
    EXPECT_NEAR(world.Clock().time - despierta, 3.0 + 2.0 + 2.5, 3 * FrameTime());
    EXPECT_TRUE(EnControl());
    EXPECT_FALSE(FieldValue<bool>(*monstruo, "ejecutandoScreamer"));
    EXPECT_TRUE(Cerca(camara->LocalRotation(), Quat::Identity(), 1e-4f));
}

// Without a clip the intro waits 2.5 s; without the camera the wake-up ends at once, so control comes
// right after the 1 s wait.
TEST_F(SecuenciasDelDiaTest, WithoutClipOrCameraTheStartWaitsItsFixedTimes) {
    struct Caso {
        const char* que;
        bool conClip, conCamara;
        double control;
    };
    const Caso casos[] = {
        {"everything", true, true, 2.0 + 1 + 7.5},
        {"no clip", false, true, 2.5 + 1 + 7.5},
        {"no camera", true, false, 2.0 + 1},
        {"neither", false, false, 2.5 + 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        World run;
        GameManager& g = run.CreateObject("GM").AddComponent<GameManager>();
        AudioSource& fx = run.CreateObject("Efectos").AddComponent<AudioSource>();
        g.sourceEfectos = fx;
        if (c.conClip) g.sonidoIntroMisterio = AudioClips::Find("intro");
        if (c.conCamara) g.camaraJugadorTrans = run.CreateObject("Camara").transform();
        int frames = 0;
        while (!g.CronometroActivo() && frames < 2000) {
            run.Step(FrameTime());
            ++frames;
        }
        // The routine's loops each take a frame to see they are over.
        EXPECT_NEAR(run.Clock().time, c.control, 4 * FrameTime());
    }
}

// The wake-up's steps as the routine counts them: a clock of float frame times, each step first adding
// the frame's time and then testing the clock against the length.
std::vector<float> Pasos(float dt, float duracion) {
    std::vector<float> relojes;
    for (float t = 0; t < duracion;) {
        t += dt;
        relojes.push_back(t);
    }
    return relojes;
}

// The wake-up's camera at its key moments: lying through the ceiling wait, swaying by the formula (the
// first sway step in the frame the wait ends), then turning down to level while the roll fades (the
// first step in the frame of the sway's last check), exactly upright at the end, and control with it.
TEST_F(SecuenciasDelDiaTest, TheWakeUpLooksAtTheCeilingSwaysAndGetsUpToLevel) {
    BuildRun();
    Step();
    StepUntil([&] { return !negra->gameObject().ActiveSelf(); }, 10);
    const Quat tumbado = Quat::Euler(-80, 0, 0);
    const float i = gm->intensidadTambaleo;
    const float dt = static_cast<float>(FrameTime());
    const std::vector<float> tambaleo = Pasos(dt, gm->tiempoTambaleo);
    const std::vector<float> levantarse = Pasos(dt, gm->duracionLevantarse);

    // giros[f]: the camera after f more frames; control comes in the frame after the last get-up step.
    std::vector<Quat> giros;
    std::vector<bool> control;
    const std::size_t techo = static_cast<std::size_t>(FramesIn(gm->tiempoMirandoTecho));
    const std::size_t total = techo + tambaleo.size() + levantarse.size() + 2;
    for (std::size_t f = 0; f < total; ++f) {
        giros.push_back(camara->LocalRotation());
        control.push_back(EnControl());
        Step();
    }

    // Lying, the whole ceiling wait.
    for (std::size_t f = 0; f < techo; ++f)
        ASSERT_TRUE(Cerca(giros[f], tumbado)) << "frame " << f;

    // The sway.
    for (std::size_t k = 0; k < tambaleo.size(); ++k) {
        const float t = tambaleo[k];
        const Quat esperado = tumbado * Extra(std::sin(2.5f * t) * 0.5f * i, std::sin(4.0f * t) * i);
        ASSERT_TRUE(Cerca(giros[techo + k], esperado, 1e-3f)) << "sway step " << k + 1;
    }
    // Mid-sway the view is off the lying one, by no more than the amplitude.
    const Quat medio = giros[techo + tambaleo.size() / 2];
    EXPECT_GT(Quat::Angle(medio, tumbado), 1.0f);
    EXPECT_LT(Quat::Angle(medio, tumbado), i * 1.2f);

    // Getting up, from where the sway left the view.
    const std::size_t arriba = techo + tambaleo.size();
    const Quat inicio = giros[arriba - 1];
    for (std::size_t k = 0; k < levantarse.size(); ++k) {
        const float t = levantarse[k];
        const float p = Mathf::Clamp01(t / gm->duracionLevantarse);
        const float s = 3 * p * p - 2 * p * p * p;
        const Quat esperado = Quat::Slerp(inicio, Quat::Identity(), s) *
                              Extra(0, std::sin((t + gm->tiempoTambaleo) * 5) * i * (1 - s));
        ASSERT_TRUE(Cerca(giros[arriba + k], esperado, 1e-3f)) << "get-up step " << k + 1;
        EXPECT_FALSE(control[arriba + k]);
    }
    // Halfway up, the view is about halfway between lying and level.
    const Quat mitad = giros[arriba + levantarse.size() / 2];
    EXPECT_NEAR(Quat::Angle(mitad, Quat::Identity()), 40, 6);

    // Upright at the end, with the controls.
    const std::size_t fin = arriba + levantarse.size();
    EXPECT_EQ(giros[fin], Quat::Identity());
    EXPECT_TRUE(control[fin]);
}

// With no sway, getting up starts from the lying view itself.
TEST_F(SecuenciasDelDiaTest, WithoutASwayGettingUpStartsFromLying) {
    BuildRun();
    gm->tiempoTambaleo = 0;
    Step();
    StepUntil([&] { return !negra->gameObject().ActiveSelf(); }, 10);
    Step(FramesIn(3.0) - 1);
    EXPECT_TRUE(Cerca(camara->LocalRotation(), Quat::Euler(-80, 0, 0)));
    // The first get-up step runs in the frame the ceiling wait ends.
    const float dt = static_cast<float>(FrameTime());
    const float p = dt / gm->duracionLevantarse;
    const float s = 3 * p * p - 2 * p * p * p;
    Step();
    const Quat esperado = Quat::Slerp(Quat::Euler(-80, 0, 0), Quat::Identity(), s) *
                          Extra(0, std::sin(dt * 5) * gm->intensidadTambaleo * (1 - s));
    EXPECT_TRUE(Cerca(camara->LocalRotation(), esperado, 1e-3f));
}

// A player caught crouched, turned away from the bed and looking up wakes the next day standing,
// facing the bed's heading, the view level, the joystick released and the controls back.
TEST_F(SecuenciasDelDiaTest, ACaughtPlayerWakesStandingInBedFacingTheBedWithTheViewLevel) {
    BuildRun();
    Step();
    Despertar();
    movimiento->ToggleCrouch();
    Step(60);
    ASSERT_LT(capsula->height, 1.5f);
    jugador->transform().SetRotation(Quat::Euler(0, -40, 0));
    look->SincronizarRotacionInicial();
    monstruofixture::FijarEstado(*look, "rotacionX", -70.0f);
    Step(30);
    jugador->transform().SetPosition({-4, 1.02f, 8});
    // The capture takes the controls (hiding the joystick), then asks for the new day; a finger that
    // pushed the joystick is forgotten too.
    monstruo->DesactivarControles();
    joystick->SetInput({0.5f, 1.0f});
    gm->IniciarCambioDeDia();
    TerminarDia();

    EXPECT_EQ(gm->diaActual, 2);
    EXPECT_NEAR(jugador->transform().Position().x, partida::kCama.x, 0.01f);
    EXPECT_NEAR(jugador->transform().Position().z, partida::kCama.z, 0.01f);
    EXPECT_FALSE(movimiento->EstaAgachado());
    EXPECT_NEAR(capsula->height, movimiento->alturaNormal, 1e-4);
    EXPECT_TRUE(Cerca(jugador->transform().Rotation(), Quat::Euler(0, partida::kRumboCama, 0), 0.05f));
    EXPECT_TRUE(Cerca(camara->LocalRotation(), Quat::Identity(), 0.05f));
    EXPECT_EQ(look->RotacionX(), 0.f);
    EXPECT_NEAR(camara->LocalPosition().y, partida::kAlturaOjos, 1e-3) << "the eyes at standing height";
    EXPECT_EQ(joystick->Horizontal(), 0.f);
    EXPECT_EQ(joystick->Vertical(), 0.f);
    EXPECT_EQ(joystick->HandlePosition(), Vec2::Zero());
    EXPECT_TRUE(EnControl());
    EXPECT_TRUE(capsula->Enabled());
    // And it stays so once the look and the movement run again.
    Step(60);
    EXPECT_TRUE(Cerca(jugador->transform().Rotation(), Quat::Euler(0, partida::kRumboCama, 0), 0.05f));
    EXPECT_TRUE(Cerca(camara->LocalRotation(), Quat::Identity(), 0.05f));
}

// The day change: black at once, the day counted after two frames and 2 s, the title, the player and
// the monster put back, the intro, 1 s, the wake-up, control.
TEST_F(SecuenciasDelDiaTest, TheDayChangePutsPlayerAndMonsterBackAndBlindsTheMonsterUntilThePlayerIsUp) {
    BuildRun();
    Step();
    Despertar();
    monstruo->DesactivarControles();
    const Quat giroMonstruo = monstruo->transform().Rotation();
    gm->IniciarCambioDeDia();
    EXPECT_TRUE(negra->gameObject().ActiveSelf()) << "black in the frame it is asked for";
    EXPECT_EQ(negra->color.a, 1.0f);
    Step(2);
    EXPECT_EQ(gm->diaActual, 1);
    StepSeconds(2.0);
    EXPECT_EQ(gm->diaActual, 2);
    EXPECT_TRUE(AudioListener::Paused());
    EXPECT_EQ(titulo->text, "Día 2");
    EXPECT_TRUE(titulo->gameObject().ActiveSelf());
    EXPECT_NEAR(Vec3::Distance(monstruo->transform().Position(), partida::kReaparicionMonstruo), 0, 1e-4);
    EXPECT_TRUE(Cerca(monstruo->transform().Rotation(), giroMonstruo)) << "its rotation is not changed";
    EXPECT_TRUE(FieldValue<bool>(*monstruo, "ejecutandoScreamer")) << "blind while the player lies in bed";
    EXPECT_FALSE(movimiento->Enabled());
    EXPECT_FALSE(capsula->Enabled());
    EXPECT_TRUE(efectos->IsPlaying()) << "the intro";
    TerminarDia();
    EXPECT_FALSE(FieldValue<bool>(*monstruo, "ejecutandoScreamer"));
    EXPECT_TRUE(EnControl());
    EXPECT_FALSE(gm->CambioDeDiaEnCurso());
}

// The days a difficulty allows are played; the capture on the last one is the game over, which shows
// no title for a day that is never played and moves neither player nor monster.
TEST_F(SecuenciasDelDiaTest, DaysCountToTheGameOverOnEachDifficulty) {
    struct Caso {
        int dificultad, dias;
    };
    for (const Caso c : {Caso{0, 5}, Caso{1, 4}, Caso{2, 3}, Caso{3, 1}}) {
        SCOPED_TRACE("difficulty " + std::to_string(c.dificultad));
        World run;
        run.AddSceneText("Menu_Principal", partida::kMenu);
        Preferences::Global().SetInt(ClavesPreferencias::KEY_DIFICULTAD, c.dificultad);
        GameManager& g = run.CreateObject("GM").AddComponent<GameManager>();
        UiText& t = run.CreateObject("Titulo").AddComponent<UiText>();
        t.gameObject().SetActive(false);
        g.textoDiaUI = t;
        GameObject& jug = run.CreateObject("Jugador");
        GameObject& cama = run.CreateObject("Cama");
        cama.transform().SetPosition({1, 0, 1});
        g.jugador = jug;
        g.puntoReaparicionJugador = cama.transform();
        GameObject& fin = run.CreateObject("GameOver");
        fin.SetActive(false);
        g.pantallaGameOverUI = fin;
        std::set<std::string> titulos;
        auto paso = [&] {
            run.Step(FrameTime());
            if (t.gameObject().ActiveSelf()) titulos.insert(t.text);
        };
        auto hastaControl = [&] {
            for (int f = 0; f < 3000 && !g.CronometroActivo(); ++f)
                paso();
        };
        auto hastaFinDelDia = [&] {
            for (int f = 0; f < 3000 && g.CambioDeDiaEnCurso(); ++f)
                paso();
        };
        paso();
        hastaControl();
        ASSERT_EQ(g.diasMaximos, c.dias);
        for (int captura = 1; captura <= c.dias; ++captura) {
            SCOPED_TRACE("capture " + std::to_string(captura));
            jug.transform().SetPosition({9, 9, 9});
            g.IniciarCambioDeDia();
            if (captura < c.dias) {
                hastaFinDelDia();
                ASSERT_EQ(g.diaActual, captura + 1);
                EXPECT_FALSE(g.PartidaTerminada());
                EXPECT_NEAR(jug.transform().Position().x, 1, 1e-5) << "back in bed";
            } else {
                // The last: two frames and 2 s of black, then the game over.
                paso();
                paso();
                const int negro = static_cast<int>(2.0 / FrameTime() + 0.5);
                for (int f = 0; f < negro - 1; ++f)
                    paso();
                EXPECT_FALSE(g.PartidaTerminada()) << "not yet";
                paso();
                EXPECT_TRUE(g.PartidaTerminada());
                EXPECT_EQ(g.diaActual, c.dias + 1);
                EXPECT_FALSE(g.CambioDeDiaEnCurso());
                EXPECT_NEAR(jug.transform().Position().x, 9, 1e-5) << "the player is not moved";
                for (int f = 0; f < 60; ++f)
                    paso();
                EXPECT_TRUE(fin.ActiveSelf());
            }
        }
        std::set<std::string> esperados;
        for (int dia = 1; dia <= c.dias; ++dia)
            esperados.insert("Día " + std::to_string(dia));
        EXPECT_EQ(titulos, esperados) << "no title for day " << c.dias + 1;
        // Nothing more happens after the run is over.
        g.IniciarCambioDeDia();
        EXPECT_FALSE(g.CambioDeDiaEnCurso());
    }
}

// The title through the language manager's "LBL_DIA" format in either language, or "Día " and the
// number without a manager.
TEST_F(SecuenciasDelDiaTest, TheDayTitleFollowsTheLanguageOrFallsBackWithoutTheManager) {
    struct Caso {
        const char* que;
        std::optional<int> idioma;  // none: no language manager
        const char* dia1;
        const char* dia2;
    };
    const Caso casos[] = {
        {"no manager", std::nullopt, "Día 1", "Día 2"},
        {"Spanish", 0, "Día 1", "Día 2"},
        {"English", 1, "Day 1", "Day 2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        World run;
        if (c.idioma) {
            Preferences::Global().SetInt(ClavesPreferencias::KEY_IDIOMA, *c.idioma);
            auto& idiomas = run.CreateObject("Idiomas").AddComponent<ManejadorIdiomas>();
            idiomas.tablaTraducciones = {{"LBL_DIA", {"Día {0}", "Day {0}"}}};
        }
        GameManager& g = run.CreateObject("GM").AddComponent<GameManager>();
        UiText& t = run.CreateObject("Titulo").AddComponent<UiText>();
        g.textoDiaUI = t;
        run.Step(FrameTime());
        EXPECT_EQ(t.text, c.dia1);
        for (int f = 0; f < 400 && !g.CronometroActivo(); ++f)
            run.Step(FrameTime());
        g.IniciarCambioDeDia();
        for (int f = 0; f < 200 && g.diaActual == 1; ++f)
            run.Step(FrameTime());
        EXPECT_EQ(t.text, c.dia2);
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_IDIOMA);
    }
}

// Putting the player back also switches the movement off until the end of the day change: a change of
// day that no capture preceded must not walk the player, collision off, through the floor.
TEST_F(SecuenciasDelDiaTest, ADayChangeWithoutACaptureKeepsThePlayerStillUntilItIsUp) {
    BuildRun();
    Step();
    Despertar();
    ASSERT_TRUE(movimiento->Enabled());
    gm->IniciarCambioDeDia();
    StepSeconds(2.1);
    EXPECT_FALSE(movimiento->Enabled());
    const float y = jugador->transform().Position().y;
    StepSeconds(2.0);
    EXPECT_NEAR(jugador->transform().Position().y, y, 1e-5) << "no fall with the collision off";
    TerminarDia();
    EXPECT_TRUE(EnControl());
    Step(30);
    EXPECT_GT(jugador->transform().Position().y, 0.9f) << "standing on the floor";
}

// Without a bed point nothing of the player is touched: not moved, the joystick neither released nor
// hidden by the putting back, the capsule left as it was; the rest of the sequence runs.
TEST_F(SecuenciasDelDiaTest, WithoutABedPointThePlayerIsLeftAlone) {
    BuildRun(false);
    gm->puntoReaparicionJugador = nullptr;
    SinDespertar();
    Step();
    EXPECT_TRUE(capsula->Enabled());
    EXPECT_NEAR(jugador->transform().Position().z, 5, 1e-4);
    Despertar();
    joystickUI->SetActive(true);
    joystick->SetInput({0, 1});
    jugador->transform().SetPosition({2, 1.02f, 2});
    gm->IniciarCambioDeDia();
    StepSeconds(2.1);
    EXPECT_EQ(gm->diaActual, 2);
    EXPECT_NEAR(jugador->transform().Position().x, 2, 0.2f);
    EXPECT_EQ(joystick->Vertical(), 1.f) << "not released";
    EXPECT_TRUE(capsula->Enabled());
    TerminarDia();
    EXPECT_TRUE(gm->CronometroActivo());
}

// Paused during a day change (the time scale at 0), the black screen, the title and the intro go on in
// real time; the wake-up waits for the game to resume.
TEST_F(SecuenciasDelDiaTest, PausedDuringADayChangeTheBlackGoesOnButTheWakeUpWaits) {
    BuildRun();
    Step();
    Despertar();
    gm->IniciarCambioDeDia();
    world.SetTimeScale(0);
    StepSeconds(2.1 + 2.0 + 1.1);
    EXPECT_EQ(gm->diaActual, 2);
    EXPECT_FALSE(negra->gameObject().ActiveSelf()) << "the real-time part is over";
    StepSeconds(10);
    EXPECT_TRUE(Cerca(camara->LocalRotation(), Quat::Euler(-80, 0, 0))) << "still looking at the ceiling";
    EXPECT_TRUE(gm->CambioDeDiaEnCurso());
    EXPECT_FALSE(movimiento->Enabled());
    world.SetTimeScale(1);
    EXPECT_NEAR(TerminarDia() * FrameTime(), 7.5, 3 * FrameTime());
}

TEST_F(SecuenciasDelDiaTest, SecondDayChangeRestartsItFromTheBeginning) {
    BuildRun();
    SinDespertar();
    Step();
    Despertar();
    gm->IniciarCambioDeDia();
    StepSeconds(1.5);
    gm->IniciarCambioDeDia();
    StepSeconds(1.0);
    EXPECT_EQ(gm->diaActual, 1) << "the first one would have counted the day by now";
    StepSeconds(1.1);
    EXPECT_EQ(gm->diaActual, 2);
    TerminarDia();
    StepSeconds(5.0);
    EXPECT_EQ(gm->diaActual, 2) << "exactly one day change ran to its end";
    EXPECT_FALSE(gm->CambioDeDiaEnCurso());
}

}  // namespace
