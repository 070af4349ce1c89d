#pragma once

#include "platform/scene/Component.h"

namespace platform {

class GameObject;

// Settings shared by an interface object and everything below it: alpha multiplies down the
// hierarchy, and a group that is not interactable or does not block raycasts turns that off for all
// of its descendants. A disabled group has no effect.
class UiGroup final : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // This object's alpha times that of the groups above it.
    float EffectiveAlpha() const { return AlphaAt(gameObject()); }

    // The combined settings of the enabled groups on `object` and its ancestors.
    static float AlphaAt(const GameObject& object);
    static bool InteractableAt(const GameObject& object);
    static bool BlocksRaycastsAt(const GameObject& object);

    void Reflect(Reflector& r) override;
};

}  // namespace platform
