#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

// A highlight drawn around the renderers of its object and its children while enabled.
class Outline final : public Component {
  public:
    Color color{1, 0.85f, 0.3f, 1};
    float width = 2;  // screen pixels of the low-resolution image

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
