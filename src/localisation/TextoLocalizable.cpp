#include "localisation/TextoLocalizable.h"

#include "localisation/ManejadorIdiomas.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace desvelo {

void TextoLocalizable::Reflect(Reflector& r) {
    r.field("claveTraduccion", claveTraduccion);
    r.state("componenteTexto", componenteTexto);
    r.operation("ActualizarTexto", &TextoLocalizable::ActualizarTexto);
}

void TextoLocalizable::Awake() {
    componenteTexto = GetComponent<UiText>();
}

void TextoLocalizable::OnEnable() {
    ActualizarTexto();
}

void TextoLocalizable::ActualizarTexto() {
    if (!ManejadorIdiomas::Instancia || !componenteTexto) return;
    componenteTexto->text = ManejadorIdiomas::Instancia->ObtenerTexto(claveTraduccion);
}

DESVELO_COMPONENT(TextoLocalizable);

}  // namespace desvelo
