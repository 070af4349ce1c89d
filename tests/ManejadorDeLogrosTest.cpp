// The achievements: the manager that outlives scene loads, granting and testing a flag (saved
// at once), the lost runs counted towards 25, 50 and 100, the cheats and the wipe, and the menu's strips
// that show each flag in the unlocked colours or their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Preferences.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "progress/ClavesPreferencias.h"
#include "progress/ControladorMenuLogros.h"
#include "progress/ManejadorDeLogros.h"
#include "progress/UI_Logro.h"

using namespace platform;
using namespace desvelo;

namespace {

using C = ClavesPreferencias;

const std::vector<std::string_view> kLogros = {C::LOGRO_CUALQUIERA, C::LOGRO_DIFICIL,    C::LOGRO_EXTREMO,
                                               C::LOGRO_SPEEDRUN,   C::LOGRO_SIN_MORIR,  C::LOGRO_MUERTES_25,
                                               C::LOGRO_MUERTES_50, C::LOGRO_MUERTES_100};

// Each test has a store of its own on disk, so that "saved" can be checked by reading the file again.
class ManejadorDeLogrosTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override { Preferences::OpenGlobal(dir.path / "prefs.json"); }
    void TearDown() override { Preferences::OpenGlobal({}); }

    ManejadorDeLogros& Manejador() {
        ManejadorDeLogros& m = world.CreateObject("Logros").AddComponent<ManejadorDeLogros>();
        world.Awaken();
        return m;
    }
    // What a fresh read of the file says.
    int Guardado(std::string_view clave, int siNo = -1) const {
        return Preferences(dir.path / "prefs.json").GetInt(clave, siNo);
    }
    bool GuardadoPresente(std::string_view clave) const {
        return Preferences(dir.path / "prefs.json").HasKey(clave);
    }

    testsupport::TempDir dir;
};

TEST_F(ManejadorDeLogrosTest, TheKeysAreTheGamesAchievementFlags) {
    EXPECT_EQ(ManejadorDeLogros::LOGRO_CUALQUIERA, "Logro_Cualquiera");
    EXPECT_EQ(ManejadorDeLogros::LOGRO_DIFICIL, "Logro_Dificil");
    EXPECT_EQ(ManejadorDeLogros::LOGRO_EXTREMO, "Logro_Extremo");
    EXPECT_EQ(ManejadorDeLogros::LOGRO_SPEEDRUN, "Logro_Speedrun");
    EXPECT_EQ(ManejadorDeLogros::LOGRO_SIN_MORIR, "Logro_SinMorir");
    EXPECT_EQ(ManejadorDeLogros::LOGRO_MUERTES_25, "Logro_Muertes25");
    EXPECT_EQ(ManejadorDeLogros::LOGRO_MUERTES_50, "Logro_Muertes50");
    EXPECT_EQ(ManejadorDeLogros::LOGRO_MUERTES_100, "Logro_Muertes100");
}

// The first manager lives on across scene loads on a root of its own; a later one, in the next scene,
// destroys its own object.
TEST_F(ManejadorDeLogrosTest, TheFirstManagerLivesOnAndALaterOneRemovesItself) {
    const char* escena =
        "[Sistemas]\n[Sistemas/Logros]\n[Sistemas/Logros:ManejadorDeLogros]\n[Sistemas/Otro]\n";
    world.AddSceneText("Uno", escena);
    world.AddSceneText("Dos", escena);
    world.LoadSceneNow("Uno");
    ManejadorDeLogros* primero = ManejadorDeLogros::Instancia.Get();
    ASSERT_NE(primero, nullptr);
    EXPECT_EQ(primero->transform().Parent(), nullptr)
        << "on a root of its own, the scene's others left behind";
    world.LoadSceneNow("Dos");
    EXPECT_EQ(ManejadorDeLogros::Instancia.Get(), primero);
    EXPECT_EQ(world.FindObjectsOfType<ManejadorDeLogros>(true).size(), 1u);
    EXPECT_NE(world.Find("Sistemas/Otro"), nullptr);
    EXPECT_EQ(world.Find("Sistemas/Logros"), nullptr) << "the duplicate's object is gone";
}

TEST_F(ManejadorDeLogrosTest, GrantingWritesOneAndSavesAtOnceAndOnlyOneIsUnlocked) {
    ManejadorDeLogros& m = Manejador();
    EXPECT_FALSE(ManejadorDeLogros::TieneLogro(C::LOGRO_SPEEDRUN));
    m.DesbloquearLogro(std::string(C::LOGRO_SPEEDRUN));
    EXPECT_TRUE(ManejadorDeLogros::TieneLogro(C::LOGRO_SPEEDRUN));
    EXPECT_EQ(Guardado(C::LOGRO_SPEEDRUN), 1) << "on disk already";
    m.DesbloquearLogro(std::string(C::LOGRO_SPEEDRUN));  // again: written again, nothing else
    EXPECT_EQ(Guardado(C::LOGRO_SPEEDRUN), 1);

    for (const int valor : {2, 0, -1}) {
        Preferences::Global().SetInt(C::LOGRO_DIFICIL, valor);
        EXPECT_FALSE(ManejadorDeLogros::TieneLogro(C::LOGRO_DIFICIL)) << valor;
    }
    Preferences::Global().SetFloat(C::LOGRO_DIFICIL, 1.0f);
    EXPECT_TRUE(ManejadorDeLogros::TieneLogro(C::LOGRO_DIFICIL)) << "read as the integer 1";
}

// Each lost run counts one; the three achievements come at 25, 50 and 100 and stay; a deleted one
// comes back at the next lost run once the count has passed it.
TEST_F(ManejadorDeLogrosTest, LostRunsGrantTheirAchievementsAt25And50And100) {
    ManejadorDeLogros& m = Manejador();
    struct Caso {
        int antes;
        bool m25, m50, m100;
    };
    const Caso casos[] = {
        {0, false, false, false}, {23, false, false, false}, {24, true, false, false},
        {48, true, false, false}, {49, true, true, false},   {98, true, true, false},
        {99, true, true, true},   {150, true, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE("lost runs before: " + std::to_string(c.antes));
        for (std::string_view clave : kLogros)
            Preferences::Global().DeleteKey(clave);
        Preferences::Global().SetInt(C::KEY_TOTAL_MUERTES, c.antes);
        m.RegistrarMuerte();
        EXPECT_EQ(Preferences::Global().GetInt(C::KEY_TOTAL_MUERTES), c.antes + 1);
        EXPECT_EQ(Guardado(C::KEY_TOTAL_MUERTES), c.antes + 1) << "saved";
        EXPECT_EQ(ManejadorDeLogros::TieneLogro(C::LOGRO_MUERTES_25), c.m25);
        EXPECT_EQ(ManejadorDeLogros::TieneLogro(C::LOGRO_MUERTES_50), c.m50);
        EXPECT_EQ(ManejadorDeLogros::TieneLogro(C::LOGRO_MUERTES_100), c.m100);
        EXPECT_EQ(Guardado(C::LOGRO_MUERTES_25, 0) == 1, c.m25) << "saved";
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_FALSE(Preferences::Global().HasKey(kLogros[i]))
                << kLogros[i] << ": not a lost-run achievement";
    }

    // From a first launch: the count starts at 1, and the 25th lost run is the one that grants.
    Preferences::Global().DeleteKey(C::KEY_TOTAL_MUERTES);
    Preferences::Global().DeleteKey(C::LOGRO_MUERTES_25);
    for (int i = 1; i <= 24; ++i)
        m.RegistrarMuerte();
    EXPECT_EQ(Preferences::Global().GetInt(C::KEY_TOTAL_MUERTES), 24);
    EXPECT_FALSE(ManejadorDeLogros::TieneLogro(C::LOGRO_MUERTES_25));
    m.RegistrarMuerte();
    EXPECT_TRUE(ManejadorDeLogros::TieneLogro(C::LOGRO_MUERTES_25));
}

TEST_F(ManejadorDeLogrosTest, EachCheatGrantsItsAchievementAndSaves) {
    ManejadorDeLogros& m = Manejador();
    struct Truco {
        void (ManejadorDeLogros::*op)();
        std::string_view clave;
    };
    const Truco trucos[] = {
        {&ManejadorDeLogros::TrucoCualquiera, C::LOGRO_CUALQUIERA},
        {&ManejadorDeLogros::TrucoDificil, C::LOGRO_DIFICIL},
        {&ManejadorDeLogros::TrucoExtremo, C::LOGRO_EXTREMO},
        {&ManejadorDeLogros::TrucoSpeedrun, C::LOGRO_SPEEDRUN},
        {&ManejadorDeLogros::TrucoSinMorir, C::LOGRO_SIN_MORIR},
        {&ManejadorDeLogros::TrucoMuertes25, C::LOGRO_MUERTES_25},
        {&ManejadorDeLogros::TrucoMuertes50, C::LOGRO_MUERTES_50},
        {&ManejadorDeLogros::TrucoMuertes100, C::LOGRO_MUERTES_100},
    };
    for (const Truco& t : trucos) {
        SCOPED_TRACE(std::string(t.clave));
        for (std::string_view clave : kLogros)
            Preferences::Global().DeleteKey(clave);
        (m.*t.op)();
        EXPECT_EQ(Guardado(t.clave), 1);
        for (std::string_view clave : kLogros)
            EXPECT_EQ(ManejadorDeLogros::TieneLogro(clave), clave == t.clave) << clave;
    }
}

// The wipe takes the eight flags and the lost-run count, saved once, and nothing else: after it the
// next lost run counts 1.
TEST_F(ManejadorDeLogrosTest, TheWipeDeletesTheEightFlagsAndTheCountAndNothingElse) {
    ManejadorDeLogros& m = Manejador();
    Preferences& prefs = Preferences::Global();
    for (std::string_view clave : kLogros)
        prefs.SetInt(clave, 1);
    prefs.SetInt(C::KEY_TOTAL_MUERTES, 120);
    prefs.SetInt(C::KEY_DIFICULTAD, 2);
    prefs.SetInt(C::KEY_IDIOMA, 1);
    prefs.SetFloat(C::KEY_SENSIBILIDAD, 200.f);
    prefs.SetInt(C::KEY_MUTE, 1);
    prefs.SetInt(C::KEY_EFECTOS, 1);
    prefs.SetInt(C::KEY_COLOR_ACTIVO, 2);
    prefs.Save();

    m.TrucoBorrarTodo();
    for (std::string_view clave : kLogros) {
        EXPECT_FALSE(prefs.HasKey(clave)) << clave;
        EXPECT_FALSE(GuardadoPresente(clave)) << clave << " still on disk";
    }
    EXPECT_FALSE(GuardadoPresente(C::KEY_TOTAL_MUERTES));
    EXPECT_EQ(Guardado(C::KEY_DIFICULTAD), 2);
    EXPECT_EQ(Guardado(C::KEY_IDIOMA), 1);
    EXPECT_FLOAT_EQ(Preferences(dir.path / "prefs.json").GetFloat(C::KEY_SENSIBILIDAD), 200.f);
    EXPECT_EQ(Guardado(C::KEY_MUTE), 1);
    EXPECT_EQ(Guardado(C::KEY_EFECTOS), 1);
    EXPECT_EQ(Guardado(C::KEY_COLOR_ACTIVO), 2);

    m.RegistrarMuerte();
    EXPECT_EQ(prefs.GetInt(C::KEY_TOTAL_MUERTES), 1);
    for (std::string_view clave : kLogros)
        EXPECT_FALSE(ManejadorDeLogros::TieneLogro(clave)) << clave;
}

// The cheats, the grant and the lost run are operations the scene can bind.
TEST_F(ManejadorDeLogrosTest, TheOperationsCanBeCalledByName) {
    ManejadorDeLogros& m = Manejador();
    OperationRef op;
    for (const char* nombre :
         {"TrucoCualquiera", "TrucoDificil", "TrucoExtremo", "TrucoSpeedrun", "TrucoSinMorir",
          "TrucoMuertes25", "TrucoMuertes50", "TrucoMuertes100", "TrucoBorrarTodo", "RegistrarMuerte"}) {
        EXPECT_TRUE(FindOperation(m, nombre, op)) << nombre;
        EXPECT_EQ(op.arg, ArgKind::None) << nombre;
    }
    ASSERT_TRUE(FindOperation(m, "DesbloquearLogro", op));
    EXPECT_EQ(op.arg, ArgKind::Text);
    op.invoke(0, 0, false, "Logro_Extremo");
    EXPECT_TRUE(ManejadorDeLogros::TieneLogro(C::LOGRO_EXTREMO));
}

// ---------------------------------------------------------------- the menu's strips

class PantallaLogrosTest : public ManejadorDeLogrosTest {
  protected:
    struct Tira {
        UI_Logro* logro;
        UiImage* fondo;
        UiText* titulo;
        UiText* requisito;
    };
    Tira NuevaTira(GameObject& panel, const std::string& nombre, Color fondo, Color titulo, Color requisito) {
        GameObject& o = world.CreateObject(nombre, &panel.transform());
        Tira t{&o.AddComponent<UI_Logro>(), &o.AddComponent<UiImage>(),
               &world.CreateObject("Titulo", &o.transform()).AddComponent<UiText>(),
               &world.CreateObject("Requisito", &o.transform()).AddComponent<UiText>()};
        t.fondo->color = fondo;
        t.titulo->color = titulo;
        t.requisito->color = requisito;
        t.logro->imagenFondo = t.fondo;
        t.logro->textoTitulo = t.titulo;
        t.logro->textoRequisito = t.requisito;
        t.logro->colorFondoDesbloqueado = Color(0.9f, 0.7f, 0.1f, 1);
        return t;
    }
};

TEST_F(PantallaLogrosTest, AStripShowsUnlockedInItsColoursAndLockedExactlyInItsOwn) {
    GameObject& panel = world.CreateObject("Panel");
    const Color fondo(0.2f, 0.2f, 0.25f, 0.9f), titulo(0.6f, 0.6f, 0.6f, 1), requisito(0.4f, 0.4f, 0.45f, 1);
    Tira t = NuevaTira(panel, "Tira", fondo, titulo, requisito);
    t.logro->colorTextoDesbloqueado = Color(1, 0.95f, 0.8f, 1);
    t.logro->ActualizarEstado(true);
    EXPECT_EQ(t.fondo->color, Color(0.9f, 0.7f, 0.1f, 1));
    EXPECT_EQ(t.titulo->color, Color(1, 0.95f, 0.8f, 1));
    EXPECT_EQ(t.requisito->color, Color(1, 0.95f, 0.8f, 1));
    t.logro->ActualizarEstado(false);
    EXPECT_EQ(t.fondo->color, fondo);
    EXPECT_EQ(t.titulo->color, titulo);
    EXPECT_EQ(t.requisito->color, requisito);
    // The colours are remembered once: unlocked twice and locked again still gives the scene's own.
    t.logro->ActualizarEstado(true);
    t.logro->ActualizarEstado(true);
    t.logro->ActualizarEstado(false);
    EXPECT_EQ(t.fondo->color, fondo);
    // The unlocked text colour is white unless the scene says otherwise.
    EXPECT_EQ(UI_Logro().colorTextoDesbloqueado, Color::White());
}

// Each time the panel is shown, its eight strips read their flags from the store, in order; a value
// other than 1 shows locked; without a manager the saved state still shows.
TEST_F(PantallaLogrosTest, ThePanelReadsEveryFlagEachTimeItIsShown) {
    GameObject& panel = world.CreateObject("PanelLogros");
    panel.SetActive(false);
    const Color fondo(0.1f, 0.1f, 0.1f, 1), texto(0.5f, 0.5f, 0.5f, 1);
    std::vector<Tira> tiras;
    for (std::string_view clave : kLogros)
        tiras.push_back(NuevaTira(panel, std::string(clave), fondo, texto, texto));
    ControladorMenuLogros& c = panel.AddComponent<ControladorMenuLogros>();
    c.uiLogroCualquiera = tiras[0].logro;
    c.uiLogroDificil = tiras[1].logro;
    c.uiLogroExtremo = tiras[2].logro;
    c.uiLogroSpeedrun = tiras[3].logro;
    c.uiLogroSinMorir = tiras[4].logro;
    c.uiLogroMuertes25 = tiras[5].logro;
    c.uiLogroMuertes50 = tiras[6].logro;
    c.uiLogroMuertes100 = tiras[7].logro;
    Step();

    Preferences::Global().SetInt(C::LOGRO_EXTREMO, 1);
    Preferences::Global().SetInt(C::LOGRO_MUERTES_50, 1);
    Preferences::Global().SetInt(C::LOGRO_SPEEDRUN, 2);  // not 1: locked
    panel.SetActive(true);
    for (std::size_t i = 0; i < tiras.size(); ++i) {
        const bool abierto = kLogros[i] == C::LOGRO_EXTREMO || kLogros[i] == C::LOGRO_MUERTES_50;
        EXPECT_EQ(tiras[i].fondo->color == fondo, !abierto) << kLogros[i];
    }

    // Shown again after a wipe: all locked, in their own colours.
    panel.SetActive(false);
    for (std::string_view clave : kLogros)
        Preferences::Global().DeleteKey(clave);
    panel.SetActive(true);
    for (std::size_t i = 0; i < tiras.size(); ++i) {
        EXPECT_EQ(tiras[i].fondo->color, fondo) << kLogros[i];
        EXPECT_EQ(tiras[i].titulo->color, texto) << kLogros[i];
    }
    EXPECT_FALSE(ManejadorDeLogros::Instancia) << "no manager was needed";
}

}  // namespace
