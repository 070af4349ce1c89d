#pragma once

#include <functional>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/scene/OperationBinding.h"
#include "platform/scene/Reflection.h"
#include "platform/ui/UiSelectable.h"

namespace platform {

class UiRect;

// A value between minValue and maxValue, set by dragging a finger along the slider's rectangle
// (left is minValue). Writing value directly changes it without telling anyone.
class UiSlider final : public UiSelectable {
  public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    std::vector<OperationBinding> onValueChanged;  // called with the new value
    // Called with the value when the finger that dragged it comes up (or is taken away): a setting
    // that is costly to keep can be kept once, not on every step of the drag.
    std::vector<OperationBinding> onRelease;
    // Optional parts moved to show the value: the fill spans from the left edge to the value, the
    // handle sits on it (both by their horizontal anchors).
    Ref<UiRect> fillRect;
    Ref<UiRect> handleRect;

    void AddListener(std::function<void(float)> listener);
    void RemoveAllListeners();
    // Clamped to the range (and rounded with wholeNumbers). Listeners, then bindings, hear of a
    // change; a value that ends up the same tells no one.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Where the value sits in the range, 0..1.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    void OnEnable() override;
    void OnPointerDown(const Touch& touch) override;
    void OnPointerDrag(const Touch& touch) override;
    void OnPointerUp(const Touch& touch, bool over) override;
    void Reflect(Reflector& r) override;

  private:
    void Set(float v, bool notify);
    void FollowFinger(Vec2 position);
    void UpdateVisuals();
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace platform
