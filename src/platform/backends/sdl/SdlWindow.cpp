/*
 * Opens an SDL2 window with an OpenGL 3.3 core context and turns SDL's events into Input state
 * through SdlInput. Window::Open starts the SDL subsystems and hands out the window object only
 * once Create has succeeded. PumpEvents, meant to run once per frame, drains the queue, tracks
 * size, focus and gamepads, passes events on with mouse positions in drawable pixels, and lets
 * SdlInput publish the result; Present then swaps the buffers. Being in the background combines
 * flags from window events with an atomic flag set by an event watch. Renderers share a link with
 * the window, which marks it dead before deleting the context.
 */
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/backends/gl/GlRenderBackend.h"
#include "platform/backends/sdl/SdlInput.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/Window.h"

namespace platform {

namespace {

// SDL counts starts and quits per subsystem, so the start in Window::Open must stay paired with
// the quit in ~SdlWindow.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// Call it straight after the failing SDL function, since a later SDL failure replaces the text
// that SDL_GetError returns. Line breaks become spaces so that the message stays on one line.
std::string SdlError(const char* what) {
    std::string message = std::string(what) + ": " + SDL_GetError();
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    return message;
}

class SdlWindow final : public Window {
  public:
    // Also cleans up after a Create that stopped halfway, hence the null checks. The order
    // matters: the context goes before its window, and the subsystems quit last.
    ~SdlWindow() override {
        // The watch holds a bare pointer to this object, so it is removed before anything it could
        // reach is torn down.
        SDL_DelEventWatch(&SdlWindow::WatchMobile, this);
        link_->alive = false;  // renderers made here stop touching GL from now on
        for (auto& [id, pad] : pads_)
            SDL_GameControllerClose(pad);
        pads_.clear();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (gamepads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(kSubsystems);
    }

    // On failure `error` is filled and whatever was already made stays in the members for the
    // destructor to release.
    bool Create(const Settings& settings, std::string& error) {
        away_.focusCounts = settings.focusCounts;
        // SDL reads these attributes when it creates the window and the context, so they must be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   settings.width, settings.height, flags);
        if (!window_) {
            error = SdlError("cannot open the window");
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error = SdlError("no OpenGL 3.3 core context");
            return false;
        }
        if (SDL_GL_MakeCurrent(window_, context_) != 0) {
            error = SdlError("cannot use the OpenGL context");
            return false;
        }
        // Needs the context to be current. The version comes as ten times the major number plus
        // the minor one: 3.3 gives 33, while 3.2 gives 32 and is refused with the text "3.2".
        if (epoxy_gl_version() < 33) {
            error = "OpenGL 3.3 is needed; the context offers " + std::to_string(epoxy_gl_version() / 10) +
                    "." + std::to_string(epoxy_gl_version() % 10);
            return false;
        }
        // Adaptive sync where the driver has it, plain vsync otherwise.
        if (settings.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
        if (!settings.vsync) SDL_GL_SetSwapInterval(0);
        // Gamepads are optional: a failure here only leaves a warning, and OpenPad then does
        // nothing.
        gamepads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!gamepads_) Log::Warning(SdlError("no gamepads"));
        // Opens the pads that are already plugged in. If an added event names one of them again,
        // OpenPad skips it by its instance id.
        for (int i = 0; gamepads_ && i < SDL_NumJoysticks(); ++i)
            OpenPad(i);
        UpdateSize();
        Input::SetScreenSize(static_cast<float>(width_), static_cast<float>(height_));
        // A phone gives its background notice only while the event is pushed (and from its own thread),
        // not when the queue is next read.
        SDL_AddEventWatch(&SdlWindow::WatchMobile, this);
        return true;
    }

    // Returns false once closing was asked for, and keeps doing so, because quit_ is never reset.
    bool PumpEvents(float dt) override {
        // The scale has to be current before the first mouse event below is converted with it.
        UpdateSize();
        Input::SetScreenSize(static_cast<float>(width_), static_cast<float>(height_));
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    quit_ = true;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) away_.unfocused = true;
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) away_.unfocused = false;
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) away_.minimised = true;
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                        e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                        away_.minimised = false;
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        e.window.event == SDL_WINDOWEVENT_RESIZED) {
                        UpdateSize();
                        Input::SetScreenSize(static_cast<float>(width_), static_cast<float>(height_));
                    }
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                    // For an added pad `which` is a device index, but for a removed one it is the
                    // instance id, which is why pads_ is keyed by instance id.
                    OpenPad(e.cdevice.which);
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    ClosePad(e.cdevice.which);
                    break;
                default:
                    break;
            }
            ToDrawablePixels(e);
            input_.HandleEvent(e);
        }
        const bool away = InBackground();
        // Runs only on the change from present to away, and before BeginFrame, so the releases are
        // part of the frame published next.
        if (away && !wasAway_) LetGoOfEverything();
        wasAway_ = away;
        input_.BeginFrame(dt);
        return !quit_;
    }

    // Works on a copy, so away_ itself is written only by Create and PumpEvents, while the phone's
    // thread touches nothing but the atomic.
    bool InBackground() const override {
        AwayState now = away_;
        now.phoneBackground = mobileBackground_.load();
        return now.Away();
    }

    void Present() override { SDL_GL_SwapWindow(window_); }
    int DrawableWidth() const override { return width_; }
    int DrawableHeight() const override { return height_; }

    // A refused change is only logged. Input learns of a new size at the next PumpEvents.
    void SetFullscreen(bool on) override {
        if (on == IsFullscreen()) return;
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            Log::Warning(SdlError("cannot change to fullscreen"));
        UpdateSize();
    }
    bool IsFullscreen() const override {
        // The desktop flag is made of several bits and shares one with ordinary fullscreen, so the
        // whole mask is compared instead of testing for non-zero.
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    }

    std::unique_ptr<RenderBackend> MakeRenderer(std::string& error) override {
        if (SDL_GL_MakeCurrent(window_, context_) != 0) {
            error = SdlError("cannot use the OpenGL context");
            return nullptr;
        }
        return MakeGlRenderBackend(link_, error);
    }

  private:
    // May run on another thread, so it only stores into the atomic. SDL ignores what a watch
    // returns.
    static int SDLCALL WatchMobile(void* self, SDL_Event* e) {
        auto* window = static_cast<SdlWindow*>(self);
        if (e->type == SDL_APP_WILLENTERBACKGROUND || e->type == SDL_APP_DIDENTERBACKGROUND)
            window->mobileBackground_ = true;
        if (e->type == SDL_APP_WILLENTERFOREGROUND || e->type == SDL_APP_DIDENTERFOREGROUND)
            window->mobileBackground_ = false;
        return 0;
    }

    // Away from the window nobody lifts a finger or lets go of a stick: the mouse button comes up and
    // the sticks go back to rest, so nothing keeps walking or turning once the game is back.
    void LetGoOfEverything() {
        SDL_Event e{};
        int x = 0, y = 0;
        // SDL reports this position in window points, so the made-up event goes through
        // ToDrawablePixels like a real one.
        SDL_GetMouseState(&x, &y);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        ToDrawablePixels(e);
        input_.HandleEvent(e);
        for (Uint8 axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
                           SDL_CONTROLLER_AXIS_RIGHTY}) {
            SDL_Event stick{};
            stick.type = SDL_CONTROLLERAXISMOTION;
            stick.caxis.axis = axis;
            stick.caxis.value = 0;
            input_.HandleEvent(stick);
        }
    }

    void UpdateSize() {
        SDL_GL_GetDrawableSize(window_, &width_, &height_);
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // A drawable 1600 pixels wide in a window 800 points wide gives 2.0. A window of zero size
        // gives 1, which avoids dividing by zero.
        pixelsPerPointX_ = w > 0 ? static_cast<float>(width_) / static_cast<float>(w) : 1.0f;
        pixelsPerPointY_ = h > 0 ? static_cast<float>(height_) / static_cast<float>(h) : 1.0f;
    }

    // Mouse events come in window points; the screen and touches are in drawable pixels, which differ
    // on high-density displays.
    void ToDrawablePixels(SDL_Event& e) const {
        if (pixelsPerPointX_ == 1.0f && pixelsPerPointY_ == 1.0f) return;
        // Rounds to the nearest pixel, halves away from zero: at a scale of 1.5, 101 becomes 151.5
        // and then 152.
        auto sx = [this](Sint32 v) {
            return static_cast<Sint32>(std::lround(static_cast<float>(v) * pixelsPerPointX_));
        };
        auto sy = [this](Sint32 v) {
            return static_cast<Sint32>(std::lround(static_cast<float>(v) * pixelsPerPointY_));
        };
        if (e.type == SDL_MOUSEMOTION) {
            e.motion.x = sx(e.motion.x);
            e.motion.y = sy(e.motion.y);
            e.motion.xrel = sx(e.motion.xrel);
            e.motion.yrel = sy(e.motion.yrel);
        } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            e.button.x = sx(e.button.x);
            e.button.y = sy(e.button.y);
        }
    }

    void OpenPad(int deviceIndex) {
        if (!gamepads_ || !SDL_IsGameController(deviceIndex)) return;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        // A negative id means that SDL could not tell the device's instance. A pad that is already
        // open must not be opened twice, as ClosePad closes it only once.
        if (id < 0 || pads_.count(id)) return;
        if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
            pads_[id] = pad;
            const char* name = SDL_GameControllerName(pad);
            Log::Info(std::string("gamepad connected: ") + (name ? name : "unnamed"));
        }
    }
    void ClosePad(SDL_JoystickID id) {
        auto it = pads_.find(id);
        if (it == pads_.end()) return;
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool gamepads_ = false;
    bool quit_ = false;
    AwayState away_;  // its phone part lives in mobileBackground_, set from the phone's thread
    bool wasAway_ = false;
    std::atomic<bool> mobileBackground_{false};
    int width_ = 0, height_ = 0;
    float pixelsPerPointX_ = 1, pixelsPerPointY_ = 1;
    SdlInput input_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    // Shared with the renderers, so the `alive` flag can still be read by one that outlives the
    // window.
    std::shared_ptr<GlContextLink> link_ = std::make_shared<GlContextLink>();
};

}  // namespace

std::unique_ptr<Window> Window::Open(const Settings& settings, std::string& error) {
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = SdlError("no display");
        return nullptr;
    }
    auto window = std::make_unique<SdlWindow>();  // quits the subsystems again if it fails
    // Without a display SDL falls back to drawing nowhere; that is no window, unless asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    // Setting SDL_VIDEODRIVER counts as asking by name, so these drivers are then accepted.
    if ((name == "offscreen" || name == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        error = "no display (only SDL's " + name + " video driver is available)";
        return nullptr;
    }
    if (!window->Create(settings, error)) return nullptr;
    return window;
}

}  // namespace platform
