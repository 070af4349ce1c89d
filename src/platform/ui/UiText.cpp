/*
 * Exposes a label's text, colour, font size, alignment and font to the Reflector under their
 * member names.
 */
#include "platform/ui/UiText.h"

namespace platform {

void UiText::Reflect(Reflector& r) {
    r.field("text", text);
    r.field("color", color);
    r.field("fontSize", fontSize);
    r.field("alignment", alignment);
    r.field("font", font);
}

DESVELO_COMPONENT(UiText);

}  // namespace platform
