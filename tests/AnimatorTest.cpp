// The animator: parameters and triggers, transitions and blends, time, and the monster's controller
// and rig as the game loads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::HasSubstr;

namespace {
using testsupport::LogCapture;
using testsupport::TempDir;

// Quieto holds Hueso at yaw 0 and leaves Otro alone; Andar turns Hueso to yaw 90 and lifts Otro;
// Golpe pitches Hueso to 90 and ends on its own.
constexpr const char* kPrueba = R"({
  "parameters": [{"name": "Vel", "type": "float", "default": 0.25}, {"name": "Golpe", "type": "trigger"}],
  "clips": {
    "Quieto": {"length": 2, "bones": {"Hueso": {"rotation": [[0, 0, 0, 0], [2, 0, 0, 0]]}}},
    "Andar": {"length": 1, "bones": {"Hueso": {"rotation": [[0, 0, 90, 0], [1, 0, 90, 0]]},
                                     "Otro": {"position": [[0, 0, 0, 0], [1, 0, 2, 0]]}}},
    "Golpe": {"length": 0.5, "bones": {"Hueso": {"rotation": [[0, 90, 0, 0], [0.5, 90, 0, 0]]}}}
  },
  "layers": [{
    "defaultState": "Quieto",
    "states": [{"name": "Quieto", "clip": "Quieto"}, {"name": "Andar", "clip": "Andar"},
               {"name": "Golpe", "clip": "Golpe", "loop": false}],
    "transitions": [
      {"from": "Any", "to": "Golpe", "conditions": ["Golpe"], "duration": 0.2},
      {"from": "Quieto", "to": "Andar", "conditions": ["Vel > 0.5"], "duration": 0.5},
      {"from": "Andar", "to": "Quieto", "conditions": ["Vel < 0.5"], "duration": 0.5},
      {"from": "Golpe", "to": "Quieto", "exitTime": 1}
    ]
  }]
})";

// Built from the source directory macro, so the monster tests load the repository's own scene
// instead of a copy made for the test.
const std::filesystem::path kScenes = std::filesystem::path(DESVELO_SOURCE_DIR) / "scenes";

float Yaw(const Transform& t) {
    // The full angle away from no rotation, without a sign. It equals the yaw only while the bone
    // turns about y alone: a pitch of 90 would read 90 as well.
    return Quat::Angle(Quat::Identity(), t.LocalRotation());
}

// An animator on "Cosa" with the bones Cosa/Hueso and Cosa/Cuerpo/Otro, playing kPrueba.
class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The controllers are shared by the whole process, so each test starts and ends with none
        // registered.
        AnimatorControllers::Clear();
        AnimatorControllers::Add("Prueba", kPrueba);
        world.SetSceneDirectory(kScenes);
        GameObject& cosa = world.CreateObject("Cosa");
        hueso = &world.CreateObject("Hueso", &cosa.transform()).transform();
        // The rest pose differs from what the clips hold (yaw 0 or 90 here, x at 0 for Otro), so a
        // test can tell a bone at rest from one that a clip has posed.
        hueso->SetLocalEulerAngles({0, 30, 0});
        GameObject& cuerpo = world.CreateObject("Cuerpo", &cosa.transform());
        otro = &world.CreateObject("Otro", &cuerpo.transform()).transform();
        otro->SetLocalPosition({1, 1, 1});
        animator = &cosa.AddComponent<Animator>();
        animator->controller = AnimatorControllers::Load("Prueba");
    }
    void TearDown() override { AnimatorControllers::Clear(); }

    // Steps the world `frames` times at 1/50 s.
    void Run(int frames) {
        // Fifty frames make one second of game time.
        for (int i = 0; i < frames; ++i)
            world.Step(0.02);
    }

    World world;
    Animator* animator = nullptr;
    Transform* hueso = nullptr;
    Transform* otro = nullptr;
};

TEST_F(AnimatorTest, FloatsStartAtTheirDefaultAndUnknownNamesWarnOnce) {
    EXPECT_FLOAT_EQ(animator->GetFloat("Vel"), 0.25f);
    animator->SetFloat("Vel", 3);
    EXPECT_FLOAT_EQ(animator->GetFloat("Vel"), 3);

    // Capturing starts after the valid calls, so the count below covers only the mistakes.
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        animator->SetFloat("Velocidad", 1);
    animator->SetFloat("Golpe", 1);  // a trigger, not a float
    EXPECT_FLOAT_EQ(animator->GetFloat("Velocidad"), 0);
    EXPECT_FALSE(animator->GetTrigger("Golpe"));
    // The three are setting the unknown Velocidad (one line for three calls), setting the trigger
    // Golpe as a float, and reading the unknown Velocidad. GetTrigger on Golpe is a proper use and
    // adds none.
    ASSERT_EQ(log.lines.size(), 3u) << "one warning per distinct mistake";
    EXPECT_THAT(log.lines[0], HasSubstr("Velocidad"));
    EXPECT_THAT(log.lines[0], HasSubstr("Cosa"));
}

// Follows one trigger through its life: reset before use, spent by the transition it starts, and
// kept while the attack it asks for is already playing.
TEST_F(AnimatorTest, TriggerIsConsumedOnceByTheTransitionItFires) {
    animator->SetTrigger("Golpe");
    EXPECT_TRUE(animator->GetTrigger("Golpe"));
    animator->ResetTrigger("Golpe");
    EXPECT_FALSE(animator->GetTrigger("Golpe"));
    animator->Evaluate(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Quieto") << "a reset trigger fires nothing";

    animator->SetTrigger("Golpe");
    // An evaluation of zero seconds still takes transitions. It spends the trigger and starts the
    // blend, while the time stays put.
    animator->Evaluate(0);
    EXPECT_FALSE(animator->GetTrigger("Golpe"));
    EXPECT_EQ(animator->GetNextAnimatorStateInfo().name, "Golpe");
    // 0.25 s is more than the 0.2 s blend, so Golpe becomes the current state.
    animator->Evaluate(0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Golpe");
    // The clip lasts 0.5 s and 0.25 s of it have passed, so this step takes it beyond its end at
    // normalized time 1.
    animator->Evaluate(0.5f);  // past the exit time
    animator->Evaluate(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Quieto") << "the attack is not taken again";

    // Set while already attacking, a trigger waits for a transition that can use it.
    animator->SetTrigger("Golpe");
    animator->Evaluate(0);
    animator->Evaluate(0.25f);
    ASSERT_EQ(animator->CurrentStateName(), "Golpe");
    // The transition from Any leads to Golpe, the state already playing, so it is not taken again
    // and the trigger stays set.
    animator->SetTrigger("Golpe");
    // About 0.35 s into a clip of 0.5 s, so the exit time has not come yet and the state must not
    // change.
    animator->Evaluate(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Golpe");
    EXPECT_TRUE(animator->GetTrigger("Golpe"));
    animator->Evaluate(0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "Quieto");
    // The return to Quieto did not spend the trigger, so the next evaluation, even of zero
    // seconds, starts the attack again.
    animator->Evaluate(0);
    EXPECT_EQ(animator->GetNextAnimatorStateInfo().name, "Golpe") << "the waiting trigger fires from Quieto";
}

// Checks both sides of a blend. Hueso is animated by both clips and moves between their values,
// while Otro is animated only by Andar, so the Quieto side has to supply its rest position.
TEST_F(AnimatorTest, BlendMovesBonesPartWayAndFillsUntouchedBonesFromTheRestPose) {
    animator->Evaluate(0);
    EXPECT_NEAR(Yaw(*hueso), 0, 0.01f) << "Quieto holds Hueso at 0, not its rest 30";
    EXPECT_EQ(otro->LocalPosition(), Vec3(1, 1, 1));

    animator->SetFloat("Vel", 1);
    // Vel at 1 passes the 0.5 threshold, and the zero step starts the blend at progress 0, so the
    // next 0.25 s is exactly half of its 0.5 s.
    animator->Evaluate(0);
    ASSERT_TRUE(animator->IsInTransition());
    animator->Evaluate(0.25f);
    EXPECT_FLOAT_EQ(animator->TransitionProgress(), 0.5f);
    // Halfway from Quieto's 0 to Andar's 90.
    EXPECT_NEAR(Yaw(*hueso), 45, 0.01f);
    // Andar at 0.25 s puts Otro at y 0.5; halfway from the rest pose (1, 1, 1).
    EXPECT_NEAR(otro->LocalPosition().x, 0.5f, 1e-5f);
    // Height halfway between the rest 1 and the clip's 0.5; x likewise goes from 1 to 0 and reads
    // 0.5 above.
    EXPECT_NEAR(otro->LocalPosition().y, 0.75f, 1e-5f);
    animator->Evaluate(0.25f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(animator->CurrentStateName(), "Andar");
    EXPECT_NEAR(Yaw(*hueso), 90, 0.01f);
}

// Interrupts the blend from Quieto to Andar at 0.2 s of 0.5, with the bone between the two poses.
// The new blend has to start from that mixed pose: starting from either clip's own pose would make
// the bone snap.
TEST_F(AnimatorTest, AnyTransitionCutsIntoABlendWithoutAJump) {
    animator->SetFloat("Vel", 1);
    animator->Evaluate(0);
    animator->Evaluate(0.2f);
    // Taken before the trigger, so it holds the mixed pose the new blend must continue from.
    const Quat before = hueso->LocalRotation();
    animator->SetTrigger("Golpe");
    animator->Evaluate(0);
    EXPECT_EQ(animator->GetNextAnimatorStateInfo().name, "Golpe");
    // No time has passed, so the new blend has no weight yet and the pose may not have moved.
    EXPECT_LT(Quat::Angle(before, hueso->LocalRotation()), 0.01f);
    // Exactly the 0.2 s of the blend into Golpe, after which only its pitch of 90 is left.
    animator->Evaluate(0.2f);
    EXPECT_EQ(animator->CurrentStateName(), "Golpe");
    EXPECT_NEAR(Quat::Angle(Quat::Euler(90, 0, 0), hueso->LocalRotation()), 0, 0.01f);
}

TEST_F(AnimatorTest, PlayJumpsToATimeAndEvaluateZeroPosesAtOnce) {
    // The last argument is normalized time: 0.5 of a clip of 1 s, where Otro has risen to 1 of its
    // 2 units.
    animator->Play("Andar", 0, 0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "Andar");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);
    EXPECT_NEAR(Yaw(*hueso), 30, 0.01f) << "nothing moves before an evaluation";
    animator->Evaluate(0);
    EXPECT_NEAR(Yaw(*hueso), 90, 0.01f);
    EXPECT_NEAR(otro->LocalPosition().y, 1, 1e-5f);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);

    LogCapture log;
    animator->Play("Volar");
    // Andar exists but layer 3 does not. Both bad calls leave the state alone and log one line
    // each.
    animator->Play("Andar", 3);
    EXPECT_EQ(animator->CurrentStateName(), "Andar");
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(AnimatorTest, RebindGoesBackToTheDefaultStateParametersAndRestPose) {
    animator->SetFloat("Vel", 1);
    animator->Play("Andar", 0, 0.3f);
    animator->Evaluate(0.1f);
    animator->SetTrigger("Golpe");
    // Makes sure the pose has really left the rest position; otherwise the check after Rebind
    // would prove nothing.
    ASSERT_NE(otro->LocalPosition(), Vec3(1, 1, 1));

    animator->Rebind();
    EXPECT_EQ(animator->CurrentStateName(), "Quieto");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_FLOAT_EQ(animator->GetFloat("Vel"), 0.25f);
    EXPECT_FALSE(animator->GetTrigger("Golpe"));
    // Read with no evaluation after Rebind, so Rebind itself must put the bones back. Hueso
    // returns to its rest 30, not to the 0 that Quieto would give it.
    EXPECT_EQ(otro->LocalPosition(), Vec3(1, 1, 1));
    EXPECT_NEAR(Yaw(*hueso), 30, 0.01f);
}

TEST_F(AnimatorTest, FrameLoopAdvancesByGameTimeTimesSpeed) {
    Run(1);  // goes live
    // The frame that makes the animator live may already move its time, so progress is measured
    // from here and not from zero.
    const float start = animator->NormalizedTime();
    Run(50);  // 1 s of a 2 s clip
    EXPECT_NEAR(animator->NormalizedTime() - start, 0.5f, 1e-4f);

    animator->speed = 2;
    // Half a second at double speed is 1 s of the 2 s clip, another 0.5. The looping clip's
    // normalized time is expected to keep counting past 1 instead of wrapping.
    Run(25);
    EXPECT_NEAR(animator->NormalizedTime() - start, 1.0f, 1e-4f);

    world.SetTimeScale(0);
    animator->Play("Andar", 0, 0.25f);
    Run(10);
    // With the time scale at 0 the ten frames add nothing, yet Otro reaches the height for a
    // quarter of Andar, 0.25 of 2.
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.25f) << "paused";
    EXPECT_NEAR(otro->LocalPosition().y, 0.5f, 1e-5f) << "but the pose is still applied";
}

struct DisableCase {
    const char* name;
    // Goes into keepStateOnDisable; stateAfter is the state expected as soon as the animator is
    // enabled again.
    bool keepState;
    const char* stateAfter;
};

class AnimatorDisableTest : public AnimatorTest, public ::testing::WithParamInterface<DisableCase> {};

TEST_P(AnimatorDisableTest, DisabledAnimatorIsFrozenAndComesBackAsConfigured) {
    animator->keepStateOnDisable = GetParam().keepState;
    Run(1);
    // Andar is not the default state, so keeping it and starting over give different names below.
    animator->Play("Andar", 0, 0.1f);
    Run(1);
    const float time = animator->NormalizedTime();
    const Vec3 pose = otro->LocalPosition();
    animator->SetEnabled(false);
    // Twenty frames with the animator off: neither its time nor the bone it posed may change.
    Run(20);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), time);
    EXPECT_EQ(otro->LocalPosition(), pose);
    animator->SetEnabled(true);
    EXPECT_EQ(animator->CurrentStateName(), GetParam().stateAfter);
    Run(1);
    // A kept state must go beyond the time it was frozen at, while a fresh start only has to leave
    // zero.
    EXPECT_GT(animator->NormalizedTime(), GetParam().keepState ? time : 0) << "advancing again";
}

INSTANTIATE_TEST_SUITE_P(Animator, AnimatorDisableTest,
                         ::testing::Values(DisableCase{"KeepsState", true, "Andar"},
                                           DisableCase{"StartsOver", false, "Quieto"}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- the monster

class AnimatorMonsterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AnimatorControllers::Clear();
        world.SetSceneDirectory(kScenes);
        world.LoadSceneNow("MonstruoRig");
        const GameObject* rig = world.Find("@MonstruoRig");
        ASSERT_NE(rig, nullptr);
        // The tests work on an instance made from the rig object, and the asserts stop a test here
        // if the scene lacks the rig or its animator.
        monster = &world.Instantiate(*rig, nullptr);
        animator = monster->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        // A step of zero seconds lets the new object go live without moving its animation on.
        world.Step(0);
    }
    void TearDown() override { AnimatorControllers::Clear(); }

    // Evaluates `seconds` in frames of 1/50 s.
    void Advance(float seconds) {
        // The small margin absorbs rounding in the summed t, which could otherwise add a frame:
        // 0.1 s gives five evaluations of 0.02 s.
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f)
            animator->Evaluate(0.02f);
    }
    Transform& BoneOf(const char* name) {
        Transform* bone = animator->Bone(name);
        EXPECT_NE(bone, nullptr) << name;
        return *bone;
    }

    World world;
    GameObject* monster = nullptr;
    Animator* animator = nullptr;
};

// Ties the controller to the rig by name: the parameters, states and bones expected by name must
// exist in the controller, and each bone it animates must be found in the instance.
TEST_F(AnimatorMonsterTest, RigSceneHoldsEveryBoneTheControllerAnimates) {
    ASSERT_NE(animator->controller, nullptr);
    const AnimatorController& c = *animator->controller;
    EXPECT_EQ(c.name, "Monstruo");
    // A missing name gives a negative index, and the cast to size_t below would turn that into a
    // huge one, so the assert has to come first.
    ASSERT_GE(c.FindParameter("Velocidad"), 0);
    EXPECT_EQ(c.parameters[static_cast<std::size_t>(c.FindParameter("Velocidad"))].type,
              AnimatorParameterType::Float);
    ASSERT_GE(c.FindParameter("t_AtaqueMixamo"), 0);
    EXPECT_EQ(c.parameters[static_cast<std::size_t>(c.FindParameter("t_AtaqueMixamo"))].type,
              AnimatorParameterType::Trigger);
    for (const char* state : {"Holding Idle", "Caminar", "Correr", "Ataque"})
        EXPECT_GE(c.FindState(0, state), 0) << state;
    EXPECT_EQ(animator->CurrentStateName(), "Holding Idle");

    for (const char* bone : {"Cadera", "Torso", "Cabeza", "BrazoIzq", "BrazoDer", "AntebrazoIzq",
                             "AntebrazoDer", "PiernaIzq", "PiernaDer", "EspinillaIzq", "EspinillaDer"})
        EXPECT_NE(std::find(c.bones.begin(), c.bones.end(), bone), c.bones.end()) << bone;
    for (const std::string& bone : c.bones)
        EXPECT_NE(animator->Bone(bone), nullptr) << bone << " is animated but not in the rig";
    // The timings of the attack test below rest on this length of one second.
    EXPECT_FLOAT_EQ(animator->controller
                        ->clips[static_cast<std::size_t>(
                            c.layers[0].states[static_cast<std::size_t>(c.FindState(0, "Ataque"))].clip)]
                        .length,
                    1.0f);
}

struct SpeedCase {
    const char* name;
    std::vector<float> velocities;  // set one after another, each held for a second
    const char* state;
};

class AnimatorMonsterSpeedTest : public AnimatorMonsterTest,
                                 public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(AnimatorMonsterSpeedTest, VelocidadSelectsTheState) {
    for (float v : GetParam().velocities) {
        // Each value is held for 50 evaluations, long enough for the blend to finish before the
        // next value is set or the state is read.
        animator->SetFloat("Velocidad", v);
        Advance(1);
    }
    EXPECT_EQ(animator->CurrentStateName(), GetParam().state);
    EXPECT_FALSE(animator->IsInTransition());
}

// The single values start from idle; the pairs cover speeding up, slowing down and stopping from
// either gait. RunThenStop may pass through the walk, since only the final state is checked.
INSTANTIATE_TEST_SUITE_P(Animator, AnimatorMonsterSpeedTest,
                         ::testing::Values(SpeedCase{"Standing", {0}, "Holding Idle"},
                                           SpeedCase{"Walking", {1}, "Caminar"},
                                           SpeedCase{"Running", {2}, "Correr"},
                                           SpeedCase{"WalkThenRun", {1, 2}, "Correr"},
                                           SpeedCase{"RunThenWalk", {2, 1}, "Caminar"},
                                           SpeedCase{"RunThenStop", {2, 0}, "Holding Idle"},
                                           SpeedCase{"WalkThenStop", {1, 0}, "Holding Idle"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AnimatorMonsterTest, WalkStartsWithABlendThatEndsInTheWalk) {
    animator->SetFloat("Velocidad", 1);
    animator->Evaluate(0);
    ASSERT_TRUE(animator->IsInTransition());
    EXPECT_EQ(animator->GetNextAnimatorStateInfo().name, "Caminar");
    // After 0.1 s the blend must still be under way, and after 0.4 s in all it must be over. That
    // brackets its length without fixing it.
    Advance(0.1f);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_GT(animator->TransitionProgress(), 0);
    EXPECT_LT(animator->TransitionProgress(), 1);
    Advance(0.3f);
    EXPECT_EQ(animator->CurrentStateName(), "Caminar");
    EXPECT_FALSE(animator->IsInTransition());
}

TEST_F(AnimatorMonsterTest, AttackPlaysOnceAndGoesBackToIdleAtItsExit) {
    animator->SetFloat("Velocidad", 1);
    Advance(1);
    animator->SetTrigger("t_AtaqueMixamo");
    // Set to 0 along with the trigger, so that the attack ends in idle and not in the walk it
    // interrupted.
    animator->SetFloat("Velocidad", 0);
    // The checks fall at 0.2, 0.7, 1.1 and 1.4 s after the trigger. The clip lasts 1 s, so the
    // attack is current at the first two, leaving or gone at the third and settled in idle at the
    // last.
    Advance(0.2f);
    EXPECT_EQ(animator->CurrentStateName(), "Ataque");
    EXPECT_FALSE(animator->GetTrigger("t_AtaqueMixamo"));
    Advance(0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "Ataque") << "the attack is not cut short";
    Advance(0.4f);
    // At this point the blend back may or may not have finished, so either is accepted.
    EXPECT_TRUE(animator->CurrentStateName() == "Holding Idle" || animator->IsInTransition());
    Advance(0.3f);
    EXPECT_EQ(animator->CurrentStateName(), "Holding Idle");
    EXPECT_FALSE(animator->IsInTransition());
}

TEST_F(AnimatorMonsterTest, ClipsMoveTheBones) {
    // The walk swings the left leg from forward to back; the attack raises both arms overhead.
    animator->SetFloat("Velocidad", 1);  // so the walk stays
    animator->Play("Caminar", 0, 0);
    animator->Evaluate(0);
    // The angle is measured between the two ends of the swing, so the test needs no knowledge of
    // the clip's exact keys.
    const Quat legAtStart = BoneOf("PiernaIzq").LocalRotation();
    const Vec3 hipAtStart = BoneOf("Cadera").LocalPosition();
    animator->Evaluate(0.4f);
    EXPECT_GT(BoneOf("Cadera").LocalPosition().y, hipAtStart.y + 0.03f) << "the body rises between steps";
    animator->Evaluate(0.4f);
    EXPECT_GT(Quat::Angle(legAtStart, BoneOf("PiernaIzq").LocalRotation()), 30);

    // Matches the state about to be played, so that no transition starts to lead out of the run.
    animator->SetFloat("Velocidad", 2);
    animator->Play("Correr", 0, 0.25f);  // 0.175 s, on a key: the left leg at -20
    animator->Evaluate(0);
    EXPECT_LT(Quat::Angle(Quat::Euler(-20, 0, 0), BoneOf("PiernaIzq").LocalRotation()), 0.01f);

    animator->Play("Ataque", 0, 0.35f);
    animator->Evaluate(0);
    for (const char* arm : {"BrazoIzq", "BrazoDer"}) {
        // The arm's own downward axis, taken into world space. A height above 0.5 means it points
        // less than 60 degrees away from straight up.
        const Vec3 hand = BoneOf(arm).TransformDirection(Vec3::Down());
        EXPECT_GT(hand.y, 0.5f) << arm << " points up at the wind-up";
    }
}

// --- bad controllers

struct BadCase {
    const char* name;
    std::string text;  // empty: no file at all
    // Text the error message must contain, so a case cannot pass by failing for some other reason.
    const char* says;
};

class AnimatorBadControllerTest : public ::testing::TestWithParam<BadCase> {
  protected:
    // Every case uses the name Roto, so a controller registered by one must not answer for the
    // next.
    void SetUp() override { AnimatorControllers::Clear(); }
    void TearDown() override { AnimatorControllers::Clear(); }
};

constexpr const char* kClip =
    R"("clips": {"C": {"bones": {"B": {"rotation": [[0, 0, 0, 0], [1, 0, 0, 0]]}}}})";

TEST_P(AnimatorBadControllerTest, SceneLoadFailsNamingTheFileAndTheFault) {
    TempDir dir;
    // The smallest scene that asks for the controller: one object with an Animator naming Roto.
    dir.Write("Roto.scene", "[Bicho]\n[Bicho:Animator]\ncontroller = Roto\n");
    if (!GetParam().text.empty()) dir.Write("animations/Roto.json", GetParam().text);
    World w;
    w.SetSceneDirectory(dir.path);
    try {
        w.LoadSceneNow("Roto");
        // Reached only if the load succeeds. It records a failure and throws nothing, so the
        // handler below is not run.
        ADD_FAILURE() << "no error";
    } catch (const SceneDataError& e) {
        // The message must name both the scene that asked and the file at fault, since a designer
        // may have opened only the first.
        EXPECT_THAT(e.what(), HasSubstr("Roto.scene"));
        EXPECT_THAT(e.what(), HasSubstr("animations/Roto.json"));
        EXPECT_THAT(e.what(), HasSubstr(GetParam().says));
    }
}

// Lists inside lists, `depth` deep.
std::string Nested(std::size_t depth) {
    // Nested(3) gives "[[[]]]". The text is filled in rather than built by recursion, so a million
    // levels cost the test no stack.
    return std::string(depth, '[') + std::string(depth, ']');
}

// A valid controller up to its transitions.
std::string BadTransition(const char* transitions) {
    // The float V, the trigger T, the clip C and the state A are all valid here, so an error can
    // come only from the transition passed in.
    return std::string(
               R"({"parameters": [{"name": "V", "type": "float"}, {"name": "T", "type": "trigger"}], )") +
           kClip + R"(, "layers": [{"states": [{"name": "A", "clip": "C"}], "transitions": [)" + transitions +
           "]}]}";
}

// The number cases straddle two limits: 1e400 is too big for a double, while 1e39 and -4e38 fit a
// double but not a float, whose largest value is about 3.4e38. The nesting cases need a depth
// count that knows comments from strings: a quote inside a comment must not hide the lists after
// it, and brackets inside a string are only text, so that case fails for not being a list. The
// line numbers expected follow the newlines written into the text.
INSTANTIATE_TEST_SUITE_P(
    Animator, AnimatorBadControllerTest,
    ::testing::Values(
        BadCase{"Missing", "", "cannot be read"}, BadCase{"NotJson", "{\"layers\": [", "not valid JSON"},
        BadCase{"NoLayers", "{}", "layers"},
        BadCase{"UnknownClip", R"({"layers": [{"states": [{"name": "A", "clip": "Nada"}]}]})",
                "no clip 'Nada'"},
        BadCase{"KeysBackwards",
                R"({"clips": {"C": {"bones": {"B": {"rotation": [[1, 0, 0, 0], [0.5, 0, 0, 0]]}}}},
                    "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
                "forward in time"},
        BadCase{"ShortKey",
                R"({"clips": {"C": {"bones": {"B": {"position": [[0, 1, 2]]}}}},
                    "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
                "[time, x, y, z]"},
        BadCase{"UnknownState", BadTransition(R"({"from": "A", "to": "Zeta", "conditions": ["T"]})"),
                "no state 'Zeta'"},
        BadCase{"UnknownParameter", BadTransition(R"({"from": "A", "to": "A", "conditions": ["W > 1"]})"),
                "no parameter 'W'"},
        BadCase{"TriggerCompared", BadTransition(R"({"from": "A", "to": "A", "conditions": ["T > 1"]})"),
                "'T' is a trigger"},
        BadCase{"FloatAlone", BadTransition(R"({"from": "A", "to": "A", "conditions": ["V"]})"),
                "'V' is a float"},
        BadCase{"BadNumber", BadTransition(R"({"from": "Any", "to": "A", "conditions": ["V > uno"]})"),
                "expected a number"},
        BadCase{"NeverEnds", BadTransition(R"({"from": "A", "to": "A"})"), "needs conditions"},
        BadCase{"NumberPastADouble",
                "{\"parameters\": [\n{\"name\": \"V\", \"type\": \"float\", \"default\": 1e400}]}",
                "'1e400' at line 2"},
        BadCase{"NumberPastAFloat",
                R"({"clips": {"C": {"bones": {"B": {"rotation": [[0, 1e39, 0, 0]]}}}},
                    "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
                "past the range of a float"},
        BadCase{"DefaultPastAFloat", R"({"parameters": [{"name": "V", "type": "float", "default": -4e38}]})",
                "past the range of a float"},
        BadCase{"NestedAMillionDeep", "{\n\n\"layers\": " + Nested(1'000'000) + "}",
                "nested more than 64 deep at line 3"},
        BadCase{"NestedPastAQuoteInALineComment", "// \"\r{\"layers\": " + Nested(100'000) + "}",
                "nested more than 64 deep"},
        BadCase{"NestedPastAQuoteInABlockComment", "/* \" */ {\"layers\": " + Nested(100'000) + "}",
                "nested more than 64 deep"},
        BadCase{"NestedInsideAString", "{\"layers\": \"" + Nested(100'000) + "\"}", "needs a list"}),
    [](const auto& p) { return std::string(p.param.name); });

// A time that is not a number (an infinite time scale makes one) holds the first key: the search for
// the keys around it must never run past the last.
TEST(AnimationClipTest, SamplingAtATimeThatIsNotANumberHoldsTheFirstKey) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<AnimationKey<Vec3>> positions = {{0, Vec3(1, 2, 3)}, {1, Vec3(4, 5, 6)}};
    const std::vector<AnimationKey<Quat>> rotations = {{0, Quat::Euler(0, 10, 0)},
                                                       {1, Quat::Euler(0, 20, 0)}};
    const Vec3 p = AnimationClip::Sample(positions, nan);
    // Compared exactly, since the first key must come back untouched. A NaN that leaked into the
    // result would fail here too, as it equals nothing.
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.z, 3);
    const Quat r = AnimationClip::Sample(rotations, nan);
    const Quat first = rotations.front().value;
    EXPECT_EQ(r.x, first.x);
    EXPECT_EQ(r.y, first.y);
    EXPECT_EQ(r.z, first.z);
    EXPECT_EQ(r.w, first.w);
}

TEST(AnimatorControllersTest, AddRefusesBadTextNamingIt) {
    AnimatorControllers::Clear();
    try {
        // Text added directly is reported as Suelto.json, like a file, though none is read.
        AnimatorControllers::Add("Suelto", R"({"layers": []})");
        ADD_FAILURE() << "no error";
    } catch (const SceneDataError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Suelto.json"));
        EXPECT_THAT(e.what(), HasSubstr("layers"));
    }
    // A name that climbs out of its folder is refused with the same exception type as bad text.
    EXPECT_THROW(AnimatorControllers::Load("../Monstruo"), SceneDataError);
}

}  // namespace
