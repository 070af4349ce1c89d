/*
 * Registers three interface components and tells the reflector what each of them shows. The
 * joystick's two mutators set its input and its handle position together, so the two stay equal.
 */
#include "platform/Ui.h"

namespace platform {

void UiText::Reflect(Reflector& r) {
    r.field("text", text);
    r.field("color", color);
}

void UiImage::Reflect(Reflector& r) {
    r.field("picture", picture);
    r.field("color", color);
}

void VirtualJoystick::SoltarFuerzaBruta() {
    input_ = Vec2::Zero();
    handlePosition_ = Vec2::Zero();
}

// Each axis is clamped by itself, so (2, 0.5) becomes (1, 0.5) and a diagonal may be longer than
// 1.
void VirtualJoystick::SetInput(Vec2 input) {
    input_ = Vec2(Mathf::Clamp(input.x, -1.f, 1.f), Mathf::Clamp(input.y, -1.f, 1.f));
    handlePosition_ = input_;
}

void VirtualJoystick::Reflect(Reflector& r) {
    r.state("horizontal", input_.x);
    r.state("vertical", input_.y);
    r.state("handlePosition", handlePosition_);
    r.operation("SoltarFuerzaBruta", &VirtualJoystick::SoltarFuerzaBruta);
}

DESVELO_COMPONENT(UiText);
DESVELO_COMPONENT(UiImage);
DESVELO_COMPONENT(VirtualJoystick);

}  // namespace platform
