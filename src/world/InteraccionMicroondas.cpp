/*
 * Switches the keypad panel on when used, and never off; with no panel assigned, the press does
 * nothing.
 */
#include "world/InteraccionMicroondas.h"

#include "platform/scene/GameObject.h"

using namespace platform;

namespace desvelo {

void InteraccionMicroondas::Reflect(Reflector& r) {
    r.field("panelUI_Teclado", panelUI_Teclado);
    r.operation("Interactuar", &InteraccionMicroondas::Interactuar);
}

void InteraccionMicroondas::Interactuar() {
    if (panelUI_Teclado) panelUI_Teclado->SetActive(true);
}

DESVELO_COMPONENT(InteraccionMicroondas);

}  // namespace desvelo
