// Navigation: the bake from static colliders, agents walking it, carving obstacles and off-mesh links.
#include <gtest/gtest.h>

#include <gmock/gmock.h>
#include "TestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshLink.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::HasSubstr;

namespace {

using testsupport::kFrameTime;

// Runs the navigation system on small scenes made of box colliders: a test lays out floors, walls,
// obstacles or links, adds the bake settings and runs a frame, then queries the mesh or walks an
// agent and checks where it ends up. NavigationTest holds the builders, and the fixtures derived
// from it share a layout or take a parameter. Later groups hand the bake, and then the running
// system, numbers out of range and check that ordinary use works again afterwards. The last test
// builds one large house twice to see the second bake come from the cache.
constexpr double kWalkLimit = 20;  // seconds: every walk here ends well within

// Height is left out because the baked surface may lie up to about 0.1 m off the floor, which
// would swamp the 0.05 m arrival checks.
float FlatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The walkable area the debug triangles cover, and how many of them have their middle in the box.
float Area(const std::vector<Vec3>& triangles) {
    // Three corners in a row make a triangle, and half the length of its edges' cross product is
    // its area. Writing i + 2 < size, not i < size - 2, keeps the unsigned count from wrapping on
    // an empty list.
    float area = 0;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        area += Vec3::Cross(triangles[i + 1] - triangles[i], triangles[i + 2] - triangles[i]).Magnitude() / 2;
    return area;
}
// Judges a triangle by its middle alone, with strict bounds: one that merely reaches into the box
// is not counted, so 0 does not mean that nothing overlaps it.
int MiddlesInside(const std::vector<Vec3>& triangles, float x0, float x1, float z0, float z1) {
    int inside = 0;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vec3 m = (triangles[i] + triangles[i + 1] + triangles[i + 2]) / 3.0f;
        inside += m.x > x0 && m.x < x1 && m.z > z0 && m.z < z1;
    }
    return inside;
}

class NavigationTest : public testsupport::WorldFixture {
  protected:
    // `position` is the box's centre, not its base. The world owns the object, so the reference is
    // good for as long as the world is.
    BoxCollider& Box(Vec3 position, Vec3 size, const std::string& name = "Box") {
        GameObject& g = world.CreateObject(name);
        g.transform().SetPosition(position);
        auto& box = g.AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    // A floor whose top is at `top`, spanning x0..x1, z0..z1.
    BoxCollider& Floor(float x0, float x1, float z0, float z1, float top = 0) {
        // The slab is 0.2 m thick, so its centre lies 0.1 m under the top: Floor(1, 6, -3, 3, -1)
        // is centred at (3.5, -1.1, 0) and measures 5 x 0.2 x 6.
        return Box({(x0 + x1) / 2, top - 0.1f, (z0 + z1) / 2}, {x1 - x0, 0.2f, z1 - z0}, "Floor");
    }
    // A wall along x at z = 0 from x0 to x1.
    BoxCollider& WallX(float x0, float x1) {
        // Three metres high and centred at 1.5, so it stands on y = 0; it takes up z from -0.1 to
        // 0.1.
        return Box({(x0 + x1) / 2, 1.5f, 0}, {x1 - x0, 3, 0.2f}, "Wall");
    }
    // The position is where the agent's feet go: the tests expect its y to equal the floor's
    // height, not half a body above it.
    NavMeshAgent& Agent(Vec3 position) {
        GameObject& g = world.CreateObject("Agent");
        g.transform().SetPosition(position);
        return g.AddComponent<NavMeshAgent>();
    }
    // Call it once the geometry is laid out: the first frame may already bake, and it bakes what
    // is there by then.
    void Start() {
        world.CreateObject("Nav").AddComponent<NavMeshSettings>();
        Step();
    }
    // A path with no corners gives -1e9, which passes a "less than" check, so the path has to be
    // known good first; Path() in NavDoorways expects its query to succeed.
    static float MaxX(const NavMeshPath& path) {
        float m = -1e9f;
        for (Vec3 c : path.corners)
            m = std::max(m, c.x);
        return m;
    }
};

// A 20 x 20 room split by a wall across its middle, open only at its east end (x 6..10).
class NavWallRoom : public NavigationTest {
  protected:
    // The agent starts south of the wall at x = 0, where the straight way north is blocked, so a
    // route to the other side has to swing east past x = 6.
    void SetUp() override {
        Floor(-10, 10, -10, 10);
        WallX(-10, 6);
        agent = &Agent({0, 0, -5});
        Start();
    }
    NavMeshAgent* agent = nullptr;
};

TEST_F(NavWallRoom, DebugTrianglesCoverTheFloorLessTheWallAndTheAgentsClearance) {
    // The expected area is 368.64 - 16 = 352.64 m². The wall's strip is 16 m long: at the west it
    // loses the 0.4 m already taken by the floor's edge, and at its free end it gains 0.4 m. The 8
    // m² of slack allows for a mesh built on cells.
    const std::vector<Vec3> triangles = world.System<NavMeshSystem>().DebugTriangles();
    ASSERT_FALSE(triangles.empty());
    ASSERT_EQ(triangles.size() % 3, 0u);
    // The floor less 0.4 m round its edge, less the wall's 0.2 m grown by 0.4 m each side.
    EXPECT_NEAR(Area(triangles), 19.2f * 19.2f - 16.0f * 1.0f, 8.0f);
    // The strip without mesh reaches 0.1 + 0.4 = 0.5 m each side of z = 0; probing only to 0.45
    // keeps triangles along its border out of the count.
    EXPECT_EQ(MiddlesInside(triangles, -9.5f, 6.0f, -0.45f, 0.45f), 0) << "on the wall";
    for (const Vec3& corner : triangles)
        EXPECT_NEAR(corner.y, 0, 0.2f);
}

TEST_F(NavigationTest, DebugTrianglesAreNoneWhenNothingIsWalkable) {
    Start();
    EXPECT_TRUE(world.System<NavMeshSystem>().DebugTriangles().empty());
}

TEST_F(NavWallRoom, AgentWalksRoundTheWallAndArrives) {
    // With 0.4 m clearance the route bends near (6.4, -0.5) and (6.4, 0.5): two legs of about 7.8
    // m and 1 m between them, some 16.6 m in all.
    const Vec3 goal{0, 0, 5};
    ASSERT_TRUE(agent->SetDestination(goal));
    // Setting a destination only asks for a path, and the next step plans it. Until then `hasPath`
    // cannot tell "not planned yet" from "arrived", so several waits below test `pathPending` too.
    EXPECT_TRUE(agent->pathPending) << "pending in the frame it is set";
    Step();
    EXPECT_FALSE(agent->pathPending);
    EXPECT_TRUE(agent->hasPath);
    EXPECT_TRUE(agent->isOnNavMesh);
    EXPECT_EQ(agent->pathStatus, NavMeshPathStatus::PathComplete);
    // Round the wall's end: further than the straight 10 m.
    EXPECT_GT(agent->remainingDistance, 15.0f);

    // The condition passed to StepUntil doubles as a probe: it keeps the extremes seen along the
    // walk, since the agent's final state shows neither its route nor its top speed.
    float previous = agent->remainingDistance, maxX = -1e9f, topSpeed = 0;
    bool decreasing = true;
    const int frames = StepUntil(
        [&] {
            const Vec3 p = agent->transform().Position();
            maxX = std::max(maxX, p.x);
            topSpeed = std::max(topSpeed, agent->velocity.Magnitude());
            // The distance left may not grow from one look to the next, beyond 1 mm of rounding; a
            // detour or a worse new plan would show here.
            decreasing = decreasing && agent->remainingDistance <= previous + 1e-3f;
            previous = agent->remainingDistance;
            return !agent->hasPath;
        },
        kWalkLimit);
    // Fewer frames than the limit means the walk ended by itself and the wait did not run out.
    EXPECT_LT(frames, FramesIn(kWalkLimit));
    EXPECT_TRUE(decreasing);
    EXPECT_GT(maxX, 6.0f) << "went through the opening";
    EXPECT_NEAR(topSpeed, agent->speed, 0.05f) << "accelerates up to speed and no further";
    EXPECT_LT(FlatDistance(agent->transform().Position(), goal), 0.05f);
    EXPECT_NEAR(agent->transform().Position().y, 0, 0.1f) << "stands on the floor";
    EXPECT_FLOAT_EQ(agent->remainingDistance, 0);
    EXPECT_EQ(agent->velocity, Vec3::Zero());
}

TEST_F(NavWallRoom, AgentTurnsTowardsWhereItGoesAtItsAngularSpeed) {
    // Facing +z; the first leg heads east-north-east, well over 60 degrees away.
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    Step(1);
    const float yawAfterOneMove = agent->transform().EulerAngles().y;
    EXPECT_NEAR(yawAfterOneMove, agent->angularSpeed * kFrameTime, 0.5f)
        << "limited to angularSpeed per frame";
    Step(60);
    const Vec3 v = agent->velocity;
    // Yaw 0 faces +z and grows towards +x, so x goes first in atan2: a velocity of (1, 0, 1) gives
    // 45°.
    const float heading = std::atan2(v.x, v.z) * kRad2Deg;
    EXPECT_NEAR(Mathf::DeltaAngle(agent->transform().EulerAngles().y, heading), 0, 1.0f);
    // The agent turns about the vertical only, so pitch and roll stay at zero.
    EXPECT_NEAR(agent->transform().EulerAngles().x, 0, 1e-3f);
    EXPECT_NEAR(agent->transform().EulerAngles().z, 0, 1e-3f);
}

TEST_F(NavWallRoom, StopBrakesAndKeepsThePathResumeCarriesOn) {
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    // At 8 m/s² the agent reaches 3.5 m/s in 0.44 s, about 27 frames, so after 40 it is stopped
    // from full speed.
    Step(40);
    agent->Stop();
    EXPECT_TRUE(agent->isStopped);
    // Braking from 3.5 m/s at 8 m/s^2 takes under half a second.
    Step(40);
    // Taken once the braking is over, so that the exact comparison 30 frames later catches even a
    // slight creep.
    const Vec3 held = agent->transform().Position();
    const float remaining = agent->remainingDistance;
    Step(30);
    EXPECT_EQ(agent->transform().Position(), held);
    EXPECT_EQ(agent->velocity, Vec3::Zero());
    EXPECT_TRUE(agent->hasPath);
    EXPECT_FLOAT_EQ(agent->remainingDistance, remaining);

    agent->Resume();
    StepUntil([&] { return !agent->hasPath; }, kWalkLimit);
    EXPECT_LT(FlatDistance(agent->transform().Position(), {0, 0, 5}), 0.05f);
}

TEST_F(NavWallRoom, ResetPathDropsThePathAndTheAgentComesToRest) {
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    Step(40);
    // The path goes at once but the agent is still moving, hence the 60 frames before its resting
    // place is noted.
    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath);
    EXPECT_FLOAT_EQ(agent->remainingDistance, 0);
    Step(60);
    const Vec3 rest = agent->transform().Position();
    Step(30);
    EXPECT_EQ(agent->transform().Position(), rest);
    EXPECT_FALSE(agent->hasPath);
    // Still more than 5 m from the goal: it came to rest where it was and did not finish the walk.
    EXPECT_GT(FlatDistance(rest, {0, 0, 5}), 5.0f);
}

TEST_F(NavWallRoom, WritingZeroVelocityStartsTheAgentFromRestAgain) {
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    Step(60);
    ASSERT_NEAR(agent->velocity.Magnitude(), agent->speed, 0.05f);
    // The field is an input as well as a reading. One frame later the speed should be 8 / 60 ≈
    // 0.13 m/s; had the write been ignored, it would still be about 3.5.
    agent->velocity = Vec3::Zero();
    Step();
    EXPECT_NEAR(agent->velocity.Magnitude(), agent->acceleration * kFrameTime, 0.02f);
}

TEST_F(NavWallRoom, SettingTheDestinationFieldWorksAsSetDestination) {
    // A plain field write is noticed during a step. The wait for `hasPath` must come first, or the
    // wait for its end would be met before the walk began.
    agent->destination = {8, 0, 5};
    StepUntil([&] { return agent->hasPath; }, 5 * kFrameTime);
    EXPECT_TRUE(agent->hasPath);
    StepUntil([&] { return !agent->hasPath; }, kWalkLimit);
    EXPECT_LT(FlatDistance(agent->transform().Position(), {8, 0, 5}), 0.05f);
}

TEST_F(NavWallRoom, WarpMovesOntoTheMeshAndDropsThePath) {
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    Step(10);
    // Asked for half a metre above the floor, to show that Warp() settles the agent on the mesh
    // and does not copy the point as given.
    EXPECT_TRUE(agent->Warp({3, 0.5f, 3}));
    EXPECT_FALSE(agent->hasPath);
    EXPECT_NEAR(agent->transform().Position().x, 3, 1e-3f);
    EXPECT_NEAR(agent->transform().Position().z, 3, 1e-3f);
    EXPECT_NEAR(agent->transform().Position().y, 0, 0.1f) << "put down on the floor";
    Step(30);
    EXPECT_NEAR(agent->transform().Position().x, 3, 1e-3f) << "no path: stays";

    // A point far from the mesh is refused by both calls with false, not moved to the nearest
    // edge.
    EXPECT_FALSE(agent->Warp({100, 0, 100}));
    EXPECT_FALSE(agent->SetDestination({100, 0, 100}));
}

TEST_F(NavWallRoom, NothingMovesAtTimeScaleZero) {
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    Step(20);
    // Steps still run at scale 0 but no game time passes, so position and rotation must match
    // exactly. The path has to survive, because the walk goes on from it afterwards.
    world.SetTimeScale(0);
    const Vec3 frozen = agent->transform().Position();
    const Quat facing = agent->transform().Rotation();
    Step(60);
    EXPECT_EQ(agent->transform().Position(), frozen);
    EXPECT_EQ(agent->transform().Rotation(), facing);
    EXPECT_TRUE(agent->hasPath);
    world.SetTimeScale(1);
    Step(5);
    EXPECT_NE(agent->transform().Position(), frozen);
}

TEST_F(NavWallRoom, ADisabledAgentStandsStillAndKeepsNoPath) {
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    Step(20);
    // Disabling drops the path on the spot, and a disabled agent turns new destinations down, so
    // the caller has to ask again once it is enabled.
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->hasPath);
    EXPECT_FALSE(agent->SetDestination({0, 0, 5}));
    const Vec3 held = agent->transform().Position();
    Step(30);
    EXPECT_EQ(agent->transform().Position(), held);

    agent->SetEnabled(true);
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    StepUntil([&] { return !agent->hasPath && !agent->pathPending; }, kWalkLimit);
    EXPECT_LT(FlatDistance(agent->transform().Position(), {0, 0, 5}), 0.05f);
}

TEST_F(NavWallRoom, MovingTheTransformByHandPlacesTheAgentThere) {
    Step(2);
    // Placed through the transform, without Warp(). From here the goal is 3 m away; from the
    // agent's old place south of the wall the route would be several times that.
    agent->transform().SetPosition({-5, 0, 5});
    ASSERT_TRUE(agent->SetDestination({-5, 0, 8}));
    Step(2);
    EXPECT_LT(agent->remainingDistance, 3.1f) << "planned from where it was put";
}

class NavStoppingDistance : public NavigationTest, public ::testing::WithParamInterface<float> {};

TEST_P(NavStoppingDistance, StopsThatFarShortOfTheDestination) {
    Floor(-10, 10, -10, 10);
    NavMeshAgent& agent = Agent({0, 0, -6});
    agent.stoppingDistance = GetParam();
    Start();
    const Vec3 goal{0, 0, 6};
    ASSERT_TRUE(agent.SetDestination(goal));
    // The longest run, 12 m, takes about 3.9 s with speeding up and braking, so 300 frames (5 s)
    // are enough for each distance.
    Step(300);
    EXPECT_NEAR(FlatDistance(agent.transform().Position(), goal), GetParam(), 0.05f);
    EXPECT_NEAR(agent.remainingDistance, GetParam(), 0.05f);
    EXPECT_LE(agent.remainingDistance, agent.stoppingDistance + 1e-3f) << "what game code tests for arrival";
    EXPECT_EQ(agent.velocity, Vec3::Zero());
}

INSTANTIATE_TEST_SUITE_P(NavDistances, NavStoppingDistance, ::testing::Values(0.0f, 1.0f, 2.5f));

TEST_F(NavigationTest, WithoutAutoBrakingTheAgentArrivesAtFullSpeedAndStops) {
    Floor(-10, 10, -10, 10);
    NavMeshAgent& agent = Agent({0, 0, -6});
    agent.autoBraking = false;
    Start();
    ASSERT_TRUE(agent.SetDestination({0, 0, 6}));
    float lastSpeed = 0;
    StepUntil(
        [&] {
            // Sampled only while there is a path, so the value left over is the speed just before
            // arrival and not the zero that follows it.
            if (agent.hasPath) lastSpeed = agent.velocity.Magnitude();
            return !agent.hasPath && !agent.pathPending;
        },
        kWalkLimit);
    EXPECT_NEAR(lastSpeed, agent.speed, 0.05f);
    EXPECT_LT(FlatDistance(agent.transform().Position(), {0, 0, 6}), 0.05f);
}

// Two rooms split by a wall with a near doorway (x -1..1) and a far one (x 7..9).
class NavDoorways : public NavigationTest {
  protected:
    void SetUp() override {
        Floor(-10, 10, -6, 6);
        WallX(-10, -1);
        WallX(1, 7);
        WallX(9, 10);
        GameObject& door = world.CreateObject("Door");
        door.transform().SetPosition({0, 1, 0});
        // The obstacle fills the near doorway exactly: x from -1 to 1 and 2 m high from the floor.
        // It starts disabled, so each test begins with both doorways open.
        obstacle = &door.AddComponent<NavMeshObstacle>();
        obstacle->size = {2, 2, 0.2f};
        obstacle->SetEnabled(false);
        Start();
    }
    // The straight line at x = 0 fits through the near doorway, while the far one, less its
    // clearance, begins at x = 7.4. A path's largest x therefore tells which was taken: under 1 or
    // over 6.5.
    NavMeshPath Path() {
        NavMeshPath path;
        EXPECT_TRUE(NavMesh::CalculatePath({0, 0, -4}, {0, 0, 4}, path));
        return path;
    }
    NavMeshObstacle* obstacle = nullptr;
};

TEST_F(NavDoorways, ACarvingObstacleSendsPathsRoundAndDisablingItReopens) {
    NavMeshPath open = Path();
    EXPECT_EQ(open.status, NavMeshPathStatus::PathComplete);
    EXPECT_LT(MaxX(open), 1.0f) << "through the near doorway";

    obstacle->SetEnabled(true);
    // An obstacle's change reaches the mesh during a step; a path asked for before it could still
    // use the open doorway.
    Step();
    NavMeshPath closed = Path();
    EXPECT_EQ(closed.status, NavMeshPathStatus::PathComplete);
    EXPECT_GT(MaxX(closed), 6.5f) << "through the far doorway";

    obstacle->SetEnabled(false);
    Step();
    EXPECT_LT(MaxX(Path()), 1.0f);
}

TEST_F(NavDoorways, ApplyingChangesCarvesAndReopensWithoutAFrame) {
    NavMeshSystem& system = world.System<NavMeshSystem>();
    obstacle->SetEnabled(true);
    // Does at once what otherwise waits for the next step, for code that needs a path in the same
    // frame as it shuts a door.
    system.ApplyChanges();
    EXPECT_GT(MaxX(Path()), 6.5f) << "the near doorway is shut before any frame runs";

    obstacle->SetEnabled(false);
    system.ApplyChanges();
    EXPECT_LT(MaxX(Path()), 1.0f) << "and open again";
}

TEST_F(NavDoorways, DebugTrianglesLeaveOutWhatAnObstacleCarves) {
    NavMeshSystem& nav = world.System<NavMeshSystem>();
    const float open = Area(nav.DebugTriangles());
    EXPECT_GT(MiddlesInside(nav.DebugTriangles(), -0.5f, 0.5f, -0.3f, 0.3f), 0) << "the doorway is walkable";
    obstacle->SetEnabled(true);
    Step();
    EXPECT_EQ(MiddlesInside(nav.DebugTriangles(), -0.5f, 0.5f, -0.3f, 0.3f), 0) << "the door shuts it";
    // The open passage is 2 - 0.8 = 1.2 m wide and about 1 m deep through the walls' clearance, so
    // shutting it takes away roughly 1.2 m².
    EXPECT_LT(Area(nav.DebugTriangles()), open - 1.0f);
}

TEST_F(NavDoorways, WithEveryDoorwayClosedThePathIsPartial) {
    GameObject& far = world.CreateObject("FarDoor");
    far.transform().SetPosition({8, 1, 0});
    far.AddComponent<NavMeshObstacle>().size = {2, 2, 0.2f};
    obstacle->SetEnabled(true);
    Step();
    // The query still succeeds when the goal is out of reach and leads as near as it can. Whether
    // the goal is reached is told by the status, not by the returned value.
    const NavMeshPath path = Path();
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(path.corners.back().z, 0) << "ends on the near side";
}

TEST_F(NavDoorways, AnAgentOnItsWayReplansWhenTheDoorCloses) {
    NavMeshAgent& agent = Agent({0, 0, -4});
    Step();
    ASSERT_TRUE(agent.SetDestination({0, 0, 4}));
    // Five frames from rest cover about 3 cm, so the agent has its path but is still well short of
    // the doorway when it shuts.
    Step(5);
    obstacle->SetEnabled(true);
    float maxX = -1e9f;
    StepUntil(
        [&] {
            maxX = std::max(maxX, agent.transform().Position().x);
            return !agent.hasPath && !agent.pathPending;
        },
        kWalkLimit);
    EXPECT_GT(maxX, 6.5f);
    EXPECT_LT(FlatDistance(agent.transform().Position(), {0, 0, 4}), 0.05f);
}

TEST_F(NavDoorways, AMovedObstacleCarvesWhereItIsNow) {
    obstacle->SetEnabled(true);
    Step();
    ASSERT_GT(MaxX(Path()), 6.5f);
    // Moved while enabled, so two things must happen: the old place opens again and the new one
    // closes. A carve left behind would shut both doorways.
    obstacle->transform().SetPosition({8, 1, 0});  // slides over to the far doorway
    Step();
    EXPECT_LT(MaxX(Path()), 1.0f);
}

TEST_F(NavigationTest, ARotatedObstacleCarvesAlongItsOwnAxes) {
    Floor(-10, 10, -10, 10);
    GameObject& bar = world.CreateObject("Bar");
    bar.transform().SetPosition({0, 1, 0});
    bar.transform().SetRotation(Quat::Euler(0, 45, 0));
    bar.AddComponent<NavMeshObstacle>().size = {10, 2, 0.2f};
    Start();
    Step();
    // The bar's long side runs along its local x, which yaw 45 turns towards (1, 0, -1).
    const Vec3 along = Quat::Euler(0, 45, 0) * Vec3::Right();
    NavMeshHit hit;
    // A sample gives the nearest mesh point, so being sent more than 0.3 m away means the point
    // itself is carved. The bar reaches 5 m from its middle, so these points all lie on it.
    for (float t : {-3.0f, -1.5f, 1.5f, 3.0f}) {
        const Vec3 on = along * t;
        ASSERT_TRUE(NavMesh::SamplePosition(on, hit, 2));
        EXPECT_GT(FlatDistance(hit.position, on), 0.3f) << "carved at " << t;
        // The same distances at right angles to the bar. A carve with the yaw's sign reversed, or
        // one using the bar's upright bounding box, would cover these points.
        const Vec3 across = Vec3::Cross(Vec3::Up(), along) * t;
        ASSERT_TRUE(NavMesh::SamplePosition(across, hit, 2));
        EXPECT_LT(FlatDistance(hit.position, across), 0.01f) << "open at " << t;
    }
}

// Two platforms 2.6 m apart, the far one a metre lower, joined only by a link.
class NavPlatforms : public NavigationTest {
  protected:
    // Without a link `link` stays null, so tests that call Build(false) must not use it.
    void Build(bool withLink) {
        Floor(-6, -1, -3, 3, 0);
        Floor(1, 6, -3, 3, -1);
        if (withLink) {
            link = &world.CreateObject("Drop").AddComponent<NavMeshLink>();
            // The link's object stands at the origin, so these are world points too. Clearance
            // puts the mesh edges at x = -1.4 and 1.4, so both ends hang 0.1 m off the mesh and
            // have to be brought onto it; the checks allow 0.25 m for that.
            link->startPoint = {-1.3f, 0, 0};
            link->endPoint = {1.3f, -1, 0};
        }
        agent = &Agent({-4, 0, 0});
        Start();
    }
    NavMeshLink* link = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(NavPlatforms, WithoutALinkTheFarPlatformIsOutOfReach) {
    Build(false);
    // A destination that cannot be reached is still accepted; the partial status after the next
    // step is what tells.
    ASSERT_TRUE(agent->SetDestination({4, -1, 0}));
    Step();
    EXPECT_EQ(agent->pathStatus, NavMeshPathStatus::PathPartial);
}

TEST_F(NavPlatforms, TheAgentCrossesTheLinkInAStraightLineAndReportsItOnlyMeanwhile) {
    Build(true);
    const Vec3 goal{4, -1, 0};
    ASSERT_TRUE(agent->SetDestination(goal));
    Step();
    ASSERT_EQ(agent->pathStatus, NavMeshPathStatus::PathComplete);

    // Sorts the frames into before, on and after the link, so that the flag can be checked against
    // where the agent is in each part.
    int before = 0, after = 0;
    std::vector<Vec3> crossing;
    const Vec3 a = link->WorldStart(), b = link->WorldEnd();
    StepUntil(
        [&] {
            const Vec3 p = agent->transform().Position();
            if (agent->isOnOffMeshLink) {
                // Once a frame has counted as "after", the flag may not come back.
                EXPECT_EQ(after, 0) << "one crossing";
                crossing.push_back(p);
                EXPECT_NEAR(agent->velocity.Magnitude(), agent->speed, 1e-3f);
            } else if (crossing.empty()) {
                ++before;
                EXPECT_LT(p.x, a.x + 0.01f);
            } else {
                ++after;
                EXPECT_GT(p.x, b.x - 0.01f);
            }
            return !agent->hasPath && !agent->pathPending;
        },
        kWalkLimit);
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
    ASSERT_GT(crossing.size(), 10u);
    // Its ends are the link's, put down on the mesh's eroded edges.
    const Vec3 first = crossing.front(), last = crossing.back();
    EXPECT_LT(Vec3::Distance(first, a), 0.25f);
    EXPECT_LT(Vec3::Distance(last, b), 0.25f);
    for (Vec3 p : crossing) {
        // `t` is the agent's place along the line from first to last crossing point. Comparing it
        // with the point at `t` measures how far it strays sideways or in height.
        const float t = Vec3::Dot(p - first, last - first) / (last - first).SqrMagnitude();
        EXPECT_LT(Vec3::Distance(p, Vec3::LerpUnclamped(first, last, t)), 0.01f) << "straight, drop included";
    }
    // About 3 m at 3.5 / 60 = 0.058 m a frame makes some 51 moves; one is added because n moves
    // are seen as n + 1 positions.
    const float frames = Vec3::Distance(first, last) / (agent->speed * static_cast<float>(kFrameTime));
    EXPECT_NEAR(static_cast<float>(crossing.size()), frames + 1, 1.5f) << "at the agent's speed";
    EXPECT_LT(FlatDistance(agent->transform().Position(), goal), 0.05f);
    EXPECT_NEAR(agent->transform().Position().y, -1, 0.1f);
}

TEST_F(NavPlatforms, WithoutAutoTraverseTheAgentWaitsOnTheLinkUntilCompleted) {
    Build(true);
    // Leaves the crossing to game code, for instance to play a jump: the agent holds at the link's
    // start until told that it is done.
    agent->autoTraverseOffMeshLink = false;
    ASSERT_TRUE(agent->SetDestination({4, -1, 0}));
    StepUntil([&] { return agent->isOnOffMeshLink; }, kWalkLimit);
    ASSERT_TRUE(agent->isOnOffMeshLink);
    Step(30);
    EXPECT_TRUE(agent->isOnOffMeshLink);
    EXPECT_NEAR(agent->transform().Position().x, link->WorldStart().x, 0.25f);
    EXPECT_EQ(agent->velocity, Vec3::Zero());
    // Puts the agent at the far end at once, which is why the next checks run without a step; the
    // rest of the path is kept and walked afterwards.
    agent->CompleteOffMeshLink();
    EXPECT_FALSE(agent->isOnOffMeshLink);
    EXPECT_NEAR(agent->transform().Position().x, link->WorldEnd().x, 0.25f);
    EXPECT_NEAR(agent->transform().Position().y, -1, 0.1f);
    StepUntil([&] { return !agent->hasPath; }, kWalkLimit);
    EXPECT_LT(FlatDistance(agent->transform().Position(), {4, -1, 0}), 0.05f);
}

TEST_F(NavPlatforms, ALinkEnabledAfterTheBakeJoinsThePlatforms) {
    Build(true);
    // Switched off only after the first frame, then on again, so the link has to join and leave a
    // mesh that already stands.
    link->SetEnabled(false);
    Step();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-4, 0, 0}, {4, -1, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    link->SetEnabled(true);
    Step();
    ASSERT_TRUE(NavMesh::CalculatePath({-4, 0, 0}, {4, -1, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

// What the bake takes in: a raised platform is walkable only when its collider counts as static ground.
struct SourceCase {
    const char* what;
    // Applied to the finished platform before the settings exist, so the bake sees the changed
    // collider from the start.
    std::function<void(GameObject&, BoxCollider&)> change;
    bool walkable;
};

class NavBakeSources : public NavigationTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(NavBakeSources, OnlyEnabledSolidStaticCollidersOnTheMaskedLayersAreGround) {
    BoxCollider& platform = Box({0, 0.5f, 0}, {4, 1, 4}, "Platform");
    // The platform starts on layer 3, and the mask below leaves out layer 5 alone, so only the
    // case that moves it there fails because of its layer.
    platform.gameObject().SetLayer(3);
    GetParam().change(platform.gameObject(), platform);
    auto& settings = world.CreateObject("Nav").AddComponent<NavMeshSettings>();
    settings.layers.bits = ~(1u << 5);
    Step();
    NavMeshHit hit;
    // The platform's top is at y = 1 and the scene holds no other ground, so a hit within 0.5 m
    // can only be the platform.
    EXPECT_EQ(NavMesh::SamplePosition({0, 1, 0}, hit, 0.5f), GetParam().walkable) << GetParam().what;
    if (GetParam().walkable) {
        EXPECT_NEAR(hit.position.y, 1, 0.1f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    NavSources, NavBakeSources,
    ::testing::Values(
        SourceCase{"plain", [](GameObject&, BoxCollider&) {}, true},
        SourceCase{"trigger", [](GameObject&, BoxCollider& b) { b.isTrigger = true; }, false},
        SourceCase{"rigidbody", [](GameObject& g, BoxCollider&) { g.AddComponent<Rigidbody>(); }, false},
        SourceCase{"layer outside the mask", [](GameObject& g, BoxCollider&) { g.SetLayer(5); }, false},
        SourceCase{"disabled", [](GameObject&, BoxCollider& b) { b.SetEnabled(false); }, false},
        SourceCase{"inactive", [](GameObject& g, BoxCollider&) { g.SetActive(false); }, false}),
    [](const ::testing::TestParamInfo<SourceCase>& param) {
        // Test names may not contain spaces, so "layer outside the mask" becomes
        // "layer_outside_the_mask".
        std::string name = param.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST_F(NavigationTest, SamplePositionFindsTheNearestPointWithinReach) {
    Floor(-5, 5, -5, 5);
    Start();
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({1, 0.8f, 2}, hit, 1));
    EXPECT_NEAR(hit.position.x, 1, 1e-3f);
    EXPECT_NEAR(hit.position.y, 0, 0.1f);
    EXPECT_NEAR(hit.position.z, 2, 1e-3f);
    EXPECT_NEAR(hit.distance, 0.8f, 0.1f);
    EXPECT_TRUE(hit.hit);
    // The edge is eroded by the agent radius: just outside the floor samples back to 0.4 m inside it.
    ASSERT_TRUE(NavMesh::SamplePosition({5.2f, 0, 0}, hit, 2));
    EXPECT_NEAR(hit.position.x, 4.6f, 0.1f);
    EXPECT_FALSE(NavMesh::SamplePosition({1, 3, 2}, hit, 1)) << "too far above";
    // The same `hit` held a good result a moment ago, so a failed sample must clear the flag and
    // not leave the old one standing.
    EXPECT_FALSE(hit.hit);
}

TEST_F(NavigationTest, StairsJoinTwoStoreysAndAgentsClimbThem) {
    Floor(-5, 5, -5, 5, 0);
    // The upper floor starts 5 m beyond the lower one. Each step is a box standing on the ground,
    // 5 / 12 ≈ 0.42 m deep and i x 0.25 m high, so the twelfth ends level with this floor at 3 m.
    Floor(-5, 5, 10, 20, 3);
    // Steps of 0.25 m rising 3 m between z = 5 and z = 10.
    for (int i = 1; i <= 12; ++i)
        Box({0, i * 0.125f, 5 + (i - 0.5f) * 5 / 12.0f}, {2, i * 0.25f, 5 / 12.0f}, "Step");
    NavMeshAgent& agent = Agent({0, 0, 0});
    Start();
    ASSERT_TRUE(agent.SetDestination({0, 3, 15}));
    Step();
    EXPECT_EQ(agent.pathStatus, NavMeshPathStatus::PathComplete);
    StepUntil([&] { return !agent.hasPath; }, kWalkLimit);
    EXPECT_NEAR(agent.transform().Position().y, 3, 0.1f);
    EXPECT_LT(FlatDistance(agent.transform().Position(), {0, 3, 15}), 0.05f);
}

TEST_F(NavigationTest, SceneFilesSetUpSettingsAgentsObstaclesAndLinks) {
    // The two floors get the same size in two ways, one through the object's scale and one through
    // the collider, and both must bake. The grille spans the full width between the agent and the
    // link, so were `carve = false` not read, there would be no way across.
    world.AddSceneText("Nav", R"(
[Suelo]
position = [-3.5, -0.1, 0]
scale = [5, 0.2, 6]
[Suelo:BoxCollider]
[Abajo]
position = [3.5, -1.1, 0]
[Abajo:BoxCollider]
size = [5, 0.2, 6]
[Config]
[Config:NavMeshSettings]
agentRadius = 0.3
[Borde]
position = [-1.3, 0, 1]
[Pie]
position = [1.3, -1, 1]
[Salto]
[Salto:NavMeshLink]
startTransform = Borde
endTransform = Pie
bidirectional = false
[Reja]
position = [-3, 1, 0]
[Reja:NavMeshObstacle]
size = [0.2, 2, 6]
carve = false
[Monstruo]
position = [-4, 0, 1]
[Monstruo:NavMeshAgent]
speed = 5
stoppingDistance = 0.5
)");
    world.LoadSceneNow("Nav");
    Step();
    auto* agent = world.Find("Monstruo")->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->speed, 5);
    EXPECT_EQ(agent->stoppingDistance, 0.5f);
    auto* link = world.Find("Salto")->GetComponent<NavMeshLink>();
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->bidirectional);
    EXPECT_EQ(link->WorldEnd(), Vec3(1.3f, -1, 1));
    EXPECT_FALSE(world.Find("Reja")->GetComponent<NavMeshObstacle>()->carve);
    EXPECT_EQ(world.Find("Config")->GetComponent<NavMeshSettings>()->agentRadius, 0.3f);

    // Down the one-way link (the non-carving obstacle is no wall), and not back up it.
    ASSERT_TRUE(agent->SetDestination({4, -1, 1}));
    // Without a path the remaining distance reads 0, which would pass the arrival test below at
    // once; this step plans the path first.
    Step();
    EXPECT_EQ(agent->pathStatus, NavMeshPathStatus::PathComplete);
    StepUntil([&] { return agent->remainingDistance <= agent->stoppingDistance; }, kWalkLimit);
    EXPECT_NEAR(FlatDistance(agent->transform().Position(), {4, -1, 1}), 0.5f, 0.05f);
    // The same two platforms the other way round: the link cannot be climbed, so the query
    // succeeds with only a partial path.
    NavMeshPath back;
    ASSERT_TRUE(NavMesh::CalculatePath({4, -1, 1}, {-4, 0, 1}, back));
    EXPECT_EQ(back.status, NavMeshPathStatus::PathPartial);
}

// ---------------------------------------------------------------- numbers the bake cannot take

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool IsFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Test names may hold only letters, digits and underscores, and must differ within a suite. The
// cast matters because isalnum is undefined for negative char values.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    std::string name = param.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The case holds a function taking the fixture, and the fixture takes the case as its parameter,
// so one has to be declared ahead of the other.
class NavRefusedBake;

struct RefusalCase {
    const char* what;
    // Spoils the scene; returns what puts it right again.
    std::function<std::function<void()>(NavRefusedBake&)> spoil;
    std::vector<std::string> named;  // in the message
};
// GoogleTest finds this by the argument's namespace and prints the case's name; otherwise it would
// dump the struct's bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.what;
}

// A 10 x 10 m floor, the settings and an agent, not yet baked; each case spoils it one way.
class NavRefusedBake : public NavigationTest, public ::testing::WithParamInterface<RefusalCase> {
  public:
    using NavigationTest::Box;
    using NavigationTest::Floor;
    // Does not call Start(): the agent's first frame bakes, and the scene has to be spoilt before
    // that.
    void SetUp() override {
        Floor(-5, 5, -5, 5);
        settings = &world.CreateObject("Nav").AddComponent<NavMeshSettings>();
        agent = &Agent({0, 0, 0});
    }
    NavMeshSettings* settings = nullptr;
    NavMeshAgent* agent = nullptr;
};

// A refusal comes before any work (a bake that ran would take seconds and gigabytes, or crash), names
// what is at fault, and leaves nothing walkable, without a crash, until the scene is put right.
TEST_P(NavRefusedBake, ABakeItCannotBuildIsRefusedNamingWhatIsAtFault) {
    // Spoils the scene and keeps the way back, so one test body can serve faults in colliders and
    // in settings alike.
    const std::function<void()> mend = GetParam().spoil(*this);
    auto& nav = world.System<NavMeshSystem>();
    try {
        // Either call may raise the refusal, so both are inside the try; getting past them means
        // the scene was baked after all.
        Step();  // the agent's first frame bakes
        nav.EnsureBuilt();
        ADD_FAILURE() << "baked";
    } catch (const SceneDataError& e) {
        for (const std::string& part : GetParam().named)
            EXPECT_THAT(e.what(), HasSubstr(part));
    } catch (const std::exception& e) {
        // Records the failure without leaving the test, so the mending further down is still
        // checked.
        ADD_FAILURE() << "not a SceneDataError: " << e.what();
    }
    EXPECT_FALSE(nav.IsBuilt());
    NavMeshHit hit;
    NavMeshPath path;
    // After a refusal, queries answer false and do not throw, so game code that asks for paths
    // each frame keeps running.
    EXPECT_FALSE(nav.SamplePosition({1, 0, 1}, hit, 1));
    EXPECT_FALSE(nav.CalculatePath({-3, 0, -3}, {3, 0, -3}, path));
    Step(3);  // the agent finds no mesh and stands
    EXPECT_FALSE(agent->isOnNavMesh);

    mend();
    // Comes after the mending, so that the next EnsureBuilt() works from the corrected scene and
    // not from the refused one.
    nav.Invalidate();
    EXPECT_TRUE(nav.EnsureBuilt()) << "put right, it bakes again";
    EXPECT_TRUE(nav.SamplePosition({1, 0, 1}, hit, 1));
}

// Mends by deactivating the object, since inactive colliders are no source for the bake. Returning
// a lambda that holds `&box` is fine: `box` is itself a reference, so the lambda refers to the
// collider in the world and not to a local.
std::function<void()> Wall(NavRefusedBake& t, Vec3 at) {
    BoxCollider& box = t.Box(at, {4, 3, 0.2f}, "Lejos");
    return [&box] { box.gameObject().SetActive(false); };
}
// The wall is a good one on the floor at z = 3 until `move` spoils its transform, so the transform
// alone is at fault.
std::function<void()> Moved(NavRefusedBake& t, std::function<void(Transform&)> move) {
    BoxCollider& box = t.Box({0, 1.5f, 3}, {4, 3, 0.2f}, "Muro");
    move(box.transform());
    return [&box] { box.gameObject().SetActive(false); };
}
// A pointer to member lets one helper spoil whichever float setting a case names. The old value is
// captured by copy, so putting it back does not depend on the spoilt field.
std::function<void()> Setting(NavRefusedBake& t, float NavMeshSettings::*field, float value) {
    const float old = t.settings->*field;
    t.settings->*field = value;
    return [&t, field, old] { t.settings->*field = old; };
}

INSTANTIATE_TEST_SUITE_P(
    NavRefusals, NavRefusedBake,
    ::testing::Values(
        RefusalCase{"a wall moved to z = 1e9",
                    [](NavRefusedBake& fx) {
                        return Wall(fx, {0, 1.5f, 1e9f});
                    },
                    {"'Lejos'", "'BoxCollider'", "z = 1e+09", "1000 m"}},
        RefusalCase{"a wall moved to z = 2e8",
                    [](NavRefusedBake& fx) {
                        return Wall(fx, {0, 1.5f, 2e8f});
                    },
                    {"'Lejos'", "z = 2e+08"}},
        RefusalCase{"a wall just out of reach",
                    [](NavRefusedBake& fx) {
                        // The message is matched on "x = -100" alone, which fits both the wall's
                        // centre at -1001 and its far end at -1003.
                        return Wall(fx, {-1001, 1.5f, 0});
                    },
                    {"'Lejos'", "x = -100"}},
        RefusalCase{"a position that is not a number",
                    [](NavRefusedBake& fx) {
                        return Moved(fx, [](Transform& m) { m.SetPosition({kNaN, 0, 0}); });
                    },
                    {"'Muro'", "'BoxCollider'", "not a finite number"}},
        RefusalCase{"a rotation by an infinite angle",
                    [](NavRefusedBake& fx) {
                        // The sine of infinity is not a number, so the rotation's components are
                        // spoilt even though the 90 beside it is valid.
                        return Moved(fx, [](Transform& m) { m.SetRotation(Quat::Euler(kInfinity, 90, 0)); });
                    },
                    {"'Muro'", "not a finite number"}},
        RefusalCase{"a scale that takes the corners past float range",
                    [](NavRefusedBake& fx) {
                        // Each number here is finite by itself; the 4 m wall times 3e38 is not, as
                        // a float ends near 3.4e38. Checking the inputs one by one would miss it.
                        return Moved(fx, [](Transform& m) { m.SetLocalScale({3e38f, 1, 1}); });
                    },
                    {"'Muro'", "not a finite number"}},
        RefusalCase{"a floor of more cells than a bake may have",
                    [](NavRefusedBake& fx) {
                        // 500 / 0.1 = 5000 cells a side makes 25,000,000, over the limit of
                        // 16,777,216 named in the message.
                        BoxCollider& box = fx.Floor(-250, 250, -250, 250);
                        return std::function<void()>([&box] { box.gameObject().SetActive(false); });
                    },
                    {"500 by 500 m", "'Floor'", "cellSize 0.1", "16777216"}},
        RefusalCase{"cells too fine for a house-sized floor",
                    [](NavRefusedBake& fx) {
                        // At cells of 0.1 m this floor would need 2000 x 2000 = 4,000,000 and
                        // pass; at 0.04 m it needs 5000 x 5000. Floor and cell size are both put
                        // back afterwards.
                        BoxCollider& box = fx.Floor(-100, 100, -100, 100);
                        auto fine = Setting(fx, &NavMeshSettings::cellSize, 0.04f);
                        return std::function<void()>(
                            [&box, fine] { box.gameObject().SetActive(false), fine(); });
                    },
                    {"200 by 200 m", "cellSize 0.04", "16777216"}},
        RefusalCase{"a world taller than the cells stack",
                    [](NavRefusedBake& fx) {
                        // 500 m in cells of 0.05 m is a stack of 10,000, more than the 8191
                        // allowed, though the tower covers just one square metre of ground.
                        BoxCollider& box = fx.Box({0, 250, 4}, {1, 500, 1}, "Torre");
                        return std::function<void()>([&box] { box.gameObject().SetActive(false); });
                    },
                    {"tall", "'Torre'", "8191 cells of cellHeight 0.05"}},
        RefusalCase{"an agent radius wider than a tile's border",
                    [](NavRefusedBake& fx) { return Setting(fx, &NavMeshSettings::agentRadius, 1e30f); },
                    {"'Nav'", "'NavMeshSettings'", "agentRadius 1e+30"}},
        RefusalCase{"an agent taller than the cells stack",
                    [](NavRefusedBake& fx) { return Setting(fx, &NavMeshSettings::agentHeight, 1e6f); },
                    {"'NavMeshSettings'", "agentHeight"}},
        RefusalCase{"a cell size that is not a number",
                    [](NavRefusedBake& fx) { return Setting(fx, &NavMeshSettings::cellSize, kNaN); },
                    {"'NavMeshSettings'", "cellSize is not a finite number"}}),
    CaseName<RefusalCase>);

// After a good bake, numbers that came out of range at run time (a script, a physics blow-up) reach
// the queries, the agents, the obstacles and the links: nothing may crash, hang or spread them.
class NavRunTimeNumbers;

struct RunTimeCase {
    const char* what;
    std::function<void(NavRunTimeNumbers&)> run;
};
void PrintTo(const RunTimeCase& c, std::ostream* out) {
    *out << c.what;
}

// Starts from a good bake, unlike the refusals above. The using lines open `Step` and `world` to
// the case lambdas, which are not members of the fixture.
class NavRunTimeNumbers : public NavigationTest, public ::testing::WithParamInterface<RunTimeCase> {
  public:
    using NavigationTest::Step;
    using NavigationTest::world;
    void SetUp() override {
        Floor(-5, 5, -5, 5);
        agent = &Agent({-3, 0, -3});
        Start();
    }
    // The mesh still answers as it did.
    void ExpectMeshStillWorks() {
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath({-3, 0, -3}, {3, 0, 3}, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
        // A case may have left the agent anywhere, so it is put back on the mesh before the walk
        // that proves it still works.
        ASSERT_TRUE(agent->Warp({-3, 0, 3}));
        ASSERT_TRUE(agent->SetDestination({3, 0, 3}));
        StepUntil([&] { return !agent->hasPath && !agent->pathPending; }, kWalkLimit);
        EXPECT_LT(FlatDistance(agent->transform().Position(), {3, 0, 3}), 0.05f);
    }
    NavMeshAgent* agent = nullptr;
};

TEST_P(NavRunTimeNumbers, NumbersOutOfRangeAtRunTimeNeitherCrashNorSpread) {
    // The common check needs the whole floor open, so a case that blocks it must undo that itself.
    // A case that leaves its bad object in place also shows that the mesh works beside it.
    GetParam().run(*this);
    ExpectMeshStillWorks();
}

INSTANTIATE_TEST_SUITE_P(
    NavRunTime, NavRunTimeNumbers,
    ::testing::Values(
        RunTimeCase{"queries from a point that is not a number",
                    [](NavRunTimeNumbers&) {
                        NavMeshHit hit;
                        NavMeshPath path;
                        EXPECT_FALSE(NavMesh::SamplePosition({kNaN, 0, 0}, hit, 1));
                        EXPECT_FALSE(NavMesh::CalculatePath({0, kNaN, 0}, {1, 0, 1}, path));
                        EXPECT_FALSE(NavMesh::CalculatePath({1, 0, 1}, {0, 0, kInfinity}, path));
                    }},
        RunTimeCase{"queries from far out",
                    [](NavRunTimeNumbers&) {
                        NavMeshHit hit;
                        NavMeshPath path;
                        // An infinite reach does not help here: the square of 3e38 is past float
                        // range, so no distance to the mesh can be worked out.
                        EXPECT_FALSE(NavMesh::SamplePosition({3e38f, 0, 0}, hit, kInfinity));
                        EXPECT_FALSE(NavMesh::CalculatePath({-3e38f, 0, 3e38f}, {1, 0, 1}, path));
                    }},
        RunTimeCase{
            "a sample that may reach any distance",
            [](NavRunTimeNumbers&) {
                NavMeshHit hit;
                ASSERT_TRUE(NavMesh::SamplePosition({1, 0.5f, 1}, hit, kInfinity));
                EXPECT_NEAR(hit.position.x, 1, 1e-3f);
                EXPECT_NEAR(hit.position.z, 1, 1e-3f);
                // Far outside but still measurable, so an unlimited reach finds the floor's edge,
                // eroded to 5 - 0.4 = 4.6.
                ASSERT_TRUE(NavMesh::SamplePosition({1, 0, 2000}, hit, kInfinity)) << "from out of the world";
                EXPECT_NEAR(hit.position.z, 4.6f, 0.1f);
            }},
        RunTimeCase{"an agent moved to a point that is not a number",
                    [](NavRunTimeNumbers& fx) {
                        // The spoilt position must not stay on the transform, where whatever reads
                        // it would take the value over.
                        fx.agent->transform().SetPosition({kNaN, 0, 0});
                        fx.Step(3);
                        EXPECT_TRUE(IsFinite(fx.agent->transform().Position()));
                    }},
        RunTimeCase{"an agent sent to a point that is not a number",
                    [](NavRunTimeNumbers& fx) {
                        EXPECT_FALSE(fx.agent->SetDestination({kNaN, 0, 0}));
                        // The method can refuse the point with false; a field write cannot, so the
                        // bad value has to be dropped when the step reads it.
                        fx.agent->destination = {0, kInfinity, 0};
                        fx.Step(3);
                        EXPECT_FALSE(fx.agent->hasPath);
                        EXPECT_TRUE(IsFinite(fx.agent->transform().Position()));
                    }},
        RunTimeCase{"an agent whose speed is past what a float can square",
                    [](NavRunTimeNumbers& fx) {
                        // Squaring 3e38 overflows to infinity, so a plain magnitude, and whatever
                        // is divided by it, would spoil the position.
                        fx.agent->velocity = {3e38f, 0, 3e38f};
                        fx.Step(3);
                        EXPECT_TRUE(IsFinite(fx.agent->transform().Position()));
                    }},
        RunTimeCase{"an obstacle at a point that is not a number",
                    [](NavRunTimeNumbers& fx) {
                        GameObject& g = fx.world.CreateObject("Puerta");
                        g.transform().SetPosition({kNaN, 0, 0});
                        g.AddComponent<NavMeshObstacle>();
                        fx.Step(3);
                    }},
        RunTimeCase{
            "an obstacle a billion metres wide",
            [](NavRunTimeNumbers& fx) {
                GameObject& g = fx.world.CreateObject("Puerta");
                auto& obstacle = g.AddComponent<NavMeshObstacle>();
                obstacle.size = {2e9f, 4, 2e9f};
                fx.Step(2);
                NavMeshPath path;
                // Here the query itself fails, where a closed door gives a partial path: with no
                // mesh left there is nowhere to start from.
                EXPECT_FALSE(NavMesh::CalculatePath({-3, 0, -3}, {3, 0, 3}, path)) << "it carves all of it";
                obstacle.SetEnabled(false);
                // The mesh comes back in these steps, not when the obstacle is disabled; the check
                // that follows needs it.
                fx.Step(2);
            }},
        RunTimeCase{"an obstacle far out and as wide as float range",
                    [](NavRunTimeNumbers& fx) {
                        GameObject& g = fx.world.CreateObject("Puerta");
                        g.transform().SetPosition({1e30f, 0, 0});
                        g.AddComponent<NavMeshObstacle>().size = {3e38f, 3e38f, 3e38f};
                        fx.Step(3);
                        g.SetActive(false);
                    }},
        RunTimeCase{"links whose ends are not numbers or far out",
                    [](NavRunTimeNumbers& fx) {
                        auto& bad = fx.world.CreateObject("Salto").AddComponent<NavMeshLink>();
                        bad.startPoint = {kNaN, 0, 0};
                        auto& far = fx.world.CreateObject("Salto").AddComponent<NavMeshLink>();
                        far.startPoint = {1e30f, 0, -1e30f};
                        far.endPoint = {3e38f, 0, 0};
                        fx.Step(3);
                        // Both links stay on for three frames first, so the system has to cope
                        // with them before they are taken out.
                        bad.SetEnabled(false), far.SetEnabled(false);
                        fx.Step();
                    }}),
    CaseName<RunTimeCase>);

// A furnished two-storey house of about 3000 boxes, roughly 40 x 30 m.
void BuildHouse(World& world) {
    auto box = [&](Vec3 p, Vec3 s) {
        GameObject& g = world.CreateObject("Box");
        g.transform().SetPosition(p);
        g.AddComponent<BoxCollider>().size = s;
    };
    // One storey has 1200 floor tiles, 80 + 60 outer wall pieces, 30 inner ones and 150 pieces of
    // furniture: 1520, or 3040 for both.
    for (int storey = 0; storey < 2; ++storey) {
        const float y = storey * 3.0f;
        for (int x = 0; x < 40; ++x)
            for (int z = 0; z < 30; ++z)
                box({x - 19.5f, y - 0.1f, z - 14.5f}, {1, 0.2f, 1});
        // The inner wall skips two pieces in every eight, which leaves five doorways 2 m wide; i =
        // 3 and 4, for example, open x from -17 to -15.
        for (int i = 0; i < 40; ++i) {
            box({i - 19.5f, y + 1.5f, -15}, {1, 3, 0.2f});
            box({i - 19.5f, y + 1.5f, 15}, {1, 3, 0.2f});
            if (i % 8 != 3 && i % 8 != 4)
                box({i - 19.5f, y + 1.5f, 0}, {1, 3, 0.2f});  // inner wall with doorways
        }
        for (int i = 0; i < 30; ++i) {
            box({-20, y + 1.5f, i - 14.5f}, {0.2f, 3, 1});
            box({20, y + 1.5f, i - 14.5f}, {0.2f, 3, 1});
        }
        // Lays the furniture out in 10 rows of 15, the integer division giving the row: i = 17 is
        // column 2, row 1, at x = -12.8, z = -10.2.
        for (int i = 0; i < 150; ++i)
            box({(i % 15) * 2.6f - 18.0f, y + 0.4f, (i / 15) * 2.8f - 13.0f}, {0.6f, 0.8f, 0.6f});
    }
}

TEST(NavigationBake, AHouseOfThreeThousandBoxesBakesAndIsCachedForTheNextLoad) {
    // The first world lives in its own block and is gone before the second is built, so the cached
    // bake cannot belong to a world.
    double first = 0;
    {
        World world;
        BuildHouse(world);
        world.CreateObject("Nav").AddComponent<NavMeshSettings>();
        testsupport::StepFrames(world);
        auto& nav = world.System<NavMeshSystem>();
        // The world has already run its frames, so the time covers EnsureBuilt() and not the
        // start-up of three thousand objects.
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(nav.EnsureBuilt());
        first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_GE(nav.LastBake().sources, 2000);
        std::printf("[ bake ] %d boxes, %d tiles, %d layers: %.1f ms%s\n", nav.LastBake().sources,
                    nav.LastBake().tiles, nav.LastBake().layers, first,
                    nav.LastBake().fromCache ? " (cached)" : "");
        NavMeshHit hit;
        // From y = 3.5 with a reach of 1 m the ground floor is too far off, so a hit has to come
        // from the upper storey.
        ASSERT_TRUE(NavMesh::SamplePosition({1, 3.5f, 5}, hit, 1));
        EXPECT_NEAR(hit.position.y, 3, 0.1f) << "the upper storey";
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath({-15, 0, -10}, {15, 0, 10}, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << "through the doorways";
    }
    World world;
    // Builds the same boxes in the same order, so that the second bake has the same input as the
    // first.
    BuildHouse(world);
    world.CreateObject("Nav").AddComponent<NavMeshSettings>();
    testsupport::StepFrames(world);
    auto& nav = world.System<NavMeshSystem>();
    ASSERT_TRUE(nav.EnsureBuilt());
    // Required of the second bake only; the first may be cached too, in which case the line
    // printed for it says so.
    EXPECT_TRUE(nav.LastBake().fromCache);
    std::printf("[ bake ] reload from memory: %.1f ms\n", nav.LastBake().milliseconds);
}

}  // namespace
