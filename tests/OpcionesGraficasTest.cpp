// The graphics settings: the reduced effects switch the pixelation alone, the brightness lifts the
// dark tones; both saved at once, applied at the start of the scene without a word to the widgets,
// and a broken store never breaks the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "frontend/OpcionesGraficas.h"
#include "platform/core/Preferences.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "progress/ClavesPreferencias.h"

using namespace platform;
using namespace desvelo;

namespace {

using C = ClavesPreferencias;

// Each test gets a preferences file of its own in a temporary directory, opened as the global
// store. Construir wires a volume, a toggle and a slider to the component, which applies the
// stored choices on the first Step. The tests then check the outcome twice: in the volume's
// profile, and in the file.
class OpcionesGraficasTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override { Preferences::OpenGlobal(dir.path / "prefs.json"); }
    void TearDown() override { Preferences::OpenGlobal({}); }

    // The component reads its references and the store on the next Step, so a test can store
    // values before this call, or change a reference between it and that Step.
    OpcionesGraficas& Construir() {
        volumen = &world.CreateObject("Volumen").AddComponent<PostProcessVolume>();
        GameObject& panel = world.CreateObject("Panel");
        toggle = &world.CreateObject("Efectos", &panel.transform()).AddComponent<UiToggle>();
        slider = &world.CreateObject("Brillo", &panel.transform()).AddComponent<UiSlider>();
        slider->maxValue = 5;  // the component sets the range it allows
        // These listeners only count. With eventos still 0 after the first Step, the starting
        // values reached the widgets without notifying anyone.
        toggle->AddListener([this](bool) { ++eventos; });
        slider->AddListener([this](float) { ++eventos; });
        opciones = &world.CreateObject("Opciones").AddComponent<OpcionesGraficas>();
        opciones->volumenPSX = volumen;
        opciones->toggleEfectos = toggle;
        opciones->sliderBrillo = slider;
        // Bound by operation name, so SetIsOn or SetValue on a widget reaches the component by the
        // same route as a player's change.
        toggle->onValueChanged = {OperationBinding{Ref<Component>(opciones), "ReducirEfectosPSX"}};
        slider->onValueChanged = {OperationBinding{Ref<Component>(opciones), "MoverBrillo"}};
        slider->onRelease = {OperationBinding{Ref<Component>(opciones), "SoltarBrillo"}};
        return *opciones;
    }
    const PostProcessProfile& Perfil() const { return volumen->profile; }
    // Opens the file anew, so a value found here has really been written, not just held in memory
    // by the global store.
    Preferences Archivo() const { return Preferences(dir.path / "prefs.json"); }

    testsupport::TempDir dir;
    PostProcessVolume* volumen = nullptr;
    UiToggle* toggle = nullptr;
    UiSlider* slider = nullptr;
    OpcionesGraficas* opciones = nullptr;
    int eventos = 0;
};

TEST_F(OpcionesGraficasTest, AFirstLaunchKeepsTheFullLookAndWritesNothing) {
    Construir();
    Step();
    EXPECT_TRUE(Perfil().pixelation.active);
    EXPECT_EQ(Perfil().brightness.lift, 0);
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FLOAT_EQ(slider->value, 0);
    EXPECT_FLOAT_EQ(slider->maxValue, 1);
    // The address is compared: the component must hand out the volume's own effect, since changes
    // to a copy would never show.
    EXPECT_EQ(opciones->EfectoPixelation(), &volumen->profile.pixelation);
    EXPECT_EQ(eventos, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "prefs.json"));
}

TEST_F(OpcionesGraficasTest, TheToggleSwitchesThePixelationAloneAndSavesAtOnce) {
    Construir();
    Step();
    toggle->SetIsOn(true);
    EXPECT_FALSE(Perfil().pixelation.active);
    EXPECT_TRUE(Perfil().dithering.active) << "the rest of the retro look stays";
    EXPECT_TRUE(Perfil().fog.active);
    EXPECT_TRUE(Perfil().crt.active);
    // The saved value is the reverse of the effect: 1 means reduced, so pixelation off. The
    // default of -1 tells a missing key from a saved 0.
    EXPECT_EQ(Archivo().GetInt(C::KEY_EFECTOS, -1), 1);
    toggle->SetIsOn(false);
    EXPECT_TRUE(Perfil().pixelation.active);
    EXPECT_EQ(Archivo().GetInt(C::KEY_EFECTOS, -1), 0);
}

TEST_F(OpcionesGraficasTest, TheSavedChoiceIsThereFromTheFirstFrameOfTheNextScene) {
    Preferences::Global().SetInt(C::KEY_EFECTOS, 1);
    Preferences::Global().SetFloat(C::KEY_BRILLO, 0.6f);
    Construir();
    Step();
    EXPECT_FALSE(Perfil().pixelation.active);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_FLOAT_EQ(Perfil().brightness.lift, 0.6f);
    EXPECT_FLOAT_EQ(slider->value, 0.6f);
    EXPECT_EQ(eventos, 0) << "applying the store is no change of the player's";
}

TEST_F(OpcionesGraficasTest, ABrokenStoredBrightnessNeverBreaksThePicture) {
    struct Caso {
        const char* que;
        float guardado, aplicado;
    };
    // Values are clamped to 0..1. NaN needs care, as every comparison with it is false and a plain
    // clamp can let it through; it must give 0.
    const Caso casos[] = {
        {"negative", -5, 0},
        {"huge", 1e30f, 1},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
        {"infinite", -std::numeric_limits<float>::infinity(), 0},
        {"in range", 0.25f, 0.25f},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_FLOAT_EQ(OpcionesGraficas::BrilloValido(c.guardado), c.aplicado);
    }
    // The same huge value again, this time by way of the store and the component's start.
    Preferences::Global().SetFloat(C::KEY_BRILLO, 1e30f);
    Construir();
    Step();
    EXPECT_FLOAT_EQ(Perfil().brightness.lift, 1);
}

TEST_F(OpcionesGraficasTest, TheBrightnessFollowsTheDragAndIsSavedOnRelease) {
    Construir();
    Step();
    slider->SetValue(0.3f);
    slider->SetValue(0.8f);
    EXPECT_FLOAT_EQ(Perfil().brightness.lift, 0.8f);
    EXPECT_FALSE(Archivo().HasKey(C::KEY_BRILLO)) << "no write on every step of a drag";
    opciones->SoltarBrillo();
    EXPECT_FLOAT_EQ(Archivo().GetFloat(C::KEY_BRILLO), 0.8f);

    // Dragged and sent away before the release: saved before the phone may end the game.
    slider->SetValue(0.1f);
    // No release comes before the pause, so 0.1 replacing the saved 0.8 can only come from the
    // pause itself.
    world.SetApplicationPaused(true);
    EXPECT_FLOAT_EQ(Archivo().GetFloat(C::KEY_BRILLO), 0.1f);
}

TEST_F(OpcionesGraficasTest, WithoutAVolumeTheChoicesAreStillSaved) {
    Construir();
    // Cleared before the first Step, so the component never has a volume. The fixture's own
    // pointer still reaches the profile, to show it stays untouched.
    opciones->volumenPSX = Ref<PostProcessVolume>();
    Step();
    EXPECT_EQ(opciones->EfectoPixelation(), nullptr);
    opciones->ReducirEfectosPSX(true);
    // Unlike a drag through the slider, this call saves without waiting for a release.
    opciones->CambiarBrillo(0.5f);
    EXPECT_EQ(Archivo().GetInt(C::KEY_EFECTOS, -1), 1);
    EXPECT_FLOAT_EQ(Archivo().GetFloat(C::KEY_BRILLO), 0.5f);
    EXPECT_TRUE(Perfil().pixelation.active);
    EXPECT_EQ(Perfil().brightness.lift, 0);
}

}  // namespace
