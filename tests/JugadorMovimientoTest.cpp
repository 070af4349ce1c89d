// Walking the player's capsule: input rules, smoothing, gravity, crouching, the ladder and the bob.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "player/JugadorMovimiento.h"

using namespace platform;
using namespace desvelo;

namespace {

using testsupport::kFrameTime;

// Drives a player's capsule over a flat floor and compares where it goes with figures worked out
// from the frame time. A test sets the axes, the joystick or the crouch toggle, steps frames of
// 1/60 s, and reads the capsule, the camera and the smoothed input. Tests that run through a table
// call ReiniciarJugadorParaNuevoDia to return to a known state between rows. Input is shared
// beyond the fixture's world, so it is reset before and after each test. This constant is the
// floor's layer, the one the ground check looks at.
constexpr int kSuelo = 8;
// A layer of its own, left out of mascaraSuelo, so the ground check cannot find the player's own
// capsule.
constexpr int kJugador = 9;

class JugadorMovimientoTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Input::Reset();
        GameObject& suelo = world.CreateObject("Suelo");
        suelo.SetLayer(kSuelo);
        suelo.transform().SetPosition({0, -0.1f, 0});
        suelo.AddComponent<BoxCollider>().size = {40, 0.2f, 40};

        GameObject& jugador = world.CreateObject("Jugador");
        jugador.SetLayer(kJugador);
        jugador.transform().SetPosition({0, 1.02f, 0});
        controller = &jugador.AddComponent<CharacterController>();
        controller->radius = 0.4f;
        GameObject& pies = world.CreateObject("Pies", &jugador.transform());
        pies.transform().SetLocalPosition({0, -1, 0});
        GameObject& camara = world.CreateObject("Camara", &jugador.transform());
        camara.transform().SetLocalPosition({0, 0.6f, 0});
        GameObject& joy = world.CreateObject("Joystick");
        joystick = &joy.AddComponent<VirtualJoystick>();

        mov = &jugador.AddComponent<JugadorMovimiento>();
        mov->controller = controller;
        mov->checkSuelo = pies.transform();
        mov->mascaraSuelo.bits = 1u << kSuelo;
        mov->camaraJugador = camara.AddComponent<Camera>();
        mov->joystick = joystick;
        // One frame wakes the component. Its gravity stays in the fall speed, which the landing
        // test takes into account.
        Step();
    }
    void TearDown() override { Input::Reset(); }
    Vec3 Position() const { return mov->transform().Position(); }
    float CameraLocalY() const { return mov->camaraJugador->transform().LocalPosition().y; }

    CharacterController* controller = nullptr;
    VirtualJoystick* joystick = nullptr;
    JugadorMovimiento* mov = nullptr;
};

TEST_F(JugadorMovimientoTest, TheJoystickWinsOnlyPastItsThreshold) {
    struct Case {
        Vec2 stick;
        float horizontal, vertical;  // the axes
        Vec3 expected;               // the raw input that reaches the smoothing
    };
    const Case cases[] = {
        {{0.05f, 0.08f}, 0, 1, {0, 0, 1}},  // neither joystick value passes 0.1: the axes win
        {{0, -0.2f}, 1, 0, {0, 0, -0.2f}},  // the joystick wins with both its values
        {{0.5f, 0}, 0, 1, {0.5f, 0, 0}},
        {{0, 0}, -1, 0.5f, {-1, 0, 0.5f}},
    };
    // The share of the gap to the raw input closed in one frame: 10 / 60 = 0.167. From rest, -0.2
    // on the stick gives -0.033 after one step.
    const float m = static_cast<float>(kFrameTime) * 10;
    for (const Case& c : cases) {
        // Takes the smoothed input back to zero, without which the formula for a single step would
        // not hold after the first row.
        mov->ReiniciarJugadorParaNuevoDia();
        joystick->SetInput(c.stick);
        Input::SetAxis("Horizontal", c.horizontal);
        Input::SetAxis("Vertical", c.vertical);
        Step();
        SCOPED_TRACE(testing::Message() << c.stick.x << "," << c.stick.y);
        EXPECT_NEAR(mov->InputSuave().x, c.expected.x * m, 1e-5);
        EXPECT_NEAR(mov->InputSuave().z, c.expected.z * m, 1e-5);
    }
}

TEST_F(JugadorMovimientoTest, WalkingCoversWhatTheSmoothingAndSpeedPredict) {
    Input::SetAxis("Vertical", 1);
    const float startZ = Position().z;
    Step(120);
    // Repeats the expected movement as a sum: each frame closes a sixth of the gap, then moves at
    // 5 m/s. Over 120 frames that makes about 115 · 5 / 60 = 9.6 m, still on the floor, which
    // reaches 20 m from the centre.
    double predicted = 0, smoothed = 0;
    for (int n = 0; n < 120; ++n) {
        smoothed += (1 - smoothed) * kFrameTime * 10;
        predicted += smoothed * 5 * kFrameTime;
    }
    EXPECT_NEAR(Position().z - startZ, predicted, 0.02);
    EXPECT_NEAR(Position().x, 0, 1e-4);

    // Released, it glides to a stop as the smoothed input decays by 10·dt a frame.
    Input::SetAxis("Vertical", 0);
    Step();
    const float before = mov->InputSuave().z;
    Step();
    EXPECT_NEAR(mov->InputSuave().z, before * (1 - 10 * kFrameTime), 1e-5);
    Step(120);
    EXPECT_LT(mov->InputSuave().z, 1e-3);
}

TEST_F(JugadorMovimientoTest, WalksAlongTheBodysOwnAxes) {
    mov->transform().SetRotation(Quat::Euler(0, 90, 0));
    Input::SetAxis("Vertical", 1);
    Step(60);
    EXPECT_GT(Position().x, 1.0f) << "forward is where the body faces";
    EXPECT_NEAR(Position().z, 0, 1e-3);
}

TEST_F(JugadorMovimientoTest, LandingSnapsTheFallSpeedInsteadOfAccumulating) {
    mov->transform().SetPosition({0, 3, 0});
    // The position was set directly, so the physics must be told before the next frame moves the
    // capsule.
    Physics::SyncTransforms();
    Step();
    EXPECT_FALSE(mov->TocaSuelo());
    // Two frames of gravity and not one, because the frame in SetUp left its share in the speed:
    // 19.62 · 2 / 60 = 0.65 m/s.
    EXPECT_NEAR(mov->VelocidadCaida().y, -19.62 * 2 * kFrameTime, 1e-4) << "falling accumulates";
    StepUntil([&] { return mov->TocaSuelo(); }, 200 * kFrameTime);
    ASSERT_TRUE(mov->TocaSuelo());
    // The landing frame: snapped to -2, then this frame's gravity.
    EXPECT_NEAR(mov->VelocidadCaida().y, -2 - 19.62 * kFrameTime, 1e-4);
    // If gravity piled up on the floor, 30 frames would add about 9.8 m/s; snapping back to -2
    // each frame keeps the speed at -2.33.
    Step(30);
    EXPECT_NEAR(mov->VelocidadCaida().y, -2 - 19.62 * kFrameTime, 1e-4)
        << "standing keeps it pressed, no more";
    EXPECT_NEAR(Position().y, 1.02f, 0.05f);
}

TEST_F(JugadorMovimientoTest, CrouchingShortensTheCapsuleAndGravityLowersTheCamera) {
    const float standingY = Position().y;
    const float cameraLocal = CameraLocalY();
    mov->ToggleCrouch();
    EXPECT_TRUE(mov->EstaAgachado());
    Step();
    // The share of the height gap closed per frame: 8 / 60 = 0.133, so the first frame takes the
    // capsule from 2 m to 1.893 m.
    const float k = static_cast<float>(kFrameTime) * 8;
    EXPECT_NEAR(controller->height, 2 + (1.2f - 2) * k, 1e-5);
    Step(180);
    EXPECT_NEAR(controller->height, 1.2f, 1e-3);
    EXPECT_NEAR(standingY - Position().y, 0.4f, 0.03f) << "the shorter capsule drops by half the difference";
    EXPECT_FLOAT_EQ(CameraLocalY(), cameraLocal) << "the camera's own height does not change";

    // Crouched walking is slower.
    Input::SetAxis("Vertical", 1);
    // Two seconds let the smoothed input reach its full value, so the 60 frames measured next are
    // steady walking: 2.5 m in a second, half the standing speed.
    Step(120);
    const float z0 = Position().z;
    Step(60);
    EXPECT_NEAR(Position().z - z0, 2.5f, 0.05f);

    mov->ToggleCrouch();
    Step(180);
    EXPECT_NEAR(controller->height, 2.0f, 1e-3);
}

// Standing up under something low would push the capsule through the floor: the player stays down
// until the standing capsule fits, then stands by itself.
TEST_F(JugadorMovimientoTest, StandingWaitsForHeadroomAndHappensOnceThereIsRoom) {
    struct Caso {
        const char* que;
        float bajoDelTecho;  // height of the box's underside
        int pulsaciones;     // presses of the crouch button under it
        bool esperaDebajo;   // still crouched under it after the press
        bool dePieFuera;     // standing once walked out from under it
    };
    const Caso casos[] = {
        {"a low ceiling: stands once out from under it", 1.6f, 1, true, true},
        {"a second press takes the wish back", 1.6f, 2, true, false},
        {"a ceiling high enough: stands on the spot", 2.2f, 1, false, true},
    };
    AudioClips::Register({"levantarse", 0.3f});
    mov->sourceJugador3D = world.CreateObject("Voz").AddComponent<AudioSource>();
    mov->sonidoLevantarse = AudioClips::Find("levantarse");
    constexpr float kLado = 3;  // the box is 3 m across, centred over the player
    // The rows are 8 m apart, at z = -4, 4 and 12, because the boxes are not removed between them;
    // at 3 m across, one does not reach the next row's place.
    float z = -12;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        z += 8;
        Input::Reset();
        mov->ReiniciarJugadorParaNuevoDia();
        mov->transform().SetPosition({0, 1.02f, z});
        Physics::SyncTransforms();
        // Crouched before the box exists, with time for the capsule to shrink to 1.2 m, so that it
        // fits under the lowest underside of 1.6 m.
        mov->ToggleCrouch();
        Step(180);
        ASSERT_NEAR(controller->height, 1.2f, 1e-3);
        GameObject& techo = world.CreateObject("Techo");
        techo.transform().SetPosition({0, c.bajoDelTecho + 0.1f, z});
        techo.AddComponent<BoxCollider>().size = {kLado, 0.2f, kLado};
        world.Awaken();
        Step();

        // The lowest height of the capsule's foot in this row. It starts from the capsule's
        // centre, which lies above the foot, so the first step replaces it.
        float pieMasBajo = Position().y;
        auto paso = [&] {
            Step();
            pieMasBajo = std::min(pieMasBajo, Position().y + controller->center.y - controller->height / 2);
        };
        // No frame runs between presses, so in the second row the wish is taken back before it
        // could be acted on.
        for (int i = 0; i < c.pulsaciones; ++i)
            mov->ToggleCrouch();
        // Read before a frame runs: where there is room, the press itself starts the sound. One
        // played in an earlier row has to be over by now, and at least 300 frames have passed
        // since.
        const bool sonoAlPulsar = mov->sourceJugador3D->IsPlaying();
        for (int i = 0; i < 60; ++i)
            paso();
        EXPECT_EQ(mov->EstaAgachado(), c.esperaDebajo);
        EXPECT_EQ(sonoAlPulsar, !c.esperaDebajo) << "the stand-up sound comes with standing up";
        if (c.esperaDebajo) {
            EXPECT_NEAR(controller->height, 1.2f, 1e-3);
        }

        // Out from under it sideways, at crouching speed.
        Input::SetAxis("Horizontal", 1);
        // Stays at -1 if the player does not stand up on the way, which fails the check on it
        // below.
        float xAlLevantarse = -1;
        for (int i = 0; i < 180; ++i) {
            const bool agachado = mov->EstaAgachado();
            paso();
            if (agachado && !mov->EstaAgachado()) {
                xAlLevantarse = Position().x;
                EXPECT_TRUE(mov->sourceJugador3D->IsPlaying());
            }
        }
        Input::SetAxis("Horizontal", 0);
        Step(120);
        EXPECT_EQ(mov->EstaAgachado(), !c.dePieFuera);
        if (c.esperaDebajo && c.dePieFuera) {
            // The box ends at 1.5 m and the capsule's radius is 0.4 m, so it is clear from x =
            // 1.9; the 0.05 m is tolerance.
            EXPECT_GE(xAlLevantarse, kLado / 2 + controller->radius - 0.05f) << "only once the capsule fits";
        }
        EXPECT_NEAR(controller->height, c.dePieFuera ? 2.0f : 1.2f, 1e-3);
        EXPECT_NEAR(Position().y, c.dePieFuera ? 1.02f : 0.62f, 0.05f) << "the feet on the floor";
        EXPECT_GT(pieMasBajo, -0.02f) << "never through the floor";
    }
}

TEST_F(JugadorMovimientoTest, OnTheLadderInMidAirThePlayerNeitherFallsNorWalks) {
    mov->transform().SetPosition({0, 3, 0});
    Physics::SyncTransforms();
    mov->enEscalera = true;
    // Held to show that it has no effect in mid-air: even the smoothed input must stay at zero, or
    // the player would glide off once movement resumed.
    Input::SetAxis("Vertical", 1);
    Step(30);
    EXPECT_FLOAT_EQ(mov->VelocidadCaida().y, 0);
    EXPECT_NEAR(Position().y, 3, 1e-4);
    EXPECT_NEAR(Position().z, 0, 1e-4);
    EXPECT_NEAR(mov->InputSuave().z, 0, 1e-6);

    // On the ladder and on the ground it walks but gathers no fall speed.
    mov->transform().SetPosition({0, 1.02f, 0});
    Physics::SyncTransforms();
    Step(30);
    EXPECT_TRUE(mov->TocaSuelo());
    EXPECT_FLOAT_EQ(mov->VelocidadCaida().y, 0);
    EXPECT_GT(Position().z, 0.5f);
}

TEST_F(JugadorMovimientoTest, HeadBobsWhileWalkingAndSettlesWhenStill) {
    const float base = CameraLocalY();
    Input::SetAxis("Vertical", 1);
    Step(30);
    EXPECT_LE(std::fabs(CameraLocalY() - base), 0.05f + 1e-5);
    const float contador = testsupport::FieldValue<float>(*mov, "contadorBob");
    EXPECT_GT(contador, 0);
    // The offset is 0.05 m times the sine of the counter, so at a counter of π/2 the camera is at
    // its highest, 0.65 m.
    EXPECT_NEAR(CameraLocalY(), base + 0.05f * std::sin(contador), 1e-5);
    Input::SetAxis("Vertical", 0);
    Step(240);
    EXPECT_NEAR(CameraLocalY(), base, 1e-3);
}

TEST_F(JugadorMovimientoTest, NewDayWakesThePlayerStandingWithTheCrouchIcon) {
    GameObject& icono = world.CreateObject("Icono");
    mov->iconoBotonCrouch = icono.AddComponent<UiImage>();
    mov->imagenParaAgacharse = "agacharse";
    mov->imagenParaLevantarse = "levantarse";
    mov->ToggleCrouch();
    // The icon shows what the next press will do, so a crouching player sees the picture for
    // standing up.
    EXPECT_EQ(mov->iconoBotonCrouch->picture, "levantarse");
    Input::SetAxis("Vertical", 1);
    Step(60);
    mov->ReiniciarJugadorParaNuevoDia();
    EXPECT_FALSE(mov->EstaAgachado());
    // Checked without a frame in between: the reset sets the full height at once and does not ease
    // towards it.
    EXPECT_FLOAT_EQ(controller->height, 2.0f);
    EXPECT_EQ(mov->InputSuave(), Vec3::Zero());
    EXPECT_EQ(mov->VelocidadCaida(), Vec3::Zero());
    EXPECT_FLOAT_EQ(CameraLocalY(), 0.6f);
    EXPECT_EQ(mov->iconoBotonCrouch->picture, "agacharse");
}

// The start sequence switches the movement off before its first frame: the standing height must still
// be known to a new day's reset, so it is taken at creation.
TEST_F(JugadorMovimientoTest, TheStandingHeightIsKnownToAResetBeforeTheFirstFrame) {
    GameObject& otro = world.CreateObject("Otro");
    otro.transform().SetPosition({5, 1.02f, 5});
    GameObject& camara = world.CreateObject("Camara", &otro.transform());
    camara.transform().SetLocalPosition({0, 0.7f, 0});
    auto& m = otro.AddComponent<JugadorMovimiento>();
    m.camaraJugador = camara.AddComponent<Camera>();
    world.Awaken();
    m.SetEnabled(false);  // as the start sequence does, before any frame
    Step();
    // Moved away from 0.7, so a height noted as late as the reset would bring back 0.2.
    camara.transform().SetLocalPosition({0, 0.2f, 0});
    m.ReiniciarJugadorParaNuevoDia();
    EXPECT_FLOAT_EQ(camara.transform().LocalPosition().y, 0.7f);
}

TEST_F(JugadorMovimientoTest, CrouchSoundsPlayOnTheirSourceWithAVariedPitch) {
    AudioClips::Register({"agacharse", 0.3f});
    mov->sourceJugador3D = world.CreateObject("Voz").AddComponent<AudioSource>();
    mov->sonidoAgacharse = AudioClips::Find("agacharse");
    mov->pitchAgacharse = 2.0f;
    mov->ToggleCrouch();
    EXPECT_TRUE(mov->sourceJugador3D->IsPlaying());
    EXPECT_GE(mov->sourceJugador3D->pitch, 1.8f);
    EXPECT_LE(mov->sourceJugador3D->pitch, 2.2f);
    mov->ToggleCrouch();  // no stand-up clip: nothing new plays, nothing breaks
}

}  // namespace
