// Touch look: the right half of the screen turns the body and tilts the camera.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "player/MouseLook.h"

using namespace platform;
using namespace desvelo;

namespace {

// Feeds made-up touches to a MouseLook on a camera parented to a player body, then reads back the
// body's yaw and the camera's pitch. Drag() queues the touches in the static Input, steps the
// world once and ends the input frame, in that order, because the look reads touches during the
// step. Set-up turns smoothing off, so one step reaches the target and an expected angle is simply
// pixels times a factor; two tests set another smoothing to see the easing. Input outlives a test,
// hence the reset on both sides of it.
class MouseLookTest : public testsupport::WorldFixture {
  protected:
    MouseLookTest() : WorldFixture(kSnap) {}

    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize(1281, 720);  // half of 1281 is 640 in whole pixels
        GameObject& body = world.CreateObject("Jugador");
        GameObject& camera = world.CreateObject("Camara", &body.transform());
        look = &camera.AddComponent<MouseLook>();
        look->cuerpoJugador = body.transform();
        look->suavizado = 0;  // with a 1/20 s frame the view snaps to its targets
        Step();
    }
    void TearDown() override { Input::Reset(); }

    void Drag(std::vector<Touch> touches, double dt = kSnap) {
        for (const Touch& t : touches)
            Input::AddTouch(t);
        world.Step(dt);
        Input::EndFrame();
    }
    static Touch Moved(float x, float dx, float dy, int finger = 0) {
        Touch t;
        t.fingerId = finger;
        t.position = Vec2(x, 300);
        t.deltaPosition = Vec2(dx, dy);
        t.phase = TouchPhase::Moved;
        return t;
    }
    float Yaw() const { return look->cuerpoJugador->EulerAngles().y; }
    // Wraps the Euler angle into -180..180, so 15° up reads -15 and not 345.
    float CameraPitch() const { return Mathf::DeltaAngle(0, look->transform().LocalEulerAngles().x); }

    // With smoothing 0 the blend is (1 - 0) × 20 × 0.05 = 1, the whole remaining turn; a shorter
    // frame would leave part of it undone.
    static constexpr double kSnap = 0.05;
    MouseLook* look = nullptr;
};

TEST_F(MouseLookTest, OnlyMovingTouchesOnTheRightHalfTurnTheView) {
    struct Case {
        float x;
        TouchPhase phase;
        bool turns;
    };
    const Case cases[] = {
        {640, TouchPhase::Moved, false},  // exactly half is still the joystick's side
        {641, TouchPhase::Moved, true},  {100, TouchPhase::Moved, false},
        {900, TouchPhase::Began, false}, {900, TouchPhase::Stationary, false},
    };
    for (const Case& c : cases) {
        // The sync and the fresh `before` keep one case's 3° out of the next.
        look->SincronizarRotacionInicial();
        float before = Yaw();
        Touch t = Moved(c.x, 10, 0);
        t.phase = c.phase;
        Drag({t});
        SCOPED_TRACE(c.x);
        // 10 px × 150 × 0.002 = 3°
        EXPECT_NEAR(Mathf::DeltaAngle(before, Yaw()), c.turns ? 3.f : 0.f, 1e-3);
    }
}

TEST_F(MouseLookTest, TheLastQualifyingTouchWinsAndTouchesAreNotAdded) {
    // Finger 1 gives 20 px × 0.3° = 6°. Adding both right-hand fingers would give 9°, and finger
    // 2, though last, is on the left.
    Drag({Moved(900, 10, 0, 0), Moved(1000, 20, 0, 1), Moved(200, 50, 0, 2)});
    EXPECT_NEAR(Yaw(), 6.f, 1e-3);
}

TEST_F(MouseLookTest, DraggingUpLooksUpAndPitchStopsAtNinetyDegrees) {
    Drag({Moved(900, 0, 50)});  // 50 px × 0.3° = 15° up
    EXPECT_NEAR(CameraPitch(), -15.f, 1e-3);
    EXPECT_NEAR(look->RotacionX(), -15.f, 1e-4);
    // One such drag asks for 300°, so the stop is met at once; the repeats show that it holds.
    for (int i = 0; i < 10; ++i)
        Drag({Moved(900, 0, 1000)});
    EXPECT_FLOAT_EQ(look->RotacionX(), -90.f);
    for (int i = 0; i < 10; ++i)
        Drag({Moved(900, 0, -1000)});
    EXPECT_FLOAT_EQ(look->RotacionX(), 90.f);
}

TEST_F(MouseLookTest, PausedGameDoesNotTurn) {
    world.SetTimeScale(0);
    Drag({Moved(900, 100, 100)});
    EXPECT_FLOAT_EQ(look->RotacionX(), 0.f);
    world.SetTimeScale(1);
    // A step after resuming, to show the paused drag was not kept for later.
    Drag({});
    EXPECT_NEAR(Yaw(), 0.f, 1e-4);
}

TEST_F(MouseLookTest, SensitivityScalesTheTurnPerPixel) {
    look->sensibilidad = 300;
    Drag({Moved(900, 10, 0)});
    EXPECT_NEAR(Yaw(), 6.f, 1e-3);
}

TEST_F(MouseLookTest, SmoothingOfOneFreezesTheView) {
    // The blend is (1 - 1) × 20 × dt = 0, so the target moves 30° and the view stays.
    look->suavizado = 1;
    Drag({Moved(900, 100, 0)});
    Drag({});
    EXPECT_NEAR(Mathf::DeltaAngle(0, Yaw()), 0.f, 1e-4);
}

TEST_F(MouseLookTest, DefaultSmoothingCoversEighteenTimesTheFrameTimeOfTheRemainingTurn) {
    look->suavizado = 0.1f;
    Drag({Moved(900, 100, 0)}, testsupport::kFrameTime);  // target 30°, t = 0.9 × 20 / 60 = 0.3
    EXPECT_NEAR(Yaw(), 9.f, 0.05);
}

TEST_F(MouseLookTest, SynchronisingTakesTheBodysNewHeadingSoItIsNotTurnedBack) {
    Drag({Moved(900, 0, 30)});
    // Turned from outside: without the sync, the last step would snap the body back to its old
    // target of 0°.
    look->cuerpoJugador->SetRotation(Quat::Euler(0, 120, 0));
    look->SincronizarRotacionInicial();
    EXPECT_FLOAT_EQ(look->RotacionX(), 0.f);
    EXPECT_NEAR(Quat::Angle(look->transform().LocalRotation(), Quat::Identity()), 0.f, 1e-3);
    Drag({});
    EXPECT_NEAR(Yaw(), 120.f, 1e-3);
}

TEST_F(MouseLookTest, TouchesOverTheInterfaceDoNotTurnTheView) {
    GameObject& canvas = world.CreateObject("Interfaz");
    canvas.AddComponent<UiCanvas>();
    GameObject& button = world.CreateObject("Boton", &canvas.transform());
    UiRect& rect = button.AddComponent<UiRect>();
    // The button covers x from 0.75 × 1281 ≈ 961 to the right edge, so 1100 is on it and 800 is
    // not.
    rect.anchorMin = Vec2(0.75f, 0);
    rect.anchorMax = Vec2(1, 1);
    button.AddComponent<UiImage>();
    Step();
    Drag({Moved(1100, 10, 0)});  // over the button
    EXPECT_NEAR(Yaw(), 0.f, 1e-4);
    Drag({Moved(800, 10, 0)});  // right half, clear of it
    EXPECT_NEAR(Yaw(), 3.f, 1e-3);
}

}  // namespace
