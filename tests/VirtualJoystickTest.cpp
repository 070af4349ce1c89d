// The on-screen joystick driven by fingers through the interface, and by code.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <initializer_list>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

using namespace platform;

namespace {

// Feeds synthetic touches to a VirtualJoystick built in a small canvas, then compares its axes and
// the handle's position with hand-worked values. SetUp builds canvas, frame, handle and joystick,
// and each Frame call supplies one frame's touches and steps the world, so a gesture is a run of
// Frame calls that keep the same finger id. A finger has to begin on the frame before its moves
// count. SetInput and SoltarFuerzaBruta bypass the touches and are checked without a step. Input
// is global state, so it is reset before and after each test.
Touch At(int finger, Vec2 position, TouchPhase phase) {
    Touch t;
    t.fingerId = finger;
    t.position = position;
    t.phase = phase;
    return t;
}

// A 200×200 frame on a canvas at half the reference resolution: 100 screen pixels wide, centred at
// (150, 150) on screen, so a finger 50 pixels from the centre is at the rim.
class VirtualJoystickTest : public testsupport::WorldFixture {
  protected:
    static constexpr Vec2 kCentre{150, 150};

    void SetUp() override {
        Input::Reset();
        // Half of 1920 × 1080, so one screen pixel is two reference pixels: the frame's 300 lands
        // at 150 and its radius of 100 becomes 50.
        Input::SetScreenSize(960, 540);
        GameObject& canvas = world.CreateObject("Interfaz");
        canvas.AddComponent<UiCanvas>();
        frame = &world.CreateObject("Marco", &canvas.transform());
        UiRect& rect = frame->AddComponent<UiRect>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.anchoredPosition = {300, 300};
        rect.sizeDelta = {200, 200};
        frame->AddComponent<UiImage>();
        GameObject& knob = world.CreateObject("Palanca", &frame->transform());
        handle = &knob.AddComponent<UiRect>();
        handle->sizeDelta = {80, 80};
        knob.AddComponent<UiImage>();
        joystick = &frame->AddComponent<VirtualJoystick>();
        joystick->handle = handle;
        // One step without touches brings the new objects to life before a test sends its first
        // finger.
        Frame();
    }
    void TearDown() override { Input::Reset(); }

    void Frame(std::initializer_list<Touch> touches = {}) {
        // The previous input frame is closed before the new touches go in; closing it afterwards
        // would end their frame before Step could read them.
        Input::EndFrame();
        for (const Touch& t : touches)
            Input::AddTouch(t);
        Step();
    }
    // The handle is checked twice, as the joystick reports it and as its rectangle is really
    // placed. Its tolerance is wider because its values run to 100 instead of 1.
    void ExpectInput(float h, float v, Vec2 handleAt) {
        EXPECT_NEAR(joystick->Horizontal(), h, 1e-5);
        EXPECT_NEAR(joystick->Vertical(), v, 1e-5);
        EXPECT_NEAR(joystick->HandlePosition().x, handleAt.x, 1e-3);
        EXPECT_NEAR(joystick->HandlePosition().y, handleAt.y, 1e-3);
        EXPECT_NEAR(handle->anchoredPosition.x, handleAt.x, 1e-3);
        EXPECT_NEAR(handle->anchoredPosition.y, handleAt.y, 1e-3);
    }

    GameObject* frame = nullptr;
    UiRect* handle = nullptr;
    VirtualJoystick* joystick = nullptr;
};

TEST_F(VirtualJoystickTest, AFingerInsideTheFrameDragsTheHandle) {
    Frame({At(1, kCentre + Vec2(25, 0), TouchPhase::Began)});
    // Half the radius: half the input; the handle in reference pixels (the frame's radius is 100).
    ExpectInput(0.5f, 0, {50, 0});
    // (30, 40) is exactly 50 pixels long, so the finger is on the rim and (0.6, 0.8) needs no
    // clamping.
    Frame({At(1, kCentre + Vec2(30, 40), TouchPhase::Moved)});
    ExpectInput(0.6f, 0.8f, {60, 80});
    Frame({At(1, kCentre + Vec2(0, -200), TouchPhase::Moved)});
    ExpectInput(0, -1, {0, -100});  // kept inside the unit circle
    // (-6, 6) in radii is scaled back to length 1, keeping its direction: 0.7071 on each axis. The
    // finger has left the frame and still drives the handle.
    Frame({At(1, kCentre + Vec2(-300, 300), TouchPhase::Moved)});
    ExpectInput(-0.70710678f, 0.70710678f, {-70.710678f, 70.710678f});
    // Another finger elsewhere on the screen changes nothing.
    Frame({At(1, kCentre + Vec2(-300, 300), TouchPhase::Stationary), At(2, {700, 300}, TouchPhase::Began)});
    Frame({At(2, {800, 200}, TouchPhase::Moved), At(2, {800, 200}, TouchPhase::Ended)});
    ExpectInput(-0.70710678f, 0.70710678f, {-70.710678f, 70.710678f});
    // A second finger on the frame does not take over.
    Frame({At(3, kCentre, TouchPhase::Began)});
    Frame({At(3, kCentre + Vec2(10, 10), TouchPhase::Moved)});
    ExpectInput(-0.70710678f, 0.70710678f, {-70.710678f, 70.710678f});
}

TEST_F(VirtualJoystickTest, LettingGoReturnsToRest) {
    for (TouchPhase end : {TouchPhase::Ended, TouchPhase::Canceled}) {
        Frame({At(1, kCentre + Vec2(25, 25), TouchPhase::Began)});
        // Without a real deflection first, the zeros after the release would prove nothing.
        ASSERT_GT(joystick->Horizontal(), 0);
        // The finger lifts far up and to the right; were that last position applied, the axes
        // would read positive instead of zero.
        Frame({At(1, {900, 500}, end)});
        ExpectInput(0, 0, {0, 0});
    }
    // Hiding the joystick lets it go as well, and the finger does not come back with it.
    Frame({At(1, kCentre + Vec2(25, 25), TouchPhase::Began)});
    // No Frame call follows before the check: deactivation itself has to clear the input and
    // recentre the handle.
    frame->SetActive(false);
    ExpectInput(0, 0, {0, 0});
    frame->SetActive(true);
    // The finger is inside the frame and would read -0.5 if still held, but a move without a new
    // Began does not take hold.
    Frame({At(1, kCentre + Vec2(-25, 0), TouchPhase::Moved)});
    ExpectInput(0, 0, {0, 0});
}

TEST_F(VirtualJoystickTest, AFingerThatLandsOutsideTheFrameIsIgnored) {
    // 60 pixels from the centre is past the frame's half width of 50. Sliding inside afterwards
    // does not help, since only the landing point decides.
    Frame({At(1, kCentre + Vec2(60, 0), TouchPhase::Began)});
    Frame({At(1, kCentre + Vec2(20, 0), TouchPhase::Moved)});
    ExpectInput(0, 0, {0, 0});
    // Nor one that lands on something drawn over the frame.
    GameObject& cover = world.CreateObject("Tapa", &frame->transform().Parent()->gameObject().transform());
    cover.AddComponent<UiRect>().sizeDelta = {5000, 5000};
    cover.AddComponent<UiImage>();
    Frame({At(2, kCentre + Vec2(20, 0), TouchPhase::Began)});
    ExpectInput(0, 0, {0, 0});
}

TEST_F(VirtualJoystickTest, HandleRangeShortensTheReach) {
    joystick->handleRange = 0.5f;
    // 25 of 50 pixels is 0.5, divided by the range 0.5 gives full input; the handle then stops at
    // 100 · 0.5 = 50.
    Frame({At(1, kCentre + Vec2(25, 0), TouchPhase::Began)});
    ExpectInput(1, 0, {50, 0});
    // 10 / 50 / 0.5 = 0.4, and the handle moves 0.4 · 50 = 20.
    Frame({At(1, kCentre + Vec2(0, 10), TouchPhase::Moved)});
    ExpectInput(0, 0.4f, {0, 20});
}

TEST_F(VirtualJoystickTest, InsideTheDeadZoneItReadsZero) {
    joystick->deadZone = 0.3f;
    struct Row {
        float offset;  // screen pixels to the right of the centre
        float input;
    };
    // 10 and 14 pixels are 0.2 and 0.28, under the limit. 15 pixels is 0.3, which already counts,
    // and 25 still reads 0.5: what lies beyond the dead zone is not rescaled. The handle stays
    // centred too while the input is zero.
    for (const Row& row : {Row{10, 0}, Row{14, 0}, Row{15, 0.3f}, Row{25, 0.5f}}) {
        SCOPED_TRACE(row.offset);
        Frame({At(1, kCentre + Vec2(row.offset, 0), TouchPhase::Began)});
        ExpectInput(row.input, 0, {row.input * 100, 0});
        // Lifting the finger lets the next row's Began start a new drag with the same id.
        Frame({At(1, kCentre, TouchPhase::Ended)});
    }
}

TEST_F(VirtualJoystickTest, AxisOptionsAndSnapping) {
    struct Row {
        const char* what;
        JoystickAxisOptions axes;
        bool snapX, snapY;
        Vec2 set;
        float h, v;
        Vec2 handleAt;  // follows the unsnapped input
    };
    using A = JoystickAxisOptions;
    // The unused axis is dropped before clamping: {2, 5} horizontally gives 1, whereas clamping
    // first would leave about 0.37. Snapping comes last and changes only what is read. With both
    // axes live, a snapped axis goes to 0 when the other dominates and to ±1 otherwise; with one
    // axis live, any of the deflections here becomes ±1.
    const Row rows[] = {
        {"both", A::Both, false, false, {0.6f, 0.8f}, 0.6f, 0.8f, {60, 80}},
        {"horizontal only", A::Horizontal, false, false, {0.6f, 0.8f}, 0.6f, 0, {60, 0}},
        {"horizontal reaches 1 off to the side", A::Horizontal, false, false, {2, 5}, 1, 0, {100, 0}},
        {"vertical only", A::Vertical, false, false, {0.6f, -0.8f}, 0, -0.8f, {0, -80}},
        {"x snapped, closer to y", A::Both, true, false, {0.6f, 0.8f}, 0, 0.8f, {60, 80}},
        {"y snapped, closer to y", A::Both, false, true, {0.6f, 0.8f}, 0.6f, 1, {60, 80}},
        {"both snapped, closer to x", A::Both, true, true, {0.8f, -0.6f}, 1, 0, {80, -60}},
        {"both snapped, closer to y", A::Both, true, true, {-0.3f, -0.9f}, 0, -1, {-30, -90}},
        {"both snapped, on the diagonal", A::Both, true, true, {-0.5f, 0.5f}, -1, 1, {-50, 50}},
        {"snapped at rest", A::Both, true, true, {0, 0}, 0, 0, {0, 0}},
        {"horizontal snapped", A::Horizontal, true, false, {0.2f, 0.9f}, 1, 0, {20, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        joystick->axisOptions = row.axes;
        joystick->snapX = row.snapX;
        joystick->snapY = row.snapY;
        joystick->SetInput(row.set);
        ExpectInput(row.h, row.v, row.handleAt);
        joystick->SoltarFuerzaBruta();
    }
    // A finger goes through the same shaping.
    joystick->axisOptions = A::Vertical;
    joystick->snapY = true;
    // x is dropped and y is -5 / 50 = -0.1, which snaps to -1 while the handle shows the unsnapped
    // -10.
    Frame({At(1, kCentre + Vec2(40, -5), TouchPhase::Began)});
    ExpectInput(0, -1, {0, -10});
}

TEST_F(VirtualJoystickTest, ForcedReleaseForgetsAFingerStillDown) {
    Frame({At(1, kCentre + Vec2(30, 40), TouchPhase::Began)});
    ASSERT_NEAR(joystick->Vertical(), 0.8f, 1e-5);
    joystick->SoltarFuerzaBruta();
    ExpectInput(0, 0, {0, 0});
    // Neither a resting nor a moving finger may take the joystick back after the forced release;
    // that needs a new Began.
    Frame({At(1, kCentre + Vec2(30, 40), TouchPhase::Stationary)});
    ExpectInput(0, 0, {0, 0});
    Frame({At(1, kCentre + Vec2(-30, 40), TouchPhase::Moved)});
    ExpectInput(0, 0, {0, 0});
    EXPECT_TRUE(IsPointerOverUi(1)) << "the finger still belongs to the interface";
    Frame({At(1, kCentre, TouchPhase::Ended)});
    Frame({At(2, kCentre + Vec2(0, 25), TouchPhase::Began)});
    ExpectInput(0, 0.5f, {0, 50});  // a new finger drives it again
}

TEST_F(VirtualJoystickTest, ForcedReleaseWithoutAFrameOrAFinger) {
    // As the game builds it in tests: no canvas, no rect, driven from code.
    GameObject& bare = world.CreateObject("Suelto");
    VirtualJoystick& loose = bare.AddComponent<VirtualJoystick>();
    // The length of (0.5, 1) is about 1.118, so both parts are divided by it. No step has run, so
    // SetInput cannot depend on the component having been started.
    loose.SetInput({0.5f, 1});
    EXPECT_NEAR(loose.Horizontal(), 0.4472136f, 1e-5);
    EXPECT_NEAR(loose.Vertical(), 0.8944272f, 1e-5);
    loose.SoltarFuerzaBruta();
    EXPECT_EQ(loose.Horizontal(), 0);
    EXPECT_EQ(loose.Vertical(), 0);
    EXPECT_EQ(loose.HandlePosition(), Vec2::Zero());
}

}  // namespace
