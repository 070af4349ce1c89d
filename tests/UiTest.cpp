// Interface layout, hit testing, touch routing, buttons, toggles, sliders and scene bindings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Log shared by the reflected operations and the test listeners. It is global because the scene
// loader creates the UiFixtureCounter, so a test has no instance of its own to read from. Order
// matters: tests compare the whole sequence.
std::vector<std::string> gCalls;

// What scene bindings call.
class UiFixtureCounter : public Component {
  public:
    // The strings are the names that scene text uses after the dot, as in
    // Sistemas:UiFixtureCounter.Count. Renaming one here means changing the bindings in the scene
    // text as well.
    void Reflect(Reflector& r) override {
        r.operation("Count", &UiFixtureCounter::Count);
        r.operation("Again", &UiFixtureCounter::Again);
        r.operation("SetFlag", &UiFixtureCounter::SetFlag);
        r.operation("SetLevel", &UiFixtureCounter::SetLevel);
    }
    void Count() { gCalls.push_back("Count"); }
    void Again() { gCalls.push_back("Again"); }
    void SetFlag(bool on) { gCalls.push_back(on ? "SetFlag(true)" : "SetFlag(false)"); }
    // The cast drops the fraction, so 3.9 would be logged as SetLevel(3). The slider bound to this
    // uses whole numbers, so nothing is lost there.
    void SetLevel(float v) { gCalls.push_back("SetLevel(" + std::to_string(static_cast<int>(v)) + ")"); }
};
DESVELO_COMPONENT(UiFixtureCounter);

// Positions are screen pixels, not reference pixels. The two agree only while the canvas scale is
// 1.
Touch At(int finger, Vec2 position, TouchPhase phase) {
    Touch t;
    t.fingerId = finger;
    t.position = position;
    t.phase = phase;
    return t;
}

// Compares with a tolerance because scaled layouts go through float arithmetic. The checks are
// non-fatal, so one failure still reports the other sides.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.width, expected.width, 1e-3);
    EXPECT_NEAR(actual.height, expected.height, 1e-3);
}

class UiTest : public testsupport::WorldFixture {
  protected:
    // Input is static state that outlives a test, so it is reset on both sides of each one. At
    // 1920×1080 the canvas scale is 1, which lets tests use the same numbers for placing boxes and
    // for touching them.
    void SetUp() override {
        gCalls.clear();
        Input::Reset();
        Input::SetScreenSize(1920, 1080);
    }
    void TearDown() override { Input::Reset(); }

    // Creates a root object. With equal sort orders the order of creation decides which canvas is
    // on top, so the order of these calls matters in a test.
    GameObject& MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        GameObject& o = world.CreateObject(name);
        o.AddComponent<UiCanvas>().sortOrder = sortOrder;
        return o;
    }
    // An object placed by its bottom-left corner in reference pixels from its parent's bottom-left.
    GameObject& Place(const std::string& name, GameObject& parent, Rect at) {
        GameObject& o = world.CreateObject(name, &parent.transform());
        UiRect& rect = o.AddComponent<UiRect>();
        // With both anchors on the same point, sizeDelta is the size itself rather than a
        // difference from the parent's size. With the pivot there too, anchoredPosition is the
        // bottom-left corner: {300, 0, 200, 200} under a canvas at scale 1 covers x 300 to 500.
        rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0, 0);
        rect.anchoredPosition = at.Min();
        rect.sizeDelta = at.Size();
        return o;
    }
    // A raycast-target image.
    GameObject& Box(const std::string& name, GameObject& parent, Rect at) {
        GameObject& o = Place(name, parent, at);
        // The image is what makes the object catch fingers. Objects from Place alone are never
        // hit.
        o.AddComponent<UiImage>();
        return o;
    }
    // One frame with these touches; they stay readable until the next frame.
    void Frame(std::initializer_list<Touch> touches = {}) {
        // Ending the previous frame must come first: it drops the old touches, and done after
        // AddTouch it would drop the new ones too. Step then runs the world with exactly the
        // touches given here, so a finger that stays down has to be listed again in each frame.
        Input::EndFrame();
        for (const Touch& t : touches)
            Input::AddTouch(t);
        Step();
    }
    std::string HitName(Vec2 p) {
        // The placeholder turns a miss into a string, so hits and misses can be compared the same
        // way.
        GameObject* hit = world.System<UiSystem>().HitTest(p);
        return hit ? hit->Name() : "(none)";
    }
};

// ---------------------------------------------------------------- layout

TEST_F(UiTest, LayoutFollowsAnchorsPivotsAndTheScreenSize) {
    // Expected rects can be worked out by hand. For the top-right row the anchor is the panel's
    // corner (1820, 1030); the offset of -10 puts the pivot at (1810, 1020); taking off the size
    // 50×60 gives (1760, 960). For the stretched row the width is the anchor span plus sizeDelta,
    // 1720 - 40 = 1680, centred on x 960, so it starts at 120.
    struct Row {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect at1080p, atHalf;
    };
    // All inside a panel stretched over the canvas, 100 reference pixels in from the sides and 50 from
    // the top and bottom: (100, 50, 1720, 980) at 1920×1080, half that at 960×540.
    const Row rows[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {860, 490, 200, 100},
         {430, 245, 100, 50}},
        {"bottom-left corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {20, 30},
         {100, 100},
         {120, 80, 100, 100},
         {60, 40, 50, 50}},
        {"top-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {50, 60},
         {1760, 960, 50, 60},
         {880, 480, 25, 30}},
        {"stretched along the bottom",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 10},
         {-40, 80},
         {120, 60, 1680, 80},
         {60, 30, 840, 40}},
    };
    GameObject& canvas = MakeCanvas();
    GameObject& panel = world.CreateObject("Panel", &canvas.transform());
    UiRect& panelRect = panel.AddComponent<UiRect>();
    panelRect.anchorMin = {0, 0};
    panelRect.anchorMax = {1, 1};
    // On a stretched rect a negative sizeDelta shrinks it: 1920 - 200 = 1720 wide and 1080 - 100 =
    // 980 high. The margins come out equal on both sides because the pivot and offset are left at
    // their defaults.
    panelRect.sizeDelta = {-200, -100};
    GameObject& element = world.CreateObject("Element", &panel.transform());
    UiRect& rect = element.AddComponent<UiRect>();
    // Without a rect of its own an object fills its parent.
    GameObject& filler = world.CreateObject("Filler", &element.transform());

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // One element serves all the rows, so every field must be set each time or a value from
        // the previous row would leak in.
        rect.anchorMin = row.anchorMin;
        rect.anchorMax = row.anchorMax;
        rect.pivot = row.pivot;
        rect.anchoredPosition = row.position;
        rect.sizeDelta = row.size;
        // The previous row left the screen at half size.
        Input::SetScreenSize(1920, 1080);
        ExpectRect(panelRect.ScreenRect(), {100, 50, 1720, 980});
        ExpectRect(rect.ScreenRect(), row.at1080p);
        ExpectRect(UiRect::ScreenRectOf(filler), row.at1080p);
        Input::SetScreenSize(960, 540);
        // No frame runs after the size change, so ScreenRect has to answer from the current screen
        // size rather than from a result stored by the last Step.
        ExpectRect(rect.ScreenRect(), row.atHalf);
    }
}

TEST_F(UiTest, CanvasScaleFollowsWidthHeightOrABlend) {
    // match 0 scales by width, 1 by height, against a reference of 1920×1080. At 2400×1080 the
    // ratios are 1.25 and 1.
    struct Row {
        float width, height, match;
        bool scaleWithScreen;
        float scale;
    };
    // The blend is geometric, not linear: match 0.5 between 1.25 and 1 gives the square root of
    // 1.25, 1.118034, where a plain average would give 1.125. At 960×540 both ratios are 0.5, so
    // match 0.3 changes nothing. In the last row scaling is off and the factor stays 1 whatever
    // the screen.
    const Row rows[] = {
        {1920, 1080, 0, true, 1},
        {960, 540, 0.3f, true, 0.5f},
        {2400, 1080, 0, true, 1.25f},
        {2400, 1080, 1, true, 1},
        {2400, 1080, 0.5f, true, 1.118034f},
        {1080, 1920, 0, true, 0.5625f},
        {1080, 1920, 1, true, 1.777778f},
        {960, 540, 0, false, 1},
    };
    GameObject& canvasObject = MakeCanvas();
    UiCanvas& canvas = *canvasObject.GetComponent<UiCanvas>();
    // A 200×100 box in the middle of the screen.
    GameObject& box = world.CreateObject("Box", &canvasObject.transform());
    UiRect& rect = box.AddComponent<UiRect>();
    // Only the size is set; the default anchors, pivot and offset keep the box centred.
    rect.sizeDelta = {200, 100};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " match " << row.match);
        Input::SetScreenSize(row.width, row.height);
        canvas.matchWidthOrHeight = row.match;
        canvas.scaleWithScreenSize = row.scaleWithScreen;
        EXPECT_NEAR(canvas.ScaleFactor(), row.scale, 1e-4);
        EXPECT_NEAR(rect.ScaleFactor(), row.scale, 1e-4);
        // The canvas covers the whole screen in real pixels, whatever its scale.
        ExpectRect(canvas.ScreenRect(), {0, 0, row.width, row.height});
        // Half the scaled size is taken off the screen's centre. For 2400×1080 at scale 1.25 that
        // is x = 1200 - 125 = 1075 and y = 540 - 62.5 = 477.5, with a size of 250×125.
        ExpectRect(rect.ScreenRect(), {row.width / 2 - 100 * row.scale, row.height / 2 - 50 * row.scale,
                                       200 * row.scale, 100 * row.scale});
    }
}

// ---------------------------------------------------------------- hit testing

TEST_F(UiTest, HitTestPicksWhatIsDrawnOnTop) {
    // The boxes overlap on purpose. A covers 0 to 400 on both axes, AChild 300 to 500 on screen
    // because its position counts from A, and B starts at 350. So (320, 320) lies in A and AChild,
    // and (360, 360) in all three.
    GameObject& back = MakeCanvas("Back", 0);
    GameObject& a = Box("A", back, {0, 0, 400, 400});
    Box("AChild", a, {300, 300, 200, 200});  // drawn after A, before B
    Box("B", back, {350, 350, 400, 400});
    GameObject& front = MakeCanvas("Front", 0);
    Box("Front", front, {1000, 0, 200, 200});
    GameObject& under = MakeCanvas("Under", -1);  // later in the hierarchy but sorted below
    Box("Under", under, {0, 0, 1920, 1080});
    Frame();

    EXPECT_EQ(HitName({100, 100}), "A");
    EXPECT_EQ(HitName({320, 320}), "AChild") << "a child is drawn over its parent";
    EXPECT_EQ(HitName({360, 360}), "B") << "a later sibling is drawn over an earlier one's children";
    // Rects are half-open: A covers x from 0 up to but not including 400. B starts at y 350, so
    // only the backdrop is left at this point.
    EXPECT_EQ(HitName({400, 0}), "Under") << "the right edge belongs to the neighbour";
    EXPECT_EQ(HitName({1100, 100}), "Front");
    EXPECT_EQ(HitName({1500, 900}), "Under");

    // From here on the changes are checked without running a frame, so sort order and active state
    // must count in the very next hit test.
    front.GetComponent<UiCanvas>()->sortOrder = -2;
    EXPECT_EQ(HitName({1100, 100}), "Under") << "a lower sort order goes underneath";
    under.GetComponent<UiCanvas>()->sortOrder = 0;
    EXPECT_EQ(HitName({100, 100}), "Under") << "with equal sort orders the later canvas is on top";
    under.SetActive(false);
    EXPECT_EQ(HitName({100, 100}), "A");
    // The Back canvas still spans this point, but a canvas without an image catches nothing.
    EXPECT_EQ(HitName({1500, 900}), "(none)");
}

TEST_F(UiTest, HitTestSkipsWhatCannotCatchAFinger) {
    // The lambdas in the table capture nothing, which is what lets them convert to plain function
    // pointers.
    struct Row {
        const char* what;
        void (*change)(GameObject& panel, GameObject& top);
        const char* hit;
    };
    const Row rows[] = {
        {"nothing changed", [](GameObject&, GameObject&) {}, "Top"},
        {"raycastTarget off",
         [](GameObject&, GameObject& top) { top.GetComponent<UiImage>()->raycastTarget = false; }, "Bottom"},
        {"image disabled",
         [](GameObject&, GameObject& top) { top.GetComponent<UiImage>()->SetEnabled(false); }, "Bottom"},
        {"inactive parent", [](GameObject& panel, GameObject&) { panel.SetActive(false); }, "Bottom"},
        {"group above lets raycasts through",
         [](GameObject& panel, GameObject&) { panel.AddComponent<UiGroup>().blocksRaycasts = false; },
         "Bottom"},
        {"disabled group has no say",
         [](GameObject& panel, GameObject&) {
             UiGroup& g = panel.AddComponent<UiGroup>();
             g.blocksRaycasts = false;
             g.SetEnabled(false);
         },
         "Top"},
        {"transparent group still blocks",
         [](GameObject& panel, GameObject&) { panel.AddComponent<UiGroup>().alpha = 0; }, "Top"},
        {"object without an image",
         [](GameObject&, GameObject& top) { Destroy(*top.GetComponent<UiImage>()); }, "Bottom"},
    };
    // Top sits inside Panel with the same rect, and Bottom lies beneath both. Panel has no image,
    // so when Top is ruled out the hit goes straight to Bottom.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GameObject& canvas = MakeCanvas();
        Box("Bottom", canvas, {0, 0, 500, 500});
        GameObject& panel = Place("Panel", canvas, {0, 0, 500, 500});
        GameObject& top = Box("Top", panel, {0, 0, 500, 500});
        // The change is made to objects that have already lived through a frame, and a second
        // frame runs before the hit test, so that changes such as Destroy are seen after a full
        // Step.
        Frame();
        row.change(panel, top);
        Frame();
        EXPECT_EQ(HitName({250, 250}), row.hit);
        canvas.SetActive(false);  // out of the way of the next row
    }
}

// The groups sit on Panel and Inner; Leaf has none and takes the product of those above it, 0.5 ×
// 0.4 = 0.2. Panel sees only its own 0.5, since a group does not affect what is above it.
TEST_F(UiTest, GroupAlphaMultipliesDownTheHierarchy) {
    GameObject& canvas = MakeCanvas();
    GameObject& panel = Place("Panel", canvas, {0, 0, 100, 100});
    GameObject& inner = Place("Inner", panel, {0, 0, 100, 100});
    GameObject& leaf = Box("Leaf", inner, {0, 0, 10, 10});
    panel.AddComponent<UiGroup>().alpha = 0.5f;
    UiGroup& innerGroup = inner.AddComponent<UiGroup>();
    innerGroup.alpha = 0.4f;
    Frame();
    EXPECT_FLOAT_EQ(innerGroup.EffectiveAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(UiGroup::AlphaAt(leaf), 0.2f);
    EXPECT_FLOAT_EQ(UiGroup::AlphaAt(panel), 0.5f);
    // Not a possible alpha, so the check below also fails if the walk never reaches the leaf.
    float drawnAlpha = -1;
    world.System<UiSystem>().ForEachElement([&](const UiElement& e) {
        if (e.object == &leaf) drawnAlpha = e.alpha;
    });
    EXPECT_FLOAT_EQ(drawnAlpha, 0.2f);
    // A disabled group drops out of the product, leaving the panel's 0.5.
    innerGroup.SetEnabled(false);
    EXPECT_FLOAT_EQ(UiGroup::AlphaAt(leaf), 0.5f);
}

// ---------------------------------------------------------------- fingers and buttons

class UiButtonTest : public UiTest {
  protected:
    // The base SetUp must run first: it resets the input and fixes the screen size the boxes rely
    // on. ALabel has an image but no button, so a finger landing on it has to be passed up to A.
    void SetUp() override {
        UiTest::SetUp();
        GameObject& canvas = MakeCanvas();
        GameObject& a = Box("A", canvas, {0, 0, 200, 200});
        Box("ALabel", a, {50, 50, 100, 100});
        GameObject& b = Box("B", canvas, {300, 0, 200, 200});
        buttonA = &a.AddComponent<UiButton>();
        buttonB = &b.AddComponent<UiButton>();
        buttonA->AddListener([this] { ++pressedA; });
        buttonB->AddListener([this] { ++pressedB; });
        Frame();
    }
    // Borrowed pointers: the components belong to objects in the world. The listeners write to the
    // counters below through the fixture.
    UiButton* buttonA = nullptr;
    UiButton* buttonB = nullptr;
    int pressedA = 0, pressedB = 0;
};

TEST_F(UiButtonTest, AFingerPressesTheButtonItWentDownAndCameUpOn) {
    // The label covers 50 to 150 on both axes, so (20, 20) touches A itself and (100, 100) touches
    // its label. Nothing lies at (1000, 1000).
    const Vec2 onA{20, 20}, onLabel{100, 100}, onB{320, 20}, outside{1000, 1000};
    struct Row {
        const char* what;
        Vec2 down, moved, up;
        TouchPhase end;
        int a, b;
    };
    const Row rows[] = {
        {"down and up on A", onA, onA, onA, TouchPhase::Ended, 1, 0},
        {"on the label inside A", onLabel, onLabel, onA, TouchPhase::Ended, 1, 0},
        {"released elsewhere", onA, outside, outside, TouchPhase::Ended, 0, 0},
        {"wandering off and back", onA, outside, onA, TouchPhase::Ended, 1, 0},
        {"released over another button", onA, onB, onB, TouchPhase::Ended, 0, 0},
        {"cancelled on A", onA, onA, onA, TouchPhase::Canceled, 0, 0},
        {"went down outside", outside, onA, onA, TouchPhase::Ended, 0, 0},
    };
    // A press needs both ends of the touch on the same button, its children included; where the
    // finger goes in between does not matter. All rows reuse finger 1, which works because each
    // ends with Ended or Canceled and so lets go of the button.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pressedA = pressedB = 0;
        Frame({At(1, row.down, TouchPhase::Began)});
        Frame({At(1, row.moved, TouchPhase::Moved)});
        // A frame with the finger held still, to show that resting on a button does not press it.
        Frame({At(1, row.moved, TouchPhase::Stationary)});
        EXPECT_EQ(pressedA + pressedB, 0) << "nothing happens before the finger comes up";
        Frame({At(1, row.up, row.end)});
        EXPECT_EQ(pressedA, row.a);
        EXPECT_EQ(pressedB, row.b);
    }
}

TEST_F(UiButtonTest, TwoFingersPressTwoButtonsInTheSameFrame) {
    Frame({At(1, {20, 20}, TouchPhase::Began), At(2, {320, 20}, TouchPhase::Began)});
    // The fingers are listed in the opposite order from the first frame, so each must be matched
    // to its button by id and not by its place in the list.
    Frame({At(2, {320, 20}, TouchPhase::Ended), At(1, {20, 20}, TouchPhase::Ended)});
    EXPECT_EQ(pressedA, 1);
    EXPECT_EQ(pressedB, 1);
}

TEST_F(UiButtonTest, RemoveAllListenersSilencesCodeListeners) {
    // Press runs the listeners directly, with no touch or frame involved.
    buttonA->Press();
    EXPECT_EQ(pressedA, 1);
    buttonA->RemoveAllListeners();
    buttonA->Press();
    EXPECT_EQ(pressedA, 1);
}

TEST_F(UiButtonTest, PointerIsOverUiWhileOverAnImageOrHoldingAnElement) {
    // Finger 1 lands on A and holds it. Finger 2 lands on empty screen and so holds nothing for
    // the rest of its touch, even when it later slides over B.
    Frame({At(1, {20, 20}, TouchPhase::Began), At(2, {1000, 1000}, TouchPhase::Began)});
    EXPECT_TRUE(IsPointerOverUi(1));
    EXPECT_FALSE(IsPointerOverUi(2));
    EXPECT_FALSE(IsPointerOverUi(3)) << "no such finger";
    EXPECT_EQ(world.System<UiSystem>().HeldBy(1), buttonA);
    // Two separate reasons make the answer true: finger 1 is off every image but holds A, while
    // finger 2 holds nothing but is over B.
    Frame({At(1, {1000, 900}, TouchPhase::Moved), At(2, {320, 20}, TouchPhase::Moved)});
    EXPECT_TRUE(IsPointerOverUi(1)) << "the finger still holds the button it went down on";
    EXPECT_TRUE(IsPointerOverUi(2)) << "over B now, though B is not its element";
    EXPECT_EQ(world.System<UiSystem>().HeldBy(2), nullptr);
    // The hold still counts in the frame of the release, so code that reads the Ended touch in
    // that frame can tell it belonged to the interface.
    Frame({At(1, {1000, 900}, TouchPhase::Ended), At(2, {1000, 900}, TouchPhase::Moved)});
    EXPECT_TRUE(IsPointerOverUi(1)) << "the frame it lets go";
    EXPECT_FALSE(IsPointerOverUi(2));
    // The same id starts a new touch on empty screen; the old hold must not carry over to it.
    Frame({At(1, {1000, 900}, TouchPhase::Began)});
    EXPECT_FALSE(IsPointerOverUi(1));
}

TEST_F(UiTest, OnlyAnInteractableButtonCanBePressed) {
    struct Row {
        const char* what;
        void (*change)(UiButton&);
    };
    const Row rows[] = {
        {"not interactable", [](UiButton& b) { b.interactable = false; }},
        {"in a group that is not interactable",
         [](UiButton& b) { b.gameObject().AddComponent<UiGroup>().interactable = false; }},
        {"disabled", [](UiButton& b) { b.SetEnabled(false); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GameObject& canvas = MakeCanvas();
        // Both buttons contain the touched point (20, 20), with Button drawn on top as the later
        // sibling. A button that refuses a press still stops the finger, because its image remains
        // a raycast target.
        UiButton& below = Box("Below", canvas, {0, 0, 500, 500}).AddComponent<UiButton>();
        UiButton& button = Box("Button", canvas, {0, 0, 200, 200}).AddComponent<UiButton>();
        int pressed = 0, pressedBelow = 0;
        button.AddListener([&] { ++pressed; });
        below.AddListener([&] { ++pressedBelow; });
        Frame();
        row.change(button);
        Frame({At(1, {20, 20}, TouchPhase::Began)});
        Frame({At(1, {20, 20}, TouchPhase::Ended)});
        // A direct call has to respect the same conditions as a finger, so the count stays at 0
        // after this too.
        button.Press();
        EXPECT_EQ(pressed, 0);
        EXPECT_EQ(pressedBelow, 0) << "the finger does not fall through to what lies below";
        // The buttons stay in the world after this pass, while their listeners refer to counters
        // local to it. Hiding the canvas keeps later touches from reaching them.
        canvas.SetActive(false);
    }
}

// ---------------------------------------------------------------- scene bindings

TEST_F(UiTest, SceneBindingsRunAfterCodeListeners) {
    // A binding reads object:Component.Operation, and a list runs in the order written. Musica
    // starts on, so its first tap reports false. Musica gives no sizeDelta, so the tap at (50,
    // 250), 50 pixels in from its corner, relies on the default size reaching that far.
    world.AddSceneText("Menu",
                       "[Sistemas]\n"
                       "[Sistemas:UiFixtureCounter]\n"
                       "[Interfaz]\n"
                       "[Interfaz:UiCanvas]\n"
                       "[Interfaz/Jugar]\n"
                       "[Interfaz/Jugar:UiRect]\n"
                       "anchorMin = [0, 0]\n"
                       "anchorMax = [0, 0]\n"
                       "pivot = [0, 0]\n"
                       "sizeDelta = [200, 100]\n"
                       "[Interfaz/Jugar:UiImage]\n"
                       "[Interfaz/Jugar:UiButton]\n"
                       "onClick = [Sistemas:UiFixtureCounter.Count, Sistemas:UiFixtureCounter.Again]\n"
                       "[Interfaz/Musica]\n"
                       "[Interfaz/Musica:UiRect]\n"
                       "anchorMin = [0, 0]\n"
                       "anchorMax = [0, 0]\n"
                       "pivot = [0, 0]\n"
                       "anchoredPosition = [0, 200]\n"
                       "[Interfaz/Musica:UiImage]\n"
                       "[Interfaz/Musica:UiToggle]\n"
                       "isOn = true\n"
                       "onValueChanged = [Sistemas:UiFixtureCounter.SetFlag]\n"
                       "[Interfaz/Volumen]\n"
                       "[Interfaz/Volumen:UiRect]\n"
                       "anchorMin = [0, 0]\n"
                       "anchorMax = [0, 0]\n"
                       "pivot = [0, 0]\n"
                       "anchoredPosition = [0, 400]\n"
                       "sizeDelta = [1000, 50]\n"
                       "[Interfaz/Volumen:UiImage]\n"
                       "[Interfaz/Volumen:UiSlider]\n"
                       "maxValue = 10\n"
                       "wholeNumbers = true\n"
                       "onValueChanged = [Sistemas:UiFixtureCounter.SetLevel]\n");
    world.LoadSceneNow("Menu");
    Frame();
    auto* button = world.Find("Interfaz/Jugar")->GetComponent<UiButton>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->onClick.size(), 2u);
    // Added after the scene has supplied its bindings, yet expected first in the log: code
    // listeners come before bindings by kind, not by the time they were added.
    button->AddListener([] { gCalls.push_back("listener"); });

    Frame({At(1, {50, 50}, TouchPhase::Began)});
    Frame({At(1, {50, 50}, TouchPhase::Ended)});
    EXPECT_THAT(gCalls, ElementsAre("listener", "Count", "Again"));

    // The input script presses a button through its operation.
    gCalls.clear();
    OperationRef press;
    ASSERT_TRUE(FindOperation(*button, "Press", press));
    EXPECT_EQ(press.arg, ArgKind::None);
    // The operation takes no argument, so the values passed here are only placeholders.
    press.invoke(0, 0, false, {});
    EXPECT_THAT(gCalls, ElementsAre("listener", "Count", "Again"));

    gCalls.clear();
    Frame({At(2, {50, 250}, TouchPhase::Began)});
    Frame({At(2, {50, 250}, TouchPhase::Ended)});
    EXPECT_THAT(gCalls, ElementsAre("SetFlag(false)"));
    EXPECT_FALSE(world.Find("Interfaz/Musica")->GetComponent<UiToggle>()->isOn);

    gCalls.clear();
    // The slider starts at x 0 and is 1000 wide with values 0 to 10, so x 300 gives 3 and x 700
    // gives 7. The release at the same x changes nothing and so adds no third call.
    Frame({At(3, {300, 420}, TouchPhase::Began)});
    Frame({At(3, {700, 420}, TouchPhase::Moved)});
    Frame({At(3, {700, 420}, TouchPhase::Ended)});
    EXPECT_THAT(gCalls, ElementsAre("SetLevel(3)", "SetLevel(7)"));
}

// ---------------------------------------------------------------- toggles

TEST_F(UiTest, ToggleTellsOfChangesUnlessAskedNotTo) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = Box("Toggle", canvas, {0, 0, 100, 100});
    GameObject& mark = Box("Mark", object, {10, 10, 80, 80});
    UiToggle& toggle = object.AddComponent<UiToggle>();
    // The toggle shows its state by enabling and disabling this image, not by activating the
    // object.
    toggle.graphic = mark.GetComponent<UiImage>();
    std::vector<bool> heard;
    toggle.AddListener([&](bool on) { heard.push_back(on); });
    Frame();
    EXPECT_FALSE(mark.GetComponent<UiImage>()->Enabled()) << "the mark follows the starting value";

    toggle.SetIsOn(true);
    EXPECT_THAT(heard, ElementsAre(true));
    EXPECT_TRUE(mark.GetComponent<UiImage>()->Enabled());
    toggle.SetIsOn(true);
    EXPECT_THAT(heard, ElementsAre(true)) << "no change, no news";

    // Skips the listeners only; the mark must still follow the new value.
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle.isOn);
    EXPECT_FALSE(mark.GetComponent<UiImage>()->Enabled());
    EXPECT_THAT(heard, ElementsAre(true));

    // A tap on the mark reaches the toggle below it.
    Frame({At(1, {50, 50}, TouchPhase::Began)});
    // A full tap flips the value once, so the log gains a single true.
    Frame({At(1, {50, 50}, TouchPhase::Ended)});
    EXPECT_TRUE(toggle.isOn);
    EXPECT_THAT(heard, ElementsAre(true, true));

    toggle.interactable = false;
    // The mark is enabled now and lies over the toggle's centre, so this finger lands on the mark
    // and still must not change the toggle.
    Frame({At(1, {50, 50}, TouchPhase::Began)});
    Frame({At(1, {50, 50}, TouchPhase::Ended)});
    EXPECT_TRUE(toggle.isOn) << "not interactable";
    toggle.interactable = true;

    toggle.RemoveAllListeners();
    toggle.SetIsOn(false);
    EXPECT_THAT(heard, ElementsAre(true, true));
}

// ---------------------------------------------------------------- sliders

TEST_F(UiTest, SliderKeepsItsValueInRangeAndTellsOfChanges) {
    // set is what is asked for and value what must result. Values are held within the limits, so 2
    // in 0..1 becomes 1, and with whole numbers they are rounded to the nearest, so 3.4 becomes 3
    // and 3.6 becomes 4.
    struct Row {
        float minValue, maxValue;
        bool whole;
        float set, value;
    };
    const Row rows[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 2, 1},    {0, 1, false, -1, 0},
        {0, 10, true, 3.4f, 3},      {0, 10, true, 3.6f, 4}, {-5, 5, false, -7, -5},
    };
    GameObject& object = MakeCanvas();
    UiSlider& slider = object.AddComponent<UiSlider>();
    std::vector<float> heard;
    slider.AddListener([&](float v) { heard.push_back(v); });
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "set " << row.set << " in " << row.minValue << ".." << row.maxValue);
        // The limits and rounding must be in place before any value is set, since they shape the
        // result.
        slider.minValue = row.minValue;
        slider.maxValue = row.maxValue;
        slider.wholeNumbers = row.whole;
        // A starting point that differs from the expected result in every row, so the SetValue
        // further down is a real change. In the row -5..5 it is -4.5 against an expected -5.
        slider.SetValueWithoutNotify(row.minValue + 0.5f);
        heard.clear();

        slider.SetValueWithoutNotify(row.set);
        EXPECT_FLOAT_EQ(slider.value, row.value);
        EXPECT_THAT(heard, IsEmpty());

        // The silent call above already left the slider at the result. Without going back,
        // SetValue would find no change and tell nobody.
        slider.SetValueWithoutNotify(row.minValue + 0.5f);
        slider.SetValue(row.set);
        EXPECT_FLOAT_EQ(slider.value, row.value);
        // Listeners get the value after limiting and rounding, not the one asked for.
        EXPECT_THAT(heard, ElementsAre(row.value));
        // The comparison has to be made after limiting: asking for 2 again in 0..1 gives 1, which
        // is already the value, so no news goes out.
        slider.SetValue(row.set);
        EXPECT_EQ(heard.size(), 1u) << "no change, no news";
    }
}

TEST_F(UiTest, DraggingASliderSetsItsValueFromTheFingersX) {
    Input::SetScreenSize(960, 540);  // half the reference: the slider spans 230..730 on screen
    GameObject& canvas = MakeCanvas();
    // In reference pixels; at scale 0.5 the box covers x 230 to 730 and y 250 to 280 on screen.
    GameObject& object = Box("Slider", canvas, {460, 500, 1000, 60});
    GameObject& fill = Place("Fill", object, {0, 0, 0, 0});
    GameObject& knob = Place("Knob", object, {0, 0, 20, 20});
    UiSlider& slider = object.AddComponent<UiSlider>();
    slider.maxValue = 10;
    slider.value = 12;  // out of range in the scene
    slider.fillRect = fill.GetComponent<UiRect>();
    slider.handleRect = knob.GetComponent<UiRect>();
    std::vector<float> heard;
    slider.AddListener([&](float v) { heard.push_back(v); });
    Frame();
    // The first frame pulls the 12 back to the maximum without telling the listeners.
    EXPECT_FLOAT_EQ(slider.value, 10);
    EXPECT_THAT(heard, IsEmpty());

    // (355 - 230) / 500 = 0.25 of the way along, which is 2.5 out of 10.
    Frame({At(1, {355, 260}, TouchPhase::Began)});
    EXPECT_FLOAT_EQ(slider.value, 2.5f) << "the value jumps to where the finger lands";
    EXPECT_FLOAT_EQ(slider.fillRect->anchorMax.x, 0.25f);
    // Both of the handle's anchors move together, so it keeps its own size and only changes place,
    // while the fill grows through its right anchor alone.
    EXPECT_FLOAT_EQ(slider.handleRect->anchorMin.x, 0.25f);
    EXPECT_FLOAT_EQ(slider.handleRect->anchorMax.x, 0.25f);
    // Past the right end at 730 and well below the slider. Only x counts while the finger holds
    // it, and the fraction is capped at 1.
    Frame({At(1, {900, 100}, TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(slider.value, 10) << "off the end, and off the slider, still follows the finger";
    Frame({At(1, {100, 100}, TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(slider.value, 0);
    slider.wholeNumbers = true;
    // (402 - 230) / 500 = 0.344, or 3.44, which whole numbers round to 3.
    Frame({At(1, {402, 100}, TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(slider.value, 3);
    Frame({At(1, {402, 100}, TouchPhase::Ended)});
    EXPECT_THAT(heard, ElementsAre(2.5f, 10, 0, 3));

    slider.interactable = false;
    // One pixel inside, because the right edge at 730 is no longer part of the slider. If it were
    // interactable, this touch would move the value to 10.
    Frame({At(2, {730 - 1, 260}, TouchPhase::Began)});
    EXPECT_FLOAT_EQ(slider.value, 3);
}

}  // namespace

// ---------------------------------------------------------------- keys

TEST_F(UiTest, AShortcutKeyPressesTheTopmostShownButtonWithIt) {
    GameObject& canvas = MakeCanvas();
    GameObject& openObject = Box("Abrir", canvas, {0, 0, 100, 100});
    GameObject& panel = Box("Panel", canvas, {0, 0, 500, 500});
    GameObject& closeObject = Box("Cerrar", panel, {0, 0, 100, 100});
    UiButton& open = openObject.AddComponent<UiButton>();
    UiButton& close = closeObject.AddComponent<UiButton>();
    UiButton& hand = Box("Mano", canvas, {600, 0, 100, 100}).AddComponent<UiButton>();
    // Two buttons share a key on purpose: Cerrar lies inside Panel, which is drawn after Abrir, so
    // it wins whenever the panel is shown.
    open.shortcut = close.shortcut = "Tab";
    hand.shortcut = "E";
    int opened = 0, closed = 0, used = 0;
    open.AddListener([&] { ++opened; });
    close.AddListener([&] { ++closed; });
    hand.AddListener([&] { ++used; });
    panel.SetActive(false);
    Frame();
    // The counterpart of Frame for a key: the old frame ends first, then the key is pressed and
    // the world steps once with it.
    auto press = [&](const char* key) {
        Input::EndFrame();
        Input::PressKey(key);
        Step();
    };

    press("Tab");
    EXPECT_EQ(opened, 1);
    panel.SetActive(true);
    press("Tab");
    EXPECT_EQ(closed, 1) << "the panel's button lies on top";
    EXPECT_EQ(opened, 1) << "one key presses one button";

    hand.interactable = false;
    press("E");
    // Put back before hiding the object, so the second press tests being hidden on its own.
    hand.interactable = true;
    hand.gameObject().SetActive(false);
    press("E");
    EXPECT_EQ(used, 0) << "a hidden or idle button ignores its key";
    hand.gameObject().SetActive(true);
    press("E");
    EXPECT_EQ(used, 1);
}

// Rows fill the list's width less the padding, 400 - 2 × 10 = 380, in place of the 50 they were
// given, and keep their height of 60. The first spans y 330 to 390; the next starts at 330 - 8 -
// 60 = 262, the last at 262 - 68 = 194.
TEST_F(UiTest, AVerticalLayoutStacksItsActiveRowsFromTheTop) {
    GameObject& canvas = MakeCanvas();
    GameObject& list = Place("Lista", canvas, {100, 100, 400, 300});
    UiVerticalLayout& layout = list.AddComponent<UiVerticalLayout>();
    layout.spacing = 8;
    layout.padding = 10;
    std::vector<GameObject*> rows;
    for (const char* name : {"A", "Oculta", "B", "C"}) {
        GameObject& row = Place(name, list, {0, 0, 50, 60});
        rows.push_back(&row);
    }
    // A hidden row takes neither height nor spacing, so B follows directly after A.
    rows[1]->SetActive(false);
    // Called directly, so the result can be checked without running a frame.
    layout.Arrange();
    // The list spans y 100..400 of the screen; rows go down from 390, 60 tall, 8 apart.
    ExpectRect(UiRect::ScreenRectOf(*rows[0]), {110, 330, 380, 60});
    ExpectRect(UiRect::ScreenRectOf(*rows[2]), {110, 262, 380, 60});
    ExpectRect(UiRect::ScreenRectOf(*rows[3]), {110, 194, 380, 60});
}
