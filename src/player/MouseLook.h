#pragma once

#include "platform/Component.h"

namespace desvelo {

using namespace platform;

// Turns the view by dragging on the right half of the screen. Looking comes with the touch layer;
// for now it is the switch that the run manager turns off and on.
class MouseLook final : public Component {
  public:
    void Reflect(Reflector&) override {}
};

}  // namespace desvelo
