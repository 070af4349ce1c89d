#pragma once

#include "platform/scene/Component.h"

namespace platform {

// Stacks the active children that have a UiRect from the top of this rectangle down, each as wide
// as the rectangle less the padding and as tall as its own height: list rows added at run time
// (the backpack's) fall into place.
class UiVerticalLayout final : public Component {
  public:
    float spacing = 8;   // reference pixels between rows
    float padding = 10;  // around the rows

    void Reflect(Reflector& r) override;
    void Update() override;
    // Places the rows now (Update does it every frame).
    void Arrange();
};

}  // namespace platform
