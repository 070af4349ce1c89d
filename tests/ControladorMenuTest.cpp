// The main menu: one panel at a time and the back key's three rules, the difficulty chosen and saved,
// the game loaded behind the loading panel and entered only from the continue button, the menu colour
// that persists, the clicks that play through the game's pauses, and a menu entered from a paused run.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "frontend/ControladorMenu.h"
#include "frontend/ManejadorColorMenu.h"
#include "frontend/SonidosUI.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "progress/ClavesPreferencias.h"

using namespace platform;
using namespace desvelo;

namespace {

using C = ClavesPreferencias;

// A small menu of the same shape as the game's; `ajustes` are extra lines for the controller.
std::string EscenaMenu(const std::string& ajustes = "", bool conContinuar = true) {
    std::string s = R"(
[Idiomas]
[Idiomas:ManejadorIdiomas]
tablaTraducciones = [
    [LBL_D0, "facil"], [LBL_D1, "normal"], [LBL_D2, "dificil"], [LBL_D3, "extremo"]
]
[Sistemas]
[Sistemas/Menu]
[:ControladorMenu]
fondoCasa = Menu/Fondo
panelPrincipal = Menu/Principal
panelDificultad = Menu/Dificultad
panelIdiomas = Menu/Idiomas
panelCreditos = Menu/Creditos
panelLogros = Menu/Logros
panelColores = Menu/Colores
textoInformacion = Menu/Dificultad/Descripcion:UiText
clavesDificultad = [LBL_D0, LBL_D1, LBL_D2, LBL_D3]
panelCargaUI = Menu/Carga
textoCargando = Menu/Carga/Texto:UiText
)";
    if (conContinuar) s += "botonContinuarNivel = Menu/Carga/Continuar\n";
    s += ajustes;
    s += R"(
[:ManejadorColorMenu]
fondoCasa = Menu/Fondo:UiImage
[Sistemas/Sonidos]
[:AudioSource]
playOnAwake = false
[:SonidosUI]
fuenteSFX = Sistemas/Sonidos:AudioSource
sfxConfirmar = clic_prueba
sfxRegresar = clic_prueba_volver
[Menu]
[:UiCanvas]
[Menu/Fondo]
[:UiImage]
color = [0.7, 0.7, 0.7, 1]
[Menu/Principal]
[Menu/Dificultad]
active = false
[Menu/Dificultad/Descripcion]
[:UiText]
text = "sin describir"
[Menu/Idiomas]
active = false
[Menu/Creditos]
active = false
[Menu/Logros]
active = false
[Menu/Colores]
active = false
[Menu/Carga]
active = false
[Menu/Carga/Texto]
[:UiText]
[Menu/Carga/Continuar]
[:UiImage]
[:UiButton]
onClick = [Sistemas/Menu:ControladorMenu.BotonEntrarAlNivel]
)";
    return s;
}

class ControladorMenuTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Preferences::OpenGlobal(dir.path / "prefs.json");
        Audio::UseBackend(Audio::Backend::Null);
        AudioClips::Register({"clic_prueba", 0.1f});
        AudioClips::Register({"clic_prueba_volver", 0.1f});
        world.AddSceneText("Juego", "[Partida]\n");
    }
    void TearDown() override {
        Preferences::OpenGlobal({});
        AudioListener::LiftAllPauses();
        Input::Reset();
    }

    ControladorMenu& Abrir(const std::string& texto = EscenaMenu()) {
        world.AddSceneText("Menu_Principal", texto);
        world.LoadSceneNow("Menu_Principal");
        Step();
        return *world.FindObjectOfType<ControladorMenu>();
    }
    GameObject* O(const char* ruta) const { return world.Find(ruta); }
    bool Visible(const char* ruta) const { return O(ruta) && O(ruta)->ActiveInHierarchy(); }
    // Which of the menu's panels are shown.
    std::vector<std::string> Mostrados() const {
        std::vector<std::string> v;
        for (const char* p : {"Menu/Principal", "Menu/Dificultad", "Menu/Idiomas", "Menu/Creditos", "Menu/Logros",
                              "Menu/Colores", "Menu/Carga"})
            if (Visible(p)) v.emplace_back(p);
        return v;
    }
    void Escape() {
        Input::PressKey("Escape");
        Step();
        Input::EndFrame();
    }
    // What a fresh read of the store on disk says.
    int Guardado(std::string_view clave, int siNo = -1) const {
        return Preferences(dir.path / "prefs.json").GetInt(clave, siNo);
    }
    std::string Descripcion() const { return O("Menu/Dificultad/Descripcion")->GetComponent<UiText>()->text; }
    bool EnJuego() const { return world.ActiveSceneName() == "Juego"; }

    testsupport::TempDir dir;
};

using Str = std::vector<std::string>;

TEST_F(ControladorMenuTest, TheMenuOpensOnItsMainPanelWhateverTheSceneLeftShown) {
    std::string texto = EscenaMenu();
    texto.replace(texto.find("[Menu/Creditos]\nactive = false"), 30, "[Menu/Creditos]\nactive = true ");
    Abrir(texto);
    EXPECT_EQ(Mostrados(), Str{"Menu/Principal"});
}

// Each button opens its panel alone; the back button returns to the main one.
TEST_F(ControladorMenuTest, EachButtonShowsItsPanelAloneAndBackReturnsToTheMain) {
    ControladorMenu& m = Abrir();
    struct Caso {
        void (ControladorMenu::*abrir)();
        const char* panel;
    };
    for (const Caso c : {Caso{&ControladorMenu::MostrarPanelDificultad, "Menu/Dificultad"},
                         Caso{&ControladorMenu::AbrirIdiomas, "Menu/Idiomas"},
                         Caso{&ControladorMenu::AbrirLogros, "Menu/Logros"},
                         Caso{&ControladorMenu::AbrirCreditos, "Menu/Creditos"},
                         Caso{&ControladorMenu::AbrirColores, "Menu/Colores"}}) {
        SCOPED_TRACE(c.panel);
        (m.*c.abrir)();
        EXPECT_EQ(Mostrados(), Str{c.panel});
        m.VolverAlPrincipal();
        EXPECT_EQ(Mostrados(), Str{"Menu/Principal"});
    }
}

// The difficulty panel opens on level 0 every time, whatever was picked or saved before.
TEST_F(ControladorMenuTest, TheDifficultyPanelOpensOnTheFirstLevelWithItsDescription) {
    Preferences::Global().SetInt(C::KEY_DIFICULTAD, 2);
    ControladorMenu& m = Abrir();
    m.MostrarPanelDificultad();
    EXPECT_EQ(m.dificultadSeleccionada, 0);
    EXPECT_EQ(Descripcion(), "facil");
    m.SeleccionarDificultad(3);
    EXPECT_EQ(Descripcion(), "extremo");
    m.VolverAlPrincipal();
    m.MostrarPanelDificultad();
    EXPECT_EQ(m.dificultadSeleccionada, 0);
    EXPECT_EQ(Descripcion(), "facil");
}

// A level past the descriptions, or below 0, is selected and the description keeps its text.
TEST_F(ControladorMenuTest, ALevelWithoutADescriptionKeepsThePreviousText) {
    ControladorMenu& m = Abrir();
    m.MostrarPanelDificultad();
    m.SeleccionarDificultad(1);
    for (const int nivel : {4, 7, -1}) {
        m.SeleccionarDificultad(nivel);
        EXPECT_EQ(m.dificultadSeleccionada, nivel);
        EXPECT_EQ(Descripcion(), "normal") << nivel;
    }
}

// The back key: from any other panel back to the main one (and on the difficulty panel nothing is
// saved); from the main panel it quits.
TEST_F(ControladorMenuTest, TheBackKeyGoesBackAPanelAndQuitsFromTheMain) {
    ControladorMenu& m = Abrir();
    for (void (ControladorMenu::*abrir)() : {&ControladorMenu::MostrarPanelDificultad, &ControladorMenu::AbrirIdiomas,
                                              &ControladorMenu::AbrirLogros, &ControladorMenu::AbrirCreditos,
                                              &ControladorMenu::AbrirColores}) {
        (m.*abrir)();
        m.SeleccionarDificultad(2);
        Escape();
        EXPECT_EQ(Mostrados(), Str{"Menu/Principal"});
        EXPECT_FALSE(world.QuitRequested());
    }
    EXPECT_FALSE(Preferences::Global().HasKey(C::KEY_DIFICULTAD)) << "going back saves no difficulty";
    EXPECT_EQ(Guardado(C::KEY_DIFICULTAD), -1);
    Escape();
    EXPECT_TRUE(world.QuitRequested());
}

TEST_F(ControladorMenuTest, StartingWithoutTouchingALevelSavesTheFirstLevel) {
    Preferences::Global().SetInt(C::KEY_DIFICULTAD, 3);
    Preferences::Global().Save();
    ControladorMenu& m = Abrir();
    m.MostrarPanelDificultad();
    m.Jugar();
    EXPECT_EQ(Guardado(C::KEY_DIFICULTAD), 0);
}

// The chosen level is what is saved, at once; a level no button offers is saved as the nearest one.
TEST_F(ControladorMenuTest, TheChosenLevelIsSavedAndOnlyLevelsZeroToThreeAreStored) {
    struct Caso {
        int elegido, guardado;
    };
    for (const Caso c : {Caso{0, 0}, Caso{1, 1}, Caso{2, 2}, Caso{3, 3}, Caso{7, 3}, Caso{-2, 0}}) {
        SCOPED_TRACE(c.elegido);
        ControladorMenu& m = Abrir();
        m.MostrarPanelDificultad();
        m.SeleccionarDificultad(c.elegido);
        m.Jugar();
        EXPECT_EQ(Guardado(C::KEY_DIFICULTAD), c.guardado);
    }
}

// The loading panel alone (and the house hidden); the continue button appears the frame the load
// reports 0.9, not before; the menu stays as long as it is not pressed; pressing it enters the game.
TEST_F(ControladorMenuTest, TheContinueButtonAppearsAtNinetyPercentAndTheMenuWaitsForIt) {
    ControladorMenu& m = Abrir();
    m.MostrarPanelDificultad();
    m.Jugar();
    EXPECT_EQ(Mostrados(), Str{"Menu/Carga"});
    EXPECT_FALSE(Visible("Menu/Fondo"));
    EXPECT_TRUE(Visible("Menu/Carga/Texto"));
    EXPECT_FALSE(Visible("Menu/Carga/Continuar"));

    // The menu polls the load once a frame, before the load moves on in that frame: the button comes at
    // the first poll that sees 0.9, never while the load reports less.
    int frames = 0, listoEn = -1;
    while (!Visible("Menu/Carga/Continuar") && frames < 300) {
        Step();
        ++frames;
        if (Visible("Menu/Carga/Continuar")) break;
        EXPECT_TRUE(Visible("Menu/Carga/Texto"));
        if (listoEn < 0 && m.OperacionCarga() && m.OperacionCarga()->Progress() >= 0.9f) listoEn = frames;
    }
    ASSERT_TRUE(Visible("Menu/Carga/Continuar"));
    EXPECT_EQ(frames, listoEn + 1) << "shown at the first poll after the load reported 0.9";
    EXPECT_GE(frames, FramesIn(0.5)) << "the load starts after half a second";
    EXPECT_FALSE(Visible("Menu/Carga/Texto")) << "the notice gives way to the button";

    StepSeconds(10);
    EXPECT_FALSE(EnJuego()) << "held until the player presses continue";
    Input::PressKey("Return");  // not its key in this scene: a key alone does nothing
    Step();
    Input::EndFrame();
    EXPECT_FALSE(EnJuego());

    UiButton* continuar = O("Menu/Carga/Continuar")->GetComponent<UiButton>();
    ASSERT_TRUE(continuar->IsInteractable());
    continuar->Press();
    EXPECT_TRUE(m.OperacionCarga()->AllowSceneActivation());
    Step();
    EXPECT_TRUE(EnJuego());
}

// Without a continue button there is nothing to press: the load goes in by itself once ready.
TEST_F(ControladorMenuTest, WithoutAContinueButtonTheGameComesInByItself) {
    ControladorMenu& m = Abrir(EscenaMenu("", false));
    m.MostrarPanelDificultad();
    m.Jugar();
    StepUntil([&] { return EnJuego(); }, 3);
    EXPECT_TRUE(EnJuego());
}

// While the load is under way, from the press on: the back key does nothing (no quit, no panel), and
// a second Jugar neither saves again nor starts a second load.
TEST_F(ControladorMenuTest, WhileLoadingTheBackKeyAndASecondPlayAreIgnored) {
    ControladorMenu& m = Abrir();
    m.MostrarPanelDificultad();
    m.SeleccionarDificultad(1);
    m.Jugar();
    for (int i = 0; i < FramesIn(1.5); ++i) {
        Escape();
        ASSERT_FALSE(world.QuitRequested());
        ASSERT_EQ(Mostrados(), Str{"Menu/Carga"});
    }
    const auto carga = m.OperacionCarga();
    m.SeleccionarDificultad(3);
    m.Jugar();
    Step();
    EXPECT_EQ(m.OperacionCarga(), carga);
    EXPECT_EQ(Guardado(C::KEY_DIFICULTAD), 1);

    // Without a loading panel the load is still under way: the back key still does nothing.
    std::string sinPanel = EscenaMenu();
    sinPanel.replace(sinPanel.find("panelCargaUI = Menu/Carga\n"), 26, "");
    ControladorMenu& m2 = Abrir(sinPanel);
    m2.MostrarPanelDificultad();
    m2.Jugar();
    Escape();
    Escape();
    EXPECT_FALSE(world.QuitRequested());
    EXPECT_TRUE(Mostrados().empty() || Mostrados() == Str{"Menu/Carga"});
}

// A run left paused (time stopped, both audio pauses on) must not freeze or silence the menu.
TEST_F(ControladorMenuTest, EnteringFromAPausedGameRunsTimeAndLiftsBothAudioPauses) {
    world.SetTimeScale(0);
    AudioListener::SetPause(true);
    AudioListener::SetMenuPause(true);
    Abrir();
    EXPECT_EQ(world.Clock().timeScale, 1.0f);
    EXPECT_FALSE(AudioListener::Paused());
    EXPECT_FALSE(AudioListener::MenuPaused());
}

// ---------------------------------------------------------------- colours and clicks

TEST_F(ControladorMenuTest, TheMenuColourPersistsAndAnUnknownChoiceLeavesTheTint) {
    Abrir();
    auto tinte = [&] { return O("Menu/Fondo")->GetComponent<UiImage>()->color; };
    ManejadorColorMenu* color = world.FindObjectOfType<ManejadorColorMenu>();
    EXPECT_EQ(tinte(), Color::White()) << "no colour saved: normal";
    color->SeleccionarColor(2);
    EXPECT_EQ(tinte(), Color(0.5f, 0, 0, 1));
    EXPECT_EQ(Guardado(C::KEY_COLOR_ACTIVO), 2);

    Abrir();  // leaving and coming back
    EXPECT_EQ(tinte(), Color(0.5f, 0, 0, 1));
    world.FindObjectOfType<ManejadorColorMenu>()->SeleccionarColor(1);
    EXPECT_EQ(tinte(), Color(0.3f, 0, 0.5f, 1));
    world.FindObjectOfType<ManejadorColorMenu>()->SeleccionarColor(0);
    EXPECT_EQ(tinte(), Color::White());

    world.FindObjectOfType<ManejadorColorMenu>()->SeleccionarColor(5);
    EXPECT_EQ(tinte(), Color::White()) << "an unknown choice keeps the tint it had";
    Abrir();
    EXPECT_EQ(tinte(), Color(0.7f, 0.7f, 0.7f, 1)) << "and the next menu keeps the scene's own";
}

// The clicks play while the game's audio is paused, a little varied in pitch; a missing clip is
// silence, not a fault.
TEST_F(ControladorMenuTest, TheClicksPlayThroughTheAudioPauses) {
    Abrir();
    SonidosUI* sonidos = world.FindObjectOfType<SonidosUI>();
    AudioSource* fuente = O("Sistemas/Sonidos")->GetComponent<AudioSource>();
    EXPECT_TRUE(fuente->ignoreListenerPause);
    AudioListener::SetPause(true);
    AudioListener::SetMenuPause(true);
    sonidos->PlayConfirmar();
    EXPECT_TRUE(fuente->IsPlaying());
    EXPECT_GE(fuente->pitch, 0.95f);
    EXPECT_LE(fuente->pitch, 1.05f);
    Step(2);
    EXPECT_TRUE(fuente->IsPlaying()) << "not held by the pauses";
    StepSeconds(0.3);
    EXPECT_FALSE(fuente->IsPlaying());

    sonidos->sfxRegresar = nullptr;
    sonidos->PlayRegresar();
    EXPECT_FALSE(fuente->IsPlaying());
}

}  // namespace
