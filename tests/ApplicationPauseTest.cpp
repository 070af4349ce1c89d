// The application sent to the background and brought back: each change heard once by the systems and
// the components, held fingers let go (the joystick stops walking), and the interface's keys reaching
// only what a finger would (nothing under a panel drawn over it). A slider tells when it is let go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

std::vector<std::string> gHeard;

// Writes down what it hears.
class PauseListener : public Component {
  public:
    void OnApplicationPause(bool paused) override { gHeard.push_back(paused ? "away" : "back"); }
    void Reflect(Reflector& r) override { r.operation("Released", &PauseListener::Released); }
    void Released(float value) { gHeard.push_back("released " + std::to_string(static_cast<int>(value))); }
};
DESVELO_COMPONENT(PauseListener);

Touch At(int finger, Vec2 position, TouchPhase phase) {
    Touch t;
    t.fingerId = finger;
    t.position = position;
    t.phase = phase;
    return t;
}

class ApplicationPauseTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        gHeard.clear();
        Input::Reset();
        Input::SetScreenSize(1920, 1080);
        canvas = &world.CreateObject("Canvas");
        canvas->AddComponent<UiCanvas>();
    }
    void TearDown() override { Input::Reset(); }

    // A raycast-target image placed by its bottom-left corner, in screen pixels.
    GameObject& Box(const std::string& name, GameObject& parent, Rect at) {
        GameObject& o = world.CreateObject(name, &parent.transform());
        UiRect& rect = o.AddComponent<UiRect>();
        rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0, 0);
        rect.anchoredPosition = at.Min();
        rect.sizeDelta = at.Size();
        o.AddComponent<UiImage>();
        return o;
    }
    void Frame(std::initializer_list<Touch> touches = {}) {
        for (const Touch& t : touches)
            Input::AddTouch(t);
        Step();
        Input::EndFrame();
    }
    void Press(const char* key) {
        Input::PressKey(key);
        Step();
        Input::EndFrame();
    }

    GameObject* canvas = nullptr;
};

TEST(AwayState, TheFocusTheMinimisingOrThePhoneSendsTheApplicationAway) {
    struct Caso {
        bool focusCounts, unfocused, minimised, phone, away;
    };
    const Caso casos[] = {
        {true, false, false, false, false}, {true, true, false, false, true},
        {true, false, true, false, true},   {true, false, false, true, true},
        {false, true, false, false, false}, {false, true, true, false, true},
    };
    for (const Caso& c : casos) {
        AwayState s{c.focusCounts, c.unfocused, c.minimised, c.phone};
        EXPECT_EQ(s.Away(), c.away) << c.focusCounts << c.unfocused << c.minimised << c.phone;
    }
}

TEST_F(ApplicationPauseTest, EachChangeIsHeardOnceWhateverReportsIt) {
    world.CreateObject("Oyente").AddComponent<PauseListener>();
    Step();
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(true);  // the focus and the minimising of one trip away
    world.SetApplicationPaused(false);
    world.SetApplicationPaused(false);
    world.SetApplicationPaused(true);
    EXPECT_THAT(gHeard, ElementsAre("away", "back", "away"));
    EXPECT_TRUE(world.ApplicationPaused());
}

TEST_F(ApplicationPauseTest, GoingAwayLetsGoOfTheJoystickAndOfEveryHeldElement) {
    GameObject& frame = Box("Marco", *canvas, {100, 100, 400, 400});
    VirtualJoystick& stick = frame.AddComponent<VirtualJoystick>();
    UiButton& button = Box("Boton", *canvas, {1500, 100, 200, 200}).AddComponent<UiButton>();
    int presses = 0;
    button.AddListener([&] { ++presses; });
    Frame();
    Frame({At(1, {300, 300}, TouchPhase::Began), At(2, {1600, 200}, TouchPhase::Began)});
    Frame({At(1, {500, 300}, TouchPhase::Moved), At(2, {1600, 200}, TouchPhase::Stationary)});
    ASSERT_GT(stick.Horizontal(), 0.5f);

    world.SetApplicationPaused(true);
    EXPECT_EQ(stick.Horizontal(), 0) << "the player would keep walking on coming back";
    // Back again, the fingers that went down before are nobody's: lifting them presses nothing.
    world.SetApplicationPaused(false);
    Frame({At(1, {500, 300}, TouchPhase::Moved), At(2, {1600, 200}, TouchPhase::Ended)});
    EXPECT_EQ(stick.Horizontal(), 0);
    EXPECT_EQ(presses, 0);
}

TEST_F(ApplicationPauseTest, AKeyReachesOnlyAButtonAFingerCouldPress) {
    UiButton& backpack = Box("Mochila", *canvas, {100, 100, 200, 200}).AddComponent<UiButton>();
    backpack.shortcut = "Tab";
    int opened = 0;
    backpack.AddListener([&] { ++opened; });
    // A panel on a canvas drawn over everything, covering the button.
    GameObject& top = world.CreateObject("Encima");
    top.AddComponent<UiCanvas>().sortOrder = 10;
    GameObject& cover = Box("Velo", top, {0, 0, 1920, 1080});
    Frame();
    Press("Tab");
    EXPECT_EQ(opened, 0) << "the backpack opened under the pause";

    // An image that lets fingers through does not stop the key either.
    cover.GetComponent<UiImage>()->raycastTarget = false;
    Press("Tab");
    EXPECT_EQ(opened, 1);
    cover.GetComponent<UiImage>()->raycastTarget = true;
    cover.SetActive(false);
    Press("Tab");
    EXPECT_EQ(opened, 2);

    // A button's own label or icon over it is still the button.
    cover.SetActive(true);
    cover.transform().SetParent(&backpack.transform(), false);
    cover.GetComponent<UiRect>()->sizeDelta = {50, 50};
    cover.GetComponent<UiRect>()->anchoredPosition = {75, 75};
    Press("Tab");
    EXPECT_EQ(opened, 3);
}

TEST_F(ApplicationPauseTest, ASliderTellsItsValueWhenTheFingerComesUpOrIsTakenAway) {
    GameObject& object = Box("Slider", *canvas, {0, 500, 1000, 60});
    UiSlider& slider = object.AddComponent<UiSlider>();
    slider.maxValue = 100;
    PauseListener& listener = object.AddComponent<PauseListener>();
    slider.onRelease = {OperationBinding{Ref<Component>(&listener), "Released"}};
    Frame();
    Frame({At(1, {250, 520}, TouchPhase::Began)});
    Frame({At(1, {500, 520}, TouchPhase::Moved)});
    EXPECT_TRUE(gHeard.empty()) << "nothing while it is dragged";
    Frame({At(1, {700, 100}, TouchPhase::Ended)});
    Frame({At(1, {300, 520}, TouchPhase::Began)});
    world.SetApplicationPaused(true);
    EXPECT_THAT(gHeard, ElementsAre("released 50", "released 30", "away"));
}

}  // namespace
