// Records in scene data: a value made of named fields, {name: value, ...}, alone or as the rows of a
// list. They load by name over several lines, keep the fields they leave out, follow a template into
// its copies, show as objects in the dump, and a bad one names the field inside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/FieldJson.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::HasSubstr;

namespace {

// Two reflected types serve as fixtures, and the tests drive them through scene text, cloning and
// JSON. Each Reflect names its members once, and the loader, the dump and the JSON setter all work
// from that naming. Scenes are built in memory: AddSceneText stores the text under a name,
// LoadSceneNow builds it, and only then can objects be found by path. The last test feeds in
// malformed records and checks where the error points.
struct RecordFixtureRow {
    std::string name;
    std::vector<int> numbers;
    float weight = 1;
    Ref<GameObject> thing;
    int seen = 0;

    void Reflect(Reflector& r) {
        r.field("name", name);
        r.field("numbers", numbers);
        r.field("weight", weight);
        r.field("thing", thing);
        // Registered as state rather than as a field: it shows in the dump, but neither scene text
        // nor JSON may set it.
        r.state("seen", seen);
    }
};

class RecordFixtureTable : public Component {
  public:
    std::vector<RecordFixtureRow> rows;
    RecordFixtureRow single;
    std::string label;
    void Reflect(Reflector& r) override {
        r.field("rows", rows);
        r.field("single", single);
        r.field("label", label);
    }
};
// Makes the component known by the name that headers such as [Casa:RecordFixtureTable] use.
DESVELO_COMPONENT(RecordFixtureTable);

// Throws when the object or its component is missing, so a failed lookup ends the test with the
// path in its message instead of dereferencing null.
RecordFixtureTable& TableOn(World& w, const std::string& path) {
    GameObject* o = w.Find(path);
    if (!o || !o->GetComponent<RecordFixtureTable>()) throw std::runtime_error("no table on " + path);
    return *o->GetComponent<RecordFixtureTable>();
}

TEST(SceneRecordTest, RecordsLoadByNameKeepWhatTheyLeaveOutAndFollowATemplateIntoItsCopies) {
    World w;
    // The second row spans two lines, gives its fields in another order and quotes a comma, which
    // must not split the record. Cocina has no rows of its own, so all it holds comes from the
    // template.
    w.AddSceneText("T",
                   "[@Mesa]\n"
                   "[@Mesa/Pata]\n"
                   "[@Mesa:RecordFixtureTable]\n"
                   "rows = [\n"
                   "    {name: uno, numbers: [1, 2], weight: 0.5, thing: @Mesa/Pata},\n"
                   "    {weight: 3,\n"
                   "     name: \"dos, con coma\"},\n"
                   "    {}\n"
                   "]\n"
                   "single = {name: solo}\n"
                   "label = {0} días\n"
                   "[Cocina]\n"
                   "template = @Mesa\n");
    w.LoadSceneNow("T");
    RecordFixtureTable& t = TableOn(w, "Cocina");
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].name, "uno");
    EXPECT_EQ(t.rows[0].numbers, (std::vector<int>{1, 2}));
    // 0.5 is exact in binary, so plain equality is enough for the float.
    EXPECT_EQ(t.rows[0].weight, 0.5f);
    EXPECT_EQ(t.rows[0].thing.Get(), w.Find("Cocina/Pata")) << "the copy's own part, not the template's";
    EXPECT_EQ(t.rows[1].name, "dos, con coma");
    EXPECT_EQ(t.rows[1].weight, 3.0f);
    EXPECT_TRUE(t.rows[1].numbers.empty());
    EXPECT_EQ(t.rows[2].weight, 1.0f) << "an empty record keeps every default";
    EXPECT_EQ(t.single.name, "solo");
    EXPECT_EQ(t.single.weight, 1.0f);
    EXPECT_EQ(t.label, "{0} días") << "a text that starts with a brace is still a text";

    // A clone made at run time carries the rows too, its references pointing into itself.
    GameObject& copia = w.Instantiate(*w.Find("Cocina"), nullptr);
    RecordFixtureTable& c = *copia.GetComponent<RecordFixtureTable>();
    ASSERT_EQ(c.rows.size(), 3u);
    EXPECT_EQ(c.rows[1].name, "dos, con coma");
    // Being different from the original's part is not enough, so the next check also requires the
    // part to hang directly under the clone.
    EXPECT_NE(c.rows[0].thing.Get(), t.rows[0].thing.Get());
    EXPECT_EQ(c.rows[0].thing->transform().Parent(), &copia.transform());
}

TEST(SceneRecordTest, ARecordShowsInTheDumpAsAnObjectOfItsFieldsAndIsSetFromOne) {
    RecordFixtureRow row;
    row.name = "uno";
    row.numbers = {4};
    row.seen = 2;
    const nlohmann::json j = ToJson({&FieldTypeOf<RecordFixtureRow>(), &row});
    // Comparing whole objects also catches a missing or extra key. The unset reference shows as
    // null and the untouched weight as its default of 1.
    EXPECT_EQ(j, nlohmann::json::parse(R"({"name":"uno","numbers":[4],"weight":1.0,"thing":null,"seen":2})"));

    std::string error;
    // A resolver that refuses every reference. The JSON below names no objects, so it should play
    // no part in the results.
    const RefResolver none = [](std::string_view, const FieldType&, std::string& e) -> Object* {
        e = "no objects here";
        return nullptr;
    };
    // Only weight is given, so the assignment must merge into the row: 1 becomes 2.5 and the name
    // stays.
    ASSERT_TRUE(AssignFromJson({&FieldTypeOf<RecordFixtureRow>(), &row},
                               nlohmann::json::parse(R"({"weight":2.5})"), none, error))
        << error;
    EXPECT_EQ(row.weight, 2.5f);
    EXPECT_EQ(row.name, "uno");
    EXPECT_FALSE(AssignFromJson({&FieldTypeOf<RecordFixtureRow>(), &row},
                                nlohmann::json::parse(R"({"seen":5})"), none, error));
    EXPECT_THAT(error, HasSubstr("seen"));
    // The refused assignment must leave the old value, 2, in place.
    EXPECT_EQ(row.seen, 2);
}

TEST(SceneRecordTest, ABadRecordNamesTheFieldInsideIt) {
    // Each case pairs a faulty line with a fragment its error must contain. In [{name: a]} the
    // brackets balance in number but close in the wrong order, while [{name: a] has two opened and
    // one closed, so the two expect different messages.
    const struct {
        const char* what;
        const char* value;
        const char* says;
    } cases[] = {
        {"a field it does not have", "rows = [{name: a, colour: red}]", "'colour'"},
        {"a value of the wrong type", "rows = [{name: a, weight: mucho}]", "weight"},
        {"run-time state", "rows = [{seen: 3}]", "seen"},
        {"a field without its colon", "rows = [{name a}]", "name: value"},
        {"a field named twice", "rows = [{name: a, name: b}]", "twice"},
        {"closed with the wrong bracket", "rows = [{name: a]}", "'}'"},
        {"left open", "rows = [{name: a]", "unbalanced"},
        {"a list where a record goes", "rows = [[1, 2]]", "record"},
        {"a record where a number goes", "rows = [{numbers: [{name: x}]}]", "numbers"},
        {"a record for a text", "single = {name: {a: 1}}", "name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case keeps a failed load from affecting the next.
        World w;
        w.AddSceneText("Mala", std::string("[Casa]\n[Casa:RecordFixtureTable]\n") + c.value + "\n");
        try {
            w.LoadSceneNow("Mala");
            ADD_FAILURE() << "loaded without an error";
        } catch (const SceneDataError& e) {
            const std::string message = e.what();
            EXPECT_THAT(message, HasSubstr("Mala.scene:3:"));
            EXPECT_THAT(message, HasSubstr("'Casa'"));
            EXPECT_THAT(message, HasSubstr("'RecordFixtureTable'"));
            EXPECT_THAT(message, HasSubstr(c.says));
        } catch (const std::exception& e) {
            // Handlers are tried in order, so the specific one has to come before this general
            // one.
            ADD_FAILURE() << "not a SceneDataError: " << e.what();
        }
    }
}

}  // namespace
