// The pause panel on a run under way: what it freezes and what keeps sounding, the way back and the
// way out, the trip to the background, and the settings it keeps (sensitivity, music mute, captions):
// written at once, read back at the next start without a word to the widgets' listeners, and
// repaired when the store holds something no slider could have written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "PartidaFixture.h"
#include "TestSupport.h"
#include "frontend/ManejadorPausa.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "player/MouseLook.h"
#include "progress/ClavesPreferencias.h"
#include "progress/ManejadorDeLogros.h"
#include "run/GameManager.h"

using namespace platform;
using namespace desvelo;

namespace {

using C = ClavesPreferencias;

// A test writes any stored settings first, then calls Construir, then steps: the manager reads the
// store at its first step, not when it is built. The raw pointers are filled in by Construir and
// stay good until the scene is left.
class ManejadorPausaTest : public partida::PartidaTest {
  protected:
    void SetUp() override {
        PartidaTest::SetUp();
        // The store sits on a file in a directory owned by the fixture, so Archivo can read back
        // what was really saved at any point of a test.
        Preferences::OpenGlobal(dir.path / "prefs.json");
        // Long enough that no looping source wraps round within the seconds a test steps, so two
        // readings of Time() can simply be subtracted.
        AudioClips::Register({"largo", 600.0f});
    }
    void TearDown() override {
        Preferences::OpenGlobal({});
        PartidaTest::TearDown();
        // The time scale is global and several tests end while paused; left at 0 it would freeze
        // the next test's world.
        Time::SetTimeScale(1);
    }

    // A run with the monster's two music sources apart from the run manager's, the pause panel and its
    // widgets; the listeners count every change event the widgets fire.
    ManejadorPausa& Construir() {
        // Has to come first: it makes the Sistemas object, the monster and the look that the lines
        // below find or wire up.
        BuildRun();
        SinDespertar();
        GameObject& sistemas = *world.Find("Sistemas");
        musicaMonstruo = &Fuente("MusicaMonstruo", sistemas);
        musicaAmbiental = &Fuente("MusicaAmbiental", sistemas);
        monstruo->fuenteMusica = musicaMonstruo;
        monstruo->fuenteMusicaAmbiental = musicaAmbiental;
        pasos = &Fuente("Pasos", sistemas);

        GameObject& pausa = world.CreateObject("Pausa");
        pausa.AddComponent<UiCanvas>().sortOrder = 100;
        panel = &world.CreateObject("PanelPausa", &pausa.transform());
        confirmacion = &world.CreateObject("PanelConfirmacion", &pausa.transform());
        panel->SetActive(false);
        confirmacion->SetActive(false);
        slider = &world.CreateObject("Sensibilidad", &panel->transform()).AddComponent<UiSlider>();
        // A range that cannot hold the default of 150, so the tests can tell that the manager
        // really set its own limits.
        slider->minValue = 0;  // the manager sets the range it allows
        slider->maxValue = 1;
        toggleMusica = &world.CreateObject("Musica", &panel->transform()).AddComponent<UiToggle>();
        toggleSubtitulos = &world.CreateObject("Subtitulos", &panel->transform()).AddComponent<UiToggle>();
        figura = &world.CreateObject("Valor", &panel->transform()).AddComponent<UiText>();
        // Attached before the manager exists, so an event fired while it applies the stored
        // settings is counted too.
        slider->AddListener([this](float) { ++eventos; });
        toggleMusica->AddListener([this](bool) { ++eventos; });
        toggleSubtitulos->AddListener([this](bool) { ++eventos; });

        // The manager sits on the canvas object and not on the panel, so it goes on running while
        // both panels are hidden.
        pm = &pausa.AddComponent<ManejadorPausa>();
        // The references are set after AddComponent but before the first Step. That is early
        // enough, because the settings are applied in that step; a test may also clear some of
        // them in between.
        pm->panelPausa = *panel;
        pm->panelConfirmacion = *confirmacion;
        pm->sliderSensibilidad = slider;
        pm->toggleMusica = toggleMusica;
        pm->toggleSubtitulos = toggleSubtitulos;
        pm->textoSensibilidad = figura;
        pm->mouseLook = look;
        pm->monstruo = monstruo;
        // Bound as the scene binds them.
        slider->onValueChanged = {OperationBinding{Ref<Component>(pm), "MoverSensibilidad"}};
        // Dragging and letting go are bound to different operations: the first applies the value,
        // the second saves it. The names must match the manager's operations exactly.
        slider->onRelease = {OperationBinding{Ref<Component>(pm), "SoltarSensibilidad"}};
        toggleMusica->onValueChanged = {OperationBinding{Ref<Component>(pm), "ControlarMusica"}};
        toggleSubtitulos->onValueChanged = {OperationBinding{Ref<Component>(pm), "CambiarSubtitulos"}};
        return *pm;
    }
    AudioSource& Fuente(const char* nombre, GameObject& padre) {
        AudioSource& f = world.CreateObject(nombre, &padre.transform()).AddComponent<AudioSource>();
        // Silent until a test plays it, so no source starts moving its clock by itself.
        f.playOnAwake = false;
        f.loop = true;
        f.clip = AudioClips::Find("largo");
        return f;
    }
    // Brings the run to the point where the player has control. It returns nothing because the
    // ASSERT inside needs a void function.
    void EnJuego() {
        Step();
        ASSERT_LT(Despertar(), testsupport::WorldFixture::FramesIn(60)) << "the run never handed control";
    }
    // What a fresh read of the file says.
    Preferences Archivo() const { return Preferences(dir.path / "prefs.json"); }

    testsupport::TempDir dir;
    ManejadorPausa* pm = nullptr;
    GameObject* panel = nullptr;
    GameObject* confirmacion = nullptr;
    UiSlider* slider = nullptr;
    UiToggle* toggleMusica = nullptr;
    UiToggle* toggleSubtitulos = nullptr;
    UiText* figura = nullptr;
    AudioSource* musicaMonstruo = nullptr;
    AudioSource* musicaAmbiental = nullptr;
    AudioSource* pasos = nullptr;
    int eventos = 0;
};

// ---------------------------------------------------------------- pause and resume

TEST_F(ManejadorPausaTest, PausingFreezesGameTimeAndSoundButNotTheSourcesThatIgnoreTheListenerPause) {
    Construir();
    EnJuego();
    efectos->clip = AudioClips::Find("largo");
    efectos->Play();
    pasos->Play();
    // Lets both sources move off zero before their times are noted, so a source that was rewound
    // by the pause would show as well.
    Step(10);
    const double reloj = gm->TiempoJugado();
    const float pasosAntes = pasos->Time(), efectosAntes = efectos->Time();

    pm->PausarJuego();
    // Frames go on while game time stands still. Sixty of them are about one second, so the
    // effects source must gain roughly 1 s, tested as more than 0.9, while the footsteps gain
    // nothing.
    Step(60);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_DOUBLE_EQ(gm->TiempoJugado(), reloj) << "the play timer stands";
    EXPECT_TRUE(AudioListener::MenuPaused());
    EXPECT_FALSE(AudioListener::Paused()) << "the sequences' own pause is not the menu's";
    EXPECT_NEAR(pasos->Time(), pasosAntes, 1e-4f) << "an effect holds under the pause";
    EXPECT_GT(efectos->Time(), efectosAntes + 0.9f) << "the run manager's effects source plays on";

    pm->ReanudarJuego();
    // Half a second of frames, against a lower bound of 0.4 for both the play timer and the
    // footsteps.
    Step(30);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_FALSE(AudioListener::MenuPaused());
    EXPECT_GT(gm->TiempoJugado(), reloj + 0.4);
    EXPECT_GT(pasos->Time(), pasosAntes + 0.4f);
}

TEST_F(ManejadorPausaTest, ResumingNeverLiftsTheDayChangesOwnAudioPause) {
    Construir();
    EnJuego();
    AudioListener::SetPause(true);  // as the day change's black screen holds it
    // The menu has a pause flag of its own beside the one set above, and AnyPaused reports either.
    // Resuming clears just the menu's, or the sound would come back in the middle of the black
    // screen.
    pm->PausarJuego();
    pm->ReanudarJuego();
    EXPECT_TRUE(AudioListener::Paused());
    EXPECT_TRUE(AudioListener::AnyPaused());
}

TEST_F(ManejadorPausaTest, TheExitIsAskedOnceMoreAndCancellingGoesBackToThePanel) {
    Construir();
    EnJuego();
    pm->PausarJuego();
    pm->BotonSalir();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_TRUE(confirmacion->ActiveSelf());
    EXPECT_EQ(Time::TimeScale(), 0) << "still paused while asking";
    pm->CancelarSalida();
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_FALSE(confirmacion->ActiveSelf());
    pm->BotonSalir();
    // Resumed straight from the question, without cancelling first: the manager must close
    // whichever of the two panels is open.
    pm->ReanudarJuego();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(confirmacion->ActiveSelf()) << "resuming hides both";
}

TEST_F(ManejadorPausaTest, LeavingThroughTheConfirmationStartsTheMenuUnfrozenUnmutedAndCountsNothing) {
    Construir();
    // Present so that a lost run or an achievement could be recorded at all; without it the checks
    // for missing keys would prove little.
    world.CreateObject("Logros").AddComponent<ManejadorDeLogros>();
    EnJuego();
    AudioListener::SetPause(true);  // a day change's pause, left on
    pm->PausarJuego();
    pm->BotonSalir();
    // Leaving clears both pause flags, unlike resuming. They are global and would otherwise follow
    // the player into the menu and keep it silent.
    pm->ConfirmarSalida();
    pm->ConfirmarSalida();  // a second press loads nothing more
    // The menu scene takes over in this step. The pointers into the run are not used after it,
    // just the world and the global state.
    Step();
    EXPECT_EQ(world.ActiveSceneName(), "Menu_Principal");
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_FALSE(AudioListener::AnyPaused());
    EXPECT_FALSE(Archivo().HasKey(C::KEY_TOTAL_MUERTES)) << "leaving is not a lost run";
    for (auto logro : {C::LOGRO_CUALQUIERA, C::LOGRO_SIN_MORIR})
        EXPECT_FALSE(Archivo().HasKey(logro)) << logro;
}

// ---------------------------------------------------------------- the background

TEST_F(ManejadorPausaTest, TheBackgroundPausesAPlayingGameAndComingBackLeavesThePanelUp) {
    Construir();
    EnJuego();
    // Goes through the world, as the platform's own notice would, so the manager's reaction is
    // tested and not a direct call to PausarJuego.
    world.SetApplicationPaused(true);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_TRUE(AudioListener::MenuPaused());
    world.SetApplicationPaused(false);
    Step(30);
    EXPECT_TRUE(panel->ActiveSelf()) << "the player resumes by hand";
    EXPECT_EQ(Time::TimeScale(), 0);
}

TEST_F(ManejadorPausaTest, TheBackgroundKeepsTheConfirmationAndAnOpenPanelAsTheyAre) {
    Construir();
    EnJuego();
    pm->PausarJuego();
    pm->BotonSalir();
    // The game is already paused here, by the question. Pausing again would put the panel in its
    // place and lose where the player was.
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    EXPECT_TRUE(confirmacion->ActiveSelf());
    EXPECT_FALSE(panel->ActiveSelf()) << "the confirmation is not swapped for the panel";

    pm->CancelarSalida();
    world.SetApplicationPaused(true);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_FALSE(confirmacion->ActiveSelf());
}

TEST_F(ManejadorPausaTest, ThePanelIsTestedByItsOwnFlagNotByItsParents) {
    Construir();
    EnJuego();
    pm->PausarJuego();
    pm->BotonSalir();
    // The confirmation's canvas switched off by some screen: it still counts as shown.
    confirmacion->transform().Parent()->gameObject().SetActive(false);
    world.SetApplicationPaused(true);
    EXPECT_FALSE(panel->ActiveSelf()) << "the background does not bring the panel up over the question";
}

// ---------------------------------------------------------------- the settings at start

TEST_F(ManejadorPausaTest, AFirstLaunchShows150MusicOnAndNoCaptionsAndWritesNothing) {
    Construir();
    Step();
    EXPECT_FLOAT_EQ(look->sensibilidad, 150);
    // The default can only show if the limits are widened before the value is set: within the 0 to
    // 1 the slider was built with, 150 has no place.
    EXPECT_FLOAT_EQ(slider->value, 150);
    EXPECT_FLOAT_EQ(slider->minValue, 30);
    EXPECT_FLOAT_EQ(slider->maxValue, 400);
    EXPECT_EQ(figura->text, "150");
    EXPECT_FALSE(toggleMusica->isOn);
    EXPECT_FALSE(toggleSubtitulos->isOn);
    EXPECT_FALSE(musica->mute);
    EXPECT_FALSE(musicaMonstruo->mute);
    // Setting the widgets at start must not fire them. They are bound to operations that save, so
    // an event here would write settings the player never chose.
    EXPECT_EQ(eventos, 0);
    EXPECT_TRUE(Preferences::Global().Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path / "prefs.json")) << "nothing saved at start";
}

TEST_F(ManejadorPausaTest, StoredSettingsAreAppliedAtStartWithoutFiringTheWidgets) {
    // Stored before Construir, as a previous session would have left them.
    Preferences::Global().SetFloat(C::KEY_SENSIBILIDAD, 300);
    Preferences::Global().SetInt(C::KEY_MUTE, 1);
    Preferences::Global().SetInt(C::KEY_SUBTITULOS, 1);
    Construir();
    Step();
    EXPECT_FLOAT_EQ(look->sensibilidad, 300);
    EXPECT_FLOAT_EQ(slider->value, 300);
    EXPECT_EQ(figura->text, "300");
    EXPECT_TRUE(toggleMusica->isOn);
    EXPECT_TRUE(toggleSubtitulos->isOn);
    EXPECT_TRUE(musica->mute) << "the run manager's background music";
    EXPECT_TRUE(musicaMonstruo->mute);
    EXPECT_TRUE(musicaAmbiental->mute);
    EXPECT_EQ(eventos, 0);
}

TEST_F(ManejadorPausaTest, AStoredSensitivityNoSliderCouldWriteIsBroughtIntoItsRange) {
    struct Caso {
        const char* que;
        float guardada;
        float aplicada;
    };
    // A finite value is clamped to the nearer end, so -5 gives 30 and 1e30 gives 400. Infinity and
    // NaN carry no usable setting and fall back to the default of 150; infinity is not treated as
    // "very large".
    const Caso casos[] = {
        {"below the range", -5, 30},
        {"above the range", 1e30f, 400},
        {"infinite", std::numeric_limits<float>::infinity(), 150},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 150},
        {"zero", 0, 30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // Built outside a world on purpose: the check depends on nothing but its argument and the
        // manager's own limits.
        ManejadorPausa prueba;
        EXPECT_FLOAT_EQ(prueba.SensibilidadValida(c.guardada), c.aplicada);
    }
    // The same repair once more through a whole start, to see that the look and the slider both
    // get the corrected value.
    Preferences::Global().SetFloat(C::KEY_SENSIBILIDAD, 1e30f);
    Construir();
    Step();
    EXPECT_FLOAT_EQ(look->sensibilidad, 400);
    EXPECT_FLOAT_EQ(slider->value, 400);
    EXPECT_EQ(eventos, 0);
}

TEST_F(ManejadorPausaTest, AMuteOfAnyOtherValueLeavesTheMusicOn) {
    // Only a stored 1 means muted; the value is not read as "anything but zero".
    Preferences::Global().SetInt(C::KEY_MUTE, 2);
    Construir();
    Step();
    EXPECT_FALSE(toggleMusica->isOn);
    EXPECT_FALSE(musicaMonstruo->mute);
}

// ---------------------------------------------------------------- changing them

TEST_F(ManejadorPausaTest, TheSliderTurnsTheViewAsItIsDraggedAndSavesOnceReleased) {
    Construir();
    EnJuego();
    pm->PausarJuego();
    // SetValue fires the change event as a drag does, so the value reaches the look through the
    // bound MoverSensibilidad.
    slider->SetValue(220);
    slider->SetValue(260);
    EXPECT_FLOAT_EQ(look->sensibilidad, 260) << "the look follows the drag";
    EXPECT_EQ(figura->text, "260");
    EXPECT_FALSE(Archivo().HasKey(C::KEY_SENSIBILIDAD)) << "no write on every step of a drag";
    pm->SoltarSensibilidad();
    EXPECT_FLOAT_EQ(Archivo().GetFloat(C::KEY_SENSIBILIDAD), 260);

    // Dragged and resumed without a release (a gamepad, a finger taken away): saved on the way out.
    slider->SetValue(90);
    // Resuming saves a value that was dragged but never released. Without this the look would turn
    // at 90 now and at 260 after the next launch.
    pm->ReanudarJuego();
    EXPECT_FLOAT_EQ(Archivo().GetFloat(C::KEY_SENSIBILIDAD), 90);
}

TEST_F(ManejadorPausaTest, ChangingTheSensitivitySavesAtOnceWithinTheRange) {
    Construir();
    EnJuego();
    pm->CambiarSensibilidad(1e30f);
    EXPECT_FLOAT_EQ(look->sensibilidad, 400);
    EXPECT_FLOAT_EQ(Archivo().GetFloat(C::KEY_SENSIBILIDAD), 400);
    // NaN is replaced by the default, 150; the 400 set just before is not kept.
    pm->CambiarSensibilidad(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Archivo().GetFloat(C::KEY_SENSIBILIDAD), 150);
}

TEST_F(ManejadorPausaTest, TheMuteSilencesBothMusicsAndNoEffectAndIsSavedAtOnce) {
    Construir();
    EnJuego();
    // The switch reads "muted": on silences the music and stores 1.
    toggleMusica->SetIsOn(true);
    EXPECT_EQ(Archivo().GetInt(C::KEY_MUTE, -1), 1);
    EXPECT_TRUE(musica->mute);
    EXPECT_TRUE(musicaMonstruo->mute);
    EXPECT_TRUE(musicaAmbiental->mute);
    EXPECT_FALSE(efectos->mute);
    EXPECT_FALSE(pasos->mute);
    pasos->Play();
    Step();
    EXPECT_GT(pasos->AudibleVolume(), 0) << "footsteps still sound";

    // Turning the music back on stores a 0 and does not remove the key, which the default of -1
    // would reveal.
    toggleMusica->SetIsOn(false);
    EXPECT_EQ(Archivo().GetInt(C::KEY_MUTE, -1), 0);
    EXPECT_FALSE(musica->mute);
    EXPECT_FALSE(musicaMonstruo->mute);
}

TEST_F(ManejadorPausaTest, WithoutTheMonsterOrTheLookTheSettingsAreStillSaved) {
    Construir();
    // Cleared before the first step, so the manager never gets to use them, neither at start nor
    // on a change.
    pm->monstruo = Ref<PatrullaMonstruo>();
    pm->mouseLook = Ref<MouseLook>();
    Step();
    pm->ControlarMusica(true);
    pm->CambiarSensibilidad(200);
    EXPECT_EQ(Archivo().GetInt(C::KEY_MUTE, -1), 1);
    EXPECT_FLOAT_EQ(Archivo().GetFloat(C::KEY_SENSIBILIDAD), 200);
    // The look and the monster's source keep their own values because the manager has no way to
    // reach them; the setting waits in the store.
    EXPECT_FLOAT_EQ(look->sensibilidad, 150);
    EXPECT_FALSE(musicaMonstruo->mute);
}

TEST_F(ManejadorPausaTest, TheCaptionsSwitchWritesItsKeyAtOnce) {
    Construir();
    Step();
    toggleSubtitulos->SetIsOn(true);
    EXPECT_EQ(Archivo().GetInt(C::KEY_SUBTITULOS, -1), 1);
    // Off is written as 0, so a player's refusal can be told from a setting never touched.
    toggleSubtitulos->SetIsOn(false);
    EXPECT_EQ(Archivo().GetInt(C::KEY_SUBTITULOS, -1), 0);
}

TEST_F(ManejadorPausaTest, AMuteSurvivesTheMonstersMusicChanges) {
    Preferences::Global().SetInt(C::KEY_MUTE, 1);
    Construir();
    EnJuego();
    // Stopping, changing the volume and playing again stands for a change of the monster's music.
    // The mute is a flag apart from the volume, so 0.2 is kept on the source while nothing is
    // heard.
    musicaMonstruo->Stop();
    musicaMonstruo->volume = 0.2f;
    musicaMonstruo->Play();
    EXPECT_TRUE(musicaMonstruo->mute);
    EXPECT_EQ(musicaMonstruo->AudibleVolume(), 0);
}

}  // namespace
