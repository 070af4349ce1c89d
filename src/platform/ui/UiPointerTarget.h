#pragma once

#include "platform/input/Input.h"
#include "platform/scene/Component.h"

namespace platform {

// An interface element that follows fingers. The UiSystem gives it each finger that goes down on it
// (or on an object below it without a target of its own) and keeps giving it that finger until it
// comes up, wherever it goes in between.
class UiPointerTarget : public Component {
  public:
    virtual void OnPointerDown(const Touch&) {}
    virtual void OnPointerDrag(const Touch&) {}
    // `over`: the finger came up over this element; never for a cancelled touch.
    virtual void OnPointerUp(const Touch&, bool /*over*/) {}
};

}  // namespace platform
