/*
 * Folds the settings of the enabled groups on an object and its ancestors into one answer,
 * climbing the parent chain afresh on each call. Alpha multiplies, while the two flags are and-ed,
 * so a single group that says no decides for everything below it.
 */
#include "platform/ui/UiGroup.h"

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {
// Calls `use` on every enabled group from the object up to the root.
template <class F>
void ForEachGroupAbove(const GameObject& object, F&& use) {
    std::vector<UiGroup*> groups;
    for (const Transform* t = &object.transform(); t; t = t->Parent()) {
        groups.clear();
        t->gameObject().GetComponents(groups);
        for (UiGroup* g : groups)
            if (g->Enabled()) use(*g);
    }
}
}  // namespace

float UiGroup::AlphaAt(const GameObject& object) {
    float alpha = 1;
    // Each factor is clamped before it is multiplied in, so an alpha of 2 counts as 1 and cannot
    // undo a parent's 0.5.
    ForEachGroupAbove(object, [&](const UiGroup& g) { alpha *= Mathf::Clamp01(g.alpha); });
    return alpha;
}

bool UiGroup::InteractableAt(const GameObject& object) {
    bool interactable = true;
    ForEachGroupAbove(object, [&](const UiGroup& g) { interactable = interactable && g.interactable; });
    return interactable;
}

bool UiGroup::BlocksRaycastsAt(const GameObject& object) {
    bool blocks = true;
    ForEachGroupAbove(object, [&](const UiGroup& g) { blocks = blocks && g.blocksRaycasts; });
    return blocks;
}

void UiGroup::Reflect(Reflector& r) {
    r.field("alpha", alpha);
    r.field("interactable", interactable);
    r.field("blocksRaycasts", blocksRaycasts);
}

DESVELO_COMPONENT(UiGroup);

}  // namespace platform
