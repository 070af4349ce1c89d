// The menu scene as shipped: every button reachable from the keyboard with its key shown beside it,
// none on Escape (the controller's back key), the controller on an object no panel hides, and every
// panel and widget it names present.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "frontend/ControladorMenu.h"
#include "frontend/ManejadorColorMenu.h"
#include "frontend/SonidosUI.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

using namespace platform;
using namespace desvelo;

namespace {

class MenuPrincipalEscenaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.SetSceneDirectory(DESVELO_SCENES_DIR);
        world.LoadSceneNow("Menu_Principal");
    }
    World world;
};

TEST_F(MenuPrincipalEscenaTest, EveryButtonHasAKeyShownBesideItAndNoneIsEscape) {
    const auto botones = world.FindObjectsOfType<UiButton>(true);
    ASSERT_GE(botones.size(), 20u);
    for (UiButton* b : botones) {
        const std::string ruta = b->gameObject().Path();
        SCOPED_TRACE(ruta);
        EXPECT_FALSE(b->shortcut.empty());
        EXPECT_NE(b->shortcut, "Escape");
        EXPECT_NE(b->altShortcut, "Escape");
        const GameObject* tecla = world.Find(ruta + "/Tecla");
        ASSERT_NE(tecla, nullptr) << "no key hint";
        const std::string pista = tecla->GetComponent<UiText>()->text;
        EXPECT_EQ(pista.front(), '[');
        EXPECT_EQ(pista.back(), ']');
    }
}

// Of the buttons shown together, no two share a key: a key presses only one of them.
TEST_F(MenuPrincipalEscenaTest, NoTwoButtonsOfOnePanelShareAKey) {
    for (const char* panel : {"Menu/Principal", "Menu/Dificultad", "Menu/Idiomas", "Menu/Logros", "Menu/Creditos",
                              "Menu/Colores", "Menu/Carga"}) {
        SCOPED_TRACE(panel);
        GameObject* p = world.Find(panel);
        ASSERT_NE(p, nullptr);
        const std::vector<UiButton*> botones = p->GetComponentsInChildren<UiButton>(true);
        std::set<std::string> teclas;
        for (UiButton* b : botones)
            EXPECT_TRUE(teclas.insert(b->shortcut).second) << b->shortcut << " twice";
    }
}

TEST_F(MenuPrincipalEscenaTest, TheControllerSitsWhereNoPanelHidesItAndFindsAllItNames) {
    ControladorMenu* m = world.FindObjectOfType<ControladorMenu>(true);
    ASSERT_NE(m, nullptr);
    for (const Transform* t = &m->transform(); t; t = t->Parent())
        EXPECT_EQ(t->gameObject().GetComponent<UiCanvas>(), nullptr) << "inside the interface, where panels hide";
    for (const auto& ref : {m->fondoCasa, m->panelPrincipal, m->panelDificultad, m->panelIdiomas, m->panelCreditos,
                            m->panelLogros, m->panelColores, m->panelCargaUI, m->botonContinuarNivel})
        EXPECT_TRUE(ref);
    EXPECT_TRUE(m->textoInformacion);
    EXPECT_TRUE(m->textoCargando);
    EXPECT_EQ(m->clavesDificultad.size(), 4u);
    ManejadorColorMenu* color = world.FindObjectOfType<ManejadorColorMenu>(true);
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->fondoCasa);
    SonidosUI* sonidos = world.FindObjectOfType<SonidosUI>(true);
    ASSERT_NE(sonidos, nullptr);
    EXPECT_TRUE(sonidos->fuenteSFX);
    EXPECT_TRUE(sonidos->sfxConfirmar);
    EXPECT_TRUE(sonidos->sfxRegresar);
}

}  // namespace

// The level the start button plays is the one marked: only it takes the chosen tint, and the others
// keep their own.
TEST(MenuPrincipalEscena, OnlyTheChosenLevelButtonIsMarked) {
    World world;
    world.SetSceneDirectory(DESVELO_SCENES_DIR);
    world.LoadSceneNow("Menu_Principal");
    world.Step(1.0f / 60);
    ControladorMenu* menu = world.FindObjectOfType<ControladorMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->botonesDificultad.size(), 4u);
    auto tinte = [&](int i) { return menu->botonesDificultad[static_cast<std::size_t>(i)]->GetComponent<UiImage>()->color; };
    const Color propio = tinte(1);
    menu->MostrarPanelDificultad();
    for (int elegido : {0, 2, 3}) {
        SCOPED_TRACE(elegido);
        menu->SeleccionarDificultad(elegido);
        for (int i = 0; i < 4; ++i) {
            const Color c = tinte(i);
            const Color esperado = i == elegido ? menu->colorNivelElegido : propio;
            EXPECT_FLOAT_EQ(c.r, esperado.r);
            EXPECT_FLOAT_EQ(c.g, esperado.g);
        }
    }
}
