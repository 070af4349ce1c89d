#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/render/Font.h"

namespace platform {

// Text placed in the world (a code scrawled on a wall, a screen's digits). It lies in its object's
// local XY plane and reads from the side its forward axis points away from, like a sign one faces.
class TextMesh final : public Component {
  public:
    std::string text;
    Color color = Color::White();
    float characterSize = 0.1f;  // line height, metres
    TextAlignment anchor = TextAlignment::MiddleCenter;
    FontFace font = FontFace::Sans;
    bool unlit = true;  // glows in the dark; off: lit like a surface

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
