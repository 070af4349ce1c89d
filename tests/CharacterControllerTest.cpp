// The character capsule: sliding, walls, steps, slopes, landing, and how it sits in the physics world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

// Trigger callbacks append here in the order they arrive, so a test can compare the whole sequence
// and notice a missing or repeated event. It is global because TriggerLog is created by the world
// and has no link to the fixture; SetUp empties it so nothing carries over between tests.
std::vector<std::string> gEvents;

// Attached to a trigger zone, it records the name of the object that entered or left, not the name
// of the zone.
class TriggerLog final : public Component {
  public:
    void OnTriggerEnter(Collider& other) override {
        gEvents.push_back("Enter(" + other.gameObject().Name() + ")");
    }
    void OnTriggerExit(Collider& other) override {
        gEvents.push_back("Exit(" + other.gameObject().Name() + ")");
    }
};

// A 40 m floor with its top at y = 0 and a standard capsule (2 m by 0.5 m, skin 0.02) standing on it
// at the origin: its centre rests at y = 1.02.
class CharacterControllerTest : public ::testing::Test {
  protected:
    // Half the 2 m height plus the 0.02 skin.
    static constexpr float kRestY = 1.02f;

    // The player starts 5 cm above its resting height, and the first world step comes before any
    // Move. Settling then asks for half a second of fall at 2 m/s, far more than the gap, so each
    // test begins with the capsule on the floor.
    void SetUp() override {
        gEvents.clear();
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        player = &world.CreateObject("Player");
        player->transform().SetPosition({0, kRestY + 0.05f, 0});
        cc = &player->AddComponent<CharacterController>();
        world.Step(1.0 / 60.0);
        Settle();
    }

    // The position is the centre and the size is the full extent: the floor, centred at -0.5 and 1
    // m thick, has its top at 0. The collider is returned so that a test can change it or move its
    // object later.
    BoxCollider& Box(const std::string& name, Vec3 position, Vec3 size, Vec3 euler = {}) {
        GameObject& g = world.CreateObject(name);
        g.transform().SetPosition(position);
        g.transform().SetEulerAngles(euler);
        auto& box = g.AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    // One frame of walking at `velocity` (horizontal, m/s) with a steady fall of 2 m/s under it.
    CollisionFlags Frame(Vec3 velocity, double dt = 1.0 / 60.0) {
        const float t = static_cast<float>(dt);
        // The downward part keeps the capsule pressed to the ground, so being grounded is found
        // anew on each move. At 60 frames a second it asks for about 3.3 cm. The y of the given
        // velocity is ignored.
        CollisionFlags flags = cc->Move(Vec3(velocity.x * t, -2 * t, velocity.z * t));
        world.Step(dt);
        return flags;
    }
    void Walk(Vec3 velocity, float seconds, double fps = 60) {
        // Rounded, so that a product landing just under a whole number does not lose a frame.
        const int frames = static_cast<int>(std::lround(seconds * fps));
        for (int i = 0; i < frames; ++i)
            Frame(velocity, 1.0 / fps);
    }
    void Settle() { Walk({}, 0.5f); }
    Vec3 Pos() const { return player->transform().Position(); }

    World world;
    GameObject* player = nullptr;
    CharacterController* cc = nullptr;
};

TEST_F(CharacterControllerTest, StandsOnTheFloorWithoutJitter) {
    EXPECT_NEAR(Pos().y, kRestY, 2e-3f) << "a skin above the floor";
    float lowest = Pos().y, highest = Pos().y;
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(Frame({}), CollisionFlags::Below);
        EXPECT_TRUE(cc->isGrounded);
        lowest = std::min(lowest, Pos().y);
        highest = std::max(highest, Pos().y);
    }
    EXPECT_LT(highest - lowest, 1e-5f);
    EXPECT_NEAR(Pos().x, 0, 1e-6f);
    EXPECT_NEAR(Pos().z, 0, 1e-6f);
    // The velocity reports the motion achieved, not the motion asked for: Frame asks for 2 m/s
    // downwards, and the floor stops all of it.
    EXPECT_NEAR(cc->velocity.Magnitude(), 0, 1e-3f);
}

TEST_F(CharacterControllerTest, FallsUntilItLandsThenIsGrounded) {
    // From here it is 4.98 m down to the resting height. Adding gravity before each move, n frames
    // cover 9.81 / 3600 * n(n + 1) / 2 metres, which reaches 4.98 at about n = 60, the middle of
    // the range checked at the end.
    player->transform().SetPosition({0, 6, 0});
    float vy = 0;
    int airborne = 0;
    for (int i = 0; i < 120; ++i) {
        const float dt = 1.f / 60;
        vy -= 9.81f * dt;
        cc->Move({0, vy * dt, 0});
        world.Step(dt);
        if (!cc->isGrounded) {
            ++airborne;
            EXPECT_NEAR(cc->velocity.y, vy, 1e-3f) << "falls freely while in the air";
        } else {
            // Without this the speed would keep growing while the capsule stands on the floor.
            vy = 0;
        }
    }
    // Five metres of fall take about a second.
    EXPECT_GT(airborne, 55);
    EXPECT_LT(airborne, 65);
    EXPECT_TRUE(cc->isGrounded);
    EXPECT_NEAR(Pos().y, kRestY, 2e-3f);
}

TEST_F(CharacterControllerTest, AJumpIntoACeilingStopsUnderIt) {
    Box("Ceiling", {0, 3.5f, 0}, {10, 1, 10});  // underside at 3
    world.Step(1.0 / 60.0);
    // The capsule's top is at 2.02, so of the 2 m asked for only 0.96 fit under the ceiling at 3
    // once the skin is kept. The centre ends at 1.98.
    const CollisionFlags flags = cc->Move({0, 2, 0});
    EXPECT_EQ(flags, CollisionFlags::Above);
    EXPECT_FALSE(cc->isGrounded);
    EXPECT_NEAR(Pos().y, 3 - 1 - cc->skinWidth, 2e-3f);
}

struct WallCase {
    const char* what;
    float degrees;  // heading: 0 walks straight at the wall (+Z), 90 along it (+X)
};
// GoogleTest calls this to show the parameter when a case fails.
void PrintTo(const WallCase& c, std::ostream* out) {
    *out << c.what;
}

class WalkIntoWall : public CharacterControllerTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WalkIntoWall, SlidesAlongItWithoutPassingIt) {
    Box("Wall", {0, 1.5f, 1.5f}, {40, 3, 0.2f});  // near face at z = 1.4
    const float heading = GetParam().degrees * kDeg2Rad;
    const Vec3 velocity = Vec3(std::sin(heading), 0, std::cos(heading)) * 5;
    // The furthest the centre could go with the capsule touching the wall: 1.4 - 0.5 = 0.9. The
    // skin holds it at 0.88.
    const float closest = 1.4f - cc->radius;
    bool touchedSides = false;
    for (int i = 0; i < 120; ++i) {
        // Collected over the whole walk, since it is enough that the contact is reported at some
        // point.
        touchedSides |= Any(Frame(velocity) & CollisionFlags::Sides);
        ASSERT_LT(Pos().z, closest) << "frame " << i;
    }
    EXPECT_TRUE(touchedSides);
    EXPECT_NEAR(Pos().z, closest - cc->skinWidth, 0.01f) << "pressed against it, a skin away";
    // The 120 frames make 2 seconds. Even at 80 degrees, where the speed towards the wall is only
    // about 0.87 m/s, that is time enough to reach it.
    EXPECT_NEAR(Pos().x, velocity.x * 2, 0.05f) << "the part of the motion along the wall is kept";
    EXPECT_NEAR(Pos().y, kRestY, 2e-3f);
    EXPECT_TRUE(cc->isGrounded);
}

INSTANTIATE_TEST_SUITE_P(CharacterController, WalkIntoWall,
                         ::testing::Values(WallCase{"HeadOn", 0}, WallCase{"At45Degrees", 45},
                                           WallCase{"Steep80Degrees", 80}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST_F(CharacterControllerTest, DoesNotTunnelThroughAThinWallAtWalkingSpeed) {
    Box("Partition", {0, 1.5f, 3}, {40, 3, 0.1f});  // 10 cm, near face at z = 2.95
    // One frame's motion is longer than the wall is thick, so checking only where each move ends
    // could miss the wall. The moves together ask for 15 m.
    for (int i = 0; i < 90; ++i) {
        Frame({0, 0, 5}, 1.0 / 30.0);  // 17 cm a frame
        ASSERT_LT(Pos().z, 2.95f - cc->radius) << "frame " << i;
    }
}

TEST_F(CharacterControllerTest, WalksThroughADoorwayWhoseLintelIsBelowHeadPlusAStep) {
    // A 1.2 m doorway in a 10 cm wall at z = 3, its lintel 0.18 m above the capsule's top: lower than
    // the top plus a step, so a walker that lifts by a step on every move would catch on it.
    Box("Left", {-3.1f, 1.5f, 3}, {5, 3, 0.1f});
    // The gap runs from x = -0.6 to 0.6, which leaves 10 cm on each side of a capsule 1 m wide.
    Box("Right", {3.1f, 1.5f, 3}, {5, 3, 0.1f});
    Box("Lintel", {0, 2.6f, 3}, {1.2f, 0.8f, 0.1f});  // underside at 2.2
    Walk({0, 0, 4}, 2.0f);
    EXPECT_GT(Pos().z, 6.0f);
    EXPECT_NEAR(Pos().y, kRestY, 0.02f);
}

struct StepCase {
    float height;
    bool climbs;
};
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.height << " m";
}

class WalkOntoStep : public CharacterControllerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(WalkOntoStep, ClimbsOnlyStepsNoHigherThanTheStepOffset) {
    const float h = GetParam().height;
    // Centred at half its height, so the box rests on the floor and its top is at h. Unhindered, 2
    // seconds at 3 m/s end at z = 6, the middle of the step.
    Box("Step", {0, h / 2, 6}, {10, h, 8});  // from z = 2 to 10
    Walk({0, 0, 3}, 2);
    if (GetParam().climbs) {
        EXPECT_NEAR(Pos().y, h + kRestY, 5e-3f) << "standing on the step";
        EXPECT_NEAR(Pos().z, 6, 0.15f) << "hardly slowed down";
    } else {
        EXPECT_NEAR(Pos().y, kRestY, 5e-3f) << "still on the floor";
        EXPECT_LT(Pos().z, 2 - cc->radius + 0.01f);
    }
    EXPECT_TRUE(cc->isGrounded);
}

INSTANTIATE_TEST_SUITE_P(CharacterController, WalkOntoStep,
                         ::testing::Values(StepCase{0.2f, true}, StepCase{0.29f, true}, StepCase{0.4f, false},
                                           StepCase{0.5f, false}),
                         [](const auto& p) {
                             // Whole centimetres give names such as Climbs29cm, because a test
                             // name cannot hold a decimal point. Rounding guards against a product
                             // that falls just short of the whole number.
                             return (p.param.climbs ? std::string("Climbs") : std::string("Blocks")) +
                                    std::to_string(static_cast<int>(std::lround(p.param.height * 100))) +
                                    "cm";
                         });

// A slab tilted up towards +Z, coming out of the floor near z = 5.
class RampTest : public CharacterControllerTest {
  protected:
    // The slab is 0.2 m thick and centred at z = 5 and y = 0. Its top lies 0.1 m from the middle
    // along the normal, which measured straight up is 0.1 / cos. At 30 degrees and z = 7 this
    // gives 1.155 + 0.115 = 1.27.
    static float SurfaceY(float degrees, float z) {
        const float a = degrees * kDeg2Rad;
        return (z - 5) * std::tan(a) + 0.1f / std::cos(a);
    }
    // Where the capsule stands on the slope: its bottom sphere a skin off the surface.
    float StandingY(float degrees, float z) const {
        // The lower sphere's centre is radius plus skin from the surface along the normal, hence
        // the division by the cosine. The second part goes from that sphere's centre up to the
        // capsule's own. At 30 degrees they add 0.60 and 0.5.
        return SurfaceY(degrees, z) + (cc->radius + cc->skinWidth) / std::cos(degrees * kDeg2Rad) +
               (cc->height / 2 - cc->radius);
    }
    void Ramp(float degrees) { Box("Ramp", {0, 0, 5}, {10, 0.2f, 20}, {-degrees, 0, 0}); }
};

TEST_F(RampTest, StandsStillOnAWalkableSlope) {
    Ramp(30);
    // The 1.3 m puts the capsule about 20 cm above its resting place, so it settles from above
    // instead of starting inside the slab.
    player->transform().SetPosition({0, SurfaceY(30, 7) + 1.3f, 7});
    Settle();
    const Vec3 rest = Pos();
    EXPECT_NEAR(rest.y, StandingY(30, rest.z), 5e-3f);
    Walk({}, 2);
    EXPECT_TRUE(cc->isGrounded);
    EXPECT_LT(Vec3::Distance(Pos(), rest), 1e-4f) << "no creeping down the slope";
}

TEST_F(RampTest, WalksUpAWalkableSlope) {
    Ramp(30);
    Walk({0, 0, 3}, 3);  // over the floor, then up the slope
    EXPECT_GT(Pos().z, 8);
    EXPECT_NEAR(Pos().y, StandingY(30, Pos().z), 5e-3f);
    EXPECT_TRUE(cc->isGrounded);
}

TEST_F(RampTest, WalksDownASlopeWithoutLeavingIt) {
    Ramp(30);
    player->transform().SetPosition({0, SurfaceY(30, 12) + 1.3f, 12});
    Settle();
    for (int i = 0; i < 60; ++i) {
        // At 30 degrees, 4 m/s forward needs a drop of 4 * tan(30), about 2.3 m/s, so the
        // controller itself has to keep the capsule on the slope. The 60 frames cover 4 m, from z
        // = 12 to 8.
        Frame({0, 0, -4});  // downhill faster than the steady 2 m/s fall keeps up with
        ASSERT_TRUE(cc->isGrounded) << "frame " << i;
    }
    EXPECT_NEAR(Pos().z, 8, 0.01f);
    EXPECT_NEAR(Pos().y, StandingY(30, Pos().z), 5e-3f);
}

TEST_F(CharacterControllerTest, WalkingOffAHighLedgeFalls) {
    Box("Table", {0, 0.5f, 0}, {4, 1, 4});  // top at 1
    player->transform().SetPosition({0, 1 + kRestY + 0.05f, 0});
    Settle();
    ASSERT_NEAR(Pos().y, 1 + kRestY, 2e-3f);
    bool fell = false;
    for (int i = 0; i < 120; ++i) {  // off the edge after 2/3 s, then a metre at 2 m/s
        Frame({3, 0, 0});
        // One airborne frame is enough; the capsule is grounded both before the edge and after the
        // landing.
        fell |= !cc->isGrounded;
    }
    EXPECT_TRUE(fell) << "a metre is more than a step: it leaves the ground";
    EXPECT_NEAR(Pos().y, kRestY, 2e-3f) << "and ends on the floor";
}

TEST_F(RampTest, ASlopeSteeperThanTheLimitIsAWall) {
    Ramp(60);
    Walk({0, 0, 3}, 2);
    // The foot may rise a little where the slab leaves the floor, so the limit is one step and not
    // the exact resting height.
    EXPECT_LT(Pos().y, kRestY + cc->stepOffset) << "no higher than a step";
    EXPECT_LT(Pos().z, 5.2f);
}

TEST_F(CharacterControllerTest, ShrinkingTheCapsuleLetsItPassUnderABeam) {
    Box("Beam", {0, 1.8f, 3}, {10, 1, 0.5f});  // underside at 1.3
    Walk({0, 0, 3}, 1.5f);
    EXPECT_LT(Pos().z, 2.75f - cc->radius) << "standing, the head hits the beam";

    cc->height = 1;
    // The capsule now spans 1 m, centred half a metre below the object. Its bottom stays 1 m below
    // the position and its top drops to about 1.02, under the beam at 1.3.
    cc->center = {0, -0.5f, 0};  // crouched: the feet stay where they are
    Walk({0, 0, 3}, 1.5f);
    EXPECT_GT(Pos().z, 4) << "crouched, under it";
    EXPECT_NEAR(Pos().y, kRestY, 2e-3f);

    cc->height = 2;
    cc->center = {};
    Frame({});
    EXPECT_NEAR(Pos().y, kRestY, 2e-3f) << "standing up again where there is room";
}

TEST_F(CharacterControllerTest, DetectCollisionsOffOrDisabledMovesThroughEverything) {
    Box("Wall", {0, 1.5f, 3}, {40, 3, 0.2f});
    cc->detectCollisions = false;
    // The change is given a world step before the ray is cast. The ray runs along x through the
    // player at the origin and passes well clear of the wall at z = 3.
    world.Step(1.0 / 50);
    EXPECT_FALSE(Physics::Raycast({5, 1, 0}, {-1, 0, 0}, 10)) << "out of the world for rays too";
    Walk({0, 0, 5}, 1);
    EXPECT_GT(Pos().z, 4.5f);

    cc->detectCollisions = true;
    // With collisions off the steady fall also took the capsule down through the floor, so the
    // height is restored along with the place.
    player->transform().SetPosition({0, kRestY, 0});
    cc->SetEnabled(false);
    // A disabled controller still moves the object by the full amount, but reports no contact and
    // no ground.
    EXPECT_EQ(cc->Move({0, 0, 5}), CollisionFlags::None);
    EXPECT_NEAR(Pos().z, 5, 1e-5f);
    EXPECT_FALSE(cc->isGrounded);
}

TEST_F(CharacterControllerTest, TriggersDoNotBlockItButSeeItAndRaysHitIt) {
    auto& zone = Box("Zone", {0, 1, 3}, {4, 2, 1});
    // Set before the next world step. The zone covers z = 2.5 to 3.5, so it lies across the walk
    // but not in the path of the ray below.
    zone.isTrigger = true;
    zone.gameObject().AddComponent<TriggerLog>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 1, 0}, {-1, 0, 0}, hit, 10));
    EXPECT_EQ(hit.collider, cc);
    EXPECT_NEAR(hit.point.x, cc->radius, 2e-3f);

    Walk({0, 0, 3}, 2);
    EXPECT_GT(Pos().z, 5.5f) << "walked through the trigger";
    // Exactly one of each: the frames spent inside the zone must not repeat the entry.
    EXPECT_THAT(gEvents, ElementsAre("Enter(Player)", "Exit(Player)"));
}

TEST_F(CharacterControllerTest, IsPushedOutOfWhatMovesIntoIt) {
    auto& door = Box("Door", {3, 1.5f, 0}, {0.2f, 3, 2});
    Frame({});
    // The door's near face is now at x = 0.3 while the capsule reaches to 0.5. To be clear of it
    // the centre has to move to -0.2 or a skin further, although the next frame asks for no
    // sideways motion.
    door.transform().SetPosition({0.4f, 1.5f, 0});  // swung shut: its face 20 cm into the capsule
    Frame({});
    EXPECT_LT(Pos().x, 0.3f - cc->radius + 1e-3f);
    EXPECT_GT(Pos().x, 0.3f - cc->radius - cc->skinWidth - 0.02f) << "pushed just clear, not flung";
    EXPECT_NEAR(Pos().y, kRestY, 2e-3f);
}

}  // namespace
