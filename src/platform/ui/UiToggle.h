#pragma once

#include <functional>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/scene/OperationBinding.h"
#include "platform/scene/Reflection.h"
#include "platform/ui/UiSelectable.h"

namespace platform {

class UiImage;

// An on/off switch: a click flips it. Writing isOn directly changes it without telling anyone.
class UiToggle final : public UiSelectable {
  public:
    bool isOn = false;
    std::vector<OperationBinding> onValueChanged;  // called with the new value
    Ref<UiImage> graphic;                          // the check mark: drawn while on

    void AddListener(std::function<void(bool)> listener);
    void RemoveAllListeners();
    // Listeners, then bindings, hear of a change; setting the value it already has tells no one.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // A click: flips it when interactable.
    void Press();

    void OnEnable() override;
    void OnPointerUp(const Touch& touch, bool over) override;
    void Reflect(Reflector& r) override;

  private:
    void Set(bool on, bool notify);
    std::vector<std::function<void(bool)>> listeners_;
};

}  // namespace platform
