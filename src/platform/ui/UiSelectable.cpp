/*
 * A control may respond only when its own flag, its active state and the groups above all agree.
 */
#include "platform/ui/UiSelectable.h"

#include "platform/ui/UiGroup.h"

namespace platform {

bool UiSelectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && UiGroup::InteractableAt(gameObject());
}

void UiSelectable::Reflect(Reflector& r) {
    r.field("interactable", interactable);
}

}  // namespace platform
