// Timed sequences: the first step at once, each kind of wait, stopping, deactivation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

// Checks when sequences, coroutines owned by a component, run and stop, down to the exact frame.
// Runner supplies small sequences that write a marker with the current frame number into a shared
// log. The fixture builds one Runner and steps the world once, so sequences started at the top of
// a test log frame 1. Tests then start a sequence, step the world by a chosen number of frames and
// compare the log, clearing it between phases. The last tests throw from inside a sequence and
// catch the error around Step.
class Runner : public Component {
  public:
    std::vector<std::string> log;
    std::uint64_t Frame() const { return Time::FrameCount(); }
    // Joins marker and frame, as in "next@2", so one comparison checks both the order of the steps
    // and their timing.
    void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(Frame())); }

    Sequence Waits() {
        Mark("start");
        co_await NextFrame();
        Mark("next");
        co_await WaitSeconds(0.5f);
        Mark("game");
        co_await WaitRealSeconds(0.25f);
        Mark("real");
    }
    Sequence Child(float seconds) {
        Mark("child");
        co_await WaitSeconds(seconds);
        Mark("child-end");
    }
    Sequence Parent() {
        Mark("parent");
        co_await StartSequence(Child(0.1f));
        Mark("parent-end");
    }
    // The name is taken by value so that the coroutine keeps its own copy; a reference to the
    // caller's temporary string would dangle after the first wait.
    Sequence Forever(std::string name) {
        while (true) {
            Mark(name);
            co_await NextFrame();
        }
    }
    Sequence StopsItself() {
        Mark("before");
        // The call stops the very sequence that is executing it, which still runs on to the
        // co_await below and is not resumed from there.
        StopAllSequences();
        co_await NextFrame();
        Mark("after");  // never runs
    }
    Sequence Instant() {
        Mark("instant");
        co_return;
    }
    // A sequence that meets bad data after `frames` frames, as one loading a scene that is not there.
    Sequence Fails(int frames, std::string what) {
        // With frames at 0 the loop is skipped and the throw happens in the first step, inside the
        // StartSequence call; with 2, started in frame 1, it happens in frame 3.
        for (int i = 0; i < frames; ++i)
            co_await NextFrame();
        Mark("fails");
        throw SceneDataError(what);
    }
};

class SequenceTest : public testsupport::WorldFixture {
  protected:
    SequenceTest() : runner(world.CreateObject("R").AddComponent<Runner>()) { Step(); }
    Runner& runner;
};

TEST_F(SequenceTest, FirstStepRunsInsideTheStartCallThenEachWaitHolds) {
    SequenceHandle h = runner.StartSequence(runner.Waits());
    EXPECT_THAT(runner.log, ElementsAre("start@1"));
    EXPECT_TRUE(h.IsRunning());
    Step(1);
    EXPECT_THAT(runner.log, ElementsAre("start@1", "next@2"));
    Step(29);  // 0.5 s of game time after frame 2 is frame 32
    EXPECT_EQ(runner.log.size(), 2u);
    Step(1);
    EXPECT_EQ(runner.log.back(), "game@32");
    // 0.25 s of real time is 15 frames, so the wait begun in frame 32 ends in frame 47.
    Step(15);
    EXPECT_EQ(runner.log.back(), "real@47");
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(SequenceTest, GameTimeWaitsHoldWhilePausedAndRealTimeWaitsDoNot) {
    runner.StartSequence(runner.Child(0.5f));
    world.SetTimeScale(0);
    Step(120);
    EXPECT_THAT(runner.log, ElementsAre("child@1"));
    world.SetTimeScale(1);
    // The 120 paused frames advance the frame number but not the game time: 1 + 120 + 30 gives
    // 151.
    Step(30);
    EXPECT_EQ(runner.log.back(), "child-end@151");

    runner.log.clear();
    runner.StartSequence(runner.Waits());
    // Started in frame 151: one frame for NextFrame and 30 for the half second reach frame 182,
    // where the real-time wait begins just before the pause.
    Step(31);
    world.SetTimeScale(0);
    Step(15);
    EXPECT_EQ(runner.log.back(), "real@197") << "real time goes on while paused";
}

TEST_F(SequenceTest, WaitingForAnotherSequenceResumesInTheFrameItEnds) {
    runner.StartSequence(runner.Parent());
    EXPECT_THAT(runner.log, ElementsAre("parent@1", "child@1"));
    Step(6);
    // The child's last marker comes before the parent's in the same frame, so waiting on a
    // sequence costs no extra frame.
    EXPECT_THAT(runner.log, ElementsAre("parent@1", "child@1", "child-end@7", "parent-end@7"));
    runner.log.clear();
    // A sequence that ends in its first step is waited for at once.
    runner.StartSequence([](Runner& r) -> Sequence {
        co_await r.StartSequence(r.Instant());
        r.Mark("after-instant");
    }(runner));
    // The runner is passed as a parameter, not captured: a lambda coroutine's captures live in the
    // closure, which is gone after this statement, while its parameters are kept in the coroutine.
    EXPECT_THAT(runner.log, ElementsAre("instant@7", "after-instant@7"));
}

TEST_F(SequenceTest, StopByHandleStopsOnlyThatOne) {
    SequenceHandle a = runner.StartSequence(runner.Forever("a"));
    SequenceHandle b = runner.StartSequence(runner.Forever("b"));
    Step();
    runner.StopSequence(a);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_TRUE(b.IsRunning());
    runner.log.clear();
    Step();
    EXPECT_THAT(runner.log, ElementsAre("b@3"));
}

TEST_F(SequenceTest, StopAllAndDeactivationStopEverySequenceButDisablingDoesNot) {
    SequenceHandle a = runner.StartSequence(runner.Forever("a"));
    runner.SetEnabled(false);
    Step();
    EXPECT_TRUE(a.IsRunning()) << "a disabled component keeps its sequences";
    runner.StopAllSequences();
    EXPECT_FALSE(a.IsRunning());

    SequenceHandle b = runner.StartSequence(runner.Forever("b"));
    runner.gameObject().SetActive(false);
    EXPECT_FALSE(b.IsRunning());
    EXPECT_FALSE(runner.StartSequence(runner.Forever("c"))) << "an inactive object starts nothing";
}

TEST_F(SequenceTest, ASequenceThatStopsItselfEndsAtItsNextWait) {
    SequenceHandle h = runner.StartSequence(runner.StopsItself());
    EXPECT_THAT(runner.log, ElementsAre("before@1"));
    EXPECT_FALSE(h.IsRunning());
    Step(3);
    EXPECT_THAT(runner.log, ElementsAre("before@1"));
}

TEST_F(SequenceTest, DestroyingTheOwnerStopsItsSequences) {
    SequenceHandle h = runner.StartSequence(runner.Forever("x"));
    world.DestroyImmediate(runner.gameObject());
    EXPECT_FALSE(h.IsRunning());
    // Forever writes to the log of its Runner, so resuming it in these frames would touch a
    // destroyed component.
    Step(2);
}

TEST_F(SequenceTest, EmptyHandleIsNeverRunning) {
    SequenceHandle none;
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.IsRunning());
}

// The frame it fails in runs to its end (the other sequences, the rest of the frame); then the frame
// throws the error, once. A failure in the first step, inside the call that starts it, surfaces at the
// end of the frame too: the caller is not interrupted.
TEST_F(SequenceTest, AFailingSequenceFailsTheFrameItFailsInOnceTheFrameIsOver) {
    runner.StartSequence(runner.Fails(2, "no scene 'Nada'"));
    runner.StartSequence(runner.Forever("x"));
    Step();
    try {
        Step();
        FAIL() << "the error stayed in the sequence";
    } catch (const SceneDataError& e) {
        EXPECT_STREQ(e.what(), "no scene 'Nada'");
    }
    // The failing sequence was started first and so runs first in frame 3; "x@3" after it shows
    // that the throw did not cut the frame short.
    EXPECT_THAT(runner.log, ElementsAre("x@1", "x@2", "fails@3", "x@3"));
    EXPECT_NO_THROW(Step()) << "thrown once";
    EXPECT_EQ(runner.log.back(), "x@4");

    SequenceHandle h = runner.StartSequence(runner.Fails(0, "at once"));
    // The handle already reports the end, although the error itself comes out only in the next
    // Step.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_THROW(Step(), SceneDataError);
}

TEST_F(SequenceTest, OfTwoFailuresInOneFrameTheFirstIsThrownAndTheSecondLogged) {
    testsupport::LogCapture log;
    runner.StartSequence(runner.Fails(1, "first"));
    runner.StartSequence(runner.Fails(1, "second"));
    try {
        Step();
        FAIL() << "nothing thrown";
    } catch (const SceneDataError& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    // Exactly one line, so the error that is thrown is not logged as well; the assert also guards
    // the index below.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], ::testing::HasSubstr("second"));
}

}  // namespace
