#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

// A text label of the interface; it fills its rectangle.
class UiText final : public Component {
  public:
    std::string text;
    Color color = Color::White();
    int fontSize = 36;  // reference pixels
    TextAlignment alignment = TextAlignment::UpperLeft;
    FontFace font = FontFace::Sans;
    void Reflect(Reflector& r) override;
};

}  // namespace platform
