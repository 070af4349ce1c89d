// Desktop controls: keys drive the axes, the mouse is a finger, a gamepad walks and looks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/backends/sdl/SdlInput.h"
#include "platform/input/Input.h"

using namespace platform;

namespace {

class SdlInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize(1280, 720);
    }
    void TearDown() override { Input::Reset(); }
    static SDL_Event Key(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        return e;
    }
    static SDL_Event Mouse(Uint32 type, int x, int y, int dx = 0, int dy = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.xrel = dx;
            e.motion.yrel = dy;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event Stick(Uint8 axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = axis;
        e.caxis.value = value;
        return e;
    }
    static SDL_Event PadButton(Uint8 button) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = button;
        return e;
    }
    void Frame() {
        Input::EndFrame();
        input.BeginFrame(1.0f / 60);
    }
    SdlInput input;
};

TEST_F(SdlInputTest, KeysDriveTheAxesWhileHeld) {
    struct Case {
        SDL_Keycode key;
        float horizontal, vertical;
    };
    const Case cases[] = {{SDLK_w, 0, 1},  {SDLK_UP, 0, 1},    {SDLK_s, 0, -1}, {SDLK_DOWN, 0, -1},
                          {SDLK_a, -1, 0}, {SDLK_LEFT, -1, 0}, {SDLK_d, 1, 0},  {SDLK_RIGHT, 1, 0}};
    for (const Case& c : cases) {
        input.HandleEvent(Key(SDL_KEYDOWN, c.key));
        Frame();
        EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal) << c.key;
        EXPECT_EQ(Input::GetAxis("Vertical"), c.vertical) << c.key;
        input.HandleEvent(Key(SDL_KEYUP, c.key));
        Frame();
        EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
        EXPECT_EQ(Input::GetAxis("Vertical"), 0);
    }
}

TEST_F(SdlInputTest, EscapeIsTheBackKeyForOneFrame) {
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    input.BeginFrame(1.0f / 60);
    EXPECT_TRUE(Input::GetKeyDown("Escape"));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown("Escape"));
}

TEST_F(SdlInputTest, PIsThePauseButtonsKey) {
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_p));
    input.BeginFrame(1.0f / 60);
    EXPECT_TRUE(Input::GetKeyDown("P"));
}

// What a keypad on screen takes from a desktop keyboard: the digits of either row, Enter and Backspace.
TEST_F(SdlInputTest, DigitsEnterAndBackspaceAreNamedKeys) {
    struct Case {
        SDL_Keycode key;
        const char* name;
    };
    const Case cases[] = {{SDLK_0, "0"},         {SDLK_7, "7"},         {SDLK_9, "9"},
                          {SDLK_KP_0, "0"},      {SDLK_KP_1, "1"},      {SDLK_KP_9, "9"},
                          {SDLK_RETURN, "Return"}, {SDLK_KP_ENTER, "Return"}, {SDLK_BACKSPACE, "Backspace"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.HandleEvent(Key(SDL_KEYDOWN, c.key));
        input.BeginFrame(1.0f / 60);
        EXPECT_TRUE(Input::GetKeyDown(c.name));
        input.HandleEvent(Key(SDL_KEYUP, c.key));
        Frame();
        EXPECT_FALSE(Input::GetKeyDown(c.name));
    }
}

TEST_F(SdlInputTest, TheMouseIsAFingerWithScreenYUp) {
    input.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 1000, 200));
    Frame();
    ASSERT_EQ(Input::Touches().size(), 1u);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(Input::Touches()[0].position, Vec2(1000, 520));
    input.HandleEvent(Mouse(SDL_MOUSEMOTION, 1010, 195, 10, -5));
    Frame();
    ASSERT_EQ(Input::Touches().size(), 1u);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(Input::Touches()[0].deltaPosition, Vec2(10, 5)) << "dragging up is positive y";
    Frame();
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Stationary);
    input.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 1010, 195));
    Frame();
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Ended);
    Frame();
    EXPECT_TRUE(Input::Touches().empty());
    input.HandleEvent(Mouse(SDL_MOUSEMOTION, 500, 500, 3, 3));
    Frame();
    EXPECT_TRUE(Input::Touches().empty()) << "a mouse that is not pressed is no finger";
}

TEST_F(SdlInputTest, GamepadLeftStickWalksAndRightStickLooks) {
    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_LEFTY, -32767));
    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_LEFTX, 3000));  // inside the dead zone
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);

    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    Frame();
    Frame();
    ASSERT_EQ(Input::Touches().size(), 1u);
    const Touch& look = Input::Touches()[0];
    EXPECT_EQ(look.phase, TouchPhase::Moved);
    EXPECT_GT(look.position.x, Input::ScreenWidth() / 2) << "it drags on the look side of the screen";
    EXPECT_NEAR(look.deltaPosition.x, input.gamepadLookSpeed / 60, 1e-3);
    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0));
    Frame();
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Ended);
}

// Crouching has two keys on a keyboard and a button on a gamepad; each presses the key name the
// crouch button answers to, for that one frame.
TEST_F(SdlInputTest, CrouchKeysAndThePadsRightStickPressNameTheirKeys) {
    struct Case {
        const char* what;
        SDL_Event event;
        const char* key;
    };
    const Case cases[] = {
        {"C", Key(SDL_KEYDOWN, SDLK_c), "C"},
        {"left Ctrl", Key(SDL_KEYDOWN, SDLK_LCTRL), "LeftCtrl"},
        {"right stick pressed", PadButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK), "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input.HandleEvent(c.event);
        input.BeginFrame(1.0f / 60);
        EXPECT_TRUE(Input::GetKeyDown(c.key));
        Frame();
        EXPECT_FALSE(Input::GetKeyDown(c.key));
        if (c.event.type == SDL_KEYDOWN) input.HandleEvent(Key(SDL_KEYUP, c.event.key.keysym.sym));
    }
    // The pad's other buttons leave the crouch alone.
    input.HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_A));
    input.HandleEvent(PadButton(SDL_CONTROLLER_BUTTON_LEFTSTICK));
    input.BeginFrame(1.0f / 60);
    EXPECT_FALSE(Input::GetKeyDown("C"));
}

// Each pad button presses the key of the same action on a keyboard, alone and for one frame: B and
// Back go back, Start pauses, X the hand, Y the backpack, the shoulders the flashlight and the drop;
// the D-pad and A are the interface focus's own keys.
TEST_F(SdlInputTest, PadButtonsPressTheKeysOfTheirActions) {
    struct Case {
        Uint8 button;
        const char* key;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_B, "Escape"},         {SDL_CONTROLLER_BUTTON_BACK, "Escape"},
        {SDL_CONTROLLER_BUTTON_START, "P"},          {SDL_CONTROLLER_BUTTON_X, "E"},
        {SDL_CONTROLLER_BUTTON_Y, "Tab"},            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "F"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "Q"},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "C"},
        {SDL_CONTROLLER_BUTTON_A, "PadA"},           {SDL_CONTROLLER_BUTTON_DPAD_UP, "PadUp"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "PadDown"}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "PadLeft"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "PadRight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        input.HandleEvent(PadButton(c.button));
        input.BeginFrame(1.0f / 60);
        EXPECT_EQ(Input::KeysDown(), std::vector<std::string>{c.key});
        Frame();
        EXPECT_TRUE(Input::KeysDown().empty());
    }
}

// The letters are keys of their own (the menus' buttons answer to them), beside walking on W/A/S/D.
TEST_F(SdlInputTest, LettersAreNamedKeys) {
    for (const auto& [key, name] : {std::pair{SDLK_p, "P"}, std::pair{SDLK_i, "I"}, std::pair{SDLK_z, "Z"},
                                    std::pair{SDLK_a, "A"}}) {
        input.HandleEvent(Key(SDL_KEYDOWN, key));
        input.BeginFrame(1.0f / 60);
        EXPECT_TRUE(Input::GetKeyDown(name)) << name;
        input.HandleEvent(Key(SDL_KEYUP, key));
        Frame();
    }
}

// A push of the left stick past half-way is one step of the focus, in its main direction; it steps
// again only after coming back near the middle, and it walks all the while.
TEST_F(SdlInputTest, ALeftStickPushIsOneFocusStepUntilItComesBack) {
    auto count = [](const char* key) {
        int n = 0;
        for (const std::string& k : Input::KeysDown())
            n += k == key;
        return n;
    };
    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_LEFTY, 30000));  // down on the pad
    Frame();
    EXPECT_EQ(count("StickDown"), 1);
    EXPECT_LT(Input::GetAxis("Vertical"), -0.5f) << "still walks";
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_EQ(count("StickDown"), 0) << "held: no repeat";
    }
    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_LEFTY, 17000));  // eased off, not back to the middle
    Frame();
    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_LEFTY, 30000));
    Frame();
    EXPECT_EQ(count("StickDown"), 0);
    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_LEFTY, 0));
    Frame();
    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_LEFTX, -30000));
    Frame();
    EXPECT_EQ(count("StickLeft"), 1);
}

// A pad unplugged with its sticks pushed stops walking and looking at once.
TEST_F(SdlInputTest, AnUnpluggedPadStopsWalkingAndLooking) {
    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_LEFTY, -30000));
    input.HandleEvent(Stick(SDL_CONTROLLER_AXIS_RIGHTX, 30000));
    Frame();
    ASSERT_GT(Input::GetAxis("Vertical"), 0.5f);
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    input.HandleEvent(gone);
    Frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0);
    Frame();
    bool looking = false;
    for (const Touch& t : Input::Touches())
        looking = looking || (t.fingerId == SdlInput::kGamepadLookFinger && t.phase != TouchPhase::Ended);
    EXPECT_FALSE(looking);
}

}  // namespace
