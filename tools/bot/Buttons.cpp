/*
 * Finds the points where a tap lands on a button, by walking the UI's elements and hit-testing the
 * middle of each one that carries a button and blocks raycasts. Both public queries run through
 * that one walk, so they agree on which buttons count, and both come back empty when the world has
 * no UI system.
 */
#include "Buttons.h"

#include "BotSupport.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSystem.h"

namespace bot {

using namespace platform;

namespace {

// Calls `visit` with each button a tap at its middle reaches, and that middle.
template <class F>
void ForEachReachableButton(const World& world, F&& visit) {
    const UiSystem* ui = world.FindSystem<UiSystem>();
    if (!ui) return;
    ui->ForEachElement([&](const UiElement& e) {
        const auto* button = e.object->GetComponent<UiButton>();
        if (!button || !e.blocksRaycasts) return;
        const Vec2 middle(e.rect.x + e.rect.width / 2, e.rect.y + e.rect.height / 2);
        const GameObject* top = ui->HitTest(middle);
        // The topmost hit may be a child drawn over the button, so anything under the button's own
        // path counts as the button.
        if (top && detail::IsUnder(top->Path(), e.object->Path())) visit(*button, middle);
    });
}

}  // namespace

std::optional<Vec2> ButtonCentre(const World& world, const std::string& key) {
    std::optional<Vec2> centre;
    ForEachReachableButton(world, [&](const UiButton& button, Vec2 middle) {
        // When two buttons answer to the same key, the last one visited wins.
        if (button.shortcut == key || button.altShortcut == key) centre = middle;
    });
    return centre;
}

std::vector<Vec2> ShownButtons(const World& world) {
    std::vector<Vec2> centres;
    ForEachReachableButton(world, [&](const UiButton&, Vec2 middle) { centres.push_back(middle); });
    return centres;
}

}  // namespace bot
