/*
 * Rebuilds the whole stack on each update, so rows that are added, hidden or resized fall into
 * place without any notification.
 */
#include "platform/ui/UiVerticalLayout.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UiRect.h"

namespace platform {

void UiVerticalLayout::Reflect(Reflector& r) {
    r.field("spacing", spacing);
    r.field("padding", padding);
}

void UiVerticalLayout::Update() {
    Arrange();
}

void UiVerticalLayout::Arrange() {
    float y = padding;
    for (Transform* child : transform().Children()) {
        GameObject& row = child->gameObject();
        if (!row.ActiveSelf()) continue;
        UiRect* rect = row.GetComponent<UiRect>();
        if (!rect) continue;
        // Written back unchanged below, so repeated passes keep the row's own height.
        const float height = rect->sizeDelta.y;
        rect->anchorMin = {0, 1};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 1};
        // Offsets below the top edge are negative: with padding 10, spacing 8 and rows 50 tall,
        // the first two sit at -10 and -68.
        rect->anchoredPosition = {0, -y};
        rect->sizeDelta = {-2 * padding, height};
        y += height + spacing;
    }
}

DESVELO_COMPONENT(UiVerticalLayout);

}  // namespace platform
