// The game's term table against the scenes: every key a scene shows or hands to the message line has
// a text in both languages, the keys the code asks for by name are all there, every item says its
// pick-up line, English is spelt one way and the achievements name the menu's difficulties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "interaction/Interactuable.h"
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

// The scenes the game opens: a file another one includes is a part of those (Partida needs its level's
// presets), and is checked through them.
std::vector<std::string> Escenas() {
    std::vector<std::string> nombres;
    std::set<std::string> incluidas;
    const std::regex include(R"(^\[!include\s+(\w+)\]\s*$)");
    for (const auto& entrada : std::filesystem::directory_iterator(kEscenas)) {
        if (entrada.path().extension() != ".scene") continue;
        nombres.push_back(entrada.path().stem().string());
        std::ifstream archivo(entrada.path());
        std::smatch m;
        for (std::string linea; std::getline(archivo, linea);)
            if (std::regex_match(linea, m, include)) incluidas.insert(m[1]);
    }
    std::erase_if(nombres, [&](const std::string& n) { return incluidas.count(n) > 0; });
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
        "MSG_FALTA_LIBRO", "MSG_PUERTA_ELECTRONICA",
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
        "LBL_LOGRO_MUERTES_100_REQUISITO",
        // the captions of the monster's sounds, and the sides they come from
        "SUB_FORMATO", "SUB_PASOS", "SUB_PASOS_CORRIENDO", "SUB_RESPIRACION", "SUB_GRITO", "SUB_PUERTA",
        "SUB_VIDRIO", "SUB_IZQUIERDA", "SUB_DERECHA", "SUB_DELANTE", "SUB_DETRAS"};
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
    for (const char* escena : {"Arranque", "Menu_Principal", "Juego", "Pruebas"}) {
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

namespace {

// The words of a text: runs of letters (any non-ASCII byte counts as one, so "Difícil" is one word).
std::vector<std::string> Palabras(const std::string& texto) {
    std::vector<std::string> palabras;
    std::string actual;
    for (char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u) || u >= 0x80 || (c == '\'' && !actual.empty())) {
            actual += c;
        } else if (!actual.empty()) {
            palabras.push_back(actual);
            actual.clear();
        }
    }
    if (!actual.empty()) palabras.push_back(actual);
    for (std::string& p : palabras)
        while (!p.empty() && p.back() == '\'')
            p.pop_back();
    return palabras;
}

std::string Minusculas(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// British spellings, by the word or by the stem the American spelling changes.
bool EsOrtografiaBritanica(const std::string& palabraOriginal) {
    const std::string w = Minusculas(palabraOriginal);
    static const std::set<std::string> palabras = {
        "grey",     "greys",     "greyish",   "centre",     "centres",   "centred",    "metre",
        "metres",   "theatre",   "litre",     "litres",     "fibre",     "calibre",    "sombre",
        "spectre",  "lustre",    "meagre",    "manoeuvre",  "defence",   "offence",    "licence",
        "pretence", "catalogue", "programme", "programmes", "tyre",      "tyres",      "aluminium",
        "plough",   "cheque",    "mould",     "mouldy",     "sceptical", "aeroplane",  "pyjamas",
        "whilst",   "amongst",   "travelled", "travelling", "traveller", "cancelled",  "cancelling",
        "labelled", "labelling", "modelled",  "fuelled",    "levelled",  "marvellous", "jewellery",
        "woollen",  "enrol",     "fulfil",    "skilful",    "wilful",    "practise",   "practised",
        "storey",   "storeys",   "kerb",      "gaol"};
    if (palabras.count(w)) return true;
    // -our where American has -or: colour, honour, behaviour, favourite, ...
    static const std::set<std::string> nuestros = {"our",    "your",  "four",  "hour",   "pour",
                                                   "tour",   "flour", "sour",  "devour", "contour",
                                                   "detour", "scour", "amour", "velour", "dour"};
    for (const std::string sufijo : {"", "s", "ed", "ing", "ful", "less", "able", "ite", "ites", "ably"}) {
        if (w.size() <= sufijo.size() + 3 || !w.ends_with(sufijo)) continue;
        const std::string raiz = w.substr(0, w.size() - sufijo.size());
        if (raiz.ends_with("our") && !nuestros.count(raiz)) return true;
    }
    // -ise and -yse where American has -ize and -yze.
    static const char* const raices[] = {
        "realis",     "recognis",    "organis",   "apologis",  "memoris",    "minimis",    "maximis",
        "prioritis",  "finalis",     "customis",  "visualis",  "categoris",  "authoris",   "criticis",
        "summaris",   "utilis",      "specialis", "stabilis",  "synchronis", "initialis",  "optimis",
        "familiaris", "characteris", "sympathis", "agonis",    "terroris",   "tantalis",   "paralys",
        "analys",     "catalys",     "energis",   "immobilis", "neutralis",  "personalis", "emphasis"};
    for (const char* raiz : raices)
        for (const char* fin : {"e", "es", "ed", "ing", "ation", "ations"})
            if (w == std::string(raiz) + fin) return true;
    return false;
}

// One spelling throughout: a player reads American English, "color" and never "colour".
TEST_F(TerminosTest, EnglishTextsAreSpeltTheAmericanWay) {
    // The check itself, on words a translator might write.
    for (const char* britanica : {"colour", "Colours", "favourite", "behaviour", "centre", "grey", "realise",
                                  "paralysed", "travelling"})
        EXPECT_TRUE(EsOrtografiaBritanica(britanica)) << britanica;
    for (const char* bien : {"color", "your", "hour", "four", "tour", "rise", "promise", "noise", "surprise",
                             "otherwise", "center", "gray", "traveling", "Flashlight"})
        EXPECT_FALSE(EsOrtografiaBritanica(bien)) << bien;

    constexpr int kIngles = 1;
    for (const TerminoTraduccion& termino : manejador->tablaTraducciones) {
        if (termino.textos.size() <= kIngles) continue;
        for (const std::string& palabra : Palabras(termino.textos[kIngles]))
            EXPECT_FALSE(EsOrtografiaBritanica(palabra))
                << termino.clave << ": \"" << palabra << "\" is British; write it the American way";
    }
}

// An achievement that asks for a difficulty names it as the difficulty panel's button does, in each
// language; no achievement names one the menu does not have ("Extrema" for a button "Extremo").
TEST_F(TerminosTest, AchievementsNameTheDifficultiesAsTheMenuButtonsDo) {
    const char* const botones[] = {"LBL_FACIL", "LBL_NORMAL", "LBL_DIFICIL", "LBL_EXTREMO"};
    // The achievement that asks for a difficulty, and the button it names.
    const std::pair<const char*, const char*> piden[] = {{"LBL_LOGRO_DIFICIL_REQUISITO", "LBL_DIFICIL"},
                                                         {"LBL_LOGRO_EXTREMO_REQUISITO", "LBL_EXTREMO"}};
    for (int idioma = 0; idioma < kIdiomas; ++idioma) {
        SCOPED_TRACE(kNombreIdioma[idioma]);
        std::set<std::string> nombres;
        for (const char* boton : botones)
            nombres.insert(Texto(boton, idioma));
        for (const auto& [logro, boton] : piden) {
            const std::vector<std::string> palabras = Palabras(Texto(logro, idioma));
            EXPECT_TRUE(std::find(palabras.begin(), palabras.end(), Texto(boton, idioma)) != palabras.end())
                << logro << " (\"" << Texto(logro, idioma) << "\") does not name the button \""
                << Texto(boton, idioma) << "\"";
        }
        // A word that begins like a difficulty's name (all of it but its last letter) but is not one.
        for (const TerminoTraduccion& termino : manejador->tablaTraducciones) {
            if (!termino.clave.starts_with("LBL_LOGRO_")) continue;
            for (const std::string& palabra : Palabras(Texto(termino.clave, idioma)))
                for (const std::string& nombre : nombres) {
                    const std::string raiz = nombre.substr(0, nombre.size() - 1);
                    EXPECT_FALSE(palabra != nombre && raiz.size() >= 3 && palabra.starts_with(raiz) &&
                                 !nombres.count(palabra))
                        << termino.clave << ": \"" << palabra << "\" is no difficulty of the menu (they are "
                        << "named as its buttons: \"" << nombre << "\")";
                }
        }
    }
}

// An item "Llave_Oro" or "ValvulaRoja" says MSG_RECOGER_LLAVE_ORO or MSG_RECOGER_VALVULA_ROJA.
std::string ClaveDeRecogida(const std::string& id) {
    std::string clave = "MSG_RECOGER_";
    for (std::size_t i = 0; i < id.size(); ++i) {
        const auto c = static_cast<unsigned char>(id[i]);
        if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(id[i - 1]))) clave += '_';
        clave += static_cast<char>(std::toupper(c));
    }
    return clave;
}

// Every pick-up line of the table is said by the item it is written for, the first time it is picked
// up; a line no item turns on is never read.
TEST_F(TerminosTest, EveryItemSaysItsPickUpLine) {
    EXPECT_EQ(ClaveDeRecogida("Llave_Oro"), "MSG_RECOGER_LLAVE_ORO");
    EXPECT_EQ(ClaveDeRecogida("ValvulaRoja"), "MSG_RECOGER_VALVULA_ROJA");

    std::set<std::string> dichas;
    for (const std::string& escena : Escenas()) {
        World mundo;
        mundo.SetSceneDirectory(kEscenas);
        mundo.LoadSceneNow(escena);
        std::vector<Interactuable*> items;
        for (GameObject* raiz : mundo.LiveRoots())
            for (Interactuable* item : raiz->GetComponentsInChildren<Interactuable>(true))
                items.push_back(item);
        for (GameObject* raiz : mundo.TemplateRoots())
            for (Interactuable* item : raiz->GetComponentsInChildren<Interactuable>(true))
                items.push_back(item);
        for (Interactuable* item : items) {
            const std::string clave = ClaveDeRecogida(item->idDelObjeto);
            if (!item->seGuardaEnMochila || !TieneTexto(clave, 0)) continue;
            SCOPED_TRACE(escena + ": " + item->gameObject().Path());
            EXPECT_TRUE(item->mostrarMensajeAlRecoger) << "it never says " << clave;
            EXPECT_EQ(item->claveMensajeRecoger, clave);
            if (item->mostrarMensajeAlRecoger) dichas.insert(item->claveMensajeRecoger);
        }
    }
    for (const TerminoTraduccion& termino : manejador->tablaTraducciones) {
        if (termino.clave.starts_with("MSG_RECOGER_")) {
            EXPECT_TRUE(dichas.count(termino.clave)) << "no item says " << termino.clave;
        }
    }
}

}  // namespace
