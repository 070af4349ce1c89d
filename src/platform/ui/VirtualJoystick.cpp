/*
 * Turns a finger's position, or an input given by code, into a vector kept within length 1 and
 * moves the handle to match. Both routes pass through Shape, which limits the input, and Apply,
 * which stores it and places the handle. finger_ ties drags and lifts to the touch that took hold,
 * until Release clears it. Snapping is applied only when an axis is read, so the handle itself
 * still moves smoothly.
 */
#include "platform/ui/VirtualJoystick.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/UiRect.h"

namespace platform {

const EnumInfo EnumNames<JoystickAxisOptions>::info{{
    {"Both", static_cast<int>(JoystickAxisOptions::Both)},
    {"Horizontal", static_cast<int>(JoystickAxisOptions::Horizontal)},
    {"Vertical", static_cast<int>(JoystickAxisOptions::Vertical)},
}};

namespace {
// -1, 0 or 1: 0 when the input leans more towards the other axis.
float SnapAxis(float value, float other) {
    // An exact tie counts for both axes: (0.5, 0.5) snaps to 1 and 1, while (0.5, 0.6) snaps to 0
    // and 1.
    if (value == 0 || std::fabs(other) > std::fabs(value)) return 0;
    return value > 0 ? 1.f : -1.f;
}
}  // namespace

float VirtualJoystick::Horizontal() const {
    return snapX ? SnapAxis(input_.x, input_.y) : input_.x;
}

float VirtualJoystick::Vertical() const {
    return snapY ? SnapAxis(input_.y, input_.x) : input_.y;
}

void VirtualJoystick::SoltarFuerzaBruta() {
    Release();
}

void VirtualJoystick::SetInput(Vec2 input) {
    Apply(Shape(input));
}

// The unused axis goes before the unit circle, so that a horizontal joystick reaches 1 even when the
// finger is off to one side; the dead zone then looks at what is left.
Vec2 VirtualJoystick::Shape(Vec2 raw) const {
    if (axisOptions == JoystickAxisOptions::Horizontal) raw.y = 0;
    if (axisOptions == JoystickAxisOptions::Vertical) raw.x = 0;
    // Measured before the scaling: (3, 4) has length 5 and becomes (0.6, 0.8). An input exactly as
    // long as the dead zone passes.
    const float length = raw.Magnitude();
    if (length > 1) raw /= length;
    if (length < deadZone) return Vec2::Zero();
    return raw;
}

void VirtualJoystick::Apply(Vec2 input) {
    input_ = input;
    const Rect frame = UiRect::ScreenRectOf(gameObject());
    const float scale = UiRect::ScaleFactorOf(gameObject());
    // Half the frame, converted from screen to reference pixels: 300 wide at scale 2 gives a
    // radius of 75. A scale of 0 or less keeps the handle centred instead of dividing by it.
    const Vec2 radius = scale > 0 ? frame.Size() * (0.5f / scale) : Vec2::Zero();
    handlePosition_ = Vec2(input_.x * radius.x, input_.y * radius.y) * handleRange;
    if (UiRect* knob = handle.Get()) knob->anchoredPosition = handlePosition_;
}

void VirtualJoystick::FollowFinger(Vec2 position) {
    const Rect frame = UiRect::ScreenRectOf(gameObject());
    const Vec2 reach = frame.Size() * (0.5f * handleRange);
    const Vec2 offset = position - frame.Center();
    // A reach of 0, from an empty frame or a zero handleRange, reads 0 on that axis instead of
    // dividing by zero.
    Apply(Shape({reach.x > 0 ? offset.x / reach.x : 0.f, reach.y > 0 ? offset.y / reach.y : 0.f}));
}

void VirtualJoystick::Release() {
    finger_ = -1;
    Apply(Vec2::Zero());
}

// A finger_ left set here would make OnPointerDown ignore new fingers after the joystick comes
// back.
void VirtualJoystick::OnDisable() {
    Release();
}

void VirtualJoystick::OnPointerDown(const Touch& touch) {
    if (finger_ >= 0) return;  // one finger at a time
    finger_ = touch.fingerId;
    FollowFinger(touch.position);
}

void VirtualJoystick::OnPointerDrag(const Touch& touch) {
    if (touch.fingerId == finger_) FollowFinger(touch.position);
}

void VirtualJoystick::OnPointerUp(const Touch& touch, bool) {
    if (touch.fingerId == finger_) Release();
}

void VirtualJoystick::Reflect(Reflector& r) {
    r.field("handle", handle);
    r.field("handleRange", handleRange);
    r.field("deadZone", deadZone);
    r.field("axisOptions", axisOptions);
    r.field("snapX", snapX);
    r.field("snapY", snapY);
    // Shaped but unsnapped, unlike what Horizontal() returns when snapX is set.
    r.state("horizontal", input_.x);
    r.state("vertical", input_.y);
    r.state("handlePosition", handlePosition_);
    r.operation("SoltarFuerzaBruta", &VirtualJoystick::SoltarFuerzaBruta);
}

DESVELO_COMPONENT(VirtualJoystick);

}  // namespace platform
