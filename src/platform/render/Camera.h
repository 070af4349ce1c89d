#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class World;

// A view into the scene. The main camera is the one drawn to the screen.
class Camera final : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.05f;
    float farClipPlane = 100;
    Color backgroundColor = Color::Black();
    bool isMain = true;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
    // The main camera of the current world: of those enabled and active, the one enabled first.
    static Camera* Main();
    static Camera* MainOf(const World& world);
};

}  // namespace platform
