#pragma once

#include <SDL2/SDL.h>

#include <set>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace platform {

// Desktop controls over SDL2 events, fed into the same input state the touch layer reads: the mouse
// is finger 0, W/A/S/D and the arrows drive the two axes, Escape is the back key, a gamepad's left
// stick drives the axes and its right stick looks (as a finger dragging on the right half). The pad's
// buttons press the keys of the same actions: B and Back Escape, Start P (pause), X E (hand), Y Tab
// (backpack), the left shoulder F (flashlight), the right one Q (drop), the right stick C (crouch);
// the D-pad, A and a push of the left stick move and press the interface focus (UiFocus).
class SdlInput {
  public:
    static constexpr int kMouseFinger = 0;
    static constexpr int kGamepadLookFinger = Input::kPadLookFinger;

    void HandleEvent(const SDL_Event& event);
    // Publishes this frame's axes, keys and touches; `dt` paces the gamepad's look.
    void BeginFrame(float dt);

    float gamepadLookSpeed = 900;  // pixels per second at full stick
    float stickDeadZone = 0.2f;

  private:
    static float StickValue(Sint16 raw, float deadZone);
    void PressStickSteps();
    std::set<SDL_Keycode> held_;
    bool mouseDown_ = false;
    bool mouseBegan_ = false, mouseEnded_ = false;
    Vec2 mousePosition_, mouseDelta_;
    Vec2 leftStick_, rightStick_;
    Vec2 publishedAxes_;
    bool lookActive_ = false;
    bool stickStepped_ = false;
};

}  // namespace platform
