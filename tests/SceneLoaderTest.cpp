// Scene files: values of every kind, object settings, references, and errors that say where they are.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::HasSubstr;

namespace {
using testsupport::TempDir;

enum class LoaderFixtureMode { A, B };

}  // namespace

template <>
struct platform::EnumNames<LoaderFixtureMode> {
    static inline const EnumInfo info{{{"A", 0}, {"B", 1}}};
};

namespace {

class LoaderFixtureTarget : public Component {
  public:
    int id = 0;
    void Reflect(Reflector& r) override { r.field("id", id); }
};
DESVELO_COMPONENT(LoaderFixtureTarget);

class LoaderFixtureAll : public Component {
  public:
    bool flag = false;
    int count = 0;
    float ratio = 0;
    std::string label;
    Vec2 aim;
    Vec3 offset;
    Quat turn;
    Color tint;
    LoaderFixtureMode mode = LoaderFixtureMode::A;
    Ref<GameObject> object;
    Ref<Transform> anchor;
    Ref<LoaderFixtureTarget> target;
    Ref<Component> anyComponent;
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<LoaderFixtureTarget>> targets;
    std::vector<float> weights;
    std::vector<int> counts;
    LayerMask mask;
    OperationBinding onPing;
    OperationBinding onPick;
    int runs = 0;
    int pings = 0;
    int picked = -1;

    // What Awake saw: the scene's values must be in place before the first creation call.
    int countSeenInAwake = -1;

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
        r.state("runs", runs);
        r.operation("Ping", &LoaderFixtureAll::Ping);
        r.operation("Pick", &LoaderFixtureAll::Pick);
    }
    void Ping() { ++pings; }
    void Pick(int i) { picked = i; }
    void Awake() override { countSeenInAwake = count; }
};
DESVELO_COMPONENT(LoaderFixtureAll);

World& Load(World& w, const std::string& text) {
    w.AddSceneText("T", text);
    w.LoadSceneNow("T");
    return w;
}

LoaderFixtureAll& AllOn(World& w, const std::string& path) {
    GameObject* o = w.Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    auto* c = o->GetComponent<LoaderFixtureAll>();
    if (!c) throw std::runtime_error("no LoaderFixtureAll on " + path);
    return *c;
}

void ExpectVec(Vec3 v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// Layer names outlive a scene; tests that name layers put the built-in names back.
struct LayerNamesReset {
    ~LayerNamesReset() { Layers::ResetNames(); }
};

TEST(SceneLoaderTest, ValuesOfEveryKindLoad) {
    World w;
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
    EXPECT_EQ(a.countSeenInAwake, -7);
    EXPECT_FLOAT_EQ(a.ratio, 2.5f);
    EXPECT_EQ(a.aim, Vec2(0.5f, -1));
    EXPECT_EQ(a.label, "Sala de estar");
    ExpectVec(a.offset, 1, 2.5f, -3);
    ExpectVec(a.turn * Vec3::Forward(), 1, 0, 0);  // 90 degrees of yaw turns forward to the right
    EXPECT_EQ(a.tint, Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(a.mode, LoaderFixtureMode::B);
    EXPECT_EQ(a.weights, (std::vector<float>{0.5f, 1.5f, -2}));
    EXPECT_EQ(a.counts, (std::vector<int>{3, 4}));
    EXPECT_TRUE(a.objects.empty());
    EXPECT_EQ(a.mask.bits, (1u << 0) | (1u << 4));
    EXPECT_TRUE(a.Enabled());

    const LoaderFixtureAll& b = AllOn(w, "Casa/Cocina");
    EXPECT_FLOAT_EQ(b.ratio, 3) << "a whole number fits a float field";
    EXPECT_EQ(b.label, "dice \"hola\"\ty\\n");
    EXPECT_FLOAT_EQ(b.tint.r, 1);
    EXPECT_FLOAT_EQ(b.tint.g, 128.f / 255.f);
    EXPECT_FLOAT_EQ(b.tint.b, 0);
    EXPECT_FLOAT_EQ(b.tint.a, 128.f / 255.f);
    EXPECT_EQ(b.mode, LoaderFixtureMode::A);
    EXPECT_EQ(b.mask, LayerMask::Everything());
    EXPECT_FALSE(b.Enabled());

    ASSERT_TRUE(a.onPing);
    EXPECT_TRUE(a.onPing.Invoke());
    EXPECT_EQ(b.pings, 1) << "the binding calls the operation on the component it names";
    EXPECT_EQ(a.pings, 0);
}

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
        World w;
        Load(w, std::string("[Casa]\n[Casa:LoaderFixtureAll]\nlabel = ") + c.written + "\n");
        EXPECT_EQ(AllOn(w, "Casa").label, c.loaded);
    }
}

TEST(SceneLoaderTest, ObjectSettingsApply) {
    World w;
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
    ExpectVec(casa->transform().Forward(), 1, 0, 0);
    ExpectVec(casa->transform().LocalScale(), 2, 2, 2);

    GameObject* puerta = w.Find("Casa/Puerta");
    ASSERT_NE(puerta, nullptr);
    EXPECT_EQ(puerta->Tag(), "Puerta principal");
    EXPECT_EQ(puerta->Layer(), 0);
    // Local to the parent: turned, scaled and moved with the house.
    ExpectVec(puerta->transform().Position(), 3, 0, 2);

    GameObject* apagada = w.Find("Apagada");
    ASSERT_NE(apagada, nullptr);
    EXPECT_FALSE(apagada->ActiveSelf());
    GameObject* hija = w.Find("Apagada/Hija");
    ASSERT_NE(hija, nullptr);
    EXPECT_TRUE(hija->ActiveSelf());
    EXPECT_FALSE(hija->ActiveInHierarchy());
    EXPECT_EQ(hija->GetComponent<LoaderFixtureAll>()->countSeenInAwake, -1) << "inactive: no Awake yet";

    // The same name under another parent is another object.
    ASSERT_NE(w.Find("Apagada/Puerta"), nullptr);
    EXPECT_EQ(w.Find("Apagada/Puerta")->Tag(), "Trasera");
    EXPECT_EQ(w.Find("Apagada/Puerta")->Layer(), 4) << "a built-in layer name";
}

TEST(SceneLoaderTest, LayersSectionNamesLayersForObjectsAndMasks) {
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
        EXPECT_EQ(AllOn(w, "Boton").mask.bits, (1u << 8) | (1u << 0) | (1u << 3));
    }
    {
        // Quoted like any other text value: the quotes are not part of the name.
        World w;
        EXPECT_NO_THROW(Load(w,
                             "[!layers]\n"
                             "9 = \"Puerta Trasera\"\n"
                             "[Puerta]\n"
                             "layer = \"Puerta Trasera\"\n"));
        EXPECT_EQ(Layers::LayerToName(9), "Puerta Trasera");
        ASSERT_NE(w.Find("Puerta"), nullptr);
        EXPECT_EQ(w.Find("Puerta")->Layer(), 9);
    }
}

TEST(SceneLoaderTest, ReferencesResolveToTheNamedObjectOrComponent) {
    World w;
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
    EXPECT_EQ(a.anchor.Get(), &cocina->transform());
    ASSERT_TRUE(a.target);
    EXPECT_EQ(a.target->id, 1) << "without an index: the first component of the type";
    auto* second = dynamic_cast<LoaderFixtureTarget*>(a.anyComponent.Get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id, 2);
    EXPECT_EQ(&second->gameObject(), casa);
    ASSERT_EQ(a.objects.size(), 3u);
    EXPECT_EQ(a.objects[0].Get(), cocina);
    EXPECT_EQ(a.objects[1].Get(), bala);
    EXPECT_EQ(a.objects[2].Get(), nullptr);
    std::vector<int> ids;
    for (const auto& t : a.targets)
        ids.push_back(t ? t->id : -1);
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 1}));

    const LoaderFixtureAll& b = AllOn(w, "Casa/Cocina");
    EXPECT_EQ(b.object.Get(), bala);
    EXPECT_EQ(b.anyComponent.Get(), &casa->transform());
    EXPECT_FALSE(b.target);

    // Templates load with their references but never go live.
    ASSERT_TRUE(bala->IsTemplate());
    EXPECT_FALSE(bala->ActiveInHierarchy());
    const LoaderFixtureAll& t = AllOn(w, "@Bala");
    EXPECT_EQ(t.countSeenInAwake, -1);
    EXPECT_EQ(t.object.Get(), w.Find("@Bala/Punta"));
    ASSERT_TRUE(t.target);
    EXPECT_EQ(t.target->id, 9);
    EXPECT_EQ(w.Find("Bala"), nullptr) << "a template is not a scene object";

    // A clone's references point into the clone, not back at the template.
    GameObject& copy = w.Instantiate(*bala, Vec3(0, 0, 0), Quat::Identity());
    Transform* punta = copy.transform().Find("Punta");
    ASSERT_NE(punta, nullptr);
    const auto* cloned = copy.GetComponent<LoaderFixtureAll>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->object.Get(), &punta->gameObject());
    EXPECT_EQ(cloned->target.Get(), punta->gameObject().GetComponent<LoaderFixtureTarget>());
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
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* object;
        const char* component;
        const char* field;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.AddSceneText("Mala", c.text);
        try {
            w.LoadSceneNow("Mala");
            ADD_FAILURE() << "loaded without an error";
        } catch (const SceneDataError& e) {
            const std::string message = e.what();
            EXPECT_THAT(message, HasSubstr("Mala.scene:" + std::to_string(c.line) + ":"));
            if (*c.object) {
                EXPECT_THAT(message, HasSubstr("'" + std::string(c.object) + "'"));
            }
            if (*c.component) {
                EXPECT_THAT(message, HasSubstr("'" + std::string(c.component) + "'"));
            }
            if (*c.field) {
                EXPECT_THAT(message, HasSubstr("'" + std::string(c.field) + "'"));
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a SceneDataError: " << e.what();
        }
    }
}

TEST(SceneLoaderTest, UnknownSceneThrowsNamingIt) {
    TempDir dir;
    World w;
    w.SetSceneDirectory(dir.path);
    EXPECT_FALSE(w.SceneExists("NoExiste"));
    auto expectNamed = [](auto&& load) {
        try {
            load();
            ADD_FAILURE() << "no error";
        } catch (const SceneDataError& e) {
            EXPECT_THAT(e.what(), HasSubstr("NoExiste"));
        }
    };
    expectNamed([&] { w.LoadSceneNow("NoExiste"); });
    expectNamed([&] { w.LoadScene("NoExiste"); });
    expectNamed([&] { w.LoadSceneAsync("NoExiste"); });
}

TEST(SceneLoaderTest, NamesThatLeaveTheScenesFolderAreRefused) {
    TempDir dir;
    dir.Write("escenas/Bien.scene", "[Dentro]\n");
    dir.Write("escenas/sub/Hondo.scene", "[Fuera]\n");
    dir.Write("Fuera.scene", "[Fuera]\n");
    World w;
    w.SetSceneDirectory(dir.path / "escenas");
    ASSERT_TRUE(w.SceneExists("Bien"));
    w.LoadSceneNow("Bien");
    ASSERT_NE(w.Find("Dentro"), nullptr) << "the folder itself is read";

    const std::string names[] = {
        "../Fuera", "sub/Hondo", (dir.path / "Fuera").string(), "..", "./Bien", "sub/../Bien", "Bien/", ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(w.SceneExists(name));
        EXPECT_THROW(w.LoadSceneNow(name), SceneDataError);
        EXPECT_THROW(w.LoadScene(name), SceneDataError);
        EXPECT_THROW(w.LoadSceneAsync(name), SceneDataError);
        EXPECT_EQ(w.Find("Fuera"), nullptr);
    }
}

}  // namespace

// ---------------------------------------------------------------- includes and objects built from templates

namespace {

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
    ASSERT_NE(w.Find("Casa/Cama1/Colchon/Almohada"), nullptr);
    ASSERT_NE(w.Find("Casa/Cama2/Colchon/Almohada"), nullptr);
    ExpectVec(w.Find("Casa/Cama1")->transform().Position(), 3, 0, 0);
    ExpectVec(w.Find("Casa/Cama1/Colchon")->transform().Position(), 3, 0.5f, 0);

    // One component each, not the template's plus the instance's, with the instance's value winning.
    std::vector<LoaderFixtureAll*> all;
    w.Find("Casa/Cama1")->GetComponents(all);
    EXPECT_EQ(all.size(), 1u);
    LoaderFixtureAll& first = AllOn(w, "Casa/Cama1");
    EXPECT_EQ(first.count, 5);
    EXPECT_EQ(first.label, "cama");
    EXPECT_EQ(AllOn(w, "Casa/Cama2").count, 1);
    EXPECT_EQ(w.Find("Casa/Cama1/Colchon/Almohada")->GetComponent<LoaderFixtureTarget>()->id, 80);
    EXPECT_EQ(w.Find("Casa/Cama2/Colchon/Almohada")->GetComponent<LoaderFixtureTarget>()->id, 8);

    // The template's references point into each instance, not at the template.
    EXPECT_EQ(first.object.Get(), w.Find("Casa/Cama1/Colchon"));
    ASSERT_EQ(first.targets.size(), 2u);
    EXPECT_EQ(first.targets[1].Get(),
              w.Find("Casa/Cama1/Colchon/Almohada")->GetComponent<LoaderFixtureTarget>());
    EXPECT_EQ(AllOn(w, "Casa/Cama2").object.Get(), w.Find("Casa/Cama2/Colchon"));
}

TEST(SceneLoaderTest, IncludesBringInTheTemplatesOfAnotherScene) {
    World w;
    w.AddSceneText("Muebles", std::string(kBedTemplate) + "[Suelto]\n[!layers]\n12 = Nunca\n");
    Load(w, "[!include Muebles]\n[Casa]\ntemplate = @Cama\n");
    ASSERT_NE(w.Find("Casa/Colchon/Almohada"), nullptr);
    EXPECT_EQ(w.Find("Suelto"), nullptr) << "only templates come with an include";
    EXPECT_EQ(AllOn(w, "Casa").object.Get(), w.Find("Casa/Colchon"));
}

TEST(SceneLoaderTest, IncludesAndTemplatesReportWhereTheyWentWrong) {
    struct Case {
        const char* what;
        std::string text;
        std::string where;  // file and line
        std::string detail;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.AddSceneText("Muebles", kBedTemplate);
        w.AddSceneText("Rota", "[@Rota]\n[@Rota:LoaderFixtureAll]\ncount = mucho\n");
        try {
            Load(w, c.text);
            ADD_FAILURE() << "loaded without an error";
        } catch (const SceneDataError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.where));
            EXPECT_THAT(e.what(), HasSubstr(c.detail));
        }
    }
}

TEST(SceneLoaderTest, ABindingWithAnArgumentPassesItWhateverTheWidgetSends) {
    World w;
    Load(w,
         "[Casa]\n[Casa:LoaderFixtureAll]\nonPick = Casa:LoaderFixtureAll.Pick(2)\n"
         "[Otra]\n[Otra:LoaderFixtureAll]\nonPick = Casa:LoaderFixtureAll.Pick\n");
    LoaderFixtureAll& casa = AllOn(w, "Casa");
    ASSERT_TRUE(casa.onPick.Invoke());
    EXPECT_EQ(casa.picked, 2);
    casa.onPick.Invoke(7.f);
    EXPECT_EQ(casa.picked, 2) << "the fixed argument wins over the widget's value";
    AllOn(w, "Otra").onPick.Invoke(7.f);
    EXPECT_EQ(casa.picked, 7) << "without one, the widget's value goes through";
}
