/*
 * Lists the image's fields for reflection and registers the component.
 */
#include "platform/ui/UiImage.h"

namespace platform {

void UiImage::Reflect(Reflector& r) {
    r.field("picture", picture);
    r.field("color", color);
    r.field("raycastTarget", raycastTarget);
}

DESVELO_COMPONENT(UiImage);

}  // namespace platform
