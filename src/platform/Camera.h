#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

// A view into the scene. The main camera is the one drawn to the screen.
class Camera final : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.05f;
    float farClipPlane = 100;
    Color backgroundColor = Color::Black();
    bool isMain = true;

    void Reflect(Reflector& r) override;
    // The first live, enabled main camera.
    static Camera* Main();
};

}  // namespace platform
