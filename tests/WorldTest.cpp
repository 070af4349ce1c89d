// Objects, components and their lifecycle; references; destruction; cloning; finding; scene loads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

// Checks the order and timing of component lifecycle calls, and the world operations that trigger
// them, against a shared log. Recorder appends a line to the log for each call it receives, and
// the tests compare that log after stepping the world or after an operation that acts at once.
// Step advances 1/60 s of real time per frame, so delays are counted in frames. Objects made
// before the first Step stay dormant until it, which leaves time to set flags and references; on a
// live object, Awake runs inside AddComponent. Objects due for destruction are followed through
// Ref, because plain C++ references dangle once they are gone.
std::vector<std::string> gLog;

// Writes every lifecycle call it receives to gLog as "<name>.<call>".
class Recorder : public Component {
  public:
    std::string label;
    Ref<GameObject> other;
    Ref<Recorder> partner;
    int counter = 0;
    bool deactivateSelfInAwake = false;
    bool destroySelfInAwake = false;

    // The kind of registration matters: fields are filled from scene text and copied by
    // Instantiate, state is left out of the copy, and an operation can be called by name through
    // Invoke. The two self-acting flags are not registered, so only code sets them.
    void Reflect(Reflector& r) override {
        r.field("label", label);
        r.field("other", other);
        r.field("partner", partner);
        r.state("counter", counter);
        r.operation("Ping", &Recorder::Ping);
    }
    // The object's name stands in until a label is set, which matters when Awake runs before Add
    // has assigned one.
    std::string Name() const { return label.empty() ? gameObject().Name() : label; }
    void Ping() { gLog.push_back(Name() + ".Ping"); }
    void Awake() override {
        // Logged before the flags act, so the log shows that Awake ran even when the object then
        // switches itself off or destroys itself.
        gLog.push_back(Name() + ".Awake");
        if (deactivateSelfInAwake) gameObject().SetActive(false);
        if (destroySelfInAwake) Destroy(gameObject());
    }
    void OnEnable() override { gLog.push_back(Name() + ".OnEnable"); }
    void Start() override { gLog.push_back(Name() + ".Start"); }
    void Update() override {
        ++counter;
        gLog.push_back(Name() + ".Update");
    }
    void OnDisable() override { gLog.push_back(Name() + ".OnDisable"); }
    void OnDestroy() override { gLog.push_back(Name() + ".OnDestroy"); }
};
DESVELO_COMPONENT(Recorder);

// The label is assigned after AddComponent returns. On a live object Awake and OnEnable have
// already been logged by then, under the object's name.
Recorder& Add(GameObject& object, const std::string& label) {
    auto& r = object.AddComponent<Recorder>();
    r.label = label;
    return r;
}

class WorldTest : public testsupport::WorldFixture {
  protected:
    // The log is global and would otherwise carry entries over from an earlier test in the same
    // process.
    void SetUp() override { gLog.clear(); }
};

TEST_F(WorldTest, EveryCreationCallOfASceneRunsBeforeAnyStart) {
    GameObject& a = world.CreateObject("A");
    GameObject& b = world.CreateObject("B");
    GameObject& child = world.CreateObject("Child", &a.transform());
    Add(a, "a");
    Add(child, "c");
    Add(b, "b");
    EXPECT_TRUE(gLog.empty()) << "nothing runs before the scene goes live";
    Step();
    // All of this happens in one Step. Awake and OnEnable run as a pair per component, then every
    // Start, then every Update. Child comes before B although it was created later.
    EXPECT_THAT(gLog, ElementsAre("a.Awake", "a.OnEnable", "c.Awake", "c.OnEnable", "b.Awake", "b.OnEnable",
                                  "a.Start", "c.Start", "b.Start", "a.Update", "c.Update", "b.Update"));
}

TEST_F(WorldTest, DisabledComponentAwakesButGetsNoStartOrFramesUntilEnabled) {
    GameObject& a = world.CreateObject("A");
    Recorder& r = Add(a, "a");
    // Disabled before it was ever live, so there is no OnDisable to log. Awake still runs, because
    // it depends on the object being active and not on the component being enabled.
    r.SetEnabled(false);
    Step(2);
    EXPECT_THAT(gLog, ElementsAre("a.Awake"));
    gLog.clear();
    r.SetEnabled(true);
    Step();
    EXPECT_THAT(gLog, ElementsAre("a.OnEnable", "a.Start", "a.Update"));
    gLog.clear();
    r.SetEnabled(false);
    // The step shows that no further Update arrives after OnDisable.
    Step();
    EXPECT_THAT(gLog, ElementsAre("a.OnDisable"));
}

TEST_F(WorldTest, InactiveObjectReceivesNothingUntilActivated) {
    GameObject& parent = world.CreateObject("P");
    GameObject& child = world.CreateObject("C", &parent.transform());
    Add(child, "c");
    // Unlike a disabled component, one under an inactive parent does not even get Awake.
    parent.SetActive(false);
    Step(2);
    EXPECT_TRUE(gLog.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    // Awake and OnEnable run inside SetActive; Start waits for the next step.
    parent.SetActive(true);
    EXPECT_THAT(gLog, ElementsAre("c.Awake", "c.OnEnable")) << "activation wakes it at once";
    Step();
    EXPECT_THAT(gLog, ElementsAre("c.Awake", "c.OnEnable", "c.Start", "c.Update"));
    gLog.clear();
    parent.SetActive(false);
    EXPECT_THAT(gLog, ElementsAre("c.OnDisable"));
    // Switching the parent off leaves the child's own flag alone, so only the state combined with
    // its ancestors turns false.
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
}

TEST_F(WorldTest, ComponentAddedToALiveObjectAwakesAtOnceAndStartsNextFrame) {
    GameObject& a = world.CreateObject("A");
    Step();
    // The name has to be set before Add: Awake logs while the label is still empty. The empty
    // label then keeps "late" in the later entries too.
    a.SetName("late");
    Add(a, "");
    EXPECT_THAT(gLog, ElementsAre("late.Awake", "late.OnEnable"));
    Step();
    EXPECT_THAT(gLog, ElementsAre("late.Awake", "late.OnEnable", "late.Start", "late.Update"));
}

TEST_F(WorldTest, ObjectThatDeactivatesItselfInAwakeGetsNoEnableOrStart) {
    GameObject& a = world.CreateObject("A");
    // Setting the flag after Add is early enough, because the scene is not live and Awake waits
    // for the first Step. No OnDisable is logged either, since the component was never enabled.
    Add(a, "a").deactivateSelfInAwake = true;
    Step(2);
    EXPECT_THAT(gLog, ElementsAre("a.Awake"));
}

TEST_F(WorldTest, ReferenceTestsAbsentOnceItsTargetIsDestroyedAtTheEndOfTheFrame) {
    GameObject& a = world.CreateObject("A");
    Recorder& r = Add(a, "a");
    Ref<GameObject> object(a);
    Ref<Recorder> component(r);
    Ref<GameObject> never;
    EXPECT_FALSE(never);
    Step();
    // This only marks the object. After the next Step, a and r refer to destroyed objects, so the
    // checks go through the Refs and a lookup by name.
    Destroy(a);
    EXPECT_TRUE(object) << "destruction waits for the end of the frame";
    EXPECT_TRUE(a.MarkedForDestroy());
    Step();
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_EQ(world.Find("A"), nullptr);
}

TEST_F(WorldTest, DestroyCallsDisableThenDestroyOnChildrenToo) {
    GameObject& a = world.CreateObject("A");
    GameObject& c = world.CreateObject("C", &a.transform());
    Add(a, "a");
    Add(c, "c");
    Ref<GameObject> child(c);
    Step();
    gLog.clear();
    world.DestroyImmediate(a);
    EXPECT_FALSE(child);
    // The two passes run in opposite directions: OnDisable goes from the parent down, OnDestroy
    // from the child up, so a child is destroyed while its parent still exists. No step is needed.
    EXPECT_THAT(gLog, ElementsAre("a.OnDisable", "c.OnDisable", "c.OnDestroy", "a.OnDestroy"));
}

TEST_F(WorldTest, DestroyAfterADelayCountsGameTime) {
    GameObject& a = world.CreateObject("A");
    Ref<GameObject> ref(a);
    Step();
    Destroy(a, 0.5f);
    // 0.5 s is 30 frames, and 29 of them leave one to go. The 100 paused frames add nothing, so
    // the single step after resuming is the 30th.
    Step(29);
    EXPECT_TRUE(ref);
    world.SetTimeScale(0);
    Step(100);
    EXPECT_TRUE(ref) << "paused game time holds a delayed destruction";
    world.SetTimeScale(1);
    Step(1);
    EXPECT_FALSE(ref);
}

TEST_F(WorldTest, DestroyingAComponentLeavesTheObject) {
    GameObject& a = world.CreateObject("A");
    Recorder& r = Add(a, "a");
    Ref<Recorder> ref(r);
    Step();
    // Given a component, Destroy removes just that component, again at the end of the frame.
    Destroy(r);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
    EXPECT_NE(world.Find("A"), nullptr);
}

TEST_F(WorldTest, SecondSingletonDestroysItselfBeforeAnyoneStarts) {
    GameObject& first = world.CreateObject("First");
    GameObject& second = world.CreateObject("Second");
    Add(first, "first");
    // Awake only marks the object for the end of the frame, yet the mark alone is enough to
    // withhold Start.
    Add(second, "second").destroySelfInAwake = true;
    Ref<GameObject> ref(second);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_THAT(gLog, ::testing::Not(::testing::Contains("second.Start")));
}

TEST_F(WorldTest, FindsByPathTagAndTypeIncludingInactiveWhenAsked) {
    GameObject& casa = world.CreateObject("Casa");
    GameObject& cocina = world.CreateObject("Cocina", &casa.transform());
    GameObject& horno = world.CreateObject("Horno", &cocina.transform());
    cocina.SetTag("Player");
    Recorder& r = Add(horno, "h");
    // Horno is now inactive, and the lookups differ on that: Find by path still returns it, while
    // the searches by type skip it unless passed true.
    horno.SetActive(false);
    Step();
    EXPECT_EQ(world.Find("Casa/Cocina/Horno"), &horno);
    EXPECT_EQ(world.Find("Casa/Nada"), nullptr);
    EXPECT_EQ(world.FindWithTag("Player"), &cocina);
    EXPECT_EQ(casa.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(casa.GetComponentInChildren<Recorder>(true), &r);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 0u);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 1u);
    // The upward search begins at the object itself, so it returns Horno's own Transform and not
    // Cocina's.
    EXPECT_EQ(horno.GetComponentInParent<Transform>(), &horno.transform());
    cocina.SetActive(false);
    EXPECT_EQ(world.FindWithTag("Player"), nullptr) << "tags find active objects only";
}

TEST_F(WorldTest, ParentingKeepsTheWorldPoseOrTheLocalOne) {
    GameObject& parent = world.CreateObject("P");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(Quat::Euler(0, 90, 0));
    GameObject& a = world.CreateObject("A");
    a.transform().SetPosition({0, 0, 1});
    // With true the local pose is recomputed, so the object stays at (0, 0, 1) in the world
    // despite the parent's offset and turn.
    a.transform().SetParent(&parent.transform(), true);
    EXPECT_NEAR(a.transform().Position().x, 0, 1e-5);
    EXPECT_NEAR(a.transform().Position().z, 1, 1e-5);
    GameObject& b = world.CreateObject("B");
    b.transform().SetLocalPosition({0, 0, 1});
    // With false the local pose is kept and the world pose follows: the parent's x of 10 plus one
    // unit along the turned axis gives 11.
    b.transform().SetParent(&parent.transform(), false);
    // Local +Z under a parent turned 90° right points along world +X.
    EXPECT_NEAR(b.transform().Position().x, 11, 1e-5);
    EXPECT_NEAR(b.transform().Position().z, 0, 1e-5);
    EXPECT_NEAR(b.transform().Forward().x, 1, 1e-5);
    Vec3 back = b.transform().InverseTransformPoint(b.transform().TransformPoint({1, 2, 3}));
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 2, 1e-4);
    EXPECT_NEAR(back.z, 3, 1e-4);
    EXPECT_EQ(world.Find("P/B"), &b);
}

TEST_F(WorldTest, CloneCopiesSettingsAndPointsInnerReferencesIntoTheCopy) {
    GameObject& outside = world.CreateObject("Fuera");
    GameObject& templ = world.CreateObject("Plantilla", nullptr, ObjectGroup::Template);
    GameObject& inner = world.CreateObject("Hijo", &templ.transform());
    Recorder& root = Add(templ, "clone");
    Recorder& child = Add(inner, "cloneChild");
    // Two references point inside the template and one, child.other, points out of it, to tell
    // apart those that must be redirected from those that must be kept.
    root.other = inner;
    root.partner = child;
    child.other = outside;
    root.counter = 41;  // run-time state is not copied
    Step();
    EXPECT_TRUE(gLog.empty()) << "templates never go live";
    // Passing true includes inactive objects, but templates are still left out.
    EXPECT_EQ(world.FindObjectOfType<Recorder>(true), nullptr);

    // The copy wakes inside Instantiate, with no step. Its entries already carry the label, so
    // fields are copied before Awake runs, unlike in Add.
    GameObject& copy = Instantiate(templ, {1, 2, 3}, Quat::Identity());
    EXPECT_THAT(gLog,
                ElementsAre("clone.Awake", "clone.OnEnable", "cloneChild.Awake", "cloneChild.OnEnable"));
    auto* copied = copy.GetComponent<Recorder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->label, "clone");
    EXPECT_EQ(copied->counter, 0);
    // The reference must lead to the copy's own child; pointing to the template's Hijo would let
    // the copy act on the template.
    EXPECT_EQ(copied->other.Get(), &copy.transform().GetChild(0)->gameObject());
    EXPECT_EQ(copied->partner.Get(), copy.transform().GetChild(0)->gameObject().GetComponent<Recorder>());
    EXPECT_EQ(copied->partner->other.Get(), &outside) << "outer references stay";
    EXPECT_NEAR(copy.transform().Position().y, 2, 1e-6);
    EXPECT_FALSE(copy.IsTemplate());

    GameObject& under = Instantiate(templ, &outside.transform());
    EXPECT_EQ(under.transform().Parent(), &outside.transform());
}

TEST_F(WorldTest, DelayedCallsFireByNameInGameTimeAndCanBeCancelled) {
    GameObject& a = world.CreateObject("A");
    Recorder& r = Add(a, "a");
    Step();
    gLog.clear();
    r.Invoke("Ping", 0.5f);
    EXPECT_TRUE(r.IsInvoking("Ping"));
    // 0.5 s is 30 frames, so nothing may fire in the first 29. The call goes off once, on the
    // 30th, and is then no longer pending.
    Step(29);
    EXPECT_THAT(gLog, ::testing::Not(::testing::Contains("a.Ping")));
    Step(1);
    EXPECT_THAT(gLog, ::testing::Contains("a.Ping"));
    EXPECT_FALSE(r.IsInvoking("Ping"));

    gLog.clear();
    r.Invoke("Ping", 0.1f);
    r.CancelInvoke("Ping");
    // 20 frames are well past the 6 that 0.1 s takes, so a call that survived the cancelling would
    // show up.
    Step(20);
    EXPECT_THAT(gLog, ::testing::Not(::testing::Contains("a.Ping")));
}

TEST_F(WorldTest, DelayedCallToAnUnknownOperationLogsAndDoesNothing) {
    GameObject& a = world.CreateObject("A");
    Recorder& r = Add(a, "a");
    std::vector<std::string> lines;
    auto previous = Log::SetSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    r.Invoke("NoExiste", 0.1f);
    // The sink writes to the local vector by reference, so the old one goes back before any
    // assertion can leave the test early. No step has run: the unknown name is reported by Invoke
    // itself, not when the delay ends.
    Log::SetSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("NoExiste"), std::string::npos);
    EXPECT_FALSE(r.IsInvoking("NoExiste"));
}

TEST_F(WorldTest, GameTimeStopsAtTimeScaleZeroAndRealTimeGoesOn) {
    Step(60);
    EXPECT_NEAR(world.Clock().time, 1.0, 1e-9);
    world.SetTimeScale(0);
    Step(60);
    EXPECT_NEAR(world.Clock().time, 1.0, 1e-9);
    EXPECT_NEAR(world.Clock().realTime, 2.0, 1e-9);
    // Paused frames are still counted and still add real time, but carry a delta of zero.
    EXPECT_EQ(world.Clock().deltaTime, 0.f);
    EXPECT_EQ(world.Clock().frame, 120u);
}

class FixedCounter : public Component {
  public:
    int fixed = 0;
    void FixedUpdate() override {
        ++fixed;
        // Inside a fixed update the clock reports 0.02 s, not the 1/60 s of the frame around it.
        // The check sits here because the value holds only during the call.
        EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.02f) << "a fixed update sees the physics step";
    }
};

TEST_F(WorldTest, FixedUpdatesRunAtFiftyHertzOfGameTime) {
    auto& c = world.CreateObject("A").AddComponent<FixedCounter>();
    // 1 s / 0.02 s gives 50 calls over 60 frames, so some frames have none. Paused frames add no
    // game time and so no calls.
    Step(60);  // 1 s
    EXPECT_EQ(c.fixed, 50);
    world.SetTimeScale(0);
    Step(60);
    EXPECT_EQ(c.fixed, 50);
}

TEST_F(WorldTest, SceneLoadReplacesTheSceneButKeepsPersistentObjects) {
    // The label line reaches Recorder through its reflected field, which is how the log can tell
    // the two scenes apart.
    world.AddSceneText("Uno", "[Casa]\n[Casa:Recorder]\nlabel = uno\n");
    world.AddSceneText("Dos", "[Otra]\n[Otra:Recorder]\nlabel = dos\n");
    world.LoadSceneNow("Uno");
    GameObject& keeper = world.CreateObject("Guardian");
    Add(keeper, "keep");
    world.DontDestroyOnLoad(keeper);
    std::vector<std::string> loaded;
    // Registered after Uno has loaded, so only Dos is reported.
    int id = world.AddSceneLoadedListener([&](const std::string& name) { loaded.push_back(name); });
    Step();
    Ref<GameObject> casa(world.Find("Casa"));
    ASSERT_TRUE(casa);
    gLog.clear();
    world.LoadScene("Dos");
    EXPECT_TRUE(casa) << "the switch waits for the end of the frame";
    Step();
    EXPECT_FALSE(casa);
    EXPECT_NE(world.Find("Otra"), nullptr);
    EXPECT_NE(world.Find("Guardian"), nullptr);
    EXPECT_EQ(world.ActiveSceneName(), "Dos");
    EXPECT_THAT(loaded, ElementsAre("Dos"));
    // Other entries, such as the persistent object's updates, may be mixed in, so only the
    // presence of these two is checked and not their order.
    EXPECT_THAT(gLog, ::testing::IsSupersetOf({"uno.OnDestroy", "dos.Awake"}));
    EXPECT_THAT(gLog, ::testing::Not(::testing::Contains("keep.OnDestroy")));
    // The listener refers to a local vector, so it is removed before the test ends, while the
    // world still exists.
    world.RemoveSceneLoadedListener(id);
    // An unknown scene is refused by the call itself, not at the end of the frame.
    EXPECT_THROW(world.LoadScene("NoHay"), SceneDataError);
}

TEST_F(WorldTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    world.AddSceneText("Uno", "[Casa]\n");
    world.AddSceneText("Dos", "[Otra]\n");
    world.LoadSceneNow("Uno");
    auto load = world.LoadSceneAsync("Dos");
    load->SetAllowSceneActivation(false);
    // However many frames pass, the load waits at 0.9 and the old scene stays active. Once
    // activation is allowed, a single step completes the switch.
    Step(5);
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(world.ActiveSceneName(), "Uno");
    load->SetAllowSceneActivation(true);
    Step();
    EXPECT_TRUE(load->IsDone());
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(world.ActiveSceneName(), "Dos");
    EXPECT_NE(world.Find("Otra"), nullptr);
}

}  // namespace
