#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Reflection.h"

namespace platform {

// Where the lines of a text sit inside its rectangle.
enum class UiTextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

template <>
struct EnumNames<UiTextAlignment> {
    static const EnumInfo info;
};

// A text label of the interface; it fills its rectangle.
class UiText final : public Component {
  public:
    std::string text;
    Color color = Color::White();
    int fontSize = 36;  // reference pixels
    UiTextAlignment alignment = UiTextAlignment::UpperLeft;
    void Reflect(Reflector& r) override;
};

}  // namespace platform
