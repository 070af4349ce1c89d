/*
 * Holds the current language and turns keys into text. Awake settles which instance stays and
 * loads the stored language, and OnEnable subscribes only that instance to scene loads. A scene
 * load and CambiarIdioma both end in ActualizarTextosEnEscena, where the labels ask for their text
 * again through ObtenerTexto.
 */
#include "localisation/ManejadorIdiomas.h"

#include "localisation/TextoLocalizable.h"
#include "platform/core/Preferences.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

namespace {

// Replaces each backslash followed by n with one line break, so the four characters a\nb become
// three. A backslash at the very end, or before another character, is kept.
std::string ConSaltosDeLinea(const std::string& texto) {
    std::string resultado;
    resultado.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\\' && i + 1 < texto.size() && texto[i + 1] == 'n') {
            resultado += '\n';
            ++i;
        } else {
            resultado += texto[i];
        }
    }
    return resultado;
}

}  // namespace

void ManejadorIdiomas::Reflect(Reflector& r) {
    r.field("tablaTraducciones", tablaTraducciones);
    r.state("idiomaActual", idiomaActual);
    r.operation("CambiarIdioma", &ManejadorIdiomas::CambiarIdioma);
    r.operation("ActualizarTextosEnEscena", &ManejadorIdiomas::ActualizarTextosEnEscena);
    r.operation("AlCargarNuevaEscena", &ManejadorIdiomas::AlCargarNuevaEscena);
}

void ManejadorIdiomas::Awake() {
    // A duplicate returns before it can replace Instancia or read the language.
    if (Instancia && Instancia.Get() != this) {
        Destroy(gameObject());
        return;
    }
    Instancia = this;
    // Keeping an object alive keeps its whole root; under a shared "Sistemas" that would carry the
    // scene's other managers along, so the manager stands on its own first.
    if (transform().Parent()) transform().SetParent(nullptr);
    gameObject().world().DontDestroyOnLoad(gameObject());
    idiomaActual = Preferences::Global().GetInt(KEY_IDIOMA, ClavesPreferencias::IDIOMA_POR_DEFECTO);
}

void ManejadorIdiomas::OnEnable() {
    // The id test also prevents a second subscription while one is held.
    if (Instancia.Get() != this || escuchaEscena != 0) return;  // a duplicate on its way out
    Ref<ManejadorIdiomas> self(this);
    escuchaEscena = gameObject().world().AddSceneLoadedListener([self](const std::string& escena) {
        if (self) self->AlCargarNuevaEscena(escena);
    });
}

void ManejadorIdiomas::OnDisable() {
    if (escuchaEscena == 0) return;
    gameObject().world().RemoveSceneLoadedListener(escuchaEscena);
    // Back to 0 so that a later OnEnable can subscribe again.
    escuchaEscena = 0;
}

std::string ManejadorIdiomas::ObtenerTexto(std::string_view clave) const {
    // Caught before the cast, which would wrap -1 to a huge index.
    if (idiomaActual < 0) return std::string(TEXTO_FALTANTE);
    const auto idioma = static_cast<std::size_t>(idiomaActual);
    for (const TerminoTraduccion& termino : tablaTraducciones) {
        if (termino.clave != clave) continue;
        // A matching term too short for the language does not end the search: with index 2 and two
        // texts, a later term with the same key may still answer.
        if (idioma < termino.textos.size()) return ConSaltosDeLinea(termino.textos[idioma]);
    }
    return std::string(TEXTO_FALTANTE);
}

void ManejadorIdiomas::CambiarIdioma(int indiceIdioma) {
    // Set before the labels are rewritten, because ObtenerTexto reads it.
    idiomaActual = indiceIdioma;
    Preferences::Global().SetInt(KEY_IDIOMA, idiomaActual);
    Preferences::Global().Save();
    ActualizarTextosEnEscena();
}

void ManejadorIdiomas::ActualizarTextosEnEscena() {
    for (TextoLocalizable* texto : gameObject().world().FindObjectsOfType<TextoLocalizable>(true))
        texto->ActualizarTexto();
}

void ManejadorIdiomas::AlCargarNuevaEscena(const std::string&) {
    ActualizarTextosEnEscena();
}

DESVELO_COMPONENT(ManejadorIdiomas);

}  // namespace desvelo
