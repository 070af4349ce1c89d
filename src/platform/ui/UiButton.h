#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/OperationBinding.h"
#include "platform/scene/Reflection.h"
#include "platform/ui/UiSelectable.h"

namespace platform {

// A button: a finger that goes down on it and comes up on it presses it.
class UiButton final : public UiSelectable {
  public:
    std::vector<OperationBinding> onClick;  // from the scene
    // A key that presses it on a desktop ("E", "Tab"), while it is shown and interactable. Of several
    // buttons with one key, only the topmost is pressed, as a click would be.
    std::string shortcut;
    // A second key for the same press, for controls players reach for in two places (C and Ctrl).
    std::string altShortcut;

    void AddListener(std::function<void()> listener);
    // Removes the listeners added from code; the scene's bindings stay.
    void RemoveAllListeners();
    // Presses the button as a finger would: nothing happens unless it is interactable. Code listeners
    // run first, then the scene's bindings.
    void Press();

    void OnPointerUp(const Touch& touch, bool over) override;
    void Reflect(Reflector& r) override;

  private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace platform
