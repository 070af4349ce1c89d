#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Rect.h"
#include "platform/render/RenderFrame.h"
#include "platform/scene/Object.h"

namespace platform {

class UiSelectable;
class UiSystem;

// Reach for a gamepad: a highlighted focus that the D-pad (or the left stick) moves between the shown,
// interactable buttons, toggles and sliders of the topmost canvas that has any, to the nearest one in
// the pressed direction; A presses the focused one, and left/right move a focused slider. A finger on
// the screen puts the focus away until the pad is used again.
//
// The pad arrives as keys: the D-pad and A as kUp.. kPress, the left stick as kStickUp.. (ignored
// while an on-screen joystick is shown, since the same stick is walking).
class UiFocus {
  public:
    static constexpr std::string_view kUp = "PadUp", kDown = "PadDown", kLeft = "PadLeft",
                                      kRight = "PadRight", kPress = "PadA";
    static constexpr std::string_view kStickUp = "StickUp", kStickDown = "StickDown",
                                      kStickLeft = "StickLeft", kStickRight = "StickRight";

    explicit UiFocus(const UiSystem& ui) : ui_(ui) {}

    // This frame's keys; the touches of the frame put the focus away.
    void BeginFrame(bool fingerWentDown);
    UiSelectable* Focused() const { return focused_.Get(); }
    // Moves the focus as one press in that direction would (screen directions, y up).
    void Move(Vec2 direction);
    void Press();
    // Puts the focus away until the pad moves it again.
    void Clear() {
        focused_ = {};
        active_ = false;
    }
    // The highlight round the focused element.
    void Paint(DrawList2D& out) const;

    Color highlight{1.0f, 0.86f, 0.45f, 0.95f};
    float thickness = 4;  // screen pixels

  private:
    struct Candidate {
        UiSelectable* selectable;
        Rect rect;
    };
    std::vector<Candidate> Candidates() const;
    bool JoystickShown() const;
    // Keeps the focus on something that can still be pressed: when its element went away (a panel
    // changed), it moves to the nearest one left.
    void Revalidate(const std::vector<Candidate>& candidates);

    const UiSystem& ui_;
    Ref<UiSelectable> focused_;
    bool active_ = false;  // the pad is in use: the focus follows the panels as they change
    Vec2 lastCentre_;
};

}  // namespace platform
