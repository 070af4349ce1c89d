#pragma once

#include "platform/ui/UiPointerTarget.h"

namespace platform {

// What buttons, toggles and sliders share: they answer to the player only while interactable.
class UiSelectable : public UiPointerTarget {
  public:
    bool interactable = true;

    // Interactable, active and enabled, and in no group that turns interaction off.
    bool IsInteractable() const;

    void Reflect(Reflector& r) override;
};

}  // namespace platform
