// The physics world's bookkeeping and notifications over a scripted backend, without Bullet: which
// contact points become trigger enter/stay/exit and collision-enter calls, who receives them, what
// happens when a side leaves mid-contact or a handler destroys something, how query answers map back
// to colliders, and what the world pushes to the backend and writes back from it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FakePhysicsBackend.h"
#include "PhysicsListener.h"
#include "TestSupport.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBackend.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using testsupport::FakePhysicsBackend;

namespace {

using testsupport::gEvents;
using testsupport::Listener;
using testsupport::TakeEvents;

// Destroys whatever enters its trigger, from inside the notification.
class Shredder final : public Component {
  public:
    // The name is logged before the destruction, because `other` is gone afterwards. The exits
    // that the destruction sends are heard inside this call, so they follow "Shred(...)" in the
    // log.
    void OnTriggerEnter(Collider& other) override {
        gEvents.push_back("Shred(" + other.gameObject().Name() + ")");
        gameObject().world().DestroyImmediate(other.gameObject());
    }
};

// Switches the other collider off on its first stay.
class Switcher final : public Component {
  public:
    // Disabling the collider ends the touch from inside this call, so the exits land in the log
    // right after "Switch(...)" and no second stay follows.
    void OnTriggerStay(Collider& other) override {
        gEvents.push_back("Switch(" + other.gameObject().Name() + ")");
        other.SetEnabled(false);
    }
};

// Destroys its own object when something enters.
class SelfDestruct final : public Component {
  public:
    // The component goes down with its object, so the log line has to come first and nothing may
    // use a member after the call.
    void OnTriggerEnter(Collider&) override {
        gEvents.push_back("Boom(" + gameObject().Name() + ")");
        gameObject().world().DestroyImmediate(gameObject());
    }
};

// Zero, negative and positive distances all occur in the cases, so the mark for "no contact" must
// lie outside them. NaN is not equal even to itself: test for it with std::isnan, not with ==.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// The kinds of thing on one side of a contact, each a box with a listener on its object.
enum class Kind { Static, StaticTrigger, Kinematic, KinematicTrigger, Dynamic };
using K = Kind;

// Joins a real World and its PhysicsWorld to a fake backend. A test writes into the backend what
// it shall report, runs a step, and compares the calls the listeners logged in gEvents. Contacts
// come from that script and not from geometry, so objects may all stand at the origin.
class PhysicsDispatchTest : public ::testing::Test {
  protected:
    // gEvents is global, so what an earlier test left in it has to go first. The raw pointer is
    // taken before the move because the world owns the backend from then on, and the swap has to
    // happen before the first collider exists: SetBackend throws on a world that has one.
    void SetUp() override {
        gEvents.clear();
        auto fake = std::make_unique<FakePhysicsBackend>();
        backend = fake.get();
        world.System<PhysicsWorld>().SetBackend(std::move(fake));
    }

    PhysicsWorld& Physics() { return world.System<PhysicsWorld>(); }
    // Gives 0 for a collider that is out of the world. A collider that is disabled and enabled
    // again gets a different id, so ask again instead of keeping an old value.
    PhysicsId Id(const Collider& c) { return Physics().BackendId(c); }
    PhysicsId Id(const Rigidbody& rb) { return Physics().BackendId(rb); }

    // Leaves the object without components and not yet awake; callers add what they need and then
    // call world.Awaken().
    GameObject& Object(const std::string& name, Vec3 position = {}, Transform* parent = nullptr) {
        GameObject& g = world.CreateObject(name, parent);
        g.transform().SetPosition(position);
        return g;
    }

    // The order matters. The collider is registered by Awaken, so the order of the Thing calls
    // decides who hears first in the tests. The Listener is the last component added here, so
    // handlers that a test adds later run after it. The two static kinds get no Rigidbody.
    BoxCollider& Thing(const std::string& name, Kind kind, Vec3 position = {}) {
        GameObject& g = Object(name, position);
        if (kind == Kind::Kinematic || kind == Kind::KinematicTrigger || kind == Kind::Dynamic)
            g.AddComponent<Rigidbody>().isKinematic = kind != Kind::Dynamic;
        auto& box = g.AddComponent<BoxCollider>();
        box.isTrigger = kind == Kind::StaticTrigger || kind == Kind::KinematicTrigger;
        g.AddComponent<Listener>();
        world.Awaken();
        return box;
    }

    // One frame of 1/50 s: exactly one physics step.
    void Step(int frames = 1) { testsupport::StepFrames(world, frames, 0.02); }
    // From now on the backend reports one contact point between the two, `distance` apart.
    void Touching(const Collider& a, const Collider& b, float distance = -0.01f) {
        // Replaces the whole list, so just this one pair touches, and it goes on touching in each
        // later step until the list is changed. A negative distance means the shapes overlap. Both
        // colliders must be registered, since their ids are read now; tests with several pairs
        // fill the list themselves.
        backend->contacts = {FakePhysicsBackend::Touch(Id(a), Id(b), distance)};
    }
    void Apart() { backend->contacts.clear(); }
    static std::string NameOf(const RaycastHit& hit) {
        return hit.collider ? hit.collider->gameObject().Name() : "";
    }

    World world;
    // Owned by the world and valid as long as it lives; tests use it to script answers and to
    // inspect what was pushed.
    FakePhysicsBackend* backend = nullptr;
};

// ---------------------------------------------------------------- sequences over several steps

struct SequenceCase {
    const char* what;
    // `a` becomes object A and is created first, so A's call comes first in the expected lists
    // whichever of the two is the trigger.
    Kind a, b;
    // Step by step: the distance of their one contact point (kNone: no contact) and what is heard.
    std::vector<float> distances;
    // Entry i is what the step with distances[i] must produce, and an empty entry means silence.
    // The test asserts that both lists have the same length before it indexes them together.
    std::vector<std::vector<std::string>> heard;
};

class ContactSequences : public PhysicsDispatchTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ContactSequences, FollowTheContactsStepByStep) {
    const SequenceCase& c = GetParam();
    ASSERT_EQ(c.distances.size(), c.heard.size());
    BoxCollider& a = Thing("A", c.a);
    BoxCollider& b = Thing("B", c.b, {0, 0, 1});
    // One step without contact brings both colliders into the backend, and the events so far are
    // thrown away, so entry 0 of the case starts from a clean log.
    Step();
    TakeEvents();
    for (std::size_t i = 0; i < c.distances.size(); ++i) {
        if (std::isnan(c.distances[i]))
            Apart();
        else
            Touching(a, b, c.distances[i]);
        Step();
        EXPECT_EQ(TakeEvents(), c.heard[i]) << c.what << ", step " << i;
    }
}

// A stands first because it is registered first. The same lists therefore serve the cases where B
// is the trigger.
const std::vector<std::string> kEnter{"A.Enter(B)", "B.Enter(A)"};
const std::vector<std::string> kStay{"A.Stay(B)", "B.Stay(A)"};
const std::vector<std::string> kExit{"A.Exit(B)", "B.Exit(A)"};
const std::vector<std::string> kHit{"A.Hit(B)", "B.Hit(A)"};
const std::vector<std::string> kQuiet{};

// The cases fix two different rules. A trigger touch needs a negative distance, since 0 stays
// quiet, and it ends at the first step without one. A solid touch needs a dynamic body on at least
// one side, begins within 0.005 (0.006 is quiet, 0.004 hits), and is forgotten after five steps
// without contact: hit at step 0, nothing in steps 1 to 5, hit again at step 6. With four empty
// steps the second contact still belongs to the first touch.
INSTANTIATE_TEST_SUITE_P(
    PhysicsDispatch, ContactSequences,
    ::testing::Values(
        SequenceCase{"trigger and kinematic body",
                     K::StaticTrigger,
                     K::Kinematic,
                     {kNone, -0.01f, -0.02f, -0.01f, kNone, kNone},
                     {kQuiet, kEnter, kStay, kStay, kExit, kQuiet}},
        SequenceCase{"trigger and dynamic body",
                     K::StaticTrigger,
                     K::Dynamic,
                     {-0.01f, -0.01f, kNone},
                     {kEnter, kStay, kExit}},
        SequenceCase{"kinematic trigger and dynamic body the other way round",
                     K::Dynamic,
                     K::KinematicTrigger,
                     {-0.01f, -0.01f, kNone},
                     {kEnter, kStay, kExit}},
        SequenceCase{"a trigger on a kinematic body sees static colliders",
                     K::KinematicTrigger,
                     K::Static,
                     {-0.01f, -0.01f, kNone},
                     {kEnter, kStay, kExit}},
        SequenceCase{"two triggers", K::StaticTrigger, K::KinematicTrigger, {-0.01f, kNone}, {kEnter, kExit}},
        SequenceCase{"a static trigger never sees static colliders",
                     K::StaticTrigger,
                     K::Static,
                     {-0.01f, -0.01f, kNone},
                     {kQuiet, kQuiet, kQuiet}},
        SequenceCase{"a trigger only touched, not entered",
                     K::StaticTrigger,
                     K::Kinematic,
                     {0.f, 0.001f, kNone},
                     {kQuiet, kQuiet, kQuiet}},
        SequenceCase{"a dynamic body lands: one hit however long it rests",
                     K::Dynamic,
                     K::Static,
                     {-0.001f, -0.001f, 0.01f, -0.001f},
                     {kHit, kQuiet, kQuiet, kQuiet}},
        SequenceCase{"a solid touch begins only within five millimetres",
                     K::Dynamic,
                     K::Static,
                     {0.02f, 0.006f, 0.004f, 0.03f},
                     {kQuiet, kQuiet, kHit, kQuiet}},
        SequenceCase{"up to four steps without contact are one touch",
                     K::Dynamic,
                     K::Static,
                     {-0.001f, kNone, kNone, kNone, kNone, -0.001f},
                     {kHit, kQuiet, kQuiet, kQuiet, kQuiet, kQuiet}},
        SequenceCase{"five steps without contact end the touch",
                     K::Dynamic,
                     K::Static,
                     {-0.001f, kNone, kNone, kNone, kNone, kNone, -0.001f},
                     {kHit, kQuiet, kQuiet, kQuiet, kQuiet, kQuiet, kHit}},
        SequenceCase{"two dynamic bodies", K::Dynamic, K::Dynamic, {0.f, kNone}, {kHit, kQuiet}},
        SequenceCase{"a dynamic body and a kinematic one", K::Kinematic, K::Dynamic, {0.f}, {kHit}},
        SequenceCase{"kinematic and static solids never touch",
                     K::Kinematic,
                     K::Static,
                     {-0.01f, -0.01f},
                     {kQuiet, kQuiet}},
        SequenceCase{"two kinematic solids never touch", K::Kinematic, K::Kinematic, {-0.01f}, {kQuiet}}),
    [](const auto& p) {
        // GoogleTest accepts letters, digits and underscores in a parameter name and wants the
        // names of a suite to differ. Two descriptions that differ only in punctuation would
        // therefore clash.
        std::string name = p.param.what;
        // The cast is needed because std::isalnum is undefined for a negative char.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The backend first reports the pair as second-first and then as first-second. The second step
// must give a stay and not a new enter, so a pair is the same touch in either order.
TEST_F(PhysicsDispatchTest, TheColliderRegisteredFirstHearsFirstWhicheverWayTheBackendReportsThePair) {
    BoxCollider& first = Thing("First", K::StaticTrigger);
    BoxCollider& second = Thing("Second", K::Kinematic);
    Step();
    Touching(second, first);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("First.Enter(Second)", "Second.Enter(First)"));
    Touching(first, second);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("First.Stay(Second)", "Second.Stay(First)"));
}

TEST_F(PhysicsDispatchTest, PairsAreHeardInTheOrderTheirCollidersWereRegistered) {
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    BoxCollider& x = Thing("X", K::Kinematic);
    BoxCollider& y = Thing("Y", K::Kinematic);
    Step();
    // Reported as Y-X, Y-Zone, X-Zone, but heard as Zone-X, Zone-Y, X-Y: sorted by the earlier
    // registered collider of each pair, then by the later one.
    backend->contacts = {FakePhysicsBackend::Touch(Id(y), Id(x)), FakePhysicsBackend::Touch(Id(y), Id(zone)),
                         FakePhysicsBackend::Touch(Id(x), Id(zone))};
    // Needed for the third pair, since two kinematic solids do not touch. The change is made after
    // the contacts are set and still counts, because settings are read at the step.
    x.isTrigger = true;  // x and y touch as trigger and solid
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(X)", "X.Enter(Zone)", "Zone.Enter(Y)", "Y.Enter(Zone)",
                                          "X.Enter(Y)", "Y.Enter(X)"));
}

// The bumper has the collider and its parent the Rigidbody. Both objects are told about the zone,
// the collider's own object first, while the zone is told once and about the bumper, not about the
// car.
TEST_F(PhysicsDispatchTest, TheObjectOfTheRigidbodyHearsForTheCollidersUnderIt) {
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    GameObject& car = Object("Car");
    car.AddComponent<Rigidbody>().isKinematic = true;
    car.AddComponent<Listener>();
    GameObject& bumper = Object("Bumper", {}, &car.transform());
    auto& box = bumper.AddComponent<BoxCollider>();
    bumper.AddComponent<Listener>();
    world.Awaken();
    Step();
    Touching(zone, box);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Bumper)", "Bumper.Enter(Zone)", "Car.Enter(Zone)"));
}

// A fault of the Bullet world it came from: a trigger moving with a body heard that body's own
// colliders enter it and stay for ever. Colliders of one rigidbody never touch each other.
TEST_F(PhysicsDispatchTest, CollidersOfOneRigidbodyNeverTouchEachOther) {
    // Both kinds are tried because they reach the backend differently: a dynamic body carries its
    // colliders as parts, while those of a kinematic one go in on their own.
    for (bool kinematic : {false, true}) {
        GameObject& ball = Object(kinematic ? "Held" : "Ball");
        ball.AddComponent<Rigidbody>().isKinematic = kinematic;
        ball.AddComponent<Listener>();
        auto& solid = ball.AddComponent<SphereCollider>();
        GameObject& sensor = Object("Sensor", {}, &ball.transform());
        auto& reach = sensor.AddComponent<SphereCollider>();
        reach.isTrigger = true;
        reach.radius = 2;
        sensor.AddComponent<Listener>();
        world.Awaken();
        Step();
        // The precondition of the test: the sensor sits on a child object and still resolves to
        // the ball's Rigidbody.
        EXPECT_EQ(solid.GetRigidbody(), reach.GetRigidbody());
        // The backend reports the overlap regardless, so it is up to the physics world to drop the
        // pair.
        Touching(solid, reach);
        Step(3);
        EXPECT_THAT(TakeEvents(), IsEmpty()) << (kinematic ? "kinematic" : "dynamic");
        // Takes the sensor with it as a child, so the second pass starts with no collider of the
        // first.
        world.DestroyImmediate(ball);
    }
}

// ---------------------------------------------------------------- collisions

TEST_F(PhysicsDispatchTest, ACollisionTellsEachSideTheOtherItsVelocityAndTheContactPointsFromItsSide) {
    BoxCollider& floor = Thing("Floor", K::Static);
    BoxCollider& ball = Thing("Ball", K::Dynamic, {0, 1, 0});
    Rigidbody* rb = ball.GetRigidbody();
    ASSERT_NE(rb, nullptr);
    Step();
    // Reported ball first, with the normal on the floor pointing up at the ball; two points.
    PhysicsContact left = FakePhysicsBackend::Touch(Id(ball), Id(floor), -0.002f, {-0.1f, 0, 0}, {0, 1, 0});
    // The ball is side A of this contact, as its id was passed first. The floor's velocity is left
    // at its default.
    left.velocityA = {0, -5, 0};
    PhysicsContact right = left;
    right.point = {0.1f, 0, 0};
    right.distance = -0.001f;
    // Two points of one pair make one collision call per side, with both points in its list.
    backend->contacts = {left, right};
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Floor.Hit(Ball)", "Ball.Hit(Floor)"));

    // Each side gets the other's velocity minus its own: for the floor (0, -5, 0) - 0, for the
    // ball 0 - (0, -5, 0) = (0, 5, 0). The contact was reported ball first but the floor is
    // registered first, so the normal has to be turned round for one of the sides as well.
    const Collision& onFloor = floor.GetComponent<Listener>()->collisions.at(0);
    const Collision& onBall = ball.GetComponent<Listener>()->collisions.at(0);
    EXPECT_EQ(onFloor.collider, &ball);
    EXPECT_EQ(onFloor.rigidbody, rb);
    EXPECT_EQ(onBall.collider, &floor);
    EXPECT_EQ(onBall.rigidbody, nullptr);
    EXPECT_EQ(onFloor.relativeVelocity, Vec3(0, -5, 0)) << "the ball comes down at the floor";
    EXPECT_EQ(onBall.relativeVelocity, Vec3(0, 5, 0)) << "the floor comes up at the ball";
    ASSERT_EQ(onFloor.contacts.size(), 2u);
    ASSERT_EQ(onBall.contacts.size(), 2u);
    EXPECT_EQ(onFloor.contacts[0].point, Vec3(-0.1f, 0, 0));
    EXPECT_EQ(onFloor.contacts[1].point, Vec3(0.1f, 0, 0));
    EXPECT_EQ(onFloor.contacts[0].normal, Vec3(0, -1, 0)) << "from the ball towards the floor";
    EXPECT_EQ(onBall.contacts[0].normal, Vec3(0, 1, 0)) << "from the floor towards the ball";
    EXPECT_EQ(onFloor.contacts[0].separation, -0.002f);
    EXPECT_EQ(onFloor.contacts[1].separation, -0.001f);
    EXPECT_EQ(onFloor.contacts[0].thisCollider, &floor);
    EXPECT_EQ(onFloor.contacts[0].otherCollider, &ball);
    EXPECT_EQ(onBall.contacts[0].thisCollider, &ball);
    EXPECT_EQ(onBall.contacts[0].otherCollider, &floor);
}

// A fault of the Bullet world it came from: a trigger made solid while a body was in it let the solid
// touch go on without a collision-enter.
TEST_F(PhysicsDispatchTest, ATriggerTurnedSolidWhileTouchingStartsACollision) {
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    BoxCollider& ball = Thing("Ball", K::Dynamic);
    Step();
    Touching(zone, ball);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Ball)", "Ball.Enter(Zone)"));
    // The contact is still reported at the same depth, so one step closes the trigger touch and
    // opens the solid one. The exits come before the hits, and the solid touch stays silent in the
    // steps that follow.
    zone.isTrigger = false;
    Step();
    EXPECT_THAT(TakeEvents(),
                ElementsAre("Zone.Exit(Ball)", "Ball.Exit(Zone)", "Zone.Hit(Ball)", "Ball.Hit(Zone)"));
    Step(3);
    EXPECT_THAT(TakeEvents(), IsEmpty());

    // The end of a solid touch is not announced, so on the way back just the two enters are heard.
    zone.isTrigger = true;  // and back: a trigger again
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Ball)", "Ball.Enter(Zone)"));
}

TEST_F(PhysicsDispatchTest, ATriggerTurnedSolidAwayFromTheOtherWaitsForThemToMeet) {
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    BoxCollider& ball = Thing("Ball", K::Dynamic);
    Step();
    Touching(zone, ball);
    Step();
    TakeEvents();
    zone.isTrigger = false;
    // 0.02 lies beyond the 0.005 at which a solid touch begins, so the exit comes without a hit.
    // The hit follows once the distance is down to 0.001.
    Touching(zone, ball, 0.02f);  // still in the backend's reach, not touching
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Exit(Ball)", "Ball.Exit(Zone)"));
    Touching(zone, ball, 0.001f);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Hit(Ball)", "Ball.Hit(Zone)"));
}

// The opposite change. A touch that began as a solid one does not count as a trigger touch already
// under way, so it starts with an enter and not with a stay.
TEST_F(PhysicsDispatchTest, ASolidMadeATriggerWhileTouchingEntersIt) {
    BoxCollider& floor = Thing("Floor", K::Static);
    BoxCollider& ball = Thing("Ball", K::Dynamic);
    Step();
    Touching(floor, ball);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Floor.Hit(Ball)", "Ball.Hit(Floor)"));
    floor.isTrigger = true;
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Floor.Enter(Ball)", "Ball.Enter(Floor)"));
}

// ---------------------------------------------------------------- leaving mid-contact

struct LeaveCase {
    const char* what;
    // Runs once between two frames, after the pair has had an enter and a stay. The world is
    // passed too because some cases destroy through it or reach the zone by name.
    std::function<void(World&, BoxCollider& mover)> leave;
    std::vector<std::string> atOnce;    // heard during the call
    std::vector<std::string> nextStep;  // heard over the next frame
    bool ends = true;                   // false: the touch goes on
};

class LeavingMidContact : public PhysicsDispatchTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingMidContact, EndsTheTouchForBothSides) {
    const LeaveCase& c = GetParam();
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    BoxCollider& mover = Thing("Mover", K::Kinematic);
    Step();
    Touching(zone, mover);  // and so on for good: the backend drops the contacts of what leaves
    // Two steps, so that the touch is already an established one: an enter and then a stay.
    Step(2);
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Mover)", "Mover.Enter(Zone)", "Zone.Stay(Mover)",
                                          "Mover.Stay(Zone)"));
    c.leave(world, mover);
    EXPECT_EQ(TakeEvents(), c.atOnce) << c.what;
    Step();
    EXPECT_EQ(TakeEvents(), c.nextStep) << c.what;
    // One more step shows that nothing is sent twice: after an end there is silence, although the
    // test has not taken the contact out of its script.
    Step();
    if (c.ends)
        EXPECT_THAT(TakeEvents(), IsEmpty()) << c.what;
    else
        EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Stay(Mover)", "Mover.Stay(Zone)")) << c.what;
}

const std::vector<std::string> kExitBoth{"Zone.Exit(Mover)", "Mover.Exit(Zone)"};

// When the exit is heard depends on how the mover leaves. Disabling, deactivating and
// DestroyImmediate send it during the call. Destroy works at the end of the frame, so the physics
// step of that frame still gives a stay before the exit. A disabled Rigidbody or a changed
// isTrigger is noticed at the next step, which gives the exit in place of a stay.
INSTANTIATE_TEST_SUITE_P(
    PhysicsDispatch, LeavingMidContact,
    ::testing::Values(
        LeaveCase{"collider disabled", [](World&, BoxCollider& m) { m.SetEnabled(false); }, kExitBoth, {}},
        LeaveCase{"object deactivated",
                  [](World&, BoxCollider& m) { m.gameObject().SetActive(false); },
                  kExitBoth,
                  {}},
        LeaveCase{"object destroyed now",
                  [](World& w, BoxCollider& m) { w.DestroyImmediate(m.gameObject()); },
                  kExitBoth,
                  {}},
        LeaveCase{"object destroyed at the end of the frame",
                  [](World& w, BoxCollider& m) { w.Destroy(m.gameObject()); },
                  {},
                  {"Zone.Stay(Mover)", "Mover.Stay(Zone)", "Zone.Exit(Mover)", "Mover.Exit(Zone)"}},
        LeaveCase{"collider destroyed at the end of the frame",
                  [](World& w, BoxCollider& m) { w.Destroy(m); },
                  {},
                  {"Zone.Stay(Mover)", "Mover.Stay(Zone)", "Zone.Exit(Mover)", "Mover.Exit(Zone)"}},
        // Its collider becomes static, and a static trigger does not see static colliders.
        LeaveCase{"rigidbody disabled",
                  [](World&, BoxCollider& m) { m.GetRigidbody()->SetEnabled(false); },
                  {},
                  kExitBoth},
        LeaveCase{"its object's layer changed: nothing ends",
                  [](World&, BoxCollider& m) { m.gameObject().SetLayer(9); },
                  {},
                  {"Zone.Stay(Mover)", "Mover.Stay(Zone)"},
                  false},
        // A kinematic solid does not touch the static solid the zone has become.
        LeaveCase{
            "the trigger made solid",
            [](World& w, BoxCollider&) { w.Find("Zone")->GetComponent<BoxCollider>()->isTrigger = false; },
            {},
            kExitBoth}),
    [](const auto& p) {
        std::string name = p.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(PhysicsDispatchTest, ACharacterThatStopsCollidingLeavesAtTheNextStep) {
    // A character switching its collisions off leaves the world at the next step, between steps.
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    GameObject& player = Object("Player");
    // The controller counts as a collider here: it has an id, and a static trigger sees it without
    // a Rigidbody.
    auto& cc = player.AddComponent<CharacterController>();
    player.AddComponent<Listener>();
    world.Awaken();
    Step();
    Touching(zone, cc);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Player)", "Player.Enter(Zone)"));
    cc.detectCollisions = false;
    EXPECT_THAT(TakeEvents(), IsEmpty()) << "settings count at the next step";
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Exit(Player)", "Player.Exit(Zone)"));
    EXPECT_FALSE(backend->Holds(Id(cc)));
    // The script still holds the id from before, and the character enters again without a new
    // Touching call. Switching detectCollisions therefore keeps the id, unlike disabling the
    // collider, which gives it up.
    cc.detectCollisions = true;
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Player)", "Player.Enter(Zone)"));
}

TEST_F(PhysicsDispatchTest, AColliderBackInTheWorldEntersAgainUnderANewId) {
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    BoxCollider& mover = Thing("Mover", K::Kinematic);
    Step();
    Touching(zone, mover);
    Step();
    TakeEvents();
    // Kept for the comparison below, as the id is lost the moment the collider is disabled.
    const PhysicsId before = Id(mover);
    mover.SetEnabled(false);
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Exit(Mover)", "Mover.Exit(Zone)"));
    EXPECT_EQ(Id(mover), 0u);
    Step(2);
    EXPECT_THAT(TakeEvents(), IsEmpty()) << "the old id's contacts are gone with it";

    // The new id is there at once, without a step. The scripted contact still names the old one,
    // so the step below stays silent until Touching reads the ids afresh.
    mover.SetEnabled(true);
    EXPECT_NE(Id(mover), 0u);
    EXPECT_NE(Id(mover), before);
    Step();
    EXPECT_THAT(TakeEvents(), IsEmpty()) << "the backend reports the old id, which is no one now";
    Touching(zone, mover);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Mover)", "Mover.Enter(Zone)"));
}

// ---------------------------------------------------------------- handlers that destroy things

TEST_F(PhysicsDispatchTest, AHandlerMayDestroyWhatTouchesItWhileNotificationsAreGoingOut) {
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    zone.gameObject().AddComponent<Shredder>();
    // With a Listener on either side of the Shredder, each exit of a destroyed box is logged twice
    // on the zone's side. The missing second "Zone.Enter" shows that the enter is dropped for
    // components whose turn comes after the destruction.
    zone.gameObject().AddComponent<Listener>();  // a second one, after the shredder
    BoxCollider& a = Thing("A", K::Kinematic);
    BoxCollider& b = Thing("B", K::Kinematic);
    Step();
    // The second contact names the zone last, so the handler is tried with the pair reported
    // either way round. Destroying A in the middle of the round must not cost B its enter.
    backend->contacts = {FakePhysicsBackend::Touch(Id(zone), Id(a)),
                         FakePhysicsBackend::Touch(Id(b), Id(zone))};
    Step();
    // The boxes have listeners of their own that hear their exits too; those lines are left out so
    // that the order on the zone's side can be compared alone.
    std::vector<std::string> zoneSide;
    for (const std::string& e : TakeEvents())
        if (e.rfind("Zone.", 0) == 0 || e.rfind("Shred", 0) == 0) zoneSide.push_back(e);
    // The first listener hears the enter, the shredder destroys the box, and every later component
    // hears only the exit.
    EXPECT_THAT(zoneSide, ElementsAre("Zone.Enter(A)", "Shred(A)", "Zone.Exit(A)", "Zone.Exit(A)",
                                      "Zone.Enter(B)", "Shred(B)", "Zone.Exit(B)", "Zone.Exit(B)"));
    EXPECT_EQ(world.Find("A"), nullptr);
    EXPECT_EQ(world.Find("B"), nullptr);
    Step(3);
    EXPECT_THAT(TakeEvents(), IsEmpty()) << "the backend still reports their ids: no one's";
    // Just the zone is left: both boxes have been taken out of the books, not merely silenced.
    EXPECT_EQ(Physics().ColliderCount(), 1u);
}

TEST_F(PhysicsDispatchTest, AHandlerMayDestroyItsOwnObject) {
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    BoxCollider& mover = Thing("Mover", K::Kinematic);
    // The mover now has a Listener, the SelfDestruct and a second Listener, in this order. Both
    // listeners hear the exit sent during the destruction, which is why "Mover.Exit(Zone)" is
    // expected twice.
    mover.gameObject().AddComponent<SelfDestruct>();
    mover.gameObject().AddComponent<Listener>();  // dies before its turn
    Step();
    Touching(zone, mover);
    Step();
    // The zone hears first; the mover's first listener hears the enter, then its own object goes and
    // both sides hear the exit at once (the mover's listeners still live while their object is torn
    // down); the second listener never hears the enter.
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Mover)", "Mover.Enter(Zone)", "Boom(Mover)",
                                          "Zone.Exit(Mover)", "Mover.Exit(Zone)", "Mover.Exit(Zone)"));
    EXPECT_EQ(world.Find("Mover"), nullptr);
    Step(2);
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

TEST_F(PhysicsDispatchTest, AHandlerThatSwitchesTheOtherOffEndsTheTouchAtOnce) {
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    zone.gameObject().AddComponent<Switcher>();
    BoxCollider& mover = Thing("Mover", K::Kinematic);
    Step();
    Touching(zone, mover);
    // This step gives the enters, which are dropped. The stay that sets off the Switcher comes
    // with the next one.
    Step();
    TakeEvents();
    Step();
    // Listener, then switcher on the zone; the mover's stay is not sent after its exit. (The Bullet
    // world it came from sent it: a stay after the exit.)
    EXPECT_THAT(TakeEvents(),
                ElementsAre("Zone.Stay(Mover)", "Switch(Mover)", "Zone.Exit(Mover)", "Mover.Exit(Zone)"));
    Step(2);
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

// Adds a listener to its object when something enters.
class Adder final : public Component {
  public:
    // The check keeps a later enter from adding a second Listener, which would log each call
    // twice.
    void OnTriggerEnter(Collider&) override {
        if (!GetComponent<Listener>()) gameObject().AddComponent<Listener>();
    }
};

TEST_F(PhysicsDispatchTest, AComponentAddedByAHandlerHearsTheRestOfTheNotification) {
    BoxCollider& zone = Thing("Zone", K::StaticTrigger);
    // Built by hand because Thing would already add a Listener. The "Mover.Enter(Zone)" expected
    // below can therefore only come from the Listener added during the call, so components
    // appended while a notification goes out still get their turn in it.
    GameObject& mover = Object("Mover");
    mover.AddComponent<Rigidbody>().isKinematic = true;
    auto& box = mover.AddComponent<BoxCollider>();
    mover.AddComponent<Adder>();
    world.Awaken();
    Step();
    Touching(zone, box);
    Step();
    EXPECT_THAT(TakeEvents(), ElementsAre("Zone.Enter(Mover)", "Mover.Enter(Zone)"));
}

// ---------------------------------------------------------------- queries

class DispatchQueries : public PhysicsDispatchTest {
  protected:
    // The base must run first, as it puts the fake backend in place. The scene then offers one
    // collider for each filter: a trigger, a solid on layer 8 and a plain solid. The tests script
    // where a ray meets them.
    void SetUp() override {
        PhysicsDispatchTest::SetUp();
        near = &Thing("Near", K::StaticTrigger);
        masked = &Thing("Masked", K::Static);
        masked->gameObject().SetLayer(8);
        wall = &Thing("Wall", K::Static);
        Step();
    }
    // Gives the name of what the ray hits, or an empty string for a miss. The direction has length
    // 2 on purpose: with a range of 10, distances must still come out in world units.
    std::string First(LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore) {
        RaycastHit hit;
        return Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, 10, mask, triggers) ? NameOf(hit) : "";
    }
    BoxCollider* near = nullptr;
    BoxCollider* masked = nullptr;
    BoxCollider* wall = nullptr;
};

TEST_F(DispatchQueries, ARayAnswersTheFirstCandidateTheQuerySees) {
    // The second number is the fraction of the ray's length. The trigger is nearest but is skipped
    // by default, so Masked answers at 0.2 × 10 = 2, and the point is 2 along the normalised
    // direction.
    backend->rayHits = {
        {Id(*near), 0.1f, {0, 0, -1}}, {Id(*masked), 0.2f, {0, 0, -1}}, {Id(*wall), 0.5f, {0, 0, -1}}};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, 10));
    EXPECT_EQ(NameOf(hit), "Masked");
    EXPECT_EQ(hit.distance, 2.f) << "a fifth of the ray";
    EXPECT_EQ(hit.point, Vec3(0, 0, 2));
    EXPECT_EQ(hit.normal, Vec3(0, 0, -1));
    // Every layer but 8, so the ray passes Masked and ends at the wall.
    EXPECT_EQ(First(LayerMask{~(1u << 8)}), "Wall");
    EXPECT_EQ(First(LayerMask::Everything(), QueryTriggers::Collide), "Near");
    EXPECT_EQ(First(LayerMask{}), "");
    // The filter reads the object's layer at the time of the query. Layer 2 is missing from the
    // default raycast layers but part of Everything, hence the two different answers below.
    masked->gameObject().SetLayer(2);  // "Ignore Raycast": seen at once, no step needed
    EXPECT_EQ(First(Physics::DefaultRaycastLayers()), "Wall");
    EXPECT_EQ(First(LayerMask::Everything()), "Masked");
}

TEST_F(DispatchQueries, ADestroyedCollidersIdIsNeverAnswered) {
    backend->rayHits = {{Id(*masked), 0.2f, {0, 0, -1}}, {Id(*wall), 0.5f, {0, 0, -1}}};
    backend->overlapping = {Id(*masked), Id(*wall)};
    // Has to be read before the destruction; afterwards neither the collider nor its id can be
    // asked for.
    const PhysicsId gone = Id(*masked);
    world.DestroyImmediate(masked->gameObject());
    EXPECT_EQ(First(LayerMask::Everything()), "Wall");
    std::vector<Collider*> found = Physics::OverlapSphere({0, 0, 0}, 1);
    EXPECT_THAT(found, ElementsAre(wall));

    // A new collider takes the freed slot: the old id is still no one's.
    BoxCollider& fresh = Thing("Fresh", K::Static);
    EXPECT_NE(Id(fresh), gone);
    // The fake now hands out its answers without asking the filter. A ray takes one answer, so a
    // dead id there means no hit even with the wall behind it, while an overlap drops the dead id
    // and keeps the wall.
    backend->honourFilter = false;  // even from a backend that answers ids it was never meant to
    EXPECT_EQ(First(LayerMask::Everything()), "") << "the dead id is the first answer: no hit";
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 1), ElementsAre(wall));
    // An id that no collider in this scene holds is treated the same way: no hit.
    backend->rayHits = {{12345, 0.1f, {}}};
    EXPECT_EQ(First(LayerMask::Everything()), "");
}

TEST_F(DispatchQueries, SphereCastsAndOverlapsMapTheirAnswers) {
    // The trigger is skipped and the wall lies at 0.25 × 8 = 2. The hit point is the backend's own
    // (0, 0, 3) and is not worked out from the distance, which would give (0, 0, 2) as it does for
    // a ray.
    backend->sweepHits = {{Id(*near), 0.1f, {0, 0, 1}, {0, 0, -1}},
                          {Id(*wall), 0.25f, {0, 0, 3}, {0, 0, -1}}};
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 8));
    EXPECT_EQ(NameOf(hit), "Wall");
    EXPECT_EQ(hit.distance, 2.f);
    EXPECT_EQ(hit.point, Vec3(0, 0, 3));
    EXPECT_FALSE(backend->lastProbe.capsule);
    EXPECT_EQ(backend->lastProbe.radius, 0.5f);
    EXPECT_TRUE(backend->lastSkipStartingOverlap) << "spheres that start inside do not hit";
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 0}, hit, 8)) << "no direction";

    backend->overlapping = {Id(*near), Id(*masked), Id(*wall)};
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 1), ElementsAre(masked, wall));
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 0}, 1, LayerMask::Everything(), QueryTriggers::Collide),
                ElementsAre(near, masked, wall));
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 1));
    // With just a trigger in reach the check says no, because triggers are ignored unless the
    // caller asks for them.
    backend->overlapping = {Id(*near)};
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 1));
}

TEST_F(DispatchQueries, TheCharacterSeesEverySolidButItsOwn) {
    GameObject& player = Object("Player");
    auto& cc = player.AddComponent<CharacterController>();
    // A child of the player, so its box counts as the character's own although it has no
    // controller itself.
    GameObject& hand = Object("Hand", {}, &player.transform());
    auto& held = hand.AddComponent<BoxCollider>();
    world.Awaken();
    Step();
    PhysicsWorld& physics = Physics();
    // The first two belong to the player and the third is a trigger, so the fourth is the first
    // that can stop the capsule. Its distance is half of the move's length of 4, which is 2.
    backend->sweepHits = {{Id(cc), 0, {}, {}},
                          {Id(held), 0.1f, {}, {}},
                          {Id(*near), 0.2f, {}, {}},
                          {Id(*masked), 0.5f, {0, 0, 1}, {0, 0, -1}}};
    PhysicsWorld::CapsuleHit hit;
    ASSERT_TRUE(physics.SweepCapsule({0, 1, 0}, 0.4f, 0.6f, {0, 0, 4}, player.transform(), hit));
    EXPECT_EQ(hit.collider, masked) << "on every layer, triggers left out";
    EXPECT_EQ(hit.distance, 2.f);
    EXPECT_TRUE(backend->lastProbe.capsule);
    // The call takes half the length of the capsule's axis, 0.6, and the backend is given the
    // whole, 1.2.
    EXPECT_EQ(backend->lastProbe.length, 1.2f);
    // The opposite of SphereCast: the character must also learn of solids it already overlaps at
    // the start.
    EXPECT_FALSE(backend->lastSkipStartingOverlap);

    backend->rayHits = {{Id(held), 0.1f, {}}, {Id(*wall), 0.3f, {0, 1, 0}}};
    RaycastHit ray;
    ASSERT_TRUE(physics.CharacterRay({0, 1, 0}, {0, -1, 0}, 1, player.transform(), ray));
    EXPECT_EQ(ray.collider, wall);

    // The backend works out the push, and the world hands it on unchanged.
    backend->push = {0, 0.25f, 0};
    EXPECT_EQ(physics.CapsulePushOut({0, 1, 0}, 0.4f, 0.6f, player.transform()), Vec3(0, 0.25f, 0));
}

// ---------------------------------------------------------------- what goes to the backend and back

TEST_F(PhysicsDispatchTest, CollidersGoInOnTheirOwnOrAsPartsOfTheirBody) {
    BoxCollider& wall = Thing("Wall", K::Static, {1, 2, 3});
    // Set after Thing has already registered the collider with its default size, so the test also
    // shows that the later value reaches the backend, as half extents: (2, 4, 6) becomes (1, 2,
    // 3).
    wall.size = {2, 4, 6};
    BoxCollider& trigger = Thing("Zone", K::StaticTrigger);
    BoxCollider& held = Thing("Held", K::Kinematic);
    BoxCollider& crate = Thing("Crate", K::Dynamic, {0, 5, 0});
    Step();
    // Asserted before the lookup because operator[] on a map would quietly add an empty entry for
    // a missing id.
    ASSERT_EQ(backend->colliders.count(Id(wall)), 1u);
    const PhysicsColliderDesc& w = backend->colliders[Id(wall)];
    EXPECT_FALSE(w.kinematic);
    EXPECT_FALSE(w.trigger);
    EXPECT_EQ(w.pose.position, Vec3(1, 2, 3));
    EXPECT_EQ(w.shape.halfExtents, Vec3(1, 2, 3)) << "size changes count at the step";
    EXPECT_TRUE(backend->colliders[Id(trigger)].trigger);
    EXPECT_TRUE(backend->colliders[Id(held)].kinematic);
    EXPECT_EQ(backend->colliders.count(Id(crate)), 0u) << "a part of its body";
    ASSERT_EQ(backend->bodies.count(Id(*crate.GetRigidbody())), 1u);
    const FakePhysicsBackend::Body& body = backend->bodies[Id(*crate.GetRigidbody())];
    ASSERT_EQ(body.desc.parts.size(), 1u);
    EXPECT_EQ(body.desc.parts[0].collider, Id(crate));
    EXPECT_EQ(body.desc.pose.position, Vec3(0, 5, 0));
    // Counts the crate too, although the backend knows it as a part of a body and not as a
    // collider of its own.
    EXPECT_EQ(Physics().ColliderCount(), 4u);
}

TEST_F(PhysicsDispatchTest, OnlyWhatMovedOrChangedIsPushed) {
    BoxCollider& door = Thing("Door", K::Static);
    BoxCollider& wall = Thing("Wall", K::Static);
    Step();
    // Drops the calls of the set-up so that the lists below hold nothing but what the following
    // steps push.
    backend->TakeCalls();
    Step(3);
    EXPECT_THAT(backend->TakeCalls(), IsEmpty()) << "nothing moved";
    door.transform().SetPosition({0, 0, 2});
    Step();
    EXPECT_THAT(backend->TakeCalls(), ElementsAre("MoveCollider " + std::to_string(Id(door))));
    EXPECT_EQ(backend->colliders[Id(door)].pose.position, Vec3(0, 0, 2));
    // A new pose is passed on as a move, but a new shape means taking the collider out and adding
    // it again. Its id stays the same, so a touch can be followed across the change.
    wall.size = {3, 3, 3};
    Step();
    EXPECT_THAT(backend->TakeCalls(), ElementsAre("RemoveCollider " + std::to_string(Id(wall)),
                                                  "AddCollider " + std::to_string(Id(wall))));
    EXPECT_EQ(backend->colliders[Id(wall)].shape.halfExtents, Vec3(1.5f, 1.5f, 1.5f));
}

TEST_F(PhysicsDispatchTest, ADynamicBodysPoseAndVelocitiesAreWrittenBackWhileItIsAwake) {
    BoxCollider& crate = Thing("Crate", K::Dynamic, {0, 5, 0});
    Rigidbody& rb = *crate.GetRigidbody();
    Step();
    FakePhysicsBackend::Body& body = backend->bodies[Id(rb)];
    // From here on the test plays the simulation: it writes the state that the world reads back
    // after the step.
    body.state.awake = true;
    body.state.pose = {{0, 4, 0}, Quat::Euler(0, 90, 0)};
    body.state.velocity = {0, -3, 0};
    Step();
    EXPECT_EQ(crate.transform().Position(), Vec3(0, 4, 0));
    EXPECT_NEAR(crate.transform().EulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(rb.velocity, Vec3(0, -3, 0));
    // Writing the pose to the transform must not look like a move by the game. Otherwise the next
    // step would teleport the body to where it already is.
    backend->TakeCalls();
    Step();
    EXPECT_THAT(backend->TakeCalls(), IsEmpty()) << "its own writes are not the game's moves";

    // The backend's pose is changed as well, to show that it is ignored while the body sleeps. The
    // velocity is still taken, so it becomes zero.
    body.state.awake = false;
    body.state.pose = {{0, 0, 0}, Quat::Identity()};
    body.state.velocity = {};
    Step();
    EXPECT_EQ(crate.transform().Position(), Vec3(0, 4, 0)) << "asleep: the pose stays";
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_EQ(rb.velocity, Vec3::Zero());

    rb.freezeRotation = true;
    body.state.awake = true;
    // The backend offers a new position and no rotation. The crate must take the first and keep
    // the 90 degrees it had.
    body.state.pose = {{1, 4, 0}, Quat::Identity()};
    Step();
    EXPECT_EQ(crate.transform().Position(), Vec3(1, 4, 0));
    EXPECT_NEAR(crate.transform().EulerAngles().y, 90, 1e-3f) << "frozen: only the position is taken";
    EXPECT_TRUE(body.settings.freezeRotation);
}

TEST_F(PhysicsDispatchTest, TheGamesWritesToABodyArePushedBeforeTheStep) {
    BoxCollider& crate = Thing("Crate", K::Dynamic);
    Rigidbody& rb = *crate.GetRigidbody();
    Step();
    const std::string id = std::to_string(Id(rb));
    backend->TakeCalls();
    rb.velocity = {1, 0, 0};
    rb.mass = 4;
    rb.AddForce({0, 0, 8}, ForceMode::Impulse);
    Step();
    // Settings go in before the velocity and the force comes last, so the impulse acts on a body
    // that already has its new mass and velocity.
    EXPECT_THAT(backend->TakeCalls(), ElementsAre("WakeBody " + id, "SetBodySettings " + id,
                                                  "SetBodyVelocity " + id, "PushBody " + id));
    FakePhysicsBackend::Body& body = backend->bodies[Id(rb)];
    // The flags name just what changed, here the mass, although the whole settings are handed
    // over.
    EXPECT_EQ(body.lastChanges, unsigned{kBodyMass});
    EXPECT_EQ(body.settings.mass, 4.f);
    EXPECT_EQ(body.impulse, Vec3(0, 0, 8));
    EXPECT_EQ(rb.velocity, Vec3(1, 0, 0)) << "read back from the backend";

    // A move by the game is a teleport followed by an update of the body's parts. No velocity call
    // is expected, as the value read back in the last step has not been changed since.
    crate.transform().SetPosition({5, 0, 0});  // the game moves it
    Step();
    EXPECT_THAT(backend->TakeCalls(), ElementsAre("TeleportBody " + id, "MoveParts " + id));
    EXPECT_EQ(body.state.pose.position, Vec3(5, 0, 0));

    // Switching to kinematic turns the body back into a collider of its own, and switching back
    // makes it a part again. The crate must be in one of the two places at a time, or it would be
    // in the simulation twice.
    rb.isKinematic = true;
    Step();
    EXPECT_EQ(backend->bodies.count(Id(rb)), 0u) << "no dynamic body left";
    EXPECT_TRUE(backend->colliders.at(Id(crate)).kinematic);
    rb.isKinematic = false;
    Step();
    EXPECT_EQ(backend->colliders.count(Id(crate)), 0u);
    EXPECT_EQ(backend->bodies.count(Id(rb)), 1u);
}

TEST_F(PhysicsDispatchTest, GravityGoesToTheBackendAndToTheBodiesThatUseIt) {
    BoxCollider& falling = Thing("Falling", K::Dynamic);
    BoxCollider& floating = Thing("Floating", K::Dynamic);
    floating.GetRigidbody()->useGravity = false;
    Step();
    backend->TakeCalls();
    // Takes effect during the call, with no step in between. The floating crate gets no call
    // because it does not use gravity.
    Physics::SetGravity({0, -1, 0});
    EXPECT_EQ(backend->gravity, Vec3(0, -1, 0));
    EXPECT_EQ(Physics::Gravity(), Vec3(0, -1, 0));
    EXPECT_THAT(backend->TakeCalls(),
                ElementsAre("SetBodySettings " + std::to_string(Id(*falling.GetRigidbody()))));
    EXPECT_EQ(backend->bodies[Id(*falling.GetRigidbody())].lastChanges, unsigned{kBodyGravity});
}

TEST_F(PhysicsDispatchTest, TheBackendCanOnlyBeReplacedWhileTheWorldIsEmpty) {
    // One registered collider is enough to refuse the change; no step has run yet. The fixture's
    // own SetBackend call works because it comes before anything is created.
    Thing("Wall", K::Static);
    EXPECT_THROW(Physics().SetBackend(std::make_unique<FakePhysicsBackend>()), std::logic_error);
}

}  // namespace
