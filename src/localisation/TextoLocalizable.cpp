/*
 * Writes the translation of one key into the object's UiText, TextMesh or both. Awake finds these
 * targets, OnEnable writes them, and ManejadorIdiomas calls ActualizarTexto again after a language
 * change or a scene load.
 */
#include "localisation/TextoLocalizable.h"

#include "localisation/ManejadorIdiomas.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace desvelo {

void TextoLocalizable::Reflect(Reflector& r) {
    r.field("claveTraduccion", claveTraduccion);
    r.state("componenteTexto", componenteTexto);
    r.state("textoMundo", textoMundo);
    r.operation("ActualizarTexto", &TextoLocalizable::ActualizarTexto);
}

void TextoLocalizable::Awake() {
    componenteTexto = GetComponent<UiText>();
    textoMundo = GetComponent<TextMesh>();
}

void TextoLocalizable::OnEnable() {
    ActualizarTexto();
}

void TextoLocalizable::ActualizarTexto() {
    // Without a manager the text already in place stays.
    if (!ManejadorIdiomas::Instancia || (!componenteTexto && !textoMundo)) return;
    const std::string texto = ManejadorIdiomas::Instancia->ObtenerTexto(claveTraduccion);
    if (componenteTexto) componenteTexto->text = texto;
    if (textoMundo) textoMundo->text = texto;
}

DESVELO_COMPONENT(TextoLocalizable);

}  // namespace desvelo
