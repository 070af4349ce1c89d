#pragma once

#include <memory>
#include <string>

namespace platform {

class RenderBackend;

// What sends the application away from the player, as the window hears it.
struct AwayState {
    bool focusCounts = true;  // off: losing the focus is no trip away (windows side by side in tests)
    bool unfocused = false, minimised = false, phoneBackground = false;
    bool Away() const { return (focusCounts && unfocused) || minimised || phoneBackground; }
};

// The desktop window with its OpenGL 3.3 core context, and the events that feed Input.
class Window {
  public:
    struct Settings {
        std::string title = "Desvelo";
        int width = 1280, height = 720;  // landscape, like a phone on its side
        bool fullscreen = false;
        bool vsync = true;
        bool focusCounts = true;  // losing the focus sends the application away
    };
    // Nothing (and why, in `error`: no display, no GL 3.3) when it cannot open.
    static std::unique_ptr<Window> Open(const Settings& settings, std::string& error);
    virtual ~Window() = default;

    // Drains the event queue into Input (mouse as finger 0, keys, axes, gamepad) and sets the screen
    // size; `dt` paces the gamepad's look. False once the window was asked to close.
    virtual bool PumpEvents(float dt) = 0;
    // Whether the application is away from the player: the window lost the focus or was minimised, or
    // the phone sent the game to the background. Brought up to date by PumpEvents; starts false.
    virtual bool InBackground() const = 0;
    // Shows the frame just drawn.
    virtual void Present() = 0;
    virtual int DrawableWidth() const = 0;  // pixels, high-DPI aware
    virtual int DrawableHeight() const = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual bool IsFullscreen() const = 0;
    // The GL renderer for this window's context.
    virtual std::unique_ptr<RenderBackend> MakeRenderer(std::string& error) = 0;
};

}  // namespace platform
