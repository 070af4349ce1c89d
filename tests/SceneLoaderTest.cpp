// Scene files: values of every kind, object settings, references, named components, relative headers,
// presets, includes and templates, and errors that say where they are.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "InputScript.h"
#include "StateDump.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/OperationBinding.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::HasSubstr;

namespace {
using testsupport::TempDir;

// Scene text may give a value of this enum by name or by number: the tests load "mode = B" and
// "mode = 0", and expect C to be refused.
enum class LoaderFixtureMode { A, B };

}  // namespace

// A specialization has to be declared in a namespace that encloses the primary template, so the
// unnamed namespace is closed before this and opened again after it. It also has to come before
// LoaderFixtureAll::Reflect, which hands a field of this enum to the reflector.
template <>
struct platform::EnumNames<LoaderFixtureMode> {
    // The numbers must match the enumerators' own values, A = 0 and B = 1, because a scene can
    // write either form and both have to reach the same enumerator.
    static inline const EnumInfo info{{{"A", 0}, {"B", 1}}};
};

namespace {

// The smallest component a reference can point at. Tests give each instance its own id and then
// read the id through a reference to learn which of several components was picked.
class LoaderFixtureTarget : public Component {
  public:
    // Zero stands for "no section set this": the scenes below write non-zero ids, so a value that
    // was not applied shows up as 0.
    int id = 0;
    void Reflect(Reflector& r) override { r.field("id", id); }
};
// Headers and references spell the component's type as text, so the class has to be made known
// under its name. LoaderFixtureNada, a name no class here has, serves as the unknown type in the
// error tests.
DESVELO_COMPONENT(LoaderFixtureTarget);

// Holds a field for every kind of value the tests write, so one component covers the whole loader.
// The plain counters and copies below the fields record what ran, and stay out of the scene
// format.
class LoaderFixtureAll : public Component {
  public:
    // The defaults differ from the values most scenes write, so a value that was dropped does not
    // pass for one that was loaded.
    bool flag = false;
    int count = 0;
    float ratio = 0;
    std::string label;
    Vec2 aim;
    Vec3 offset;
    Quat turn;
    Color tint;
    LoaderFixtureMode mode = LoaderFixtureMode::A;
    // Four ways of naming a target. An object reference takes a bare path and refuses a type;
    // Transform and LoaderFixtureTarget references accept a bare path and pick the component by
    // the field's type. The Component reference gives no type to pick by, so its text must name
    // one, as in "Casa:LoaderFixtureTarget#1".
    Ref<GameObject> object;
    Ref<Transform> anchor;
    Ref<LoaderFixtureTarget> target;
    Ref<Component> anyComponent;
    // Items keep their place, nulls included: "[Casa/Cocina, @Bala, null]" has to give three
    // entries with an empty third one.
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<LoaderFixtureTarget>> targets;
    std::vector<float> weights;
    std::vector<int> counts;
    LayerMask mask;
    // Three bindings for the three shapes of operation below: no argument, a whole number and a
    // float. The argument errors differ by shape, so each shape needs a field of its own.
    OperationBinding onPing;
    OperationBinding onPick;
    OperationBinding onWeigh;
    // Reflected as state and not as a field, which makes "runs = 3" in a scene an error.
    int runs = 0;
    int pings = 0;
    // Starts at -1, which no test passes to Pick, so a call that did not arrive can be told from
    // one that did.
    int picked = -1;
    float weighed = 0;

    // What Awake saw: the scene's values must be in place before the first creation call.
    int countSeenInAwake = -1;

    // The strings are the keys that scene texts use and that error messages quote, so renaming one
    // here means renaming it in the scenes and in the expected messages too.
    void Reflect(Reflector& r) override {
        r.field("flag", flag);
        r.field("count", count);
        r.field("ratio", ratio);
        r.field("label", label);
        r.field("aim", aim);
        r.field("offset", offset);
        r.field("turn", turn);
        r.field("tint", tint);
        r.field("mode", mode);
        r.field("object", object);
        r.field("anchor", anchor);
        r.field("target", target);
        r.field("anyComponent", anyComponent);
        r.field("objects", objects);
        r.field("targets", targets);
        r.field("weights", weights);
        r.field("counts", counts);
        r.field("mask", mask);
        r.field("onPing", onPing);
        r.field("onPick", onPick);
        r.field("onWeigh", onWeigh);
        // Registered through state() to give the error test a name that the component knows but a
        // scene may not set.
        r.state("runs", runs);
        // Operations are reached by these names in a binding's text: "Casa:LoaderFixtureAll.Ping"
        // is path, type and then operation. The parameter type of the method decides which
        // arguments the text may carry.
        r.operation("Ping", &LoaderFixtureAll::Ping);
        r.operation("Pick", &LoaderFixtureAll::Pick);
        r.operation("Weigh", &LoaderFixtureAll::Weigh);
    }
    void Ping() { ++pings; }
    void Pick(int i) { picked = i; }
    void Weigh(float w) { weighed = w; }
    // Copies count at the moment of the call, so a test can tell three situations apart: -1 means
    // Awake has not run, 0 means it ran before the scene's values were set, and the written number
    // means it ran after them.
    void Awake() override { countSeenInAwake = count; }
};
DESVELO_COMPONENT(LoaderFixtureAll);

// Registers the text under the name "T" and loads it in the same call, so errors from the text
// carry "T.scene:" and its line. SceneDataError passes through to the caller. Helper scenes that
// the text includes must be added to the same World beforehand.
World& Load(World& w, const std::string& text) {
    w.AddSceneText("T", text);
    w.LoadSceneNow("T");
    return w;
}

// Throws instead of returning null, so a missing object or component ends the test with its path
// in the message and not with a crash. When an object has several of these components, this gives
// the one GetComponent picks. The reference belongs to the World and must not outlive it.
LoaderFixtureAll& AllOn(World& w, const std::string& path) {
    GameObject* o = w.Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    auto* c = o->GetComponent<LoaderFixtureAll>();
    if (!c) throw std::runtime_error("no LoaderFixtureAll on " + path);
    return *c;
}

// Compares with a tolerance because these vectors mostly come out of rotations and parent
// transforms, where a quarter turn leaves tiny remainders instead of exact zeros.
void ExpectVec(Vec3 v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// Layer names outlive a scene; tests that name layers put the built-in names back.
struct LayerNamesReset {
    // Works from a destructor so that the names are put back even when a failed ASSERT returns
    // from the test early. Without it, a name given in one test would still resolve in a later one
    // that runs in the same process.
    ~LayerNamesReset() { Layers::ResetNames(); }
};

// Two objects split the forms that cannot share one component: Casa takes the list and bare-word
// forms, Casa/Cocina the quoted, hexadecimal, numeric and whole-mask forms of the same fields.
TEST(SceneLoaderTest, ValuesOfEveryKindLoad) {
    World w;
    // The layout is part of the test: lists run over several lines, with the brackets both beside
    // the items and on lines of their own, both comment signs appear, and onPing names an object
    // that is declared further down.
    Load(w,
         "# every kind of value at once\n"
         "[Casa]\n"
         "[Casa:LoaderFixtureAll]\n"
         "flag = true\n"
         "count = -7\n"
         "ratio = 2.5\n"
         "label = Sala de estar\n"
         "aim = [0.5, -1]\n"
         "offset = [1, 2.5, -3]\n"
         "turn = [0, 90, 0]\n"
         "tint = [0.25, 0.5, 0.75]\n"
         "mode = B\n"
         "weights = [0.5,\n"
         "           1.5,\n"
         "           -2]\n"
         "counts = [\n"
         "    3, 4\n"
         "]\n"
         "objects = []\n"
         "mask = [Default, Water]\n"
         "onPing = Casa/Cocina:LoaderFixtureAll.Ping\n"
         "\n"
         "; a comment of the other kind, and an empty line above\n"
         "[Casa/Cocina]\n"
         "[Casa/Cocina:LoaderFixtureAll]\n"
         "ratio = 3\n"
         "label = \"dice \\\"hola\\\"\\ty\\\\n\"\n"
         "tint = #FF800080\n"
         "mode = 0\n"
         "mask = Everything\n"
         "enabled = false\n");

    const LoaderFixtureAll& a = AllOn(w, "Casa");
    EXPECT_TRUE(a.flag);
    EXPECT_EQ(a.count, -7);
    // Equal to count only if the loader fills in the fields before it calls Awake; had Awake come
    // first, this would hold the default 0.
    EXPECT_EQ(a.countSeenInAwake, -7);
    EXPECT_FLOAT_EQ(a.ratio, 2.5f);
    // Exact comparison is fine here, since 0.5 and -1 are represented exactly in a float.
    EXPECT_EQ(a.aim, Vec2(0.5f, -1));
    EXPECT_EQ(a.label, "Sala de estar");
    ExpectVec(a.offset, 1, 2.5f, -3);
    ExpectVec(a.turn * Vec3::Forward(), 1, 0, 0);  // 90 degrees of yaw turns forward to the right
    // The text gives three numbers, so the fourth, alpha, has to be filled in as 1.
    EXPECT_EQ(a.tint, Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(a.mode, LoaderFixtureMode::B);
    EXPECT_EQ(a.weights, (std::vector<float>{0.5f, 1.5f, -2}));
    EXPECT_EQ(a.counts, (std::vector<int>{3, 4}));
    EXPECT_TRUE(a.objects.empty());
    // Default is layer 0 and Water is layer 4, so the mask is 1 | 16 = 17.
    EXPECT_EQ(a.mask.bits, (1u << 0) | (1u << 4));
    // No "enabled" line was written for this component, so it starts enabled.
    EXPECT_TRUE(a.Enabled());

    const LoaderFixtureAll& b = AllOn(w, "Casa/Cocina");
    EXPECT_FLOAT_EQ(b.ratio, 3) << "a whole number fits a float field";
    // Checks that escapes are read once, from left to right. The file holds \t, which becomes a
    // tab, and then two backslashes and an n, which become one backslash and a plain n. Undoing
    // the escapes in separate passes could turn that last pair into a line break.
    EXPECT_EQ(b.label, "dice \"hola\"\ty\\n");
    // The eight digits of #FF800080 are red FF, green 80, blue 00 and alpha 80. Hexadecimal 80 is
    // 128, which over 255 gives about 0.502 and not exactly one half.
    EXPECT_FLOAT_EQ(b.tint.r, 1);
    EXPECT_FLOAT_EQ(b.tint.g, 128.f / 255.f);
    EXPECT_FLOAT_EQ(b.tint.b, 0);
    EXPECT_FLOAT_EQ(b.tint.a, 128.f / 255.f);
    // Written as the number 0, not as a name.
    EXPECT_EQ(b.mode, LoaderFixtureMode::A);
    EXPECT_EQ(b.mask, LayerMask::Everything());
    // "enabled" is not among the names in this class's Reflect; a component section accepts it all
    // the same.
    EXPECT_FALSE(b.Enabled());

    // Checked before the call, because an unresolved binding would make the count below fail
    // without showing why.
    ASSERT_TRUE(a.onPing);
    // The target was loaded with "enabled = false" and is still called: being disabled does not
    // keep a component from receiving a binding.
    EXPECT_TRUE(a.onPing.Invoke());
    EXPECT_EQ(b.pings, 1) << "the binding calls the operation on the component it names";
    EXPECT_EQ(a.pings, 0);
}

// A text field must take the characters as written and not a value that was first read as
// something else. Each case is a text that another kind of field would read as a number, a bool or
// a list, or one whose quotes and escapes matter.
TEST(SceneLoaderTest, TextFieldsKeepBareWordsVerbatimAndUnescapeQuotedText) {
    struct Case {
        const char* written;
        const char* loaded;
    };
    const Case cases[] = {
        {"Hola mundo", "Hola mundo"},
        {"42", "42"},
        {"true", "true"},
        {"Sala #2 = grande", "Sala #2 = grande"},
        {"\"  con espacios  \"", "  con espacios  "},
        {"\"\"", ""},
        {"\"42\"", "42"},
        {"0042", "0042"},
        {"1.50", "1.50"},
        {"\"[no es una lista]\"", "[no es una lista]"},
        {"\"l\\u00ednea\\nnueva\"", "l\xc3\xadnea\nnueva"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // A new World for each case keeps a value loaded by one from standing in for the next.
        World w;
        Load(w, std::string("[Casa]\n[Casa:LoaderFixtureAll]\nlabel = ") + c.written + "\n");
        EXPECT_EQ(AllOn(w, "Casa").label, c.loaded);
    }
}

// Object settings are written directly under the object's header, apart from component fields. The
// scene nests objects to check which settings act on children and which stay with the object that
// has them.
TEST(SceneLoaderTest, ObjectSettingsApply) {
    World w;
    // 31 is the highest layer number that is accepted. Puerta appears under two parents, which is
    // allowed because names have to be unique among siblings and not across the scene.
    Load(w,
         "[Casa]\n"
         "tag = Edificio\n"
         "layer = 31\n"
         "position = [1, 0, 2]\n"
         "rotation = [0, 90, 0]\n"
         "scale = [2, 2, 2]\n"
         "[Casa/Puerta]\n"
         "tag = \"Puerta principal\"\n"
         "layer = 0\n"
         "position = [0, 0, 1]\n"
         "[Apagada]\n"
         "active = false\n"
         "[Apagada/Hija]\n"
         "[Apagada/Hija:LoaderFixtureAll]\n"
         "[Apagada/Puerta]\n"
         "tag = Trasera\n"
         "layer = Water\n");
    GameObject* casa = w.Find("Casa");
    ASSERT_NE(casa, nullptr);
    EXPECT_EQ(casa->Tag(), "Edificio");
    EXPECT_EQ(casa->Layer(), 31);
    ExpectVec(casa->transform().LocalPosition(), 1, 0, 2);
    // A yaw of 90 degrees turns forward, (0, 0, 1), into (1, 0, 0).
    ExpectVec(casa->transform().Forward(), 1, 0, 0);
    ExpectVec(casa->transform().LocalScale(), 2, 2, 2);

    // The world position checked below follows from the parent: local (0, 0, 1) is scaled by 2 to
    // (0, 0, 2), turned 90 degrees to (2, 0, 0), and moved by (1, 0, 2) to (3, 0, 2). Any other
    // order of the three steps gives a different point.
    GameObject* puerta = w.Find("Casa/Puerta");
    ASSERT_NE(puerta, nullptr);
    EXPECT_EQ(puerta->Tag(), "Puerta principal");
    EXPECT_EQ(puerta->Layer(), 0);
    // Local to the parent: turned, scaled and moved with the house.
    ExpectVec(puerta->transform().Position(), 3, 0, 2);

    GameObject* apagada = w.Find("Apagada");
    ASSERT_NE(apagada, nullptr);
    // "active" is the object's own flag. The child keeps its own flag set and is inactive through
    // its parent, which is why both queries are checked on the child.
    EXPECT_FALSE(apagada->ActiveSelf());
    GameObject* hija = w.Find("Apagada/Hija");
    ASSERT_NE(hija, nullptr);
    EXPECT_TRUE(hija->ActiveSelf());
    EXPECT_FALSE(hija->ActiveInHierarchy());
    EXPECT_EQ(hija->GetComponent<LoaderFixtureAll>()->countSeenInAwake, -1) << "inactive: no Awake yet";

    // The same name under another parent is another object.
    ASSERT_NE(w.Find("Apagada/Puerta"), nullptr);
    // The tag tells this object from Casa/Puerta, whose tag is "Puerta principal"; a lookup by the
    // last name alone could return that one.
    EXPECT_EQ(w.Find("Apagada/Puerta")->Tag(), "Trasera");
    EXPECT_EQ(w.Find("Apagada/Puerta")->Layer(), 4) << "a built-in layer name";
}

// Numbers given names in [!layers] must work wherever a layer is expected: as an object's layer
// and inside a mask, mixed with built-in names and bare numbers.
TEST(SceneLoaderTest, LayersSectionNamesLayersForObjectsAndMasks) {
    // Declared before both Worlds, so it is destroyed last and the names hold through the whole
    // test. The second block therefore still has the first block's name for layer 8, and uses 9 to
    // stay clear of it.
    LayerNamesReset resetLayers;
    {
        World w;
        Load(w,
             "[!layers]\n"
             "8 = Interactuable\n"
             "[Boton]\n"
             "layer = Interactuable\n"
             "[Boton:LoaderFixtureAll]\n"
             "mask = [Interactuable, Default, 3]\n");
        EXPECT_EQ(w.Find("Boton")->Layer(), 8);
        // Layer 8 by its new name, layer 0 by its built-in name and layer 3 by number: 256 + 1 + 8
        // = 265.
        EXPECT_EQ(AllOn(w, "Boton").mask.bits, (1u << 8) | (1u << 0) | (1u << 3));
    }
    {
        // Quoted like any other text value: the quotes are not part of the name.
        World w;
        // Both the definition and the use are quoted. If the quotes were kept on one side, "layer"
        // would name an unknown layer and the load would throw.
        EXPECT_NO_THROW(Load(w,
                             "[!layers]\n"
                             "9 = \"Puerta Trasera\"\n"
                             "[Puerta]\n"
                             "layer = \"Puerta Trasera\"\n"));
        // Asks the layer table directly, because the object's layer alone would also come out
        // right if both sides had kept their quotes.
        EXPECT_EQ(Layers::LayerToName(9), "Puerta Trasera");
        ASSERT_NE(w.Find("Puerta"), nullptr);
        EXPECT_EQ(w.Find("Puerta")->Layer(), 9);
    }
}

// Covers the forms of a reference in one scene: bare path, path with type, path with type and
// index, template path and null. The second half instantiates the template to check that
// references move along with a copy.
TEST(SceneLoaderTest, ReferencesResolveToTheNamedObjectOrComponent) {
    World w;
    // Casa carries two components of one type, so the index matters: indexes count from 0, which
    // makes #1 the one with id 2. The template refers to its own child, to its own component and,
    // through a binding, to its own operation; these are the references a clone has to redirect.
    Load(w,
         "[Casa]\n"
         "[Casa:LoaderFixtureTarget]\n"
         "id = 1\n"
         "[Casa:LoaderFixtureTarget]\n"
         "id = 2\n"
         "[Casa:LoaderFixtureAll]\n"
         "# Casa/Cocina is declared further down: references may point anywhere in the file\n"
         "object = Casa/Cocina\n"
         "anchor = Casa/Cocina\n"
         "target = Casa\n"
         "anyComponent = Casa:LoaderFixtureTarget#1\n"
         "objects = [Casa/Cocina, @Bala, null]\n"
         "targets = [Casa:LoaderFixtureTarget#1,\n"
         "           Casa/Cocina,\n"
         "           Casa:LoaderFixtureTarget#0]\n"
         "[Casa/Cocina]\n"
         "[Casa/Cocina:LoaderFixtureTarget]\n"
         "id = 3\n"
         "[Casa/Cocina:LoaderFixtureAll]\n"
         "object = @Bala\n"
         "anyComponent = Casa:Transform\n"
         "target = null\n"
         "[@Bala]\n"
         "[@Bala/Punta]\n"
         "[@Bala/Punta:LoaderFixtureTarget]\n"
         "id = 9\n"
         "[@Bala:LoaderFixtureAll]\n"
         "object = @Bala/Punta\n"
         "target = @Bala/Punta\n"
         "onPing = @Bala:LoaderFixtureAll.Ping\n");

    GameObject* casa = w.Find("Casa");
    GameObject* cocina = w.Find("Casa/Cocina");
    GameObject* bala = w.Find("@Bala");
    ASSERT_TRUE(casa && cocina && bala);

    const LoaderFixtureAll& a = AllOn(w, "Casa");
    EXPECT_EQ(a.object.Get(), cocina);
    // A bare path in a Transform field gives that object's transform, without the type being
    // written.
    EXPECT_EQ(a.anchor.Get(), &cocina->transform());
    ASSERT_TRUE(a.target);
    EXPECT_EQ(a.target->id, 1) << "without an index: the first component of the type";
    // The field is a reference to the base class, so the cast proves that the component has the
    // named type before its id is read.
    auto* second = dynamic_cast<LoaderFixtureTarget*>(a.anyComponent.Get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id, 2);
    // Confirms the owner too, because another LoaderFixtureTarget sits on Casa/Cocina.
    EXPECT_EQ(&second->gameObject(), casa);
    ASSERT_EQ(a.objects.size(), 3u);
    EXPECT_EQ(a.objects[0].Get(), cocina);
    EXPECT_EQ(a.objects[1].Get(), bala);
    // The written null keeps its slot in the list.
    EXPECT_EQ(a.objects[2].Get(), nullptr);
    std::vector<int> ids;
    // A null reference is recorded as -1 and not skipped, so a failure shows at which position it
    // happened.
    for (const auto& t : a.targets)
        ids.push_back(t ? t->id : -1);
    // The order follows the text and not the order of declaration: #1 has id 2, Casa/Cocina has id
    // 3 and #0 has id 1.
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 1}));

    const LoaderFixtureAll& b = AllOn(w, "Casa/Cocina");
    EXPECT_EQ(b.object.Get(), bala);
    // Transform can be named as a type although the scene has no section for it; it comes with the
    // object.
    EXPECT_EQ(b.anyComponent.Get(), &casa->transform());
    EXPECT_FALSE(b.target);

    // Templates load with their references but never go live.
    ASSERT_TRUE(bala->IsTemplate());
    EXPECT_FALSE(bala->ActiveInHierarchy());
    const LoaderFixtureAll& t = AllOn(w, "@Bala");
    // Its fields are loaded, as the next checks show, yet Awake has not run on the template.
    EXPECT_EQ(t.countSeenInAwake, -1);
    EXPECT_EQ(t.object.Get(), w.Find("@Bala/Punta"));
    ASSERT_TRUE(t.target);
    EXPECT_EQ(t.target->id, 9);
    // The @ is part of a template's path, so the path without it finds nothing.
    EXPECT_EQ(w.Find("Bala"), nullptr) << "a template is not a scene object";

    // A clone's references point into the clone, not back at the template.
    GameObject& copy = w.Instantiate(*bala, Vec3(0, 0, 0), Quat::Identity());
    // Looks for the child below the clone. Comparing against this child, and not against
    // @Bala/Punta, is what separates a redirected reference from one that was merely copied.
    Transform* punta = copy.transform().Find("Punta");
    ASSERT_NE(punta, nullptr);
    const auto* cloned = copy.GetComponent<LoaderFixtureAll>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->object.Get(), &punta->gameObject());
    EXPECT_EQ(cloned->target.Get(), punta->gameObject().GetComponent<LoaderFixtureTarget>());
    // A binding holds a component reference of its own, which needs the same redirection as the
    // plain fields; otherwise the clone's event would count a ping on the template.
    EXPECT_EQ(cloned->onPing.target.Get(), cloned) << "a cloned binding calls the clone";
}

// Each case is the prelude plus one fault. The message must say where the fault is: file and line
// always, then the object, component and field wherever the fault has them.
TEST(SceneLoaderTest, BadDataNamesTheFileLineObjectComponentAndField) {
    const std::string prelude =
        "[Casa]\n"                                        // 1
        "[Casa:LoaderFixtureTarget]\n"                    // 2
        "[Casa/Vacia]\n";                                 // 3
    const std::string all = "[Casa:LoaderFixtureAll]\n";  // line 4 when it follows the prelude
    // An empty object, component or field means that the test asks nothing about that part of the
    // message.
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* object;
        // Includes the component's name when it has one, as in "LoaderFixtureTarget voz", since
        // two components of one type differ only by name.
        const char* component;
        const char* field;
    };
    // Some values sit just where a narrower check would let them through: 4294967297 is 2^32 + 1,
    // which cut to 32 bits is 1, a valid layer and a valid enum number. 3000000000 is past the int
    // maximum of 2147483647. A list that never closes is reported where it opens, not at the end
    // of the text. A bad value from a preset is reported at its line in the preset, but under the
    // object that uses it. The 100000 nested brackets must end in an error and not exhaust the
    // stack.
    const Case cases[] = {
        {"unknown component", prelude + "[Casa:LoaderFixtureNada]\n", 4, "Casa", "LoaderFixtureNada", ""},
        {"unknown field", prelude + all + "nada = 1\n", 5, "Casa", "LoaderFixtureAll", "nada"},
        {"run-time state", prelude + all + "runs = 3\n", 5, "Casa", "LoaderFixtureAll", "runs"},
        {"text for int", prelude + all + "count = mucho\n", 5, "Casa", "LoaderFixtureAll", "count"},
        {"quoted number for int", prelude + all + "count = \"5\"\n", 5, "Casa", "LoaderFixtureAll", "count"},
        {"float for int", prelude + all + "count = 2.5\n", 5, "Casa", "LoaderFixtureAll", "count"},
        {"int too big", prelude + all + "count = 3000000000\n", 5, "Casa", "LoaderFixtureAll", "count"},
        {"text for bool", prelude + all + "flag = si\n", 5, "Casa", "LoaderFixtureAll", "flag"},
        {"2 numbers for a 3-vector", prelude + all + "offset = [1, 2]\n", 5, "Casa", "LoaderFixtureAll",
         "offset"},
        {"text inside a 3-vector", prelude + all + "offset = [1, dos, 3]\n", 5, "Casa", "LoaderFixtureAll",
         "offset"},
        {"bad list item", prelude + all + "counts = [1, 2.5]\n", 5, "Casa", "LoaderFixtureAll", "counts"},
        {"unknown enum name", prelude + all + "mode = C\n", 5, "Casa", "LoaderFixtureAll", "mode"},
        {"bad colour", prelude + all + "tint = #GG0000\n", 5, "Casa", "LoaderFixtureAll", "tint"},
        {"missing object", prelude + all + "object = Nadie\n", 5, "Casa", "LoaderFixtureAll", "object"},
        {"missing object in a list", prelude + all + "targets = [Casa, Nadie]\n", 5, "Casa",
         "LoaderFixtureAll", "targets"},
        {"object without the component", prelude + all + "target = Casa/Vacia\n", 5, "Casa",
         "LoaderFixtureAll", "target"},
        {"index past the components", prelude + all + "target = Casa:LoaderFixtureTarget#1\n", 5, "Casa",
         "LoaderFixtureAll", "target"},
        {"component of another type", prelude + all + "target = Casa:LoaderFixtureAll\n", 5, "Casa",
         "LoaderFixtureAll", "target"},
        {"generic reference without a type", prelude + all + "anyComponent = Casa\n", 5, "Casa",
         "LoaderFixtureAll", "anyComponent"},
        {"object reference with a type", prelude + all + "object = Casa:LoaderFixtureTarget\n", 5, "Casa",
         "LoaderFixtureAll", "object"},
        {"two siblings with one name", prelude + "[Casa/Vacia]\n", 4, "Casa/Vacia", "", ""},
        {"two roots with one name", prelude + "[Casa]\n", 4, "Casa", "", ""},
        {"parent not declared", prelude + "[Jardin/Banco]\n", 4, "Jardin/Banco", "", ""},
        {"parent declared below", prelude + "[Patio/Banco]\n[Patio]\n", 4, "Patio/Banco", "", ""},
        {"component of an undeclared object", prelude + "[Nadie:LoaderFixtureAll]\n", 4, "Nadie",
         "LoaderFixtureAll", ""},
        {"unknown object setting", prelude + "[Casa/Otra]\ncolor = 1\n", 5, "Casa/Otra", "", "color"},
        {"text for active", prelude + "[Casa/Otra]\nactive = quizas\n", 5, "Casa/Otra", "", "active"},
        {"layer above 31", prelude + "[Casa/Otra]\nlayer = 32\n", 5, "Casa/Otra", "", "layer"},
        {"layer below 0", prelude + "[Casa/Otra]\nlayer = -1\n", 5, "Casa/Otra", "", "layer"},
        {"layer a whole turn past 31", prelude + "[Casa/Otra]\nlayer = 4294967297\n", 5, "Casa/Otra", "",
         "layer"},
        {"unnamed layer", prelude + "[Casa/Otra]\nlayer = Nadie\n", 5, "Casa/Otra", "", "layer"},
        {"layer number out of range in [!layers]", "[!layers]\n40 = Alto\n" + prelude, 2, "", "", "40"},
        {"unnamed layer in a mask", prelude + all + "mask = [Default, Nadie]\n", 5, "Casa",
         "LoaderFixtureAll", "mask"},
        {"binding to a missing operation", prelude + all + "onPing = Casa:LoaderFixtureAll.Nada\n", 5, "Casa",
         "LoaderFixtureAll", "onPing"},
        {"binding without an operation", prelude + all + "onPing = Casa\n", 5, "Casa", "LoaderFixtureAll",
         "onPing"},
        {"binding to a missing object", prelude + all + "onPing = Nadie:LoaderFixtureAll.Ping\n", 5, "Casa",
         "LoaderFixtureAll", "onPing"},
        {"argument to an operation without one", prelude + all + "onPing = Casa:LoaderFixtureAll.Ping(1)\n",
         5, "Casa", "LoaderFixtureAll", "onPing"},
        {"unclosed argument", prelude + all + "onPick = Casa:LoaderFixtureAll.Pick(1\n", 5, "Casa",
         "LoaderFixtureAll", "onPick"},
        {"no '='", prelude + all + "count 5\n", 5, "Casa", "LoaderFixtureAll", ""},
        {"unclosed '[' in a value", prelude + all + "weights = [1,\n  2,\n", 5, "Casa", "LoaderFixtureAll",
         "weights"},
        {"unclosed '[' of a section", prelude + "[Casa/Cocina\n", 4, "", "", ""},
        {"unclosed quotes", prelude + all + "label = \"abierto\n", 5, "Casa", "LoaderFixtureAll", "label"},
        {"text after quotes", prelude + all + "label = \"a\" b\n", 5, "Casa", "LoaderFixtureAll", "label"},
        {"value before any section", "count = 1\n" + prelude, 1, "", "", ""},
        {"fault after a list over several lines", prelude + all + "weights = [1,\n2]\ncount = x\n", 7, "Casa",
         "LoaderFixtureAll", "count"},
        {"two components of one type and name",
         prelude + "[Casa:LoaderFixtureTarget voz]\n[Casa:LoaderFixtureTarget voz]\n", 5, "Casa",
         "LoaderFixtureTarget voz", ""},
        {"a named transform", prelude + "[Casa:Transform voz]\n", 4, "Casa", "Transform voz", ""},
        {"reference to a name the object lacks", prelude + all + "target = Casa:LoaderFixtureTarget voz\n", 5,
         "Casa", "LoaderFixtureAll", "target"},
        {"a name in a list the object lacks",
         prelude + all + "targets = [Casa:LoaderFixtureTarget, Casa:LoaderFixtureTarget voz]\n", 5, "Casa",
         "LoaderFixtureAll", "targets"},
        {"a name that is not a word in a reference",
         prelude + all + "target = Casa:LoaderFixtureTarget v-z\n", 5, "Casa", "LoaderFixtureAll", "target"},
        {"a name and an index at once", prelude + all + "target = Casa:LoaderFixtureTarget#0 voz\n", 5,
         "Casa", "LoaderFixtureAll", "target"},
        {"binding to a name the object lacks", prelude + all + "onPing = Casa:LoaderFixtureAll voz.Ping\n", 5,
         "Casa", "LoaderFixtureAll", "onPing"},
        {"nested lists past the limit",
         prelude + all + "weights = " + std::string(100000, '[') + std::string(100000, ']') + "\n", 5, "Casa",
         "LoaderFixtureAll", "weights"},
        {"a list that never closes swallows the file to its end",
         prelude + all + "weights = [1,\n[Casa/Otra]\ncount = 2\n", 5, "Casa", "LoaderFixtureAll", "weights"},
        {"bare text that is not UTF-8", prelude + all + "label = ab\xff\n", 5, "Casa", "LoaderFixtureAll",
         "label"},
        {"a layer name that is not UTF-8", prelude + "[Casa/Otra]\nlayer = \xff\n", 5, "Casa/Otra", "",
         "layer"},
        {"a byte that is not UTF-8 among numbers", prelude + all + "offset = [\xff, 1, 2]\n", 5, "Casa",
         "LoaderFixtureAll", "offset"},
        {"a name that is not UTF-8 in a reference", prelude + all + "object = Casa/\xc3\n", 5, "Casa",
         "LoaderFixtureAll", "object"},
        {"quoted text that is not UTF-8", prelude + all + "label = \"\xc3\x28\"\n", 5, "Casa",
         "LoaderFixtureAll", "label"},
        {"a surrogate written as UTF-8", prelude + all + "label = \xed\xa0\x80\n", 5, "Casa",
         "LoaderFixtureAll", "label"},
        {"an overlong slash", prelude + all + "label = \xc0\xaf\n", 5, "Casa", "LoaderFixtureAll", "label"},
        // Numbers a float cannot hold, in every kind of field that holds floats.
        {"nan for a float", prelude + all + "ratio = nan\n", 5, "Casa", "LoaderFixtureAll", "ratio"},
        {"infinity for a float", prelude + all + "ratio = -Infinity\n", 5, "Casa", "LoaderFixtureAll",
         "ratio"},
        {"a float past float range", prelude + all + "ratio = 1e39\n", 5, "Casa", "LoaderFixtureAll",
         "ratio"},
        {"nan in a 2-vector", prelude + all + "aim = [nan, 0]\n", 5, "Casa", "LoaderFixtureAll", "aim"},
        {"infinity in a 3-vector", prelude + all + "offset = [0, inf, 0]\n", 5, "Casa", "LoaderFixtureAll",
         "offset"},
        {"infinity in Euler angles", prelude + all + "turn = [Infinity, 90, 0]\n", 5, "Casa",
         "LoaderFixtureAll", "turn"},
        {"Euler angles past float range", prelude + all + "turn = [0, -4e38, 0]\n", 5, "Casa",
         "LoaderFixtureAll", "turn"},
        {"nan in a colour", prelude + all + "tint = [1, nan, 0]\n", 5, "Casa", "LoaderFixtureAll", "tint"},
        {"past float range in a list of floats", prelude + all + "weights = [1, 1e39]\n", 5, "Casa",
         "LoaderFixtureAll", "weights"},
        {"nan position", prelude + "[Casa/Otra]\nposition = [nan, 0, 0]\n", 5, "Casa/Otra", "", "position"},
        {"infinite rotation", prelude + "[Casa/Otra]\nrotation = [Infinity, 90, 0]\n", 5, "Casa/Otra", "",
         "rotation"},
        {"scale past float range", prelude + "[Casa/Otra]\nscale = [1, 1e39, 1]\n", 5, "Casa/Otra", "",
         "scale"},
        {"nan position from a preset",
         "[!preset Lejos]\nposition = [0, 0, nan]\n" + prelude + "[Casa/Otra]\npreset = Lejos\n", 2,
         "Casa/Otra", "", "position"},
        // Whole numbers past int range, and numbers an operation's argument cannot be.
        {"an enum number a whole turn past its values", prelude + all + "mode = 4294967297\n", 5, "Casa",
         "LoaderFixtureAll", "mode"},
        {"nan for an operation's number", prelude + all + "onWeigh = Casa:LoaderFixtureAll.Weigh(nan)\n", 5,
         "Casa", "LoaderFixtureAll", "onWeigh"},
        {"an operation's number past float range",
         prelude + all + "onWeigh = Casa:LoaderFixtureAll.Weigh(1e39)\n", 5, "Casa", "LoaderFixtureAll",
         "onWeigh"},
        {"text for an operation's number", prelude + all + "onWeigh = Casa:LoaderFixtureAll.Weigh(mucho)\n",
         5, "Casa", "LoaderFixtureAll", "onWeigh"},
        {"an operation's whole number past int range",
         prelude + all + "onPick = Casa:LoaderFixtureAll.Pick(3000000000)\n", 5, "Casa", "LoaderFixtureAll",
         "onPick"},
        {"a fraction for an operation's whole number",
         prelude + all + "onPick = Casa:LoaderFixtureAll.Pick(2.5)\n", 5, "Casa", "LoaderFixtureAll",
         "onPick"},
    };
    for (const Case& c : cases) {
        // Adds the case's description to every failure inside the loop, which the shared line
        // numbers could not tell apart.
        SCOPED_TRACE(c.what);
        // Each case gets a World of its own, so the objects of an earlier load cannot affect it.
        World w;
        w.AddSceneText("Mala", c.text);
        // Written as try and catch and not as EXPECT_THROW, because the text of the exception has
        // to be examined.
        try {
            w.LoadSceneNow("Mala");
            ADD_FAILURE() << "loaded without an error";
        } catch (const SceneDataError& e) {
            const std::string message = e.what();
            EXPECT_THAT(message, HasSubstr("Mala.scene:" + std::to_string(c.line) + ":"));
            // Tests the first character, so an empty string skips the check.
            if (*c.object) {
                // The quotes are part of the match: 'Casa' is then not satisfied by 'Casa/Otra'.
                EXPECT_THAT(message, HasSubstr("'" + std::string(c.object) + "'"));
            }
            if (*c.component) {
                EXPECT_THAT(message, HasSubstr("'" + std::string(c.component) + "'"));
            }
            if (*c.field) {
                EXPECT_THAT(message, HasSubstr("'" + std::string(c.field) + "'"));
            }
        } catch (const std::exception& e) {
            // Some other exception, for instance from converting a number, would give the writer
            // of the scene no place to look, so it counts as a failure even though the load was
            // refused.
            ADD_FAILURE() << "not a SceneDataError: " << e.what();
        }
    }
}

// Object names may hold any bytes; the dump, written as JSON, shows those that are not UTF-8 as U+FFFD.
TEST(SceneLoaderTest, ObjectNamesThatAreNotUtf8AreDumpedWithTheReplacementCharacter) {
    // The first name holds FF, a byte that occurs nowhere in UTF-8. The second ends in E2 82, the
    // first two bytes of a three-byte character. The third holds a complete two-byte character and
    // serves as the control.
    World w;
    Load(w, "[Casa\xff]\n[Casa\xff/Hoja\xe2\x82]\n[Sano\xc3\xad]\n");
    std::string dump;
    // The JSON library's dump() throws on text that is not UTF-8 by default, so the names have to
    // be repaired before they are put in the record. ASSERT is used because the checks below need
    // the dumped text.
    ASSERT_NO_THROW(dump = desvelo::app::ObjectRecords(w).dump());
    // EF BF BD is U+FFFD in UTF-8; the single bad byte gives a single replacement.
    EXPECT_THAT(dump, HasSubstr("\"Casa\xef\xbf\xbd\""));
    // The whole path is repaired, the parent's part included, and the cut-off character gives two
    // replacements, one for each of its bytes.
    EXPECT_THAT(dump, HasSubstr("\"Casa\xef\xbf\xbd/Hoja\xef\xbf\xbd\xef\xbf\xbd\""));
    EXPECT_THAT(dump, HasSubstr("\"Sano\xc3\xad\"")) << "valid UTF-8 is kept as it is";
}

// Floats come in finite and within float range; the largest float, as the dump writes it, still loads.
TEST(SceneLoaderTest, FloatsAreFiniteAndWithinFloatRangeOrRefusedSayingWhatCame) {
    // The expected number is used when the text loads and the expected message when it is refused;
    // the other member is a filler.
    struct Case {
        const char* written;
        bool loads;
        float loaded;       // when it loads
        const char* shown;  // in the message, when it does not
    };
    const float largest = std::numeric_limits<float>::max();
    // The first entry is the reason for care: 3.4028235e38 is slightly more than the exact largest
    // float and rounds to it, so comparing the unrounded double with the limit would refuse the
    // value the dump itself writes. 1e-50 is below the smallest float and becomes 0 without an
    // error. 18446744073709551616 is 2^64, one past the largest unsigned 64-bit integer, so it
    // cannot be read through an integer type.
    const Case cases[] = {
        {"3.4028235e38", true, largest, ""},
        {"-3.4028235e+38", true, -largest, ""},
        {"1e-50", true, 0, ""},
        {"18446744073709551616", true, 18446744073709551616.f, ""},
        {"nan", false, 0, "got nan"},
        {"-inf", false, 0, "got -inf"},
        {"1e39", false, 0, "got 1e+39"},
        {"3.5e38", false, 0, "got 3.5e+38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        World w;
        // Puts the same number in a plain float and inside a vector, since both have to apply the
        // same rule. "ratio" comes first, and it is the field the refusals are expected to name.
        const std::string text = std::string("[Casa]\n[Casa:LoaderFixtureAll]\nratio = ") + c.written +
                                 "\noffset = [0, " + c.written + ", 0]\n";
        if (c.loads) {
            Load(w, text);
            // Compared exactly and not within a tolerance, because the point is that the largest
            // float arrives unchanged.
            EXPECT_EQ(AllOn(w, "Casa").ratio, c.loaded);
            EXPECT_EQ(AllOn(w, "Casa").offset.y, c.loaded);
            continue;
        }
        try {
            Load(w, text);
            ADD_FAILURE() << "loaded";
        } catch (const SceneDataError& e) {
            // The message has to carry three things: the field, the reason, and the number that
            // was read. The number is shown as parsed and not as written, so 1e39 appears as
            // 1e+39.
            EXPECT_THAT(e.what(), HasSubstr("'ratio'"));
            EXPECT_THAT(e.what(), HasSubstr("float range"));
            EXPECT_THAT(e.what(), HasSubstr(c.shown));
        }
    }
}

// A missing scene has to fail in the call that asks for it, for all three ways of loading.
TEST(SceneLoaderTest, UnknownSceneThrowsNamingIt) {
    TempDir dir;
    World w;
    // Points the World at a temporary folder in which the test writes nothing, so the outcome does
    // not depend on scene files of the machine or the project.
    w.SetSceneDirectory(dir.path);
    EXPECT_FALSE(w.SceneExists("NoExiste"));
    // Generic so that it accepts each of the three lambdas below, which are different types.
    // Reaching the line after the call means that nothing was thrown.
    auto expectNamed = [](auto&& load) {
        try {
            load();
            ADD_FAILURE() << "no error";
        } catch (const SceneDataError& e) {
            EXPECT_THAT(e.what(), HasSubstr("NoExiste"));
        }
    };
    expectNamed([&] { w.LoadSceneNow("NoExiste"); });
    // These two load later or in the background, yet the error is expected from the call itself,
    // where the caller can still see which name was wrong.
    expectNamed([&] { w.LoadScene("NoExiste"); });
    expectNamed([&] { w.LoadSceneAsync("NoExiste"); });
}

// A scene name is a plain file name inside the scenes folder and not a path. The check has to hold
// for the query and for each way of loading, or one of them would still reach other files.
TEST(SceneLoaderTest, NamesThatLeaveTheScenesFolderAreRefused) {
    TempDir dir;
    // The files outside the folder and in its subfolder really exist. A refusal therefore comes
    // from the form of the name and not from a file that could not be found.
    dir.Write("escenas/Bien.scene", "[Dentro]\n");
    dir.Write("escenas/sub/Hondo.scene", "[Fuera]\n");
    dir.Write("Fuera.scene", "[Fuera]\n");
    World w;
    w.SetSceneDirectory(dir.path / "escenas");
    // The control: if the folder were set wrongly, each name below would fail for that reason and
    // the test would prove nothing.
    ASSERT_TRUE(w.SceneExists("Bien"));
    w.LoadSceneNow("Bien");
    ASSERT_NE(w.Find("Dentro"), nullptr) << "the folder itself is read";

    // Climbing out, going down and an absolute path lead to the real files above. "./Bien" and
    // "sub/../Bien" would end at the valid scene and are still refused, which shows that the name
    // is judged as written and not by where it leads.
    const std::string names[] = {
        "../Fuera", "sub/Hondo", (dir.path / "Fuera").string(), "..", "./Bien", "sub/../Bien", "Bien/", ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(w.SceneExists(name));
        EXPECT_THROW(w.LoadSceneNow(name), SceneDataError);
        EXPECT_THROW(w.LoadScene(name), SceneDataError);
        EXPECT_THROW(w.LoadSceneAsync(name), SceneDataError);
        // Catches the case in which a call reports an error after it has already built the
        // objects.
        EXPECT_EQ(w.Find("Fuera"), nullptr);
    }
}

}  // namespace

// ---------------------------------------------------------------- includes and objects built from templates

namespace {

// A template three levels deep whose root refers to its own child and grandchild. Those inner
// references are what the tests follow to see whether an instance got its own parts. It is used
// both in front of other scene text and as an included scene.
const char* const kBedTemplate =
    "[@Cama]\n"
    "[@Cama:LoaderFixtureAll]\n"
    "count = 1\n"
    "label = cama\n"
    "object = @Cama/Colchon\n"
    "targets = [@Cama/Colchon, @Cama/Colchon/Almohada]\n"
    "[@Cama/Colchon]\n"
    "position = [0, 0.5, 0]\n"
    "[@Cama/Colchon:LoaderFixtureTarget]\n"
    "id = 7\n"
    "[@Cama/Colchon/Almohada]\n"
    "[@Cama/Colchon/Almohada:LoaderFixtureTarget]\n"
    "id = 8\n";

}  // namespace

// Cama1 changes something at three places, its position, a root field and a field two levels down,
// while Cama2 changes nothing. Cama2 shows that the changes stay with the instance they were
// written for.
TEST(SceneLoaderTest, ObjectsBuiltFromATemplateGetItsPartsWithTheirOwnSettingsLaidOver) {
    World w;
    Load(w, std::string(kBedTemplate) +
                "[Casa]\n"
                "[Casa/Cama1]\n"
                "template = @Cama\n"
                "position = [3, 0, 0]\n"
                "[Casa/Cama1:LoaderFixtureAll]\n"
                "count = 5\n"
                "[Casa/Cama1/Colchon/Almohada:LoaderFixtureTarget]\n"
                "id = 80\n"
                "[Casa/Cama2]\n"
                "template = @Cama\n");
    // Asserted first because the checks below follow these paths without testing for null.
    ASSERT_NE(w.Find("Casa/Cama1/Colchon/Almohada"), nullptr);
    ASSERT_NE(w.Find("Casa/Cama2/Colchon/Almohada"), nullptr);
    ExpectVec(w.Find("Casa/Cama1")->transform().Position(), 3, 0, 0);
    // The instance's own position adds to that of the template's part: (3, 0, 0) plus (0, 0.5, 0)
    // is (3, 0.5, 0).
    ExpectVec(w.Find("Casa/Cama1/Colchon")->transform().Position(), 3, 0.5f, 0);

    // One component each, not the template's plus the instance's, with the instance's value winning.
    std::vector<LoaderFixtureAll*> all;
    // Collects the components of this type, since GetComponent would hide a second one behind the
    // first.
    w.Find("Casa/Cama1")->GetComponents(all);
    EXPECT_EQ(all.size(), 1u);
    LoaderFixtureAll& first = AllOn(w, "Casa/Cama1");
    EXPECT_EQ(first.count, 5);
    // A field the instance does not write keeps the template's value, although the same component
    // had count replaced.
    EXPECT_EQ(first.label, "cama");
    EXPECT_EQ(AllOn(w, "Casa/Cama2").count, 1);
    EXPECT_EQ(w.Find("Casa/Cama1/Colchon/Almohada")->GetComponent<LoaderFixtureTarget>()->id, 80);
    EXPECT_EQ(w.Find("Casa/Cama2/Colchon/Almohada")->GetComponent<LoaderFixtureTarget>()->id, 8);

    // The template's references point into each instance, not at the template.
    EXPECT_EQ(first.object.Get(), w.Find("Casa/Cama1/Colchon"));
    // Asserted because the next check reads the second item.
    ASSERT_EQ(first.targets.size(), 2u);
    EXPECT_EQ(first.targets[1].Get(),
              w.Find("Casa/Cama1/Colchon/Almohada")->GetComponent<LoaderFixtureTarget>());
    EXPECT_EQ(AllOn(w, "Casa/Cama2").object.Get(), w.Find("Casa/Cama2/Colchon"));
}

// Muebles is reached three times, through both storeys and directly. If each include pasted its
// text again, @Cama would be declared twice, which is an error for two roots of one name.
TEST(SceneLoaderTest, IncludesBringEverySectionOfAnotherSceneWhereTheyStandAndEachSceneOnce) {
    // The included scene names layer 12, and layer names stay after the World is gone.
    LayerNamesReset resetLayers;
    World w;
    w.AddSceneText("Muebles", std::string(kBedTemplate) + "[!layers]\n12 = Muebles\n");
    // Each storey in a file of its own, both furnished from the same file.
    w.AddSceneText("Planta0", "[!include Muebles]\n[Casa/Planta0]\n[Casa/Planta0/Cama]\ntemplate = @Cama\n");
    // Its object field names an object from the other included file, so references have to be
    // resolved after the files are joined and not file by file.
    w.AddSceneText("Planta1",
                   "[!include Muebles]\n[Casa/Planta1]\nposition = [0, 3, 0]\nlayer = Muebles\n"
                   "[Casa/Planta1:LoaderFixtureAll]\nobject = Casa/Planta0/Cama\n");
    // [Casa] has to come before the includes: they stand for their sections at that spot, and an
    // object's parent must be declared above it. The same two lines in the opposite order are an
    // error case in the next test.
    Load(w,
         "[Casa]\n"
         "[!include Planta0]\n"
         "[!include Planta1]\n"
         "[!include Muebles]\n"
         "[Casa/Planta1/Cama]\n"
         "template = @Cama\n");
    GameObject* planta1 = w.Find("Casa/Planta1");
    ASSERT_NE(planta1, nullptr) << "an included file brings its objects";
    EXPECT_EQ(planta1->Layer(), 12) << "and its layer names";
    // The storey's height of 3 plus the mattress offset of 0.5 gives 3.5.
    ExpectVec(w.Find("Casa/Planta1/Cama/Colchon")->transform().Position(), 0, 3.5f, 0);
    EXPECT_EQ(AllOn(w, "Casa/Planta1").object.Get(), w.Find("Casa/Planta0/Cama"))
        << "references reach across the files";
    EXPECT_EQ(AllOn(w, "Casa/Planta0/Cama").object.Get(), w.Find("Casa/Planta0/Cama/Colchon"));
    EXPECT_EQ(w.TemplateRoots().size(), 1u) << "a file included three times comes once";
}

// With includes and templates, the place where a fault is written and the place where it takes
// effect differ. The table settles which one is reported, and checks that loops and growth end in
// an error.
TEST(SceneLoaderTest, IncludesAndTemplatesReportWhereTheyWentWrong) {
    // Each pass builds what the last one left, so a chain needs passes by the doubling.
    std::string templateChain = "[@T0]\n";
    // Template i is built from template i - 1, which leaves @T600 resting on 600 steps.
    for (int i = 1; i <= 600; ++i)
        templateChain += "[@T" + std::to_string(i) + "]\ntemplate = @T" + std::to_string(i - 1) + "\n";
    // A template of 65536 values (presets that double 16 times), built 70 times over.
    std::string copiedValues = "[!preset D0]\nlayer = 1\n";
    // Each preset uses the one below it twice, so the count doubles at every level: D0 has 1
    // value, D1 has 2 and D16 has 2^16 = 65536.
    for (int i = 1; i <= 16; ++i)
        copiedValues += "[!preset D" + std::to_string(i) + "]\npreset = [D" + std::to_string(i - 1) + ", D" +
                        std::to_string(i - 1) + "]\n";
    copiedValues += "[@Pesada]\npreset = D16\n[Casa]\n";
    // 70 instances of 65536 values make 4587520, past the limit of 4000000 that the message names;
    // 61 would stay just under it, at 3997696.
    for (int i = 0; i < 70; ++i)
        copiedValues += "[Casa/C" + std::to_string(i) + "]\ntemplate = @Pesada\n";
    struct Case {
        const char* what;
        std::string text;
        // Holds only ".scene:1:" for the long include chain, because the test does not fix which
        // file of the chain the depth limit stops at.
        std::string where;  // file and line
        std::string detail;
    };
    // A bad value in an included template is reported in the file that holds it, Rota.scene, and
    // not at its use. In the loop from Ida to Vuelta the reported line is the include in Vuelta
    // that leads back. For an included object without a parent, it is the object's header in the
    // included file.
    const Case cases[] = {
        {"unknown include", "[!include Nada]\n", "T.scene:1:", "'Nada'"},
        {"include that leaves the folder", "[!include ../etc]\n", "T.scene:1:", "include"},
        {"include with values", "[!include Muebles]\nx = 1\n", "T.scene:2:", "include"},
        {"unknown template", "[Casa]\ntemplate = @Mesa\n", "T.scene:2:", "'template'"},
        {"template without @", "[Casa]\ntemplate = Cama\n", "T.scene:2:", "'template'"},
        {"a bad value inside the included template", "[!include Rota]\n[Casa]\ntemplate = @Rota\n",
         "Rota.scene:3:", "'count'"},
        {"a template built from itself", "[@Bucle]\ntemplate = @Bucle\n", "T.scene:2:", "itself"},
        {"templates built from each other", "[@A]\ntemplate = @B\n[@B]\ntemplate = @A\n[X]\ntemplate = @A\n",
         "T.scene", "itself"},
        {"an include of itself", "[!include T]\n", "T.scene:1:", "itself"},
        {"an include of itself through another file", "[Casa]\n[!include Ida]\n",
         "Vuelta.scene:2:", "itself"},
        {"a bad object inside an included file", "[Casa]\n[!include Planta]\n",
         "Planta.scene:3:", "'Casa/Planta/Mesa'"},
        {"an included object whose parent is not above the include", "[!include Planta]\n[Casa]\n",
         "Planta.scene:1:", "'Casa/Planta'"},
        {"a bad header inside an included file", "[!include Cabecera]\n", "Cabecera.scene:2:", "[./]"},
        {"includes chained 1000 deep", "[!include Cadena1]\n", ".scene:1:", "deep"},
        {"templates built from each other too deep", templateChain, "T.scene:", "'template'"},
        {"a template whose copies make millions of values", copiedValues,
         "T.scene:", "makes more than 4000000 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The helper scenes are added for every case, needed or not, so a case that names one of
        // them cannot fail merely because it is unknown.
        World w;
        w.AddSceneText("Muebles", kBedTemplate);
        w.AddSceneText("Rota", "[@Rota]\n[@Rota:LoaderFixtureAll]\ncount = mucho\n");
        w.AddSceneText("Ida", "[Casa/Ida]\n[!include Vuelta]\n");
        w.AddSceneText("Vuelta", "[Casa/Vuelta]\n[!include Ida]\n");
        w.AddSceneText("Planta", "[Casa/Planta]\n[Casa/Planta/Mesa]\ncolor = 1\n");
        w.AddSceneText("Cabecera", "[Casa]\n[./]\n");
        // Cadena1 to Cadena999 each include the next one, and the last names a scene that does not
        // exist. Expecting "deep" in the message thus means that the depth limit stops the chain
        // before its end is reached.
        for (int i = 1; i < 1000; ++i)
            w.AddSceneText("Cadena" + std::to_string(i), "[!include Cadena" + std::to_string(i + 1) + "]\n");
        try {
            Load(w, c.text);
            ADD_FAILURE() << "loaded without an error";
        } catch (const SceneDataError& e) {
            // "where" and "detail" are matched separately, so the wording between them may change
            // without breaking the table.
            EXPECT_THAT(e.what(), HasSubstr(c.where));
            EXPECT_THAT(e.what(), HasSubstr(c.detail));
        }
    }
}

// Both bindings call Pick on Casa, one with a fixed argument and one without, so the same sent
// value shows the two behaviours side by side.
TEST(SceneLoaderTest, ABindingWithAnArgumentPassesItWhateverTheWidgetSends) {
    World w;
    Load(w,
         "[Casa]\n[Casa:LoaderFixtureAll]\nonPick = Casa:LoaderFixtureAll.Pick(2)\n"
         "[Otra]\n[Otra:LoaderFixtureAll]\nonPick = Casa:LoaderFixtureAll.Pick\n");
    LoaderFixtureAll& casa = AllOn(w, "Casa");
    // Invoked with no value at all: the argument from the text is enough for an operation that
    // needs one.
    ASSERT_TRUE(casa.onPick.Invoke());
    EXPECT_EQ(casa.picked, 2);
    // The value sent is a float while Pick takes an int. Here it is dropped; in the call on Otra's
    // binding it arrives as 7.
    casa.onPick.Invoke(7.f);
    EXPECT_EQ(casa.picked, 2) << "the fixed argument wins over the widget's value";
    // The binding sits on Otra but its text names Casa, so the result is read from casa.
    AllOn(w, "Otra").onPick.Invoke(7.f);
    EXPECT_EQ(casa.picked, 7) << "without one, the widget's value goes through";
}

// ---------------------------------------------------------------- how sections are written

namespace {

// Just what a header says, without the entries and line numbers of a real section, so a whole
// document can be compared with a short table.
struct Written {
    SceneSectionKind kind;
    std::string path, component, name;
    // Compares kind, path, component and name; letting the language generate it means that a
    // member added later is compared too.
    friend bool operator==(const Written&, const Written&) = default;
    // Lets the test library print readable sections when the two lists differ. The kind is an enum
    // class and does not print by itself, hence the cast to a number.
    friend std::ostream& operator<<(std::ostream& out, const Written& w) {
        return out << static_cast<int>(w.kind) << " " << w.path << ":" << w.component << " " << w.name;
    }
};

// Keeps the order of the document, so a comparison also catches sections that were moved.
std::vector<Written> SectionsOf(const SceneDocument& doc) {
    std::vector<Written> out;
    for (const SceneSection& s : doc.sections)
        out.push_back({s.kind, s.path, s.component, s.name});
    return out;
}

// Loads expecting bad data; the message, or a failure when it loaded.
std::string LoadError(World& w, const std::string& text) {
    // Here reaching the end of the try block is the failure. The helper reports it and still
    // returns a string, so the caller's loop goes on to its remaining cases.
    try {
        Load(w, text);
    } catch (const SceneDataError& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a SceneDataError: " << e.what();
        // The text is returned even for the wrong type of exception, so the caller's checks can
        // show what the message did say.
        return e.what();
    }
    ADD_FAILURE() << "loaded without an error";
    // An empty message makes the caller's searches fail as well, next to the failure recorded
    // above.
    return {};
}

}  // namespace

TEST(SceneLoaderTest, RelativeHeadersWriteUnderTheLastWrittenOutPathOrOnTheObjectJustAbove) {
    // "./" counts from the last path written in full, and a relative header does not move that
    // base: after [./Hoja], [./Hoja/Tornillo] is still under Puerta and not under Puerta/Hoja. A
    // leading ":" instead means the object of the header just above, relative or not. A full
    // header with a component moves the base too, so [./Ventana] ends up under Casa/Cocina. After
    // a preset header, ":" adds a part to that preset.
    const std::string text =
        "[Casa]\n"
        "[./Cocina]\n"
        "[Casa/Cocina/Puerta]\n"
        "[:LoaderFixtureAll]\n"
        "[./Hoja]\n"
        "[:LoaderFixtureTarget voz]\n"
        "id = 4\n"
        "[./Hoja/Tornillo]\n"
        "[./Marco:LoaderFixtureTarget]\n"
        "[:LoaderFixtureAll otro]\n"
        "[Casa/Cocina:LoaderFixtureTarget]\n"
        "[./Ventana]\n"
        "[@Cama]\n"
        "[./Colchon]\n"
        "[:LoaderFixtureTarget]\n"
        "[!preset Pared]\n"
        "[:LoaderFixtureAll]\n"
        "[:LoaderFixtureTarget voz]\n";
    using K = SceneSectionKind;
    // One row for each header of the text above, in the same order, with every relative path
    // written out.
    const std::vector<Written> expected = {
        {K::Object, "Casa", "", ""},
        {K::Object, "Casa/Cocina", "", ""},
        {K::Object, "Casa/Cocina/Puerta", "", ""},
        {K::Object, "Casa/Cocina/Puerta", "LoaderFixtureAll", ""},
        {K::Object, "Casa/Cocina/Puerta/Hoja", "", ""},
        {K::Object, "Casa/Cocina/Puerta/Hoja", "LoaderFixtureTarget", "voz"},
        {K::Object, "Casa/Cocina/Puerta/Hoja/Tornillo", "", ""},
        {K::Object, "Casa/Cocina/Puerta/Marco", "LoaderFixtureTarget", ""},
        {K::Object, "Casa/Cocina/Puerta/Marco", "LoaderFixtureAll", "otro"},
        {K::Object, "Casa/Cocina", "LoaderFixtureTarget", ""},
        {K::Object, "Casa/Cocina/Ventana", "", ""},
        {K::Object, "@Cama", "", ""},
        {K::Object, "@Cama/Colchon", "", ""},
        {K::Object, "@Cama/Colchon", "LoaderFixtureTarget", ""},
        {K::Preset, "Pared", "", ""},
        {K::Preset, "Pared", "LoaderFixtureAll", ""},
        {K::Preset, "Pared", "LoaderFixtureTarget", "voz"},
    };
    // Reads the sections without building any objects, so Marco can have components here although
    // no header declares it as an object.
    EXPECT_EQ(SectionsOf(SceneDocument::ReadSections(text, "T.scene")), expected);

    World w;
    // Loading does require the object, so its header is appended. It stands below the components
    // that use it, which is accepted for components but not for a parent.
    Load(w, text + "[Casa/Cocina/Puerta/Marco]\n");
    GameObject* hoja = w.Find("Casa/Cocina/Puerta/Hoja");
    ASSERT_NE(hoja, nullptr);
    // The section with id 4 was written as [:LoaderFixtureTarget voz]; finding it here shows that
    // it went to Hoja, the object just above, and not to Puerta.
    EXPECT_EQ(hoja->GetComponent<LoaderFixtureTarget>()->id, 4);
    EXPECT_NE(w.Find("Casa/Cocina/Puerta/Hoja/Tornillo"), nullptr);
}

// A header that cannot be placed or read must be reported at its own line, even when the cause
// lies above it, as with a relative header that has no object to attach to.
TEST(SceneLoaderTest, HeadersThatCannotBeReadNameTheirFileAndLine) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        // Either the header as it was written or a few words of the explanation, so that a case
        // cannot pass because of some other fault on the same line.
        const char* detail;
    };
    // What may stand above a relative header depends on its form. After [!layers] there is no base
    // for "./"; after a preset ":" works and "./" does not; after an include or a plan ":" is
    // refused, because no object or preset stands just above. A component's name must be a single
    // word without a dash, and an index belongs in references and not in headers.
    const Case cases[] = {
        {"a relative child with nothing above", "[./Hoja]\n", 1, "[./Hoja]"},
        {"a relative component with nothing above", "[:LoaderFixtureAll]\n", 1, "[:LoaderFixtureAll]"},
        {"a relative child after layer names", "[Casa]\n[!layers]\n[./Hoja]\n", 3, "whole path"},
        {"a relative child of a preset", "[!preset Pared]\n[./Hoja]\n", 2, "[./Hoja]"},
        {"a relative component after an include", "[Casa]\n[!include Muebles]\n[:LoaderFixtureAll]\n", 3,
         "just above"},
        {"a relative component after a plan", "[!plan Casa]\n[:LoaderFixtureAll]\n", 2, "just above"},
        {"./ alone", "[Casa]\n[./]\n", 2, "[./]"},
        {"the parent", "[Casa]\n[..]\n", 2, "[..]"},
        {"a path through the parent", "[Casa]\n[../Otra]\n", 2, "[../Otra]"},
        {"the object itself", "[Casa]\n[.]\n", 2, "[.]"},
        {"a dot in a relative path", "[Casa]\n[./Hoja/./Tornillo]\n", 2, "bad object path"},
        {"a dot in a whole path", "[Casa]\n[Casa/..]\n", 2, "bad object path"},
        {"a relative path ending in /", "[Casa]\n[./Hoja/]\n", 2, "bad object path"},
        {"a template inside a relative path", "[Casa]\n[./@Cama]\n", 2, "bad object path"},
        {"a component without a type", "[Casa]\n[:]\n", 2, "type"},
        {"a component name of two words", "[Casa]\n[:LoaderFixtureAll voz alta]\n", 2, "one word"},
        {"a component name with a dash", "[Casa:LoaderFixtureAll v-z]\n", 1, "one word"},
        {"an index in a header", "[Casa:LoaderFixtureAll#1]\n", 1, "component type"},
        {"a preset without a name", "[!preset]\n", 1, "preset"},
        {"a preset name of two words", "[!preset Pa red]\n", 1, "preset"},
        {"a preset part without a type", "[!preset Pared:]\n", 1, "type"},
        {"a plan without a path", "[!plan]\n", 1, "plan"},
        {"a plan with a bad path", "[!plan Casa//Planta]\n", 1, "plan"},
        {"layer names with something after", "[!layers 8]\n", 1, "[!layers]"},
        {"an unknown kind of section", "[!capas]\n", 1, "[!capas]"},
        {"a header that never closes", "[Casa\n", 1, "']'"},
        {"brackets inside a header", "[[Casa]]\n", 1, "']'"},
        {"text after a header", "[Casa] Cocina\n", 1, "']'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.AddSceneText("Muebles", kBedTemplate);
        const std::string message = LoadError(w, c.text);
        EXPECT_THAT(message, HasSubstr("T.scene:" + std::to_string(c.line) + ":"));
        EXPECT_THAT(message, HasSubstr(c.detail));
    }
}

// ---------------------------------------------------------------- named components

TEST(SceneLoaderTest, NamedComponentsArePickedByNameInReferencesBindingsTemplatesAndClones) {
    // A name has to pick out one component of a type in every place that uses an address. The
    // scene therefore holds several of each type, and a rule that ignored the name would give a
    // different id.
    World w;
    // The number in #2 counts components of the type whether they are named or not: the unnamed
    // one is 0, uno is 1 and dos is 2. The component otro is declared after the sections that
    // refer to it.
    Load(w,
         "[Casa]\n"
         "[:LoaderFixtureTarget]\n"
         "id = 1\n"
         "[:LoaderFixtureTarget uno]\n"
         "id = 2\n"
         "[:LoaderFixtureTarget dos]\n"
         "id = 3\n"
         "[:LoaderFixtureAll]\n"
         "target = Casa:LoaderFixtureTarget dos\n"
         "targets = [Casa:LoaderFixtureTarget uno, Casa:LoaderFixtureTarget#2,\n"
         "           Casa:LoaderFixtureTarget]\n"
         "anyComponent = Casa:LoaderFixtureAll otro\n"
         "onPing = Casa:LoaderFixtureAll otro.Ping\n"
         "[:LoaderFixtureAll otro]\n"
         "[@Mueble]\n"
         "[:LoaderFixtureTarget uno]\n"
         "id = 10\n"
         "[:LoaderFixtureTarget dos]\n"
         "id = 20\n"
         "[Casa/Mesa]\n"
         "template = @Mueble\n"
         "[Casa/Mesa:LoaderFixtureTarget dos]\n"
         "id = 21\n");
    GameObject* casa = w.Find("Casa");
    ASSERT_NE(casa, nullptr);
    std::vector<LoaderFixtureAll*> all;
    casa->GetComponents(all);
    // The components come in the order of their sections, which the two indexes below rely on.
    ASSERT_EQ(all.size(), 2u);
    LoaderFixtureAll& first = *all[0];
    EXPECT_EQ(first.Name(), "");
    EXPECT_EQ(all[1]->Name(), "otro");
    ASSERT_TRUE(first.target);
    // Three components of this type have ids 1, 2 and 3; only the one named dos has 3.
    EXPECT_EQ(first.target->id, 3);
    EXPECT_EQ(first.target->Name(), "dos");
    std::vector<int> ids;
    for (const auto& t : first.targets)
        ids.push_back(t ? t->id : -1);
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 1})) << "by name, by position among all of the type, the first";
    EXPECT_EQ(first.anyComponent.Get(), all[1]);
    // Source and target are the same type on the same object, so the two counters that follow show
    // whether the binding used the name or fell back to the first component.
    ASSERT_TRUE(first.onPing.Invoke());
    EXPECT_EQ(all[1]->pings, 1);
    EXPECT_EQ(first.pings, 0);

    // A template instance's section lays over the template's component of the same type and name.
    std::vector<LoaderFixtureTarget*> parts;
    w.Find("Casa/Mesa")->GetComponents(parts);
    // Two and not three: the instance's section for dos was merged with the template's and did not
    // add another.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->Name(), "uno");
    // The unmentioned sibling keeps the template's value, so the change was matched by name and
    // not merely by type.
    EXPECT_EQ(parts[0]->id, 10);
    EXPECT_EQ(parts[1]->Name(), "dos");
    EXPECT_EQ(parts[1]->id, 21);

    // A clone keeps the names, and its references pick the clone's own named components.
    GameObject& copy = w.Instantiate(*casa, Vec3(), Quat::Identity());
    std::vector<LoaderFixtureAll*> copied;
    copy.GetComponents(copied);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[1]->Name(), "otro");
    ASSERT_TRUE(copied[0]->target);
    // The original has a component named dos as well; comparing the owner tells the copy's from
    // the original's.
    EXPECT_EQ(&copied[0]->target->gameObject(), &copy);
    EXPECT_EQ(copied[0]->target->Name(), "dos");
    EXPECT_EQ(copied[0]->onPing.target.Get(), copied[1]);
}

// The dump and the input script use the same way of writing a component as the scene. This test
// checks the output side first and then the reading side.
TEST(SceneLoaderTest, NamesShowInTheDumpAndBadNamesStopTheInputScriptOnItsLine) {
    World w;
    Load(w,
         "[Casa]\n"
         "[:LoaderFixtureTarget]\n"
         "[:LoaderFixtureTarget dos]\n"
         "[:LoaderFixtureAll]\n"
         "onPing = Casa:LoaderFixtureAll otro.Ping\n"
         "[:LoaderFixtureAll otro]\n");
    GameObject& casa = *w.Find("Casa");
    const nlohmann::json record = desvelo::app::ObjectRecord(casa);
    const nlohmann::json& components = record.at("components");
    // Four, the number of component sections in the scene: the object's Transform is not in this
    // list. The indexes below follow the order of the sections.
    ASSERT_EQ(components.size(), 4u);
    EXPECT_FALSE(components[0].contains("name")) << "only a named component has a name in the dump";
    EXPECT_EQ(components[1].at("name"), "dos");
    // The binding is dumped in the form it is written in, component name included, so the text can
    // be compared with the scene.
    EXPECT_EQ(components[2].at("fields").at("onPing"), "Casa:LoaderFixtureAll otro.Ping");
    EXPECT_EQ(components[3].at("name"), "otro");

    // The input script reads the same addresses (HeadlessTest plays them), and refuses a bad one on
    // its line before the run starts.
    try {
        // The first line is valid and differs from the second by one dash. The error therefore has
        // to come from the name, and its line number has to be counted and not just be the first.
        desvelo::app::InputScript::Parse(
            "{\"frame\":0,\"call\":\"Casa:LoaderFixtureAll otro.Ping\"}\n"
            "{\"frame\":0,\"call\":\"Casa:LoaderFixtureAll o-tro.Ping\"}\n",
            "in.jsonl");
        ADD_FAILURE() << "a name that is not a word went through";
    } catch (const desvelo::app::InputScriptError& e) {
        // The last argument of Parse gives the name that stands in front of the line number; the
        // text itself is passed in as a string.
        EXPECT_THAT(e.what(), HasSubstr("in.jsonl:2:"));
    }
}

// ---------------------------------------------------------------- presets

namespace {

// Three presets for three roles. Pared has settings, a component and a named component. Sucia
// builds on Pared, replaces label and adds tag and ratio. Roja has no settings, just a part for
// one component type. A value that ends up on an object can be traced to one of them by its label.
const char* const kWallPresets =
    "[!preset Pared]\n"
    "layer = 31\n"
    "scale = [2, 3, 0.2]\n"
    "[:LoaderFixtureAll]\n"
    "count = 1\n"
    "label = pared\n"
    "[:LoaderFixtureTarget voz]\n"
    "id = 10\n"
    "[!preset Sucia]\n"
    "tag = Sucia\n"
    "preset = Pared\n"
    "[:LoaderFixtureAll]\n"
    "ratio = 0.5\n"
    "label = sucia\n"
    "[!preset Roja:LoaderFixtureAll]\n"
    "label = roja\n";

// Lists the components in order as "Type" or "Type name", so that one comparison checks number,
// order and names together.
std::vector<std::string> ComponentsOf(GameObject& object) {
    std::vector<std::string> out;
    for (const auto& c : object.Components())
        out.push_back(std::string(c->TypeName()) + (c->Name().empty() ? "" : " " + c->Name()));
    return out;
}

}  // namespace

// Each object combines presets in a different way: Norte through a nested preset plus its own
// values, Sur with a plain one, Este with a list, and Oeste with a preset on a component only.
TEST(SceneLoaderTest, PresetsGiveSettingsAndComponentsThatTheObjectsOwnSectionsLayOver) {
    World w;
    // Kept in another scene so that the test also covers presets that arrive through an include.
    // Its part has no name, which matters for Este below.
    w.AddSceneText("Materiales", "[!preset Madera:LoaderFixtureTarget]\nid = 77\n");
    Load(w, std::string(kWallPresets) +
                "[!include Materiales]\n"
                "[Casa]\n"
                "[Casa/Norte]\n"
                "position = [0, 1.5, 5]\n"
                "preset = Sucia\n"
                "scale = [4, 3, 0.2]\n"
                "[:LoaderFixtureAll]\n"
                "count = 5\n"
                "[:LoaderFixtureTarget]\n"
                "preset = Madera\n"
                "[Casa/Sur]\n"
                "preset = Pared\n"
                "[Casa/Este]\n"
                "preset = [Pared, Roja]\n"
                "[Casa/Este:LoaderFixtureTarget voz]\n"
                "preset = Madera\n"
                "[Casa/Oeste]\n"
                "[:LoaderFixtureTarget]\n"
                "preset = Madera\n"
                "id = 78\n");
    GameObject* norte = w.Find("Casa/Norte");
    ASSERT_NE(norte, nullptr);
    EXPECT_EQ(norte->Layer(), 31) << "from the preset a preset uses";
    EXPECT_EQ(norte->Tag(), "Sucia");
    // Pared gives (2, 3, 0.2); the object's own line replaces the whole vector.
    ExpectVec(norte->transform().LocalScale(), 4, 3, 0.2f);
    ExpectVec(norte->transform().LocalPosition(), 0, 1.5f, 5);
    EXPECT_EQ(ComponentsOf(*norte),
              (std::vector<std::string>{"Transform", "LoaderFixtureAll", "LoaderFixtureTarget voz",
                                        "LoaderFixtureTarget"}))
        << "the presets' components right after the object, the object's own of another name after them";
    const LoaderFixtureAll& wall = AllOn(w, "Casa/Norte");
    EXPECT_EQ(wall.count, 5) << "the object's own section is laid over the preset's component";
    // Norte's component mixes three sources: count 5 from its own section, ratio 0.5 from Sucia
    // and label from Sucia over Pared. The merge is therefore made field by field and does not
    // swap whole components.
    EXPECT_FLOAT_EQ(wall.ratio, 0.5f);
    EXPECT_EQ(wall.label, "sucia");
    std::vector<LoaderFixtureTarget*> targets;
    norte->GetComponents(targets);
    // Index 0 is the component voz from Pared, index 1 the unnamed one from the object's own
    // section, in the order just compared.
    EXPECT_EQ(targets[0]->id, 10);
    EXPECT_EQ(targets[1]->id, 77) << "a component section takes its preset's part for its type";

    GameObject* sur = w.Find("Casa/Sur");
    // Pared sets no tag, so the default remains; "Sucia" here would mean that a preset had changed
    // the one it builds on.
    EXPECT_EQ(sur->Tag(), "Untagged");
    EXPECT_EQ(AllOn(w, "Casa/Sur").label, "pared");
    EXPECT_EQ(AllOn(w, "Casa/Sur").count, 1);

    GameObject* este = w.Find("Casa/Este");
    // Pared sets "pared" and Roja comes after it in the list, so "roja" wins. In the opposite
    // order the result would be "pared".
    EXPECT_EQ(AllOn(w, "Casa/Este").label, "roja") << "a list applies its presets in order";
    EXPECT_EQ(ComponentsOf(*este),
              (std::vector<std::string>{"Transform", "LoaderFixtureAll", "LoaderFixtureTarget voz"}));
    // Pared had already given voz the id 10. The object's own section for voz brings Madera, whose
    // 77 is laid over it.
    EXPECT_EQ(este->GetComponent<LoaderFixtureTarget>()->id, 77)
        << "an unnamed part serves a named component when the preset has none of its name";

    EXPECT_EQ(w.Find("Casa/Oeste")->GetComponent<LoaderFixtureTarget>()->id, 78) << "its own values last";
    EXPECT_EQ(w.Find("Pared"), nullptr);
    // The one root is Casa; the presets, including the ones from the other scene, leave nothing
    // behind in the World.
    EXPECT_EQ(w.LiveRoots().size(), 1u) << "presets make no objects";
}

// Fixes the order in which template and preset combine. From weakest to strongest: the presets
// inside the template, and then whatever the instance's own sections bring, presets included.
TEST(SceneLoaderTest, PresetsWorkInsideTemplatesAndOnTheirInstances) {
    World w;
    // Cama1 takes a preset on its root, Cama2 on a part inside the template. Each leaves alone
    // what the other changes, so they serve as each other's control.
    Load(w, std::string(kWallPresets) +
                "[!preset Blando:LoaderFixtureTarget]\n"
                "id = 5\n"
                "[!preset Duro:LoaderFixtureTarget]\n"
                "id = 9\n"
                "[@Cama]\n"
                "preset = Sucia\n"
                "[./Colchon]\n"
                "[:LoaderFixtureTarget]\n"
                "preset = Blando\n"
                "[Casa]\n"
                "[Casa/Cama1]\n"
                "template = @Cama\n"
                "preset = Roja\n"
                "[Casa/Cama2]\n"
                "template = @Cama\n"
                "[Casa/Cama2/Colchon:LoaderFixtureTarget]\n"
                "preset = Duro\n");
    GameObject* cama1 = w.Find("Casa/Cama1");
    ASSERT_NE(cama1, nullptr);
    EXPECT_EQ(cama1->Tag(), "Sucia");
    // The template already has this component and Roja brings a part for the same type; they merge
    // into one and the order stays as it was.
    EXPECT_EQ(ComponentsOf(*cama1),
              (std::vector<std::string>{"Transform", "LoaderFixtureAll", "LoaderFixtureTarget voz"}));
    EXPECT_EQ(AllOn(w, "Casa/Cama1").label, "roja") << "the instance's preset lays over the template's";
    // Roja has nothing to say about count, so the value that came from Pared through Sucia and the
    // template is kept.
    EXPECT_EQ(AllOn(w, "Casa/Cama1").count, 1);
    EXPECT_EQ(AllOn(w, "Casa/Cama2").label, "sucia");
    // Untouched by the instance, so the template's preset Blando still holds; in Cama2, Duro
    // replaces its 5 with 9.
    EXPECT_EQ(w.Find("Casa/Cama1/Colchon")->GetComponent<LoaderFixtureTarget>()->id, 5);
    EXPECT_EQ(w.Find("Casa/Cama2/Colchon")->GetComponent<LoaderFixtureTarget>()->id, 9);
    std::vector<LoaderFixtureTarget*> colchon;
    w.Find("Casa/Cama2/Colchon")->GetComponents(colchon);
    // Counts the components, because a second one added by the instance's preset could hide behind
    // the first.
    EXPECT_EQ(colchon.size(), 1u);
}

// Several cases are short texts that grow enormously once presets are expanded. They have to be
// stopped by a limit with a message that says so, and not by running out of memory or stack.
TEST(SceneLoaderTest, PresetsReportWhereTheyWentWrong) {
    std::string chain = "[!preset P1000]\nlayer = 1\n";
    // Written from P999 down to P1, so every preset names one that is already above it. The fault
    // lies in the depth alone: P1 needs 999 further steps to reach the value in P1000.
    for (int i = 999; i >= 1; --i)
        chain += "[!preset P" + std::to_string(i) + "]\npreset = P" + std::to_string(i + 1) + "\n";
    chain += "[Casa]\npreset = P1\n";
    std::string doubling = "[!preset D0]\nlayer = 1\n";
    // Each level uses the one below it twice: D16 holds 65536 values and D20 holds 2^20 = 1048576.
    for (int i = 1; i <= 20; ++i)
        doubling += "[!preset D" + std::to_string(i) + "]\npreset = [D" + std::to_string(i - 1) + ", D" +
                    std::to_string(i - 1) + "]\n";
    // Within the bound on one use, but used by many objects.
    std::string manyUses = doubling.substr(0, doubling.find("[!preset D17]")) + "[Casa]\n";
    // 100 uses of 65536 values make 6553600, above the limit of 4000000 for the scene.
    for (int i = 0; i < 100; ++i)
        manyUses += "[Casa/O" + std::to_string(i) + "]\npreset = D16\n";
    doubling += "[Casa]\npreset = D20\n";
    // Parts without values, each one a section on every object that takes the preset.
    std::string manyParts = "[!preset P]\n";
    // Every part has a name of its own, p0 to p1999, because two parts of one type and name would
    // be refused as written twice.
    for (int i = 0; i < 2000; ++i)
        manyParts += "[!preset P:LoaderFixtureTarget p" + std::to_string(i) + "]\n";
    manyParts += "[Casa]\n";
    // 501 objects with 2000 parts each make 1002000 sections. With 500 it would be exactly
    // 1000000, so 501 is the smallest count that goes past the limit the message names.
    for (int i = 0; i < 501; ++i)
        manyParts += "[Casa/O" + std::to_string(i) + "]\npreset = P\n";
    struct Case {
        const char* what;
        std::string text;
        // Every string in the list has to occur in the message, in any order.
        std::vector<std::string> named;  // file and line first
    };
    const Case cases[] = {
        {"an unknown preset on an object",
         "[Casa]\npreset = Nada\n",
         {"T.scene:2:", "'Casa'", "'preset'", "'Nada'"}},
        {"an unknown preset on a component",
         "[Casa]\n[:LoaderFixtureAll]\npreset = Nada\n",
         {"T.scene:3:", "'Casa'", "'LoaderFixtureAll'", "'preset'"}},
        {"a preset without a part of the type",
         "[!preset Madera:LoaderFixtureTarget]\n[Casa]\n[:LoaderFixtureAll]\npreset = Madera\n",
         {"T.scene:4:", "'LoaderFixtureAll'", "'preset'", "no LoaderFixtureAll part"}},
        {"presets that use each other",
         "[!preset A]\npreset = B\n[!preset B]\npreset = A\n[Casa]\npreset = A\n",
         {"T.scene:4:", "'B'", "A -> B -> A"}},
        {"presets whose parts use each other",
         "[!preset A:LoaderFixtureAll]\npreset = B\n[!preset B:LoaderFixtureAll]\npreset = A\n[Casa]\npreset "
         "= A\n",
         {"T.scene:4:", "circle"}},
        {"a preset that uses itself",
         "[!preset A]\npreset = A\n[Casa]\npreset = A\n",
         {"T.scene:2:", "A -> A"}},
        {"presets nested 1000 deep", chain, {"T.scene:", "deep"}},
        {"presets that double at every level", doubling, {"T.scene:", "values"}},
        {"presets used so often that the scene holds millions of values",
         manyUses,
         {"T.scene:", "'preset'", "4000000 values"}},
        {"presets whose parts make a million sections",
         manyParts,
         {"T.scene:", "'preset'", "1000000 sections"}},
        {"an unknown object setting in a preset",
         "[!preset Pared]\ncolor = 1\n",
         {"T.scene:2:", "'Pared'", "'color'"}},
        {"a template in a preset", "[!preset Pared]\ntemplate = @Cama\n", {"T.scene:2:", "'template'"}},
        {"a preset written twice",
         "[!preset Pared]\n[!preset Pared]\n",
         {"T.scene:2:", "twice", "T.scene:1"}},
        {"a preset part written twice",
         "[!preset Pared:LoaderFixtureAll]\n[!preset Pared:LoaderFixtureAll]\n",
         {"T.scene:2:", "twice", "'LoaderFixtureAll'"}},
        {"two preset entries", "[Casa]\npreset = Pared\npreset = Pared\n", {"T.scene:3:", "'preset'"}},
        {"a preset that is not a name", "[Casa]\npreset = [1, 2]\n", {"T.scene:2:", "'preset'"}},
        {"a bad value a preset brings",
         "[!preset P:LoaderFixtureAll]\ncount = mucho\n[Casa]\npreset = P\n",
         {"T.scene:2:", "'Casa'", "'LoaderFixtureAll'", "'count'"}},
        {"a bad value a preset of another file brings",
         "[!include Materiales]\n[Casa]\npreset = Rota\n",
         {"Materiales.scene:3:", "'Casa'", "'LoaderFixtureAll'", "'count'"}},
        {"an unknown component type in a preset",
         "[!preset P:LoaderFixtureNada]\n[Casa]\npreset = P\n",
         {"T.scene:1:", "'Casa'", "'LoaderFixtureNada'"}},
        {"a bad setting a preset brings",
         "[!preset P]\nlayer = 40\n[Casa]\npreset = P\n",
         {"T.scene:2:", "'Casa'", "'layer'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // Rota holds a value that cannot be loaded, and yet the cases that do not use it get their
        // own errors: a preset's values are checked when an object takes them.
        w.AddSceneText("Materiales",
                       "[!preset Madera:LoaderFixtureTarget]\n[!preset Rota:LoaderFixtureAll]\n"
                       "count = mucho\n");
        const std::string message = LoadError(w, c.text);
        // Checked one by one, so a failure shows which piece of the message is absent.
        for (const std::string& part : c.named)
            EXPECT_THAT(message, HasSubstr(part));
    }
}

// ---------------------------------------------------------------- what storey plans build on

TEST(SceneLoaderTest, ValuesOverSeveralLinesKnowTheLineOfEachPiece) {
    // The numbers at the ends are the lines that the checks below expect; changing the layout of
    // the text means changing them.
    const std::string plan =
        "[Casa]\n"                // 1
        "[!plan Casa/Planta0]\n"  // 2
        "filas = [\n"             // 3
        "  \"#####\",\n"          // 4
        "  \"#..D#\"\n"           // 5
        "]\n"                     // 6
        "alto = 3\n";             // 7
    // A plan is kept as an ordinary section with raw entries at this stage, so its lines can be
    // examined without building anything.
    const SceneDocument read = SceneDocument::ReadSections(plan, "T.scene");
    ASSERT_EQ(read.sections.size(), 2u);
    const SceneSection& section = read.sections[1];
    EXPECT_EQ(section.kind, SceneSectionKind::Plan);
    EXPECT_EQ(section.path, "Casa/Planta0");
    ASSERT_EQ(section.entries.size(), 2u);
    const SceneEntry& rows = section.entries[0];
    // LineAt takes a position in the joined value and gives the line of the file it came from.
    // Position 0 is the opening bracket, which stands on the line of the key.
    EXPECT_EQ(rows.LineAt(0), 3);
    // The position is looked up and not counted by hand, so the check does not depend on how the
    // lines are joined.
    EXPECT_EQ(rows.LineAt(rows.value.find("#####")), 4);
    EXPECT_EQ(rows.LineAt(rows.value.find("#..D#")), 5);
    // The last character is the closing bracket, alone on its line; an error at the end of the
    // list has to point there and not at the last row.
    EXPECT_EQ(rows.LineAt(rows.value.size() - 1), 6);
    // A value on a single line keeps no table of lines, and LineAt still answers with the line of
    // the entry.
    EXPECT_TRUE(section.entries[1].lines.empty());
    EXPECT_EQ(section.entries[1].LineAt(0), 7);

    // The lines move with the text when a template's references are pointed at its instance.
    const SceneDocument built = SceneDocument::Parse(
        "[@Cama]\n"
        "[:LoaderFixtureAll]\n"
        "targets = [@Cama/Colchon,\n"
        "           @Cama/Colchon]\n"
        "[@Cama/Colchon]\n"
        "[Casa/Cama1]\n"
        "template = @Cama\n",
        "T.scene");
    // Points into the entries of the document above, which stays unchanged to the end of the test.
    // It stays null when the instance did not get the component's section, which the assertion
    // then reports.
    const SceneEntry* targets = nullptr;
    for (const SceneSection& s : built.sections)
        if (s.path == "Casa/Cama1" && s.component == "LoaderFixtureAll") targets = &s.entries.at(0);
    ASSERT_NE(targets, nullptr);
    // The line break and indent were joined into one space, and each @Cama became Casa/Cama1, five
    // characters longer. The second reference thus moved from position 16 to 21, and the recorded
    // start of its line has to move with it.
    EXPECT_EQ(targets->value, "[Casa/Cama1/Colchon, Casa/Cama1/Colchon]");
    EXPECT_EQ(targets->LineAt(targets->value.find("Casa")), 3);
    // Finds the second reference from the end. Had the recorded positions not been handled along
    // with the longer text, this position could be matched to the wrong line.
    EXPECT_EQ(targets->LineAt(targets->value.rfind("Casa")), 4);
}

// ---------------------------------------------------------------- odd and huge data

TEST(SceneLoaderTest, OddDataEndsInAnErrorThatSaysWhereOrLoads) {
    using namespace std::string_literals;
    const std::string all = "[Casa]\n[Casa:LoaderFixtureAll]\n";
    // 2^20 characters, about a megabyte. It is used as a value and a name, which have to load, and
    // in a bad header, which has to be refused with a short message.
    const std::string longText(1 << 20, 'x');
    std::string exponential = "[@T0]\n";
    // Each template has ten children built from the one below it, so the objects grow tenfold per
    // level. @T7 would hold 10^7 copies of @T0 at its lowest level, from a text of fewer than 200
    // lines.
    for (int level = 1; level <= 7; ++level)
        for (int child = 0; child < 10; ++child)
            exponential += (child == 0 ? "[@T" + std::to_string(level) + "]\n" : "") + "[@T" +
                           std::to_string(level) + "/H" + std::to_string(child) + "]\ntemplate = @T" +
                           std::to_string(level - 1) + "\n";
    exponential += "[Casa]\ntemplate = @T7\n";
    std::string deep, path = "A";
    for (int level = 0; level < 200; ++level, path += "/A")
        deep += "[" + path + "]\n";
    struct Case {
        const char* what;
        std::string text;
        const char* where;  // empty: it loads
    };
    // The s after a literal keeps its full length; without it the string would end at the NUL and
    // the case would test something else. A NUL is accepted in bare text but refused in a header,
    // a name or quoted text. Windows line ends, comments after a header and a byte order mark
    // load, the last without shifting the first header.
    const Case cases[] = {
        {"a NUL in a header", "[Ca\0sa]\n"s, "T.scene:1:"},
        {"a NUL in a name", all + "co\0unt = 1\n"s, "T.scene:3:"},
        {"a NUL in bare text", all + "label = a\0b\n"s, ""},
        {"a NUL in quoted text", all + "label = \"a\0b\"\n"s, "T.scene:3:"},
        {"nothing but NULs", std::string(4096, '\0'), "T.scene:1:"},
        {"a line of a megabyte", all + "label = " + longText + "\n", ""},
        {"an object name of a megabyte", "[" + longText + "]\n", ""},
        {"a bad header of a megabyte", "[" + longText + ":]\n", "T.scene:1:"},
        {"closing brackets first", all + "weights = ]]][[[\n", "T.scene:3:"},
        {"brackets that never close", all + "weights = " + std::string(100000, '[') + "\n", "T.scene:3:"},
        {"a name with nothing after '='", "[Casa]\n=\n", "T.scene:2:"},
        {"Windows line ends", "[Casa]\r\n[Casa:LoaderFixtureAll]\r\ncount = 3\r\n", ""},
        {"comments after headers", "[Casa]  # la casa\n[:LoaderFixtureAll] ; y lo suyo\n", ""},
        {"a byte order mark", "\xEF\xBB\xBF[Casa]\n", ""},
        {"templates that multiply past any scene", exponential, "T.scene:"},
        {"objects nested 200 deep", deep, "T.scene:129:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // An empty "where" marks a case that has to load; the others go on to the message checks.
        if (!*c.where) {
            EXPECT_NO_THROW(Load(w, c.text));
            continue;
        }
        const std::string message = LoadError(w, c.text);
        EXPECT_THAT(message, HasSubstr(c.where));
        // Without shortening, the bad header of a megabyte would be repeated in full inside its
        // own error.
        EXPECT_LT(message.size(), 1000u) << "a message quotes a long line cut short";
    }
}

// Checks that resolving references, presets and templates copes with a large scene. There is no
// time limit in the code; a method whose cost grows with the square of the sections would show as
// a very slow test.
TEST(SceneLoaderTest, AHundredThousandSectionsLoad) {
    std::string text =
        "[!preset Caja:LoaderFixtureTarget]\nid = 7\n[@Caja]\n[:LoaderFixtureTarget]\n[Casa]\n";
    // Each turn of the loop writes four sections, two objects and two components, which makes the
    // 100000 of the test's name.
    constexpr int kCount = 25000;
    for (int i = 0; i < kCount; ++i) {
        const std::string n = std::to_string(i);
        // The objects form a ring: each refers to the next, and the remainder sends the last one,
        // 24999, back to 0. Nearly every reference therefore points to an object that is declared
        // later.
        text += "[Casa/C" + n + "]\n[:LoaderFixtureAll]\nobject = Casa/C" + std::to_string((i + 1) % kCount) +
                "\n[:LoaderFixtureTarget]\npreset = Caja\n[Casa/C" + n + "/P]\ntemplate = @Caja\n";
    }
    World w;
    Load(w, text);
    GameObject* last = w.Find("Casa/C" + std::to_string(kCount - 1));
    ASSERT_NE(last, nullptr);
    // The one reference in the ring that points backwards, across the whole scene.
    EXPECT_EQ(last->GetComponent<LoaderFixtureAll>()->object.Get(), w.Find("Casa/C0"));
    // This id can only come from the preset Caja, since the component's section has no value of
    // its own. The template of almost the same name, @Caja, is a separate thing.
    EXPECT_EQ(last->GetComponent<LoaderFixtureTarget>()->id, 7);
    // Counts direct children, so the objects named P, one level further down, are not included.
    // The cast makes both sides unsigned for the comparison.
    EXPECT_EQ(w.Find("Casa")->transform().Children().size(), static_cast<std::size_t>(kCount));
}
