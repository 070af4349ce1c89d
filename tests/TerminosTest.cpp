// The game's term table against the scenes: every key a scene shows or hands to the message line has
// a text in both languages, and the keys the code asks for by name are all there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "localisation/ManejadorIdiomas.h"
#include "localisation/TextoLocalizable.h"
#include "platform/audio/AudioClips.h"
#include "platform/core/Preferences.h"
#include "platform/core/Text.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;
using namespace desvelo;

namespace {

constexpr int kIdiomas = 2;  // 0 Spanish, 1 English
const char* const kNombreIdioma[kIdiomas] = {"Spanish", "English"};

const std::filesystem::path kEscenas = DESVELO_SCENES_DIR;

// The scene files name generated textures, meshes and sounds; load them as the game does.
void CargarRecursos() {
    static bool cargados = false;
    if (cargados) return;
    cargados = true;
    const std::filesystem::path recursos = DESVELO_ASSETS_DIR;
    if (!std::filesystem::is_directory(recursos)) return;
    Textures::LoadDirectory(recursos / "textures");
    Meshes::LoadDirectory(recursos / "meshes");
    AudioClips::LoadDirectory(recursos / "sounds");
}

std::vector<std::string> Escenas() {
    std::vector<std::string> nombres;
    for (const auto& entrada : std::filesystem::directory_iterator(kEscenas))
        if (entrada.path().extension() == ".scene") nombres.push_back(entrada.path().stem().string());
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

// Where a key was found, for the failure message.
struct Uso {
    std::string escena, objeto, componente, campo;
};

// A key is any text field named "clave..." (labels, error and pick-up messages, difficulty
// descriptions) and an item's name key.
bool EsCampoDeClave(std::string_view campo) {
    return campo.starts_with("clave") || campo == "nombreItem";
}

void ReunirClaves(const std::string& escena, GameObject& objeto, std::multimap<std::string, Uso>& claves) {
    for (const auto& componente : objeto.Components()) {
        ForEachField(*componente, [&](std::string_view campo, FieldRef ref, FieldRole role) {
            if (role != FieldRole::Setting || !EsCampoDeClave(campo)) return false;
            Uso uso{escena, objeto.Path(), std::string(componente->TypeName()), std::string(campo)};
            if (ref.type->kind == FieldKind::String) {
                claves.emplace(*static_cast<const std::string*>(ref.value), uso);
            } else if (ref.type->kind == FieldKind::List && ref.type->element->kind == FieldKind::String) {
                for (const std::string& clave : *static_cast<const std::vector<std::string>*>(ref.value))
                    claves.emplace(clave, uso);
            }
            return false;
        });
    }
    for (Transform* hijo : objeto.transform().Children())
        ReunirClaves(escena, hijo->gameObject(), claves);
}

class TerminosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Preferences::OpenGlobal({});
        CargarRecursos();
        tabla.SetSceneDirectory(kEscenas);
        tabla.LoadSceneNow("Idiomas");
        GameObject* plantilla = tabla.Find("@Idiomas");
        ASSERT_NE(plantilla, nullptr) << "Idiomas.scene holds the template @Idiomas";
        manejador = plantilla->GetComponent<ManejadorIdiomas>();
        ASSERT_NE(manejador, nullptr);
    }
    void TearDown() override { Preferences::OpenGlobal({}); }

    // The text a player would read, or "MISSING_KEY".
    std::string Texto(std::string_view clave, int idioma) {
        manejador->idiomaActual = idioma;
        return manejador->ObtenerTexto(clave);
    }
    bool TieneTexto(std::string_view clave, int idioma) {
        std::string texto = Texto(clave, idioma);
        return texto != ManejadorIdiomas::TEXTO_FALTANTE &&
               texto.find_first_not_of(" \t\n") != std::string::npos;
    }

    World tabla;
    ManejadorIdiomas* manejador = nullptr;
};

TEST_F(TerminosTest, EveryTermHasAKeyOnceAndATextInEachLanguage) {
    ASSERT_FALSE(manejador->tablaTraducciones.empty());
    std::set<std::string> vistas;
    for (const TerminoTraduccion& termino : manejador->tablaTraducciones) {
        SCOPED_TRACE(termino.clave);
        EXPECT_FALSE(termino.clave.empty());
        EXPECT_EQ(termino.clave.find_first_of(" \t\n\""), std::string::npos) << "keys are single words";
        EXPECT_TRUE(vistas.insert(termino.clave).second) << "a second term with this key would never be read";
        EXPECT_EQ(termino.textos.size(), static_cast<std::size_t>(kIdiomas));
        for (int idioma = 0; idioma < kIdiomas; ++idioma)
            EXPECT_TRUE(TieneTexto(termino.clave, idioma)) << "no " << kNombreIdioma[idioma] << " text";
    }
}

TEST_F(TerminosTest, KeysTheCodeAsksForByNameAreAllThere) {
    const char* const claves[] = {
        // the run
        "LBL_DIA", "LBL_TIEMPO",
        // default messages of the locks, puzzles and on-the-spot objects
        "MSG_FALTA_LLAVE", "MSG_NECESITA_HACHA", "MSG_FALTA_FUSIBLE", "MSG_FALTA_TARJETA",
        "MSG_FALTA_ENERGIA", "MSG_FALTA_VALVULA", "MSG_NECESITA_LLAVE", "MSG_FALTA_PIEZA_RELOJ",
        "MSG_FALTA_LIBRO",
        // an item the scene left with its default keys
        "CLAVE_DEL_ITEM", "CLAVE_MENSAJE",
        // every item: its name in the backpack and its pick-up line
        "ITEM_LLAVE_ORO", "MSG_RECOGER_LLAVE_ORO", "ITEM_HACHA_ROMPEDORA", "MSG_RECOGER_HACHA_ROMPEDORA",
        "ITEM_FUSIBLE", "MSG_RECOGER_FUSIBLE", "ITEM_TARJETA_FINAL", "MSG_RECOGER_TARJETA_FINAL",
        "ITEM_VALVULA_ROJA", "MSG_RECOGER_VALVULA_ROJA", "ITEM_LIBRO_ROJO", "MSG_RECOGER_LIBRO_ROJO",
        "ITEM_ENGRANAJE_RELOJ", "MSG_RECOGER_ENGRANAJE_RELOJ", "ITEM_LLAVE_MAESTRA",
        "MSG_RECOGER_LLAVE_MAESTRA",
        // the difficulty panel, easy to extreme
        "LBL_DESCRIPCION_FACIL", "LBL_DESCRIPCION_NORMAL", "LBL_DESCRIPCION_DIFICIL",
        "LBL_DESCRIPCION_EXTREMO",
        // the test level's controls and pause menu
        "LBL_MOCHILA", "LBL_SOLTAR", "LBL_PAUSA", "LBL_REANUDAR", "LBL_SALIR",
        // the achievements screen
        "LBL_LOGRO_CUALQUIERA_TITULO", "LBL_LOGRO_DIFICIL_TITULO", "LBL_LOGRO_EXTREMO_TITULO",
        "LBL_LOGRO_SPEEDRUN_TITULO", "LBL_LOGRO_SIN_MORIR_TITULO", "LBL_LOGRO_MUERTES_25_TITULO",
        "LBL_LOGRO_MUERTES_50_TITULO", "LBL_LOGRO_MUERTES_100_TITULO", "LBL_LOGRO_CUALQUIERA_REQUISITO",
        "LBL_LOGRO_DIFICIL_REQUISITO", "LBL_LOGRO_EXTREMO_REQUISITO", "LBL_LOGRO_SPEEDRUN_REQUISITO",
        "LBL_LOGRO_SIN_MORIR_REQUISITO", "LBL_LOGRO_MUERTES_25_REQUISITO", "LBL_LOGRO_MUERTES_50_REQUISITO",
        "LBL_LOGRO_MUERTES_100_REQUISITO"};
    for (const char* clave : claves)
        for (int idioma = 0; idioma < kIdiomas; ++idioma)
            EXPECT_TRUE(TieneTexto(clave, idioma)) << clave << " has no " << kNombreIdioma[idioma] << " text";
}

TEST_F(TerminosTest, DayTitleTakesTheDayNumberInEveryLanguage) {
    for (int idioma = 0; idioma < kIdiomas; ++idioma) {
        std::string formato = Texto("LBL_DIA", idioma);
        EXPECT_NE(formato.find("{0}"), std::string::npos) << kNombreIdioma[idioma] << ": " << formato;
        std::string titulo = Text::Format(formato, "3");
        EXPECT_NE(titulo.find('3'), std::string::npos) << titulo;
        EXPECT_EQ(titulo.find('{'), std::string::npos) << titulo;
    }
    EXPECT_EQ(Text::Format(Texto("LBL_DIA", 0), "2"), "Día 2");
}

TEST_F(TerminosTest, EveryKeyASceneUsesHasATextInEachLanguage) {
    std::multimap<std::string, Uso> claves;
    for (const std::string& escena : Escenas()) {
        SCOPED_TRACE(escena);
        World mundo;
        mundo.SetSceneDirectory(kEscenas);
        try {
            mundo.LoadSceneNow(escena);
        } catch (const std::exception& e) {
            ADD_FAILURE() << escena << " does not load: " << e.what();
            continue;
        }
        for (GameObject* raiz : mundo.LiveRoots())
            ReunirClaves(escena, *raiz, claves);
        for (GameObject* raiz : mundo.TemplateRoots())
            ReunirClaves(escena, *raiz, claves);
    }
    for (const auto& [clave, uso] : claves)
        for (int idioma = 0; idioma < kIdiomas; ++idioma)
            EXPECT_TRUE(TieneTexto(clave, idioma))
                << "\"" << clave << "\" (" << uso.escena << ": " << uso.objeto << ", " << uso.componente
                << "." << uso.campo << ") has no " << kNombreIdioma[idioma] << " text";
}

TEST_F(TerminosTest, BootMenuAndGameScenesEachPlaceTheLanguageManager) {
    for (const char* escena : {"Arranque", "Menu_Principal", "Juego"}) {
        SCOPED_TRACE(escena);
        World mundo;
        mundo.SetSceneDirectory(kEscenas);
        mundo.LoadSceneNow(escena);
        ASSERT_TRUE(ManejadorIdiomas::Instancia) << escena << " has no language manager";
        EXPECT_EQ(ManejadorIdiomas::Instancia->tablaTraducciones.size(), manejador->tablaTraducciones.size())
            << "it is the shared table, not a copy of its own";
    }
}

}  // namespace
