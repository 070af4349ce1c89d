/*
 * Keeps the menu background's tint in step with a stored colour id. A choice is written to the
 * preferences and then read back from them, so a press and a scene start share one path and the
 * component holds no copy of the id.
 */
#include "frontend/ManejadorColorMenu.h"

#include "platform/core/Preferences.h"

using namespace platform;

namespace desvelo {

void ManejadorColorMenu::Reflect(Reflector& r) {
    r.field("fondoCasa", fondoCasa);
    r.field("colorNormal", colorNormal);
    r.field("colorMorado", colorMorado);
    r.field("colorRojo", colorRojo);
    r.operation("SeleccionarColor", &ManejadorColorMenu::SeleccionarColor);
    r.operation("AplicarColorActivo", &ManejadorColorMenu::AplicarColorActivo);
}

void ManejadorColorMenu::Start() {
    AplicarColorActivo();
}

void ManejadorColorMenu::SeleccionarColor(int idColor) {
    Preferences::Global().SetInt(KEY_COLOR_ACTIVO, idColor);
    Preferences::Global().Save();
    AplicarColorActivo();
}

void ManejadorColorMenu::AplicarColorActivo() {
    // Without a background the choice is still saved, ready for the next start that has one.
    if (!fondoCasa) return;
    // With nothing stored yet, the default id picks the tint.
    switch (Preferences::Global().GetInt(KEY_COLOR_ACTIVO, ClavesPreferencias::COLOR_ACTIVO_POR_DEFECTO)) {
        case 0:
            fondoCasa->color = colorNormal;
            break;
        case 1:
            fondoCasa->color = colorMorado;
            break;
        case 2:
            fondoCasa->color = colorRojo;
            break;
        default:
            break;  // an unknown choice keeps the scene's own tint
    }
}

DESVELO_COMPONENT(ManejadorColorMenu);

}  // namespace desvelo
