/*
 * Exposes a text label's fields to the reflector, gives its alignments their names, and registers
 * the component.
 */
#include "platform/UiText.h"

namespace platform {

// Each name is tied to its enumerator, not to its position in the list, so reordering the enum is
// harmless; a new alignment needs its own entry.
const EnumInfo EnumNames<UiTextAlignment>::info{{
    {"UpperLeft", static_cast<int>(UiTextAlignment::UpperLeft)},
    {"UpperCenter", static_cast<int>(UiTextAlignment::UpperCenter)},
    {"UpperRight", static_cast<int>(UiTextAlignment::UpperRight)},
    {"MiddleLeft", static_cast<int>(UiTextAlignment::MiddleLeft)},
    {"MiddleCenter", static_cast<int>(UiTextAlignment::MiddleCenter)},
    {"MiddleRight", static_cast<int>(UiTextAlignment::MiddleRight)},
    {"LowerLeft", static_cast<int>(UiTextAlignment::LowerLeft)},
    {"LowerCenter", static_cast<int>(UiTextAlignment::LowerCenter)},
    {"LowerRight", static_cast<int>(UiTextAlignment::LowerRight)},
}};

void UiText::Reflect(Reflector& r) {
    r.field("text", text);
    r.field("color", color);
    r.field("fontSize", fontSize);
    r.field("alignment", alignment);
}

DESVELO_COMPONENT(UiText);

}  // namespace platform
