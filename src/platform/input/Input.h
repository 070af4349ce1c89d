#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels, origin bottom-left
    Vec2 deltaPosition;  // pixels since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// What the player did this frame, filled by the desktop backend or the input script before the frame.
class Input {
  public:
    // The finger a gamepad's look stick drags as: not a player's touch on the screen.
    static constexpr int kPadLookFinger = 9;

    static float GetAxis(std::string_view name);
    static void SetAxis(std::string_view name, float value);
    static bool GetKeyDown(std::string_view key);  // pressed this frame
    static void PressKey(std::string_view key);
    static const std::vector<std::string>& KeysDown();  // pressed this frame, in order
    static const std::vector<Touch>& Touches();
    static void AddTouch(const Touch& touch);
    static float ScreenWidth();
    static float ScreenHeight();
    static void SetScreenSize(float width, float height);
    // Called by the frame loop's owner after each frame: presses and touches last one frame.
    static void EndFrame();
    static void Reset();
};

}  // namespace platform
