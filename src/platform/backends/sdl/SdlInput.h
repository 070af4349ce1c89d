#pragma once

#include <SDL2/SDL.h>

#include <set>

#include "platform/core/Math.h"

namespace platform {

// Desktop controls over SDL2 events, fed into the same input state the touch layer reads: the mouse
// is finger 0, W/A/S/D and the arrows drive the two axes, Escape is the back key, a gamepad's left
// stick drives the axes and its right stick looks (as a finger dragging on the right half); pressing
// the right stick is the C key.
class SdlInput {
  public:
    static constexpr int kMouseFinger = 0;
    static constexpr int kGamepadLookFinger = 9;

    void HandleEvent(const SDL_Event& event);
    // Publishes this frame's axes, keys and touches; `dt` paces the gamepad's look.
    void BeginFrame(float dt);

    float gamepadLookSpeed = 900;  // pixels per second at full stick
    float stickDeadZone = 0.2f;

  private:
    static float StickValue(Sint16 raw, float deadZone);
    std::set<SDL_Keycode> held_;
    bool mouseDown_ = false;
    bool mouseBegan_ = false, mouseEnded_ = false;
    Vec2 mousePosition_, mouseDelta_;
    Vec2 leftStick_, rightStick_;
    Vec2 publishedAxes_;
    bool lookActive_ = false;
};

}  // namespace platform
