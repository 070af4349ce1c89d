/*
 * Runs one round of callbacks when a finger lifts over the button or Press is called directly.
 */
#include "platform/ui/UiButton.h"

#include <utility>

namespace platform {

void UiButton::AddListener(std::function<void()> listener) {
    // An empty function is dropped here, because calling it in Press would throw
    // std::bad_function_call.
    if (listener) listeners_.push_back(std::move(listener));
}

void UiButton::RemoveAllListeners() {
    listeners_.clear();
}

void UiButton::Press() {
    // Checked once per press: a listener that disables the button does not stop the remaining
    // callbacks.
    if (!IsInteractable()) return;
    // Copies: a listener may add or remove listeners, or rebind the button.
    const auto listeners = listeners_;
    const auto bindings = onClick;
    for (const auto& listener : listeners)
        listener();
    for (const auto& binding : bindings)
        binding.Invoke();
}

void UiButton::OnPointerUp(const Touch&, bool over) {
    if (over) Press();
}

void UiButton::Reflect(Reflector& r) {
    UiSelectable::Reflect(r);
    r.field("onClick", onClick);
    r.field("shortcut", shortcut);
    r.field("altShortcut", altShortcut);
    r.operation("Press", &UiButton::Press);
}

DESVELO_COMPONENT(UiButton);

}  // namespace platform
