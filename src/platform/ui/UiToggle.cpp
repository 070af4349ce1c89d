/*
 * Keeps a switch's value, its check mark and its observers in step: clicks and both setters funnel
 * into Set, which stores the value, shows or hides the mark and only then notifies.
 */
#include "platform/ui/UiToggle.h"

#include <utility>

#include "platform/ui/UiImage.h"

namespace platform {

void UiToggle::AddListener(std::function<void(bool)> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void UiToggle::RemoveAllListeners() {
    listeners_.clear();
}

void UiToggle::SetIsOn(bool on) {
    Set(on, true);
}

void UiToggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void UiToggle::Press() {
    if (IsInteractable()) SetIsOn(!isOn);
}

void UiToggle::Set(bool on, bool notify) {
    // Compared before the write, which loses the old value. The mark is refreshed even when
    // nothing changed, so setting the same value repairs it after a direct write to isOn.
    const bool changed = isOn != on;
    isOn = on;
    if (UiImage* mark = graphic.Get()) mark->SetEnabled(isOn);
    if (!changed || !notify) return;
    // Copies, because a listener may add or clear listeners while it runs, which would invalidate
    // a loop over the members.
    const auto listeners = listeners_;
    const auto bindings = onValueChanged;
    for (const auto& listener : listeners)
        listener(on);
    for (const auto& binding : bindings)
        binding.Invoke(on);
}

void UiToggle::OnEnable() {
    // The scene (or code) may have written isOn directly.
    if (UiImage* mark = graphic.Get()) mark->SetEnabled(isOn);
}

void UiToggle::OnPointerUp(const Touch&, bool over) {
    if (over) Press();
}

void UiToggle::Reflect(Reflector& r) {
    UiSelectable::Reflect(r);
    r.field("isOn", isOn);
    r.field("onValueChanged", onValueChanged);
    r.field("graphic", graphic);
    r.operation("SetIsOn", &UiToggle::SetIsOn);
    r.operation("Press", &UiToggle::Press);
}

DESVELO_COMPONENT(UiToggle);

}  // namespace platform
