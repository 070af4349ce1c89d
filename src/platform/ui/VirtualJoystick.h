#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/scene/Reflection.h"
#include "platform/ui/UiPointerTarget.h"

namespace platform {

class UiRect;

// Which axes a joystick moves along.
enum class JoystickAxisOptions { Both, Horizontal, Vertical };

template <>
struct EnumNames<JoystickAxisOptions> {
    static const EnumInfo info;
};

// The on-screen joystick: its own rectangle is the frame, and a finger that goes down inside it drags
// the handle. The input is the finger's offset from the frame's centre over the frame's radius times
// handleRange, kept inside the unit circle.
class VirtualJoystick final : public UiPointerTarget {
  public:
    Ref<UiRect> handle;  // anchored at the frame's centre; moved by its anchoredPosition
    float handleRange = 1;
    float deadZone = 0;  // inputs shorter than this read 0
    JoystickAxisOptions axisOptions = JoystickAxisOptions::Both;
    // A snapped axis reads -1, 0 or 1: 0 while the input points closer to the other axis.
    bool snapX = false;
    bool snapY = false;

    float Horizontal() const;
    float Vertical() const;
    Vec2 Direction() const { return {Horizontal(), Vertical()}; }
    // The handle's offset from the centre in reference pixels (unsnapped input × radius × handleRange).
    Vec2 HandlePosition() const { return handlePosition_; }
    // Forced release: reads 0 on both axes and the handle goes back to the centre, finger or not. A
    // finger still down is forgotten: the joystick stays at rest until a new finger goes down on it.
    void SoltarFuerzaBruta();
    // Drives the joystick as a finger would with this input (before the unit circle, the axis options
    // and the dead zone); the touch layer and the input script use it.
    void SetInput(Vec2 input);

    void OnDisable() override;
    void OnPointerDown(const Touch& touch) override;
    void OnPointerDrag(const Touch& touch) override;
    void OnPointerUp(const Touch& touch, bool over) override;
    void Reflect(Reflector& r) override;

  private:
    Vec2 Shape(Vec2 raw) const;
    void Apply(Vec2 input);
    void FollowFinger(Vec2 position);
    void Release();

    Vec2 input_;
    Vec2 handlePosition_;
    int finger_ = -1;  // the finger dragging the handle, -1 when none
};

}  // namespace platform
