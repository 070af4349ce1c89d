#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class UiRect;

// Sways an interface rectangle slowly about where the scene placed it, on a slow figure of eight, so
// a still backdrop looks watched through a moving camera. Real time: it drifts in a paused world too.
class UiDrift final : public Component {
  public:
    Vec2 amplitude{40, 20};  // reference pixels each way
    float period = 40;       // seconds for one sweep across; the vertical sway takes half again as long

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

  private:
    UiRect* rect_ = nullptr;
    Vec2 origin_;
    double started_ = 0;
};

}  // namespace platform
