// The language manager: lookups, the language remembered between launches, labels that follow a
// language change (hidden ones too), the manager that outlives scene loads, and the table as scene data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "localisation/ManejadorIdiomas.h"
#include "localisation/PuenteIdioma.h"
#include "localisation/TextoLocalizable.h"
#include "platform/core/Preferences.h"
#include "platform/scene/FieldJson.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"
#include "platform/ui/UiText.h"

using namespace platform;
using namespace desvelo;
using ::testing::HasSubstr;

namespace {

// The answer expected of ObtenerTexto when no term has both the asked key and a text at the
// current language index.
constexpr const char* kFaltante = "MISSING_KEY";

// A small table, placed the way the real scenes place theirs.
constexpr const char* kTabla = R"(
[@Idiomas]
[@Idiomas:ManejadorIdiomas]
tablaTraducciones = [
    [SALUDO, "Hola", "Hello"],
    [ADIOS, "Adiós", "Bye"]
]
)";

// The label comes before the manager, so it is created while there is no manager yet.
constexpr const char* kEscenaUno = R"(
[!include Idiomas]
[Etiqueta]
[Etiqueta:UiText]
text = "sin traducir"
[Etiqueta:TextoLocalizable]
claveTraduccion = SALUDO
[Sistemas]
[Sistemas/Otro]
[Sistemas/Idiomas]
template = @Idiomas
)";

// A scene that brings its own manager with a different table.
constexpr const char* kEscenaDos = R"(
[Etiqueta]
[Etiqueta:UiText]
[Etiqueta:TextoLocalizable]
claveTraduccion = SALUDO
[Sistemas]
[Sistemas/Idiomas]
[Sistemas/Idiomas:ManejadorIdiomas]
tablaTraducciones = [[SALUDO, "Buenas", "Hi there"]]
)";

// A menu: a panel on screen, one that was shown and then hidden, one hidden from the start.
constexpr const char* kEscenaMenu = R"(
[!include Idiomas]
[Sistemas]
[Sistemas/Idiomas]
template = @Idiomas
[Visible]
[Visible:UiText]
[Visible:TextoLocalizable]
claveTraduccion = SALUDO
[Escondido]
[Escondido/Etiqueta]
[Escondido/Etiqueta:UiText]
[Escondido/Etiqueta:TextoLocalizable]
claveTraduccion = ADIOS
[Nunca]
active = false
[Nunca/Etiqueta]
[Nunca/Etiqueta:UiText]
[Nunca/Etiqueta:TextoLocalizable]
claveTraduccion = ADIOS
[BotonIngles]
[BotonIngles:PuenteIdioma]
)";

// Every scene the tests share is registered in SetUp but none is loaded there. A test can
// therefore fill the preferences first and load afterwards, which matters because the manager
// picks up the saved language while its scene loads.
class ManejadorIdiomasTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        // The preference store is global to the process. Starting from an empty one keeps a
        // language saved by an earlier test from deciding which text this one sees.
        Preferences::OpenGlobal({});
        // The name must stay "Idiomas": the scenes Uno and Menu pull this table in with an include
        // of that name.
        world.AddSceneText("Idiomas", kTabla);
        world.AddSceneText("Uno", kEscenaUno);
        world.AddSceneText("Dos", kEscenaDos);
        world.AddSceneText("Menu", kEscenaMenu);
    }
    // Lets go of a store that a test opened on a file in its own temporary directory, which has
    // gone out of scope by now.
    void TearDown() override { Preferences::OpenGlobal({}); }

    // For a path that leads nowhere it returns a marker with the path in it, so the comparison
    // fails with a readable message. An object that is found has to carry a UiText.
    std::string TextoDe(std::string_view path) {
        GameObject* object = world.Find(path);
        if (!object) return "<no object " + std::string(path) + ">";
        return object->GetComponent<UiText>()->text;
    }
};

// A language is an index into the texts that follow the key, counted from 0. A term with the right
// key but no text at that index does not end the search: later terms with the same key are still
// tried.
TEST_F(ManejadorIdiomasTest, LookupTakesTheFirstTermWithATextForTheLanguage) {
    // In the scene file "\\n" is a backslash and an n; "\n" is already a line break.
    world.AddSceneText("Busqueda", R"(
[Idiomas]
[Idiomas:ManejadorIdiomas]
tablaTraducciones = [
    [DOBLE, "primero 0", "primero 1"],
    [DOBLE, "segundo 0", "segundo 1", "segundo 2"],
    [SOLO, "solo 0"],
    [LINEAS, "uno\\ndos\\ntres"],
    [REAL, "uno\ndos"],
    [OTRAS, "barra \\N y \\t quedan"],
    [VACIO, ""]
]
)");
    world.LoadSceneNow("Busqueda");
    // The manager has put itself in Instancia by the time LoadSceneNow returns, so no Step is
    // needed before using it.
    ManejadorIdiomas& manejador = *ManejadorIdiomas::Instancia;

    struct Caso {
        int idioma;
        const char* clave;
        std::string esperado;
    };
    // Two edges are easy to break here. An empty text is still a text, so VACIO answers "" and not
    // the missing-key marker; and -1 is out of range and gives the marker, it does not count back
    // from the end.
    const Caso casos[] = {
        {0, "DOBLE", "primero 0"}, {1, "DOBLE", "primero 1"},
        {2, "DOBLE", "segundo 2"},  // the first term has no third text: the second one answers
        {3, "DOBLE", kFaltante},   {0, "SOLO", "solo 0"},
        {1, "SOLO", kFaltante},    {-1, "SOLO", kFaltante},
        {0, "doble", kFaltante},  // keys are case-sensitive
        {0, "DOBLE ", kFaltante},  {0, "NADA", kFaltante},
        {0, "", kFaltante},        {0, "LINEAS", "uno\ndos\ntres"},
        {0, "REAL", "uno\ndos"},   {0, "OTRAS", "barra \\N y \\t quedan"},
        {0, "VACIO", ""},
    };
    for (const Caso& c : casos) {
        // Set on the field and not through CambiarIdioma, so odd indexes such as -1 and 3 reach
        // the lookup untouched and nothing is saved or rewritten between cases.
        manejador.idiomaActual = c.idioma;
        EXPECT_EQ(manejador.ObtenerTexto(c.clave), c.esperado) << c.clave << " in language " << c.idioma;
    }
}

TEST_F(ManejadorIdiomasTest, SavedLanguageIsInPlaceBeforeTheFirstScenesLabelsAreWritten) {
    struct Caso {
        int guardado;  // -1: never saved
        std::string esperado;
    };
    // Language 4 is beyond the two texts of each term. The stored index is kept as it is, and the
    // label shows the missing-key marker instead of falling back to language 0.
    for (const Caso& c : {Caso{-1, "Hola"}, Caso{0, "Hola"}, Caso{1, "Hello"}, Caso{4, kFaltante}}) {
        SCOPED_TRACE(c.guardado);
        Preferences::OpenGlobal({});
        if (c.guardado >= 0) Preferences::Global().SetInt(ManejadorIdiomas::KEY_IDIOMA, c.guardado);
        // Declared inside the loop so that this world and its manager are destroyed before the
        // next case loads; Instancia is static, and a manager that finds it taken removes itself.
        World launch;
        launch.AddSceneText("Idiomas", kTabla);
        launch.AddSceneText("Uno", kEscenaUno);
        launch.LoadSceneNow("Uno");
        ASSERT_TRUE(ManejadorIdiomas::Instancia);
        EXPECT_EQ(ManejadorIdiomas::Instancia->idiomaActual, c.guardado < 0 ? 0 : c.guardado);
        // The label was created before the manager; the scene-loaded rewrite reaches it.
        EXPECT_EQ(launch.Find("Etiqueta")->GetComponent<UiText>()->text, c.esperado);
    }
}

TEST_F(ManejadorIdiomasTest, LanguageButtonRewritesEveryLabelShownOrHiddenAndSavesTheChoice) {
    // A store on a real file lets the end of the test open that file a second time and see what
    // was written to it.
    testsupport::TempDir dir;
    const auto file = dir.path / "prefs.json";
    Preferences::OpenGlobal(file);
    world.LoadSceneNow("Menu");
    Step();
    EXPECT_EQ(TextoDe("Visible"), "Hola");
    EXPECT_EQ(TextoDe("Escondido/Etiqueta"), "Adiós");
    // This label has already been active once, unlike the one under Nunca, whose panel is loaded
    // inactive. The two reach the new language by different ways, so both are checked.
    world.Find("Escondido")->SetActive(false);

    // The button's binding reaches the bridge by name, with the button's index.
    OperationRef boton;
    // Fills boton when the bridge has an operation of that name. It is an ASSERT because the
    // invoke below needs a filled reference.
    ASSERT_TRUE(FindOperation(*world.Find("BotonIngles")->GetComponent<PuenteIdioma>(),
                              "BotonSeleccionarIdioma", boton));
    EXPECT_EQ(boton.arg, ArgKind::Int);
    // The choice is passed in each form a binding can carry. The operation takes an Int, so it
    // gets index 1, the second text of each term: "Hello" and "Bye".
    boton.invoke(1, 1.0f, true, "1");

    EXPECT_EQ(ManejadorIdiomas::Instancia->idiomaActual, 1);
    EXPECT_EQ(TextoDe("Visible"), "Hello");
    EXPECT_EQ(TextoDe("Escondido/Etiqueta"), "Bye") << "rewritten while its panel is hidden";
    world.Find("Escondido")->SetActive(true);
    EXPECT_EQ(TextoDe("Escondido/Etiqueta"), "Bye");
    world.Find("Nunca")->SetActive(true);
    EXPECT_EQ(TextoDe("Nunca/Etiqueta"), "Bye") << "a panel shown for the first time";

    // A second store read from the file, so a value held only in the global store's memory would
    // not pass. The default of -1 stands for a key that was never written.
    Preferences guardadas(file);
    EXPECT_EQ(guardadas.GetInt(ManejadorIdiomas::KEY_IDIOMA, -1), 1) << "written and saved at once";
}

TEST_F(ManejadorIdiomasTest, LabelShownAgainCatchesUpWithALanguageSetWhileItWasAway) {
    world.LoadSceneNow("Menu");
    world.Find("Escondido")->SetActive(false);
    // Set directly: no rewrite of the scene happens, so only showing the label can catch up.
    ManejadorIdiomas::Instancia->idiomaActual = 1;
    world.Find("Escondido")->SetActive(true);
    EXPECT_EQ(TextoDe("Escondido/Etiqueta"), "Bye");
    // The label that stayed on screen keeps the old language. This shows that nothing rewrote the
    // scene, so "Bye" above can only come from the label being shown again.
    EXPECT_EQ(TextoDe("Visible"), "Hola");
}

TEST_F(ManejadorIdiomasTest, ManagerOutlivesSceneLoadsAndALaterOneRemovesItself) {
    world.LoadSceneNow("Uno");
    Step();
    // Kept to compare identity after later loads: the very same manager must still be in place,
    // not one that looks alike.
    ManejadorIdiomas* primero = ManejadorIdiomas::Instancia.Get();
    ASSERT_NE(primero, nullptr);
    // A Ref turns false once its object is destroyed, so it can still be tested after the load
    // that removes the object.
    Ref<GameObject> hermano(world.Find("Sistemas/Otro"));
    primero->CambiarIdioma(1);

    world.LoadSceneNow("Dos");
    EXPECT_EQ(ManejadorIdiomas::Instancia.Get(), primero);
    EXPECT_EQ(primero->idiomaActual, 1);
    EXPECT_EQ(world.FindObjectsOfType<ManejadorIdiomas>(true).size(), 1u);
    EXPECT_EQ(world.Find("Sistemas/Idiomas"), nullptr) << "the newcomer removed its own object";
    EXPECT_NE(world.Find("Sistemas"), nullptr) << "and nothing else";
    EXPECT_FALSE(hermano) << "the first scene's other systems did not come along with the manager";
    // The newcomer's table would give "Hi there" for this key at index 1, so "Hello" proves which
    // table answered.
    EXPECT_EQ(TextoDe("Etiqueta"), "Hello") << "the new scene's labels use the surviving table";

    Step();
    // The second copy of this scene has the same table as the survivor, so the text cannot tell
    // them apart; the pointer comparison does.
    world.LoadSceneNow("Uno");
    EXPECT_EQ(ManejadorIdiomas::Instancia.Get(), primero);
    EXPECT_EQ(TextoDe("Etiqueta"), "Hello");
}

TEST_F(ManejadorIdiomasTest, WithoutAManagerLabelsKeepTheirTextAndLanguageButtonsDoNothing) {
    world.AddSceneText("Sin", R"(
[Etiqueta]
[Etiqueta:UiText]
text = "tal cual"
[Etiqueta:TextoLocalizable]
claveTraduccion = SALUDO
[Boton]
[Boton:PuenteIdioma]
)");
    world.LoadSceneNow("Sin");
    world.Find("Boton")->GetComponent<PuenteIdioma>()->BotonSeleccionarIdioma(1);
    // Called by hand as well as by the load, because a label must check for a manager whenever it
    // is rewritten and not just when it first appears.
    world.Find("Etiqueta")->GetComponent<TextoLocalizable>()->ActualizarTexto();
    EXPECT_EQ(TextoDe("Etiqueta"), "tal cual");
    // The bridge writes no preference of its own: without a manager the choice is dropped, not
    // kept for later.
    EXPECT_FALSE(Preferences::Global().HasKey(ManejadorIdiomas::KEY_IDIOMA));
}

TEST_F(ManejadorIdiomasTest, LabelWithoutATextWidgetDoesNotStopTheOthers) {
    // Suelta has a key but no UiText and stands before Etiqueta, so a rewrite that gave up at the
    // first label would leave the second one in the old language.
    world.AddSceneText("SinWidget", R"(
[!include Idiomas]
[Sistemas]
[Sistemas/Idiomas]
template = @Idiomas
[Suelta]
[Suelta:TextoLocalizable]
claveTraduccion = SALUDO
[Etiqueta]
[Etiqueta:UiText]
[Etiqueta:TextoLocalizable]
claveTraduccion = SALUDO
)");
    world.LoadSceneNow("SinWidget");
    ManejadorIdiomas::Instancia->CambiarIdioma(1);
    EXPECT_EQ(TextoDe("Etiqueta"), "Hello");
}

TEST_F(ManejadorIdiomasTest, BadTermInTheSceneNamesTheFileLineAndEntry) {
    struct Caso {
        const char* valor;
        const char* donde;
    };
    // Positions count from 0 and nest: the outer one is the term, the inner one the place within
    // it, with the key at 0. In the second case the list around "Adiós" is place 1 of term 1,
    // hence "item 1: item 1".
    const Caso casos[] = {
        {"[SALUDO, \"Hola\"]", "item 0: expected a list"},  // a term not wrapped in its own list
        {"[[SALUDO, \"Hola\"], [ADIOS, [\"Adiós\"]]]", "item 1: item 1: expected a text"},
        {"[[SALUDO, \"Hola\"], 7]", "item 1: expected a list"},
        {"SALUDO", "expected a list"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        World w;
        w.AddSceneText("Mala", std::string("[Idiomas]\n[Idiomas:ManejadorIdiomas]\n\ntablaTraducciones = ") +
                                   c.valor + "\n");
        try {
            w.LoadSceneNow("Mala");
            // Reached only when the load does not throw; without it a bad table that was accepted
            // would pass unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const SceneDataError& e) {
            EXPECT_THAT(e.what(), HasSubstr("Mala.scene:4:"));
            EXPECT_THAT(e.what(), HasSubstr("'ManejadorIdiomas'"));
            EXPECT_THAT(e.what(), HasSubstr("'tablaTraducciones'"));
            EXPECT_THAT(e.what(), HasSubstr(c.donde));
        }
    }
}

TEST_F(ManejadorIdiomasTest, TableDumpsAsTheListsItWasWrittenWithAndReadsBack) {
    world.AddSceneText("Dump", R"(
[Idiomas]
[Idiomas:ManejadorIdiomas]
tablaTraducciones = [[LBL_DIA, "Día {0}", "Day {0}"], [SOLO_CLAVE], [NUM, 3, "a, b"]]
)");
    world.LoadSceneNow("Dump");
    ManejadorIdiomas& manejador = *ManejadorIdiomas::Instancia;
    auto tabla = testsupport::FieldValue<std::vector<TerminoTraduccion>>(manejador, "tablaTraducciones");
    // The value is handed over as its type description plus its address. Each term becomes a flat
    // list, key first, and the unquoted 3 comes out as the text "3" because a term holds nothing
    // but texts.
    const nlohmann::json dumped = ToJson({&FieldTypeOf<std::vector<TerminoTraduccion>>(), &tabla});
    EXPECT_EQ(dumped, nlohmann::json::parse(R"([["LBL_DIA", "Día {0}", "Day {0}"], ["SOLO_CLAVE"],
                                                 ["NUM", "3", "a, b"]])"));

    std::vector<TerminoTraduccion> leida;
    std::string error;
    ASSERT_TRUE(AssignFromJson({&FieldTypeOf<std::vector<TerminoTraduccion>>(), &leida}, dumped, {}, error))
        << error;
    // An ASSERT, since the lines below index three terms. The comma inside "a, b" must not have
    // split that text in two.
    ASSERT_EQ(leida.size(), 3u);
    EXPECT_EQ(leida[0].clave, "LBL_DIA");
    EXPECT_EQ(leida[0].textos, (std::vector<std::string>{"Día {0}", "Day {0}"}));
    EXPECT_EQ(leida[1].clave, "SOLO_CLAVE");
    EXPECT_TRUE(leida[1].textos.empty());
    EXPECT_EQ(leida[2].textos, (std::vector<std::string>{"3", "a, b"}));
}

}  // namespace
