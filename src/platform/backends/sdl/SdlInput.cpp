#include "platform/backends/sdl/SdlInput.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"

namespace platform {

namespace {
const char* KeyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_LCTRL:
            return "LeftCtrl";
        case SDLK_TAB:
            return "Tab";
        case SDLK_F3:
            return "F3";
        case SDLK_F11:
            return "F11";
        case SDLK_F12:
            return "F12";
        case SDLK_SPACE:
            return "Space";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Return";
        case SDLK_BACKSPACE:
            return "Backspace";
        default:
            break;
    }
    // Every letter: the game's keys (E, C, F, Q, P...) and the menus' ("I" for the languages...).
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                           "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    if (key >= SDLK_a && key <= SDLK_z) return kLetters[key - SDLK_a];
    // The digits of the main row and of the number pad are the same keys to a keypad on screen.
    static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (key >= SDLK_0 && key <= SDLK_9) return kDigits[key - SDLK_0];
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return kDigits[key - SDLK_KP_1 + 1];
    if (key == SDLK_KP_0) return kDigits[0];
    return nullptr;
}

// The pad's buttons as the keys a keyboard player presses for the same thing, and the D-pad and A as
// the interface focus's own keys.
const char* PadButtonName(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return "Escape";  // back
        case SDL_CONTROLLER_BUTTON_START:
            return "P";  // the pause button's key
        case SDL_CONTROLLER_BUTTON_X:
            return "E";  // the hand
        case SDL_CONTROLLER_BUTTON_Y:
            return "Tab";  // the backpack
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "F";  // the flashlight
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "Q";  // drop
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "C";  // the thumb is already on the look stick: pressing it crouches
        case SDL_CONTROLLER_BUTTON_A:
            return "PadA";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "PadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "PadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "PadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "PadRight";
        default:
            return nullptr;
    }
}
}  // namespace

float SdlInput::StickValue(Sint16 raw, float deadZone) {
    float v = static_cast<float>(raw) / 32767.f;
    v = Mathf::Clamp(v, -1.f, 1.f);
    if (std::fabs(v) < deadZone) return 0;
    return (v - Mathf::Sign(v) * deadZone) / (1 - deadZone);
}

void SdlInput::PressStickSteps() {
    // A push of the left stick past half-way is one step of the interface focus; it must come back
    // near the middle before it steps again.
    const Vec2 s = leftStick_;
    const float along = std::max(std::fabs(s.x), std::fabs(s.y));
    if (along < 0.3f) {
        stickStepped_ = false;
        return;
    }
    if (stickStepped_ || along < 0.6f) return;
    stickStepped_ = true;
    if (std::fabs(s.x) > std::fabs(s.y))
        Input::PressKey(s.x > 0 ? "StickRight" : "StickLeft");
    else
        Input::PressKey(s.y > 0 ? "StickUp" : "StickDown");
}

void SdlInput::HandleEvent(const SDL_Event& e) {
    const float height = Input::ScreenHeight();
    switch (e.type) {
        case SDL_KEYDOWN:
            if (!e.key.repeat) {
                held_.insert(e.key.keysym.sym);
                if (const char* name = KeyName(e.key.keysym.sym)) Input::PressKey(name);
            }
            break;
        case SDL_KEYUP:
            held_.erase(e.key.keysym.sym);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                mouseDown_ = true;
                mouseBegan_ = true;
                mousePosition_ =
                    Vec2(static_cast<float>(e.button.x), height - static_cast<float>(e.button.y));
                mouseDelta_ = Vec2::Zero();
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                mouseEnded_ = true;
                mousePosition_ =
                    Vec2(static_cast<float>(e.button.x), height - static_cast<float>(e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) {
                mousePosition_ =
                    Vec2(static_cast<float>(e.motion.x), height - static_cast<float>(e.motion.y));
                // Screen y grows upwards for touches, downwards for SDL.
                mouseDelta_ += Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    leftStick_.x = StickValue(e.caxis.value, stickDeadZone);
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    leftStick_.y = -StickValue(e.caxis.value, stickDeadZone);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    rightStick_.x = StickValue(e.caxis.value, stickDeadZone);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    rightStick_.y = -StickValue(e.caxis.value, stickDeadZone);
                    break;
                default:
                    break;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (const char* name = PadButtonName(e.cbutton.button)) Input::PressKey(name);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // A pad pulled out mid-push sends no centring motion: it must not go on walking or looking.
            leftStick_ = rightStick_ = Vec2::Zero();
            break;
        default:
            break;
    }
}

void SdlInput::BeginFrame(float dt) {
    PressStickSteps();
    auto held = [&](SDL_Keycode a, SDL_Keycode b) { return held_.count(a) || held_.count(b); };
    float h = (held(SDLK_d, SDLK_RIGHT) ? 1.f : 0.f) - (held(SDLK_a, SDLK_LEFT) ? 1.f : 0.f);
    float v = (held(SDLK_w, SDLK_UP) ? 1.f : 0.f) - (held(SDLK_s, SDLK_DOWN) ? 1.f : 0.f);
    if (h == 0 && v == 0) {
        h = leftStick_.x;
        v = leftStick_.y;
    }
    // Only a change is published, so axes set by other means (an input script) hold while the keys
    // and sticks are left alone.
    if (h != publishedAxes_.x || v != publishedAxes_.y) {
        Input::SetAxis("Horizontal", h);
        Input::SetAxis("Vertical", v);
        publishedAxes_ = Vec2(h, v);
    }

    if (mouseBegan_ || mouseDown_ || mouseEnded_) {
        Touch t;
        t.fingerId = kMouseFinger;
        t.position = mousePosition_;
        t.deltaPosition = mouseDelta_;
        t.phase = mouseBegan_   ? TouchPhase::Began
                  : mouseEnded_ ? TouchPhase::Ended
                                : (mouseDelta_ != Vec2::Zero() ? TouchPhase::Moved : TouchPhase::Stationary);
        Input::AddTouch(t);
        mouseBegan_ = mouseEnded_ = false;
        mouseDelta_ = Vec2::Zero();
    }

    // The right stick looks by dragging a finger of its own on the right three quarters of the screen.
    const bool looking = rightStick_ != Vec2::Zero();
    if (looking || lookActive_) {
        Touch t;
        t.fingerId = kGamepadLookFinger;
        t.position = Vec2(Input::ScreenWidth() * 0.75f, Input::ScreenHeight() * 0.5f);
        t.deltaPosition = rightStick_ * gamepadLookSpeed * dt;
        t.phase = !lookActive_ ? TouchPhase::Began : looking ? TouchPhase::Moved : TouchPhase::Ended;
        Input::AddTouch(t);
        lookActive_ = looking;
    }
}

}  // namespace platform
