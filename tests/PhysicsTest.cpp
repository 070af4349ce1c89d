// Physics queries against known geometry; trigger and collision notifications; rigid bodies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsListener.h"
#include "TestSupport.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

constexpr float kTol = 2e-3f;

// Copies both arguments first, so each is evaluated once, and the do-while makes the macro a
// single statement. Expected values are written Vec3(0, 1, 0) rather than {0, 1, 0}: parentheses
// shield commas from the preprocessor, braces do not.
#define EXPECT_VEC_NEAR(actual, expected, tol)           \
    do {                                                 \
        const Vec3 a_ = (actual), e_ = (expected);       \
        EXPECT_NEAR(a_.x, e_.x, tol) << "x of " #actual; \
        EXPECT_NEAR(a_.y, e_.y, tol) << "y of " #actual; \
        EXPECT_NEAR(a_.z, e_.z, tol) << "z of " #actual; \
    } while (0)

using testsupport::gEvents;
using testsupport::Listener;
using testsupport::TakeEvents;

// googletest builds a new fixture for each test, so each one starts with an empty world of its
// own. The helpers return references into that world, which lets a test adjust a collider before
// the first step.
class PhysicsTest : public ::testing::Test {
  protected:
    // The log is global and outlives the fixture; without this, events left by one test would turn
    // up in the next.
    void SetUp() override { gEvents.clear(); }

    // Takes a world position even under a parent: Scaled, placed at y = 6 under a parent at y = 6,
    // stays at 6.
    GameObject& Object(const std::string& name, Vec3 position, Transform* parent = nullptr) {
        GameObject& g = world.CreateObject(name, parent);
        g.transform().SetPosition(position);
        return g;
    }
    BoxCollider& Box(const std::string& name, Vec3 position, Vec3 size, Transform* parent = nullptr) {
        auto& box = Object(name, position, parent).AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    SphereCollider& Ball(const std::string& name, Vec3 position, float radius) {
        auto& ball = Object(name, position).AddComponent<SphereCollider>();
        ball.radius = radius;
        return ball;
    }
    // 180 default frames make three seconds, so a default frame is 1/60 s, shorter than the 1/50 s
    // physics step, and some frames run no physics step at all. Tests that match notifications to
    // steps pass 0.02 instead.
    void Step(int frames = 1, double dt = testsupport::kFrameTime) {
        testsupport::StepFrames(world, frames, dt);
    }
    static std::string NameOf(const RaycastHit& hit) {
        return hit.collider ? hit.collider->gameObject().Name() : "";
    }

    World world;
};

// ---------------------------------------------------------------- rays

struct RayCase {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    const char* collider;  // "" for no hit
    Vec3 point, normal;
    float distance;
};

class RaycastShapes : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastShapes, HitsTheNearestSurfaceWithItsPointNormalAndDistance) {
    // A box ahead, a sphere to the right, a capsule to the left, a rotated box behind, a box scaled
    // through its parent above.
    Box("Box", {0, 0, 5}, {2, 2, 2});
    Ball("Sphere", {5, 0, 0}, 1);
    auto& capsule = Object("Capsule", {-5, 0, 0}).AddComponent<CapsuleCollider>();
    capsule.radius = 0.5f;
    // The height includes both round ends: 3 m overall puts the tips at z = -1.5 and 1.5.
    capsule.height = 3;
    capsule.direction = 2;  // lying along Z
    GameObject& turned = Box("Turned", {0, 0, -5}, {2, 2, 2}).gameObject();
    turned.transform().SetRotation(Quat::Euler(0, 45, 0));
    GameObject& parent = Object("Scaler", {0, 6, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    Box("Scaled", {0, 6, 0}, {1, 1, 1}, &parent.transform());
    Step();

    const RayCase& c = GetParam();
    RaycastHit hit;
    const bool found = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance);
    ASSERT_EQ(found, c.collider[0] != '\0') << c.what;
    if (!found) return;
    EXPECT_EQ(NameOf(hit), c.collider) << c.what;
    EXPECT_VEC_NEAR(hit.point, c.point, kTol);
    EXPECT_VEC_NEAR(hit.normal, c.normal, kTol);
    EXPECT_NEAR(hit.distance, c.distance, kTol) << c.what;
}

const float kDiag = std::sqrt(2.f);  // half diagonal of the turned 2 m box

// The box's front is at 5 - 1 = 4, which 3.9 m fails to reach, and a direction of length 7 still
// gives 4 m, not 4/7. The capsule's axis at x = -5 with radius 0.5 is met at -4.5. The turned
// box's face centre lies 1 m from (0, 0, -5) along the diagonal, at (-0.707, 0, -4.293), and the
// ray from (-5, 0, 0) runs into it after 4.293 * 1.414 = 6.07 m.
INSTANTIATE_TEST_SUITE_P(
    Physics, RaycastShapes,
    ::testing::Values(
        RayCase{"box face", {0, 0, 0}, {0, 0, 1}, Physics::kInfinity, "Box", {0, 0, 4}, {0, 0, -1}, 4},
        RayCase{"direction need not be unit",
                {0.5f, 0.5f, 0},
                {0, 0, 7},
                100,
                "Box",
                {0.5f, 0.5f, 4},
                {0, 0, -1},
                4},
        RayCase{"box top from above", {0.3f, 9, 5}, {0, -1, 0}, 100, "Box", {0.3f, 1, 5}, {0, 1, 0}, 8},
        RayCase{"sphere", {0, 0, 0}, {1, 0, 0}, 100, "Sphere", {4, 0, 0}, {-1, 0, 0}, 4},
        RayCase{"capsule side", {0, 0, 0}, {-1, 0, 0}, 100, "Capsule", {-4.5f, 0, 0}, {1, 0, 0}, 4.5f},
        RayCase{"capsule end cap", {-5, 0, -10}, {0, 0, 1}, 100, "Capsule", {-5, 0, -1.5f}, {0, 0, -1}, 8.5f},
        RayCase{"rotated box face",
                {-5, 0, 0},
                {1, 0, -1},
                100,
                "Turned",
                {-1 / std::sqrt(2.f) * 1, 0, -5 + 1 / std::sqrt(2.f)},
                {-0.7071f, 0, 0.7071f},
                Vec3::Distance({-5, 0, 0}, {-1 / std::sqrt(2.f), 0, -5 + 1 / std::sqrt(2.f)})},
        RayCase{"scaled through the parent", {0, 20, 0}, {0, -1, 0}, 100, "Scaled", {0, 7, 0}, {0, 1, 0}, 13},
        RayCase{"too short", {0, 0, 0}, {0, 0, 1}, 3.9f, "", {}, {}, 0},
        RayCase{"nothing there", {0, 0, 0}, {0, -1, 0}, 100, "", {}, {}, 0}),
    [](const auto& p) {
        // googletest wants unique names of letters, digits and underscores, so the case texts must
        // still differ after the replacement.
        std::string name = p.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The ray runs exactly into an edge, after 5 - 1.414 = 3.586 m. Either of the two faces meeting
// there may answer; both have a normal with z = cos 45 = 0.7071, just above the limit of 0.7.
TEST_F(PhysicsTest, RayMeetsTheEdgeOfATurnedBoxAtItsHalfDiagonal) {
    GameObject& turned = Box("Turned", {0, 0, -5}, {2, 2, 2}).gameObject();
    turned.transform().SetRotation(Quat::Euler(0, 45, 0));
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit, 100));
    EXPECT_NEAR(hit.distance, 5 - kDiag, 0.01f) << "an upright edge points at the origin";
    EXPECT_GT(hit.normal.z, 0.7f) << "the normal faces back along the ray, whichever face it picks";
}

// The first box spans -1 to 1 on each axis and holds the origin, so its far wall at z = 1 must not
// count as a hit; the next surface is at 5 - 1 = 4.
TEST_F(PhysicsTest, RayIgnoresTheColliderItStartsInAndFindsTheNextOne) {
    Box("Around", {0, 0, 0}, {2, 2, 2});
    Box("Ahead", {0, 0, 5}, {2, 2, 2});
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(NameOf(hit), "Ahead");
    EXPECT_NEAR(hit.distance, 4, kTol);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, 100)) << "nothing behind but the box around it";
}

TEST_F(PhysicsTest, LayerMasksTriggersAndDisabledCollidersDecideWhatARaySees) {
    BoxCollider& near = Box("Near", {0, 0, 2}, {2, 2, 0.2f});
    BoxCollider& middle = Box("Middle", {0, 0, 4}, {2, 2, 0.2f});
    Box("Far", {0, 0, 6}, {2, 2, 0.2f});
    near.gameObject().SetLayer(8);
    middle.isTrigger = true;
    Step();

    auto first = [&](LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore) {
        RaycastHit hit;
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, mask, triggers) ? NameOf(hit) : std::string();
    };
    EXPECT_EQ(first(LayerMask::Everything()), "Near");
    // The mask has each bit set but 8, so Near drops out by its layer and Middle by being a
    // trigger.
    EXPECT_EQ(first(LayerMask{~(1u << 8)}), "Far") << "layer 8 masked out, the trigger ignored";
    EXPECT_EQ(first(LayerMask{~(1u << 8)}, QueryTriggers::Collide), "Middle");
    EXPECT_EQ(first(LayerMask{1u << 8}), "Near");
    EXPECT_EQ(first(LayerMask{}), "");

    near.gameObject().SetLayer(2);  // "Ignore Raycast": out of the default mask
    EXPECT_EQ(first(Physics::DefaultRaycastLayers()), "Far");
    near.gameObject().SetLayer(0);

    // No step runs between these changes and the rays: switching a component or its object off or
    // on counts at once.
    near.SetEnabled(false);
    EXPECT_EQ(first(LayerMask::Everything()), "Far");
    near.SetEnabled(true);
    EXPECT_EQ(first(LayerMask::Everything()), "Near");
    near.gameObject().SetActive(false);
    EXPECT_EQ(first(LayerMask::Everything()), "Far");
    near.gameObject().SetActive(true);
    EXPECT_EQ(first(LayerMask::Everything()), "Near");
}

// No step follows the first one, so stale collider poses would repeat the first distance of 4.9.
TEST_F(PhysicsTest, QueriesSeeMovedTransformsWithoutWaitingForAStep) {
    GameObject& parent = Object("Door", {0, 0, 0});
    Box("Panel", {0, 0, 5}, {2, 2, 0.2f}, &parent.transform());
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 4.9f, kTol);

    parent.transform().SetPosition({0, 0, 2});  // the child collider moves with its parent
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 6.9f, kTol);

    // The quarter turn about (0, 0, 2) swings the panel's offset from (0, 0, 5) to (5, 0, 0), so
    // it now stands at (5, 0, 2). A ray along X from the pivot meets its broad face at 5 - 0.1 =
    // 4.9.
    parent.transform().SetEulerAngles({0, 90, 0});  // swung out of the way
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    ASSERT_TRUE(Physics::Raycast({0, 0, 2}, {1, 0, 0}, hit, 100));
    EXPECT_NEAR(hit.distance, 4.9f, kTol);
}

// Size and isTrigger are written as plain fields, with a step before the next query, unlike the
// moved transforms above. A depth of 4 brings the front face from z = 4 to 5 - 2 = 3.
TEST_F(PhysicsTest, ChangedColliderSettingsTakeEffectAtTheNextStep) {
    BoxCollider& box = Box("Box", {0, 0, 5}, {2, 2, 2});
    Step();
    box.size = {2, 2, 4};
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 3, kTol);
    box.isTrigger = true;
    Step();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
}

// The wall covers y = 0 to 2 with its front at z = 4.9, so the line ending at 4.8 stops 0.1 short
// and the one at y = 3 passes 1 m over. Equal end points count as clear.
TEST_F(PhysicsTest, LinecastIsBlockedOnlyByWhatLiesBetweenThePoints) {
    Box("Wall", {0, 1, 5}, {4, 2, 0.2f});
    Step();
    RaycastHit hit;
    EXPECT_TRUE(Physics::Linecast({0, 1, 0}, {0, 1, 10}, hit));
    EXPECT_VEC_NEAR(hit.point, Vec3(0, 1, 4.9f), kTol);
    EXPECT_VEC_NEAR(hit.normal, Vec3(0, 0, -1), kTol);
    EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 4.8f})) << "stops short of the wall";
    EXPECT_FALSE(Physics::Linecast({0, 3, 0}, {0, 3, 10})) << "over the wall";
    EXPECT_FALSE(Physics::Linecast({1, 1, 1}, {1, 1, 1})) << "no length";
}

TEST_F(PhysicsTest, OverlapSphereFindsEachOverlappingColliderOnce) {
    Box("Left", {-1, 0, 0}, {1, 1, 1});
    Box("Right", {1, 0, 0}, {1, 1, 1});
    BoxCollider& trigger = Box("Trigger", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    trigger.isTrigger = true;
    Box("Far", {10, 0, 0}, {1, 1, 1});
    CapsuleCollider& pole = Object("Pole", {0, 0, 1.2f}).AddComponent<CapsuleCollider>();
    pole.radius = 0.1f;
    pole.gameObject().SetLayer(9);
    Step();

    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found)
            out.push_back(c->gameObject().Name());
        return out;
    };
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 0}, 0.6f)), UnorderedElementsAre("Left", "Right"));
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 0}, 1.2f)),
                UnorderedElementsAre("Left", "Right", "Pole"));
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 0}, 1.2f, LayerMask{1u << 9})), ElementsAre("Pole"));
    EXPECT_THAT(
        names(Physics::OverlapSphere({0, 0, 0}, 0.6f, LayerMask::Everything(), QueryTriggers::Collide)),
        UnorderedElementsAre("Left", "Right", "Trigger"));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.45f).empty())
        << "between the boxes, inside only the trigger";

    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0.6f));
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 0.45f));
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0.45f, LayerMask::Everything(), QueryTriggers::Collide));
    EXPECT_FALSE(Physics::CheckSphere({5, 0, 0}, 1));
    // The far box begins at 10 - 0.5 = 9.5: 9.2 + 0.31 = 9.51 is inside, 9.2 + 0.29 = 9.49 is not.
    EXPECT_TRUE(Physics::CheckSphere({9.2f, 0, 0}, 0.31f)) << "just into the far box";
    EXPECT_FALSE(Physics::CheckSphere({9.2f, 0, 0}, 0.29f)) << "just short of it";
}

// The distance is how far the sphere's centre travels, 4.9 - 0.5 = 4.4, while the point lies on
// the surface that was touched, at z = 4.9.
TEST_F(PhysicsTest, SphereCastReportsTheFirstContactOnTheSurface) {
    Box("Wall", {0, 0, 5}, {10, 10, 0.2f});  // front face at z = 4.9
    Ball("Post", {3, 0, 2}, 0.5f);
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));
    EXPECT_EQ(NameOf(hit), "Wall");
    EXPECT_NEAR(hit.distance, 4.4f, kTol);
    EXPECT_VEC_NEAR(hit.point, Vec3(0, 0, 4.9f), kTol);
    EXPECT_VEC_NEAR(hit.normal, Vec3(0, 0, -1), kTol);

    // Passing 0.6 m to the side of the post: the spheres touch with their centres 1 m apart, 0.8 m
    // short of level with each other, and the contact is halfway between the centres.
    ASSERT_TRUE(Physics::SphereCast({2.4f, 0, -3}, 0.5f, {0, 0, 1}, hit, 100));
    // With 0.6 m between them sideways, the centre stops sqrt(1 - 0.36) = 0.8 short of z = 2, at z
    // = 1.2, after 4.2 m. Halfway to (3, 0, 2) is (2.7, 0, 1.6), and the normal runs from the
    // post's centre to the sphere's: (-0.6, 0, -0.8).
    EXPECT_EQ(NameOf(hit), "Post");
    EXPECT_NEAR(hit.distance, 4.2f, 0.01f);
    EXPECT_VEC_NEAR(hit.point, Vec3(2.7f, 0, 1.6f), 0.01f);
    EXPECT_VEC_NEAR(hit.normal, Vec3(-0.6f, 0, -0.8f), 0.01f);

    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 4.3f)) << "stops short";
    // The sphere covers z = 4.3 to 5.3 and so already overlaps the wall, which spans 4.9 to 5.1.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 4.8f}, 0.5f, {0, 0, 1}, hit, 100))
        << "starting in the wall does not hit it";
}

TEST_F(PhysicsTest, MeshCollidersAreHitFromTheFrontOnly) {
    GameObject& floor = Object("Floor", {0, 1, 0});
    floor.transform().SetLocalScale({2, 1, 2});
    auto& mesh = floor.AddComponent<MeshCollider>();
    // A 2 m square facing up (clockwise seen from above), scaled to 4 m by the transform; index 9 is bad.
    mesh.SetTriangles({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, {0, 1, 2, 0, 2, 3, 0, 2, 9});
    EXPECT_EQ(mesh.Indices().size(), 6u);
    Step();
    RaycastHit hit;
    // 1.8 is outside the unscaled square, which ends at 1, but inside the scaled one, which ends
    // at 2.
    ASSERT_TRUE(Physics::Raycast({1.8f, 5, -1.8f}, {0, -1, 0}, hit, 100)) << "inside the scaled square";
    EXPECT_VEC_NEAR(hit.point, Vec3(1.8f, 1, -1.8f), kTol);
    EXPECT_VEC_NEAR(hit.normal, Vec3(0, 1, 0), kTol);
    EXPECT_FALSE(Physics::Raycast({0, -5, 0}, {0, 1, 0}, 100)) << "the back of the face";
    EXPECT_FALSE(Physics::Raycast({2.2f, 5, 0}, {0, -1, 0}, 100)) << "outside it";
    EXPECT_TRUE(Physics::CheckSphere({0, 1.2f, 0}, 0.3f));

    mesh.SetTriangles({}, {});
    Step();
    EXPECT_FALSE(Physics::Raycast({1.8f, 5, -1.8f}, {0, -1, 0}, 100)) << "no triangles left";
}

TEST_F(PhysicsTest, QueriesWithoutAnyColliderFindNothing) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 5).empty());
    // The system is still absent after both queries, so querying does not create it and has to
    // cope with finding none.
    EXPECT_EQ(world.FindSystem<PhysicsWorld>(), nullptr) << "no physics world until a collider goes live";
}

// ---------------------------------------------------------------- triggers

class TriggerTest : public PhysicsTest {
  protected:
    // A trigger box at the origin and a solid box on a kinematic body to the left of it.
    void SetUp() override {
        PhysicsTest::SetUp();
        // The zone spans x = -1 to 1 and the mover reaches 0.25 to each side, so they overlap
        // while the mover's x is between -1.25 and 1.25.
        zone = &Box("Zone", {0, 0, 0}, {2, 2, 2});
        zone->isTrigger = true;
        zone->gameObject().AddComponent<Listener>();
        mover = &Box("Mover", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
        // Without a body both sides would be static, and a static pair sends no trigger
        // notifications.
        body = &mover->gameObject().AddComponent<Rigidbody>();
        body->isKinematic = true;
        mover->gameObject().AddComponent<Listener>();
        Step();
    }
    // Moves the mover one fixed step at a time (one frame of 1/50 s is exactly one step).
    void MoveTo(float x) {
        mover->transform().SetPosition({x, 0, 0});
        Step(1, 0.02);
    }

    BoxCollider* zone = nullptr;
    BoxCollider* mover = nullptr;
    Rigidbody* body = nullptr;
};

// At x = -2 the mover's edge is at -1.75, still outside. It overlaps from -1 to 0.5, and at 2 its
// near edge is at 1.75, past the zone. The zone's listener is told before the mover's in each
// pair, and that order is part of the test.
TEST_F(TriggerTest, EnterStayAndExitFollowTheOverlapStepByStep) {
    MoveTo(-2);
    EXPECT_TRUE(TakeEvents().empty());
    MoveTo(-1);  // overlapping now
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Mover)", "Mover.Enter(Zone)"));
    MoveTo(0);
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Stay(Mover)", "Mover.Stay(Zone)"));
    MoveTo(0.5f);
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Stay(Mover)", "Mover.Stay(Zone)"));
    MoveTo(2);
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Exit(Mover)", "Mover.Exit(Zone)"));
    MoveTo(3);
    EXPECT_TRUE(TakeEvents().empty());
}

// The move takes place within the step: the transform ends on the target, and the overlap is
// judged there in the same step.
TEST_F(TriggerTest, MovePositionCarriesAKinematicBodyThroughTheTrigger) {
    body->MovePosition({0, 0, 0});
    Step(1, 0.02);
    EXPECT_VEC_NEAR(mover->transform().Position(), Vec3(0, 0, 0), 1e-5f);
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Mover)", "Mover.Enter(Zone)"));
    body->MovePosition({3, 0, 0});
    Step(1, 0.02);
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Exit(Mover)", "Mover.Exit(Zone)"));
}

// The log is read with no step in between, so the exits must be sent from inside SetEnabled,
// SetActive and DestroyImmediate. Both sides hear them, including the one being switched off.
TEST_F(TriggerTest, DisablingOrDestroyingAColliderInsideSendsExitAtOnce) {
    MoveTo(0);
    TakeEvents();
    mover->SetEnabled(false);
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Exit(Mover)", "Mover.Exit(Zone)"));
    Step(3, 0.02);
    EXPECT_TRUE(TakeEvents().empty()) << "no stays while it is out";

    mover->SetEnabled(true);
    // A collider switched back on starts a new overlap at the next step: enter again, not stay.
    Step(1, 0.02);
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Mover)", "Mover.Enter(Zone)"));

    zone->gameObject().SetActive(false);  // the trigger's own object switched off
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Exit(Mover)", "Mover.Exit(Zone)"));
    zone->gameObject().SetActive(true);
    Step(1, 0.02);
    EXPECT_THAT(TakeEvents(), UnorderedElementsAre("Zone.Enter(Mover)", "Mover.Enter(Zone)"));

    // The exit must go out while the mover still exists, since the listeners read its name.
    world.DestroyImmediate(mover->gameObject());
    EXPECT_THAT(TakeEvents(), UnorderedElementsAre("Zone.Exit(Mover)", "Mover.Exit(Zone)"));
    Step(2, 0.02);
    EXPECT_TRUE(TakeEvents().empty());
}

// Destroys whatever enters its trigger, from inside the notification.
class Shredder final : public Component {
  public:
    // Logs the name first: after the destroying call, other refers to a collider that is gone.
    void OnTriggerEnter(Collider& other) override {
        gEvents.push_back("Shred(" + other.gameObject().Name() + ")");
        gameObject().world().DestroyImmediate(other.gameObject());
    }
};

// Two bodies enter in one step and the handler destroys each in turn. The step must go on to B
// after A has gone, and must not hand a destroyed collider to the listeners still waiting.
TEST_F(PhysicsTest, AHandlerMayDestroyWhatTouchesItWhileNotificationsAreGoingOut) {
    BoxCollider& zone = Box("Zone", {0, 0, 0}, {4, 2, 2});
    zone.isTrigger = true;
    // Added before the listener because components are notified in this order; the expected log
    // relies on it.
    zone.gameObject().AddComponent<Shredder>();
    zone.gameObject().AddComponent<Listener>();
    for (const char* name : {"A", "B"}) {
        // Both start at y = 5, clear of the zone's top at y = 1, so going live causes no events.
        BoxCollider& box = Box(name, {name[0] == 'A' ? -1.f : 1.f, 5, 0}, {0.5f, 0.5f, 0.5f});
        box.gameObject().AddComponent<Rigidbody>().isKinematic = true;
        box.gameObject().AddComponent<Listener>();
    }
    Step(1, 0.02);
    world.Find("A")->transform().SetPosition({-1, 0, 0});
    world.Find("B")->transform().SetPosition({1, 0, 0});
    Step(1, 0.02);  // both enter in the same step
    std::vector<std::string> zoneSide;
    for (const std::string& e : TakeEvents())
        if (e.rfind("Zone.", 0) == 0 || e.rfind("Shred", 0) == 0) zoneSide.push_back(e);
    // The listener comes after the shredder: by its turn the box is gone, and only the exit reaches it.
    EXPECT_THAT(zoneSide, ElementsAre("Shred(A)", "Zone.Exit(A)", "Shred(B)", "Zone.Exit(B)"));
    EXPECT_EQ(world.Find("A"), nullptr);
    EXPECT_EQ(world.Find("B"), nullptr);
    Step(5, 0.02);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(world.System<PhysicsWorld>().ColliderCount(), 1u);
}

// The ball falls from y = 3 to rest on the crate's top at 0.25, its centre at 0.5 and well inside
// the zone. The crate lies in the zone from the start yet sends nothing, as neither has a body.
TEST_F(TriggerTest, StaticCollidersDoNotWakeTriggersButAFallingBodyDoes) {
    Box("Crate", {0, 0, 0}, {0.5f, 0.5f, 0.5f});  // static, inside the static trigger
    Step(3, 0.02);
    EXPECT_TRUE(TakeEvents().empty());

    SphereCollider& ball = Ball("Ball", {0, 3, 0}, 0.25f);
    ball.gameObject().AddComponent<Rigidbody>();
    std::vector<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        Step(1, 0.02);
        // Runs of the same line collapse to one, so the many stays count once, while an exit and a
        // second enter would still lengthen the list.
        for (const std::string& e : TakeEvents())
            if (seen.empty() || seen.back() != e) seen.push_back(e);
    }
    // Falls in and comes to rest on the crate, inside the zone, asleep or not.
    EXPECT_THAT(seen, ElementsAre("Zone.Enter(Ball)", "Zone.Stay(Ball)"));
}

// Switches the other collider off on its first stay.
class Switcher final : public Component {
  public:
    void OnTriggerStay(Collider& other) override {
        gEvents.push_back("Switch(" + other.gameObject().Name() + ")");
        other.SetEnabled(false);
    }
};

// The switcher comes after the zone's listener, so Zone.Stay is logged first. The mover's own stay
// was still to come and must be dropped, because the exit has already told it that the overlap
// ended.
TEST_F(TriggerTest, AHandlerSwitchingTheOtherOffSendsItsExitAndNoStayAfterIt) {
    zone->gameObject().AddComponent<Switcher>();
    MoveTo(0);
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Mover)", "Mover.Enter(Zone)"));
    MoveTo(0.5f);
    EXPECT_THAT(TakeEvents(),
                ElementsAre("Zone.Stay(Mover)", "Switch(Mover)", "Zone.Exit(Mover)", "Mover.Exit(Zone)"));
    MoveTo(0);
    EXPECT_TRUE(TakeEvents().empty());
}

// The trigger sphere sits on a child of the body's object, round the same centre as the box, so
// they overlap from the start. Both belong to the one body, and such a pair is left out.
TEST_F(PhysicsTest, CollidersOfOneRigidbodyNeverTriggerEachOther) {
    GameObject& held = Object("Held", {0, 5, 0});
    held.AddComponent<Rigidbody>().isKinematic = true;
    held.AddComponent<BoxCollider>();
    held.AddComponent<Listener>();
    GameObject& reach = Object("Reach", {0, 5, 0}, &held.transform());
    auto& sphere = reach.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 2;
    reach.AddComponent<Listener>();
    Step(3, 0.02);
    EXPECT_TRUE(TakeEvents().empty());
}

// The ball starts 0.1 m above the floor and inside the zone, which covers y = 0 to 2. Turning the
// zone solid must end the trigger pair before it starts the collision pair, both in one step.
TEST_F(PhysicsTest, ATriggerMadeSolidAroundABodyStartsACollision) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    BoxCollider& zone = Box("Zone", {0, 1, 0}, {4, 2, 4});
    zone.isTrigger = true;
    zone.gameObject().AddComponent<Listener>();
    SphereCollider& ball = Ball("Ball", {0, 0.6f, 0}, 0.5f);
    ball.gameObject().AddComponent<Rigidbody>();
    ball.gameObject().AddComponent<Listener>();
    Step(20, 0.02);  // resting on the floor, inside the zone
    const std::vector<std::string> before = TakeEvents();
    ASSERT_GE(before.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(before.begin(), before.begin() + 2),
                ElementsAre("Zone.Enter(Ball)", "Ball.Enter(Zone)"));
    EXPECT_THAT(before, ::testing::Not(::testing::Contains("Zone.Exit(Ball)")));
    zone.isTrigger = false;
    Step(1, 0.02);
    EXPECT_THAT(TakeEvents(),
                ElementsAre("Zone.Exit(Ball)", "Ball.Exit(Zone)", "Zone.Hit(Ball)", "Ball.Hit(Zone)"));
}

// ---------------------------------------------------------------- collisions and bodies

TEST_F(PhysicsTest, AFallingBallHitsTheFloorOnceWithItsImpactSpeed) {
    BoxCollider& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});  // top at y = 0
    auto& floorListener = floor.gameObject().AddComponent<Listener>();
    SphereCollider& ball = Ball("Ball", {0, 4.5f, 0}, 0.5f);  // falls 4 m to touch
    auto& rb = ball.gameObject().AddComponent<Rigidbody>();
    auto& ballListener = ball.gameObject().AddComponent<Listener>();

    Step(180);  // three seconds: falls, lands, rests
    EXPECT_THAT(TakeEvents(), ElementsAre("Floor.Hit(Ball)", "Ball.Hit(Floor)"));
    // Falling 4 m from rest gives sqrt(2 * 9.81 * 4) = sqrt(78.48) = 8.86 m/s.
    const float impact = std::sqrt(2 * 9.81f * 4);
    ASSERT_EQ(ballListener.collisions.size(), 1u);
    ASSERT_EQ(floorListener.collisions.size(), 1u);
    const Collision& onBall = ballListener.collisions[0];
    const Collision& onFloor = floorListener.collisions[0];
    EXPECT_EQ(onBall.collider, &floor);
    EXPECT_EQ(onBall.rigidbody, nullptr);
    EXPECT_EQ(onFloor.rigidbody, &rb);
    // The velocity is the other side's minus one's own: 0 - (-8.86) = 8.86 for the ball, and the
    // reverse for the floor.
    EXPECT_NEAR(onBall.relativeVelocity.y, impact, 0.3f) << "the floor comes up at the ball";
    EXPECT_NEAR(onFloor.relativeVelocity.y, -impact, 0.3f);
    EXPECT_NEAR(onBall.relativeVelocity.x, 0, 1e-3f);
    ASSERT_FALSE(onBall.contacts.empty());
    // Normals point towards the object being told: up for the ball, down for the floor.
    EXPECT_VEC_NEAR(onBall.contacts[0].normal, Vec3(0, 1, 0), 1e-3f);
    EXPECT_EQ(onBall.contacts[0].thisCollider, &ball);
    EXPECT_NEAR(onBall.contacts[0].point.y, 0, 0.05f);
    EXPECT_VEC_NEAR(onFloor.contacts[0].normal, Vec3(0, -1, 0), 1e-3f);

    EXPECT_NEAR(ball.transform().Position().y, 0.5f, 0.02f) << "resting on the floor";
    EXPECT_NEAR(rb.velocity.Magnitude(), 0, 0.05f);
}

TEST_F(PhysicsTest, DynamicBodiesFollowGravityVelocityAndImpulses) {
    SphereCollider& ball = Ball("Ball", {0, 10, 0}, 0.5f);
    auto& rb = ball.gameObject().AddComponent<Rigidbody>();
    rb.mass = 2;
    Step(1, 0.02);   // goes live after this frame's steps
    Step(50, 0.02);  // one second of free fall
    EXPECT_NEAR(rb.velocity.y, -9.81f, 0.05f);
    // Discrete steps can differ from the exact 4.905 m by 9.81 * 0.02 / 2 = 0.098 m over the
    // second, hence the wide tolerance.
    EXPECT_NEAR(ball.transform().Position().y, 10 - 0.5f * 9.81f, 0.15f);

    rb.useGravity = false;
    rb.velocity = {3, 0, 0};
    const Vec3 before = ball.transform().Position();
    Step(50, 0.02);
    EXPECT_VEC_NEAR(ball.transform().Position() - before, Vec3(3, 0, 0), 0.01f);

    rb.AddForce({0, 0, 4}, ForceMode::Impulse);  // 4 N s on 2 kg: 2 m/s more
    Step(1, 0.02);
    EXPECT_NEAR(rb.velocity.z, 2, 1e-3f);
    // VelocityChange leaves mass out: -2 cancels the 2 m/s, where an impulse of -2 would take off
    // just 1.
    rb.AddForce({0, 0, -2}, ForceMode::VelocityChange);
    Step(1, 0.02);
    EXPECT_NEAR(rb.velocity.z, 0, 1e-3f);

    rb.isKinematic = true;
    Step(1, 0.02);
    const Vec3 held = ball.transform().Position();
    Step(20, 0.02);
    EXPECT_EQ(ball.transform().Position(), held) << "kinematic bodies stay where their transform is";

    rb.isKinematic = false;
    rb.useGravity = true;
    Step(10, 0.02);
    EXPECT_LT(ball.transform().Position().y, held.y - 0.01f) << "dynamic again: falls";
    // After this rb must not be used; the ball's object and collider live on.
    world.Destroy(rb);
    Step(1, 0.02);
    const Vec3 left = ball.transform().Position();
    Step(20, 0.02);
    EXPECT_EQ(ball.transform().Position(), left) << "without its body the ball is a static collider";
    EXPECT_EQ(ball.GetRigidbody(), nullptr);
    EXPECT_TRUE(Physics::CheckSphere(left, 0.1f));
}

// Three boxes on child objects make one body. The feet start at 1.5 - 1 = 0.5, so the table drops
// 0.5 m and its origin settles at 1.5; the top's centre comes to 2.0 and its surface to 2.1.
TEST_F(PhysicsTest, CollidersUnderADynamicBodyMoveAsOneAndAreReportedByName) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& table = Object("Table", {0, 2, 0});
    auto& rb = table.AddComponent<Rigidbody>();
    Box("Top", {0, 2.5f, 0}, {2, 0.2f, 1}, &table.transform());
    Box("Leg", {0.9f, 1.5f, 0}, {0.2f, 2, 1}, &table.transform());
    Box("OtherLeg", {-0.9f, 1.5f, 0}, {0.2f, 2, 1}, &table.transform());
    auto& listener = table.AddComponent<Listener>();
    Step(180);

    // The legs' feet are 1.5 m below the table's origin.
    EXPECT_NEAR(table.transform().Position().y, 1.5f, 0.03f);
    // The legs' inner faces are 0.8 to either side and the top's underside is at 1.9, so this
    // sphere touches nothing if the parts kept their places.
    EXPECT_EQ(Physics::OverlapSphere({0, 1, 0}, 0.2f).size(), 0u) << "nothing under the top";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.9f, 0.5f, -3}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(NameOf(hit), "Leg");
    EXPECT_EQ(hit.rigidbody(), &rb);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(NameOf(hit), "Top");
    EXPECT_NEAR(hit.point.y, 2.1f, 0.03f);

    std::vector<std::string> hits;
    for (const Collision& c : listener.collisions)
        hits.push_back(c.contacts.empty() ? "" : c.contacts[0].thisCollider->gameObject().Name());
    EXPECT_THAT(hits, UnorderedElementsAre("Leg", "OtherLeg")) << "each leg lands once";
}

// The shelf's top is at 1.1, where the ball's lowest point starts, so the ball rests at once.
// Removing the support has to wake the sleeping body, or it would hang in the air.
TEST_F(PhysicsTest, SleepingBodiesWakeWhenWhatHoldsThemGoes) {
    BoxCollider& shelf = Box("Shelf", {0, 1, 0}, {2, 0.2f, 2});
    SphereCollider& ball = Ball("Ball", {0, 1.6f, 0}, 0.5f);
    auto& rb = ball.gameObject().AddComponent<Rigidbody>();
    Step(300);  // five seconds: long enough to fall asleep
    EXPECT_TRUE(rb.IsSleeping());
    shelf.gameObject().SetActive(false);
    Step(30);
    EXPECT_LT(ball.transform().Position().y, 1.2f) << "falls once the shelf is gone";
}

TEST_F(PhysicsTest, SceneFilesSetColliderBodyAndCharacterFields) {
    world.AddSceneText("Fisica", R"(
[Suelo]
position = [0, -0.5, 0]
scale = [10, 1, 10]
[Suelo:BoxCollider]
[Zona]
position = [0, 2, 6]
[Zona:SphereCollider]
radius = 2
isTrigger = true
[Caja]
position = [0, 3, 0]
[Caja:BoxCollider]
size = [1, 1, 2]
[Caja:Rigidbody]
mass = 3
isKinematic = true
collisionDetection = Continuous
[Jugador]
position = [3, 1.02, 0]
[Jugador:CharacterController]
stepOffset = 0.25
slopeLimit = 50
)");
    world.LoadSceneNow("Fisica");
    auto* body = world.Find("Caja")->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass, 3);
    EXPECT_EQ(body->collisionDetection, CollisionDetectionMode::Continuous);
    EXPECT_EQ(world.Find("Caja")->GetComponent<BoxCollider>()->size, Vec3(1, 1, 2));
    auto* cc = world.Find("Jugador")->GetComponent<CharacterController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->stepOffset, 0.25f);
    EXPECT_EQ(cc->slopeLimit, 50);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({4.9f, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(NameOf(hit), "Suelo") << "the floor scaled to 10 m";
    EXPECT_NEAR(hit.point.y, 0, kTol);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(NameOf(hit), "Caja");
    // Triggers have to be asked for, since the zone is one. The ray at y = 2 passes under the box,
    // whose bottom is at 2.5, and meets the sphere at 6 - 2 = 4.
    ASSERT_TRUE(
        Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit, 20, LayerMask::Everything(), QueryTriggers::Collide));
    EXPECT_EQ(NameOf(hit), "Zona");
    EXPECT_NEAR(hit.distance, 4, kTol);

    // Adding the text is accepted; the unknown mode is reported when the scene loads.
    world.AddSceneText("Mala", "[Caja]\n[Caja:Rigidbody]\ncollisionDetection = Sometimes\n");
    EXPECT_THROW(world.LoadSceneNow("Mala"), SceneDataError);
}

// The count follows SetEnabled at once. Destroying the disabled collider's object must not take it
// off a second time, so the count stays at 1.
TEST_F(PhysicsTest, ColliderCountTracksWhatIsLive) {
    BoxCollider& a = Box("A", {0, 0, 0}, {1, 1, 1});
    Box("B", {3, 0, 0}, {1, 1, 1});
    Step();
    PhysicsWorld& physics = world.System<PhysicsWorld>();
    EXPECT_EQ(physics.ColliderCount(), 2u);
    a.SetEnabled(false);
    EXPECT_EQ(physics.ColliderCount(), 1u);
    world.Destroy(a.gameObject());
    Step();
    EXPECT_EQ(physics.ColliderCount(), 1u);
}

}  // namespace
