#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

// A text label of the interface.
class UiText final : public Component {
  public:
    std::string text;
    Color color = Color::White();
    void Reflect(Reflector& r) override;
};

// A picture (or a flat colour) of the interface.
class UiImage final : public Component {
  public:
    std::string picture;
    Color color = Color::White();
    void Reflect(Reflector& r) override;
};

// The on-screen joystick: a frame and a handle dragged by one finger.
class VirtualJoystick final : public Component {
  public:
    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    Vec2 HandlePosition() const { return handlePosition_; }
    // Forced release: reads 0 on both axes and the handle goes back to the centre, finger or not.
    void SoltarFuerzaBruta();
    // Drives the joystick as a finger would (the touch layer and the input script use it).
    void SetInput(Vec2 input);
    void Reflect(Reflector& r) override;

  private:
    Vec2 input_;
    Vec2 handlePosition_;
};

}  // namespace platform
