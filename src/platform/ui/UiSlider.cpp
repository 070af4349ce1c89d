/*
 * Turns a finger's horizontal position into a value and tells others about it. Down and drag go
 * through FollowFinger to SetValue, and the setters all end in Set, which limits the value, moves
 * the fill and handle, and then notifies. Enabling takes the silent path through the same code.
 */
#include "platform/ui/UiSlider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Math.h"
#include "platform/ui/UiRect.h"

namespace platform {

void UiSlider::AddListener(std::function<void(float)> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void UiSlider::RemoveAllListeners() {
    listeners_.clear();
}

void UiSlider::SetValue(float v) {
    Set(v, true);
}

void UiSlider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float UiSlider::NormalizedValue() const {
    return Mathf::InverseLerp(minValue, maxValue, value);
}

void UiSlider::SetNormalizedValue(float normalized) {
    SetValue(Mathf::Lerp(minValue, maxValue, normalized));
}

void UiSlider::Set(float v, bool notify) {
    // The bounds are put in order first, so a slider running from 10 down to 0 still clamps to
    // 0..10.
    v = Mathf::Clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    const bool changed = v != value;
    value = v;
    // Runs even for an unchanged value, since the range or the value may have been written
    // directly.
    UpdateVisuals();
    if (!changed || !notify) return;
    // Copies, because a listener may add or remove listeners while these loops run.
    const auto listeners = listeners_;
    const auto bindings = onValueChanged;
    for (const auto& listener : listeners)
        listener(v);
    for (const auto& binding : bindings)
        binding.Invoke(v);
}

void UiSlider::UpdateVisuals() {
    const float n = NormalizedValue();
    if (UiRect* fill = fillRect.Get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = n;
    }
    // Equal anchors leave no span between them, so the handle keeps its own width.
    if (UiRect* knob = handleRect.Get()) knob->anchorMin.x = knob->anchorMax.x = n;
}

void UiSlider::FollowFinger(Vec2 position) {
    const Rect area = UiRect::ScreenRectOf(gameObject());
    // A finger at x 150 on an area starting at 100 and 200 wide gives 0.25. An area without width
    // gives 0 instead of dividing by zero.
    SetNormalizedValue(area.width > 0 ? Mathf::Clamp01((position.x - area.x) / area.width) : 0.f);
}

void UiSlider::OnEnable() {
    // The scene's value may lie outside the range.
    SetValueWithoutNotify(value);
}

void UiSlider::OnPointerDown(const Touch& touch) {
    if (IsInteractable()) FollowFinger(touch.position);
}

void UiSlider::OnPointerDrag(const Touch& touch) {
    if (IsInteractable()) FollowFinger(touch.position);
}

void UiSlider::OnPointerUp(const Touch&, bool) {
    // Also when the finger is taken away (the application paused): what was dragged to stays.
    if (!IsInteractable()) return;
    const auto bindings = onRelease;
    for (const auto& binding : bindings)
        binding.Invoke(value);
}

void UiSlider::Reflect(Reflector& r) {
    UiSelectable::Reflect(r);
    r.field("minValue", minValue);
    r.field("maxValue", maxValue);
    r.field("wholeNumbers", wholeNumbers);
    r.field("value", value);
    r.field("onValueChanged", onValueChanged);
    r.field("onRelease", onRelease);
    r.field("fillRect", fillRect);
    r.field("handleRect", handleRect);
    r.operation("SetValue", &UiSlider::SetValue);
}

DESVELO_COMPONENT(UiSlider);

}  // namespace platform
