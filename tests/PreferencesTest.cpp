/*
 * Checks a persistent store of int and float preferences from two sides: through its get and set
 * calls, and through the bytes and file names it leaves in a folder. The usual path is set, Save,
 * then a second instance on the same path, because only a fresh instance shows what reached the
 * disk. Later tests damage the file, put a folder, pipe or link in its place, deny access to it,
 * cap the file size or kill a saving child process. Opening a store can itself move or delete
 * files, so several tests inspect the folder straight after construction, before saving.
 */
#include "platform/core/Preferences.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using platform::Log;
using platform::LogLevel;
using platform::Preferences;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string, the same as an empty file, so tests that care about the difference also check existence
// or the folder listing.
std::string ReadRaw(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the whole content. The string's length decides what is written, so embedded NUL bytes
// in the damaged samples reach the disk. The parent folder must already exist.
void WriteRaw(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sorted because directory iteration has no defined order. Comparing the full list, not just one
// name, also catches stray temporaries and unexpected copies. Subfolders are listed but not
// entered.
std::vector<std::string> FolderContents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// (key, isFloat, int, float bits): a float compares by its bits so -0 and 0 differ.
using Flat = std::vector<std::tuple<std::string, bool, int, std::uint32_t>>;
// Keeps the order Entries() gives, so two flattened stores are equal only if keys, types, values
// and order all match. Comparing bits also lets a NaN equal itself, which a float comparison would
// not.
Flat Flatten(const Preferences& prefs) {
    Flat flat;
    for (const auto& e : prefs.Entries()) {
        flat.emplace_back(e.key, e.isFloat, e.intValue, std::bit_cast<std::uint32_t>(e.floatValue));
    }
    return flat;
}

// Every test gets its own folder and its own log capture.
class PreferencesTest : public ::testing::Test {
  protected:
    // mkdtemp overwrites the six X characters in place, so it needs a writable string; afterwards
    // pattern holds the real folder name.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "desvelo-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "prefs.json";
        // The sink captures this fixture, so it must be taken out again before the fixture is
        // destroyed.
        previousSink_ = Log::SetSink([this](LogLevel level, std::string_view message) {
            // Info messages are dropped, so an empty logged_ means no complaint was made, and its
            // size counts complaints only.
            if (level != LogLevel::Info) logged_.emplace_back(message);
        });
    }
    // The sink goes back first, since the one installed by SetUp points into this object. The
    // error_code overload keeps a failed cleanup from throwing out of the teardown.
    void TearDown() override {
        Log::SetSink(std::move(previousSink_));
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    fs::path file_;
    // Collects across all stores a test opens, so tests that reopen a file clear it first when
    // they want to judge the second opening alone.
    std::vector<std::string> logged_;
    Log::Sink previousSink_;
};

TEST_F(PreferencesTest, ValuesPersistAcrossInstances) {
    {
        Preferences prefs(file_);
        prefs.SetInt("dificultadJuego", 3);
        prefs.SetInt("minimo", INT_MIN);
        prefs.SetInt("maximo", INT_MAX);
        prefs.SetFloat("sensibilidadCamara", 150.f);
        prefs.SetInt("Logro_Dificil", 1);
        ASSERT_TRUE(prefs.Save());
    }
    {
        Preferences prefs(file_);
        EXPECT_EQ(prefs.GetInt("dificultadJuego", 1), 3);
        EXPECT_EQ(prefs.GetInt("minimo"), INT_MIN);
        EXPECT_EQ(prefs.GetInt("maximo"), INT_MAX);
        EXPECT_EQ(prefs.GetFloat("sensibilidadCamara"), 150.f);
        EXPECT_TRUE(prefs.HasKey("Logro_Dificil"));

        prefs.DeleteKey("Logro_Dificil");
        // Deleting a key that was never set must be a silent no-op; the final check on logged_
        // covers it.
        prefs.DeleteKey("nunca_existio");
        prefs.SetFloat("dificultadJuego", 2.75f);  // an int replaced by a float changes type
        ASSERT_TRUE(prefs.Save());
    }
    Preferences prefs(file_);
    EXPECT_FALSE(prefs.HasKey("Logro_Dificil"));
    EXPECT_EQ(prefs.GetInt("Logro_Dificil", 0), 0);
    EXPECT_EQ(prefs.GetFloat("dificultadJuego"), 2.75f);
    // The stored 2.75 is cut to 2 when read as an int; the stored value itself stays a float, as
    // the entry below confirms.
    EXPECT_EQ(prefs.GetInt("dificultadJuego"), 2);
    const auto entries = prefs.Entries();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [](const auto& e) { return e.key == "dificultadJuego"; });
    ASSERT_NE(it, entries.end());
    EXPECT_TRUE(it->isFloat);
    // Five keys were set, one was deleted and one only changed type, which leaves four.
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_TRUE(logged_.empty());
}

TEST_F(PreferencesTest, FloatsRoundTripBitForBit) {
    // Besides the limits, 16777217 is 2^24 + 1, which a float cannot hold: the literal is already
    // 16777216 before it is stored, and that is the value that must come back.
    std::vector<float> values = {0.1f,
                                 -0.f,
                                 0.f,
                                 1.f / 3.f,
                                 150.f,
                                 16777217.f,
                                 1e38f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    // Arbitrary bit patterns reach the awkward cases (long mantissas, subnormals) a list would miss.
    std::mt19937 random(12345);
    // The fixed seed gives the same 20000 patterns on each run, so a failing index can be
    // reproduced.
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));

    {
        Preferences prefs(file_);
        for (std::size_t i = 0; i < values.size(); ++i)
            prefs.SetFloat("f" + std::to_string(i), values[i]);
        ASSERT_TRUE(prefs.Save());
    }
    Preferences prefs(file_);
    // The streamed front() is evaluated only when the assertion fails, and then logged_ has at
    // least one element.
    ASSERT_TRUE(logged_.empty()) << logged_.front();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The unusual default makes a lost key show up as a mismatch instead of passing for a
        // stored zero.
        const float read = prefs.GetFloat("f" + std::to_string(i), 12345.f);
        // For a NaN only the fact that it is one must survive; its sign and payload bits are not
        // compared.
        if (std::isnan(values[i])) {
            EXPECT_TRUE(std::isnan(read)) << i;
        } else {
            // Bits are compared because -0 == 0 is true for floats, so a lost sign would go
            // unnoticed.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(values[i]))
                << i << ": wrote " << values[i] << ", read " << read;
        }
    }
}

TEST_F(PreferencesTest, AbsentKeysGiveDefaultsAndNothingIsWrittenUntilSave) {
    Preferences prefs(file_);
    EXPECT_TRUE(prefs.Entries().empty());
    EXPECT_FALSE(prefs.HasKey("dificultadJuego"));
    EXPECT_EQ(prefs.GetInt("dificultadJuego", 1), 1);
    // Without an explicit default, an absent int reads as 0.
    EXPECT_EQ(prefs.GetInt("dificultadJuego"), 0);
    EXPECT_EQ(prefs.GetFloat("sensibilidadCamara", 150.f), 150.f);

    prefs.SetInt("Clave", 5);
    EXPECT_FALSE(prefs.HasKey("clave"));  // keys are case-sensitive
    EXPECT_EQ(prefs.GetInt("clave", -1), -1);
    EXPECT_EQ(prefs.GetFloat("Clave"), 5.f);  // an int reads as a float
    // SetInt above changed memory only; the file appears no earlier than the first Save.
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(logged_.empty());
}

TEST_F(PreferencesTest, FloatReadAsIntTruncatesAndSaturates) {
    struct Case {
        float stored;
        int expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Both edges of the int range are covered. -2147483648 is exactly INT_MIN and fits, while
    // 2147483648 is one past INT_MAX and must clamp. INT_MAX itself has no float form, so the
    // clamp cannot be tested by storing it. NaN has no nearest int and yields the caller's
    // default, 42 here.
    const Case cases[] = {{2.9f, 2},
                          {-2.9f, -2},
                          {0.99f, 0},
                          {-0.f, 0},
                          {1e20f, INT_MAX},
                          {-1e20f, INT_MIN},
                          {-2147483648.f, INT_MIN},
                          {2147483648.f, INT_MAX},
                          {inf, INT_MAX},
                          {-inf, INT_MIN},
                          {std::numeric_limits<float>::quiet_NaN(), 42}};
    Preferences prefs(file_);
    for (const auto& c : cases) {
        // The same key is overwritten for each case, so every read sees the value just stored.
        prefs.SetFloat("k", c.stored);
        EXPECT_EQ(prefs.GetInt("k", 42), c.expected) << c.stored;
    }
}

TEST_F(PreferencesTest, AnyUtf8KeyRoundTripsAndEntriesAreSorted) {
    // The key with a NUL inside is given its length, 3 + 1 + 6 = 10 bytes; built from the bare
    // literal it would stop at "nul".
    const std::vector<std::string> keys = {"",
                                           "ñandú",
                                           "日本語",
                                           "🎃",
                                           "comilla\"barra\\",
                                           "salto\nde línea",
                                           std::string("nul\0dentro", 10),
                                           "Clave",
                                           "clave",
                                           "\x7f"};
    {
        Preferences prefs(file_);
        // Values start at 100 so that none equals 0, the default a missing key would return.
        for (std::size_t i = 0; i < keys.size(); ++i)
            prefs.SetInt(keys[i], static_cast<int>(i) + 100);
        ASSERT_TRUE(prefs.Save());
    }
    Preferences prefs(file_);
    ASSERT_TRUE(logged_.empty()) << logged_.front();
    std::vector<std::string> sorted = keys;
    // std::string orders by unsigned byte, so "Clave" (0x43) comes before "clave" (0x63), and keys
    // starting with multi-byte characters come after all the ASCII ones. Entries() must list in
    // this same order.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> listed;
    for (const auto& e : prefs.Entries())
        listed.push_back(e.key);
    EXPECT_EQ(listed, sorted);
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(prefs.GetInt(keys[i]), static_cast<int>(i) + 100);
}

TEST_F(PreferencesTest, KeyThatIsNotUtf8IsRefusedAndTheStoreStillSaves) {
    // Each sample breaks UTF-8 in its own way: a byte that can never occur, a sequence cut short,
    // then the three cases named beside them.
    const std::string badKeys[] = {"\xff", "trunc\xc3", "\xed\xa0\x80" /* surrogate */,
                                   "\xc0\xaf" /* overlong */, "\xf4\x90\x80\x80" /* past U+10FFFF */};
    Preferences prefs(file_);
    for (const auto& key : badKeys) {
        prefs.SetInt(key, 1);
        prefs.SetFloat(key, 1.f);
        EXPECT_FALSE(prefs.HasKey(key));
    }
    // Each refused set logs one line: two calls for each of five keys makes ten. HasKey on a bad
    // key adds none.
    EXPECT_EQ(logged_.size(), 2 * std::size(badKeys));
    // A refused key must leave nothing behind that would make a later Save fail.
    prefs.SetInt("bueno", 1);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Preferences(file_).GetInt("bueno"), 1);
}

TEST_F(PreferencesTest, FileIsTypedSortedJsonAndAHandWrittenOneLoads) {
    {
        Preferences prefs(file_);
        // Inserted in reverse alphabetical order, so the order found in the text below can only
        // come from sorting.
        prefs.SetInt("zeta", 3);
        prefs.SetFloat("alfa", 150.f);
        prefs.SetInt("medio", -7);
        ASSERT_TRUE(prefs.Save());
    }
    const std::string text = ReadRaw(file_);
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json.at("version"), 1);
    // Comparing with the whole object also shows that an entry holds nothing besides its single
    // type member.
    EXPECT_EQ(json.at("values").at("zeta"), nlohmann::json({{"int", 3}}));
    EXPECT_EQ(json.at("values").at("medio"), nlohmann::json({{"int", -7}}));
    EXPECT_TRUE(json.at("values").at("alfa").at("float").is_number_float());
    // Searching the raw text pins what parsing hides: the spacing, and that a whole float is
    // written as 150.0 and not 150.
    EXPECT_NE(text.find("\"alfa\": {\"float\": 150.0}"), std::string::npos) << text;
    EXPECT_LT(text.find("alfa"), text.find("medio"));
    EXPECT_LT(text.find("medio"), text.find("zeta"));

    // Written by hand without spaces and with 150 as a plain integer under "float", which must
    // load as a float. JSON has no number for infinity, so it travels as a string.
    WriteRaw(file_,
             R"({"version":1,"values":{"dificultadJuego":{"int":3},"sensibilidadCamara":{"float":150},)"
             R"("x":{"float":"-Infinity"}}})");
    Preferences prefs(file_);
    EXPECT_EQ(prefs.GetInt("dificultadJuego"), 3);
    EXPECT_EQ(prefs.GetFloat("sensibilidadCamara"), 150.f);
    EXPECT_EQ(prefs.GetFloat("x"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(logged_.empty());
}

struct CorruptCase {
    // Also becomes the suffix of the generated test name, where GoogleTest accepts only letters,
    // digits and underscores, and it must be unique within its suite.
    const char* name;
    // A std::string so that samples can contain NUL bytes. One suite treats it as the entire file,
    // the other as the value of a single entry.
    std::string content;
};
// Test logs name the case, not its bytes.
void PrintTo(const CorruptCase& c, std::ostream* out) {
    *out << c.name;
}

// Joins the folder and log fixture to a parameter, so each sample runs as a separate test in a
// folder of its own.
class CorruptFileTest : public PreferencesTest, public ::testing::WithParamInterface<CorruptCase> {};

// A file we cannot trust gives defaults, is kept for a human to look at, says so once, and is
// replaced by the next save.
TEST_P(CorruptFileTest, GivesDefaultsIsKeptAsideAndTheNextSaveIsGood) {
    const std::string& content = GetParam().content;
    WriteRaw(file_, content);
    {
        // Constructing the store is what moves the bad file aside; the checks up to the first Save
        // look at the result of that alone.
        Preferences prefs(file_);
        EXPECT_EQ(prefs.GetInt("dificultadJuego", 1), 1);
        EXPECT_TRUE(prefs.Entries().empty());
        // Has to be an ASSERT, as the lines below index logged_[0].
        ASSERT_EQ(logged_.size(), 1u);
        EXPECT_NE(logged_[0].find(file_.string()), std::string::npos) << logged_[0];
        // The samples include raw line breaks, and none of them may split the message.
        EXPECT_EQ(logged_[0].find('\n'), std::string::npos);

        // The number is 1 because the folder starts without earlier copies.
        const fs::path kept = dir_ / "prefs.json.corrupt-1";
        EXPECT_FALSE(fs::exists(file_));
        EXPECT_EQ(ReadRaw(kept), content);

        prefs.SetInt("dificultadJuego", 2);
        ASSERT_TRUE(prefs.Save());
        // Checked again after saving, since the new file must not overwrite the copy that was set
        // aside.
        EXPECT_EQ(ReadRaw(kept), content);
    }
    logged_.clear();
    Preferences reopened(file_);
    EXPECT_EQ(reopened.GetInt("dificultadJuego", 1), 2);
    EXPECT_TRUE(logged_.empty());
}

// A valid store with one int and one float. Some damaged samples are made by cutting it or adding
// to it, so the damage is their only difference from a loadable file; other tests compare against
// it to show a file was not touched.
const std::string kGoodStore = R"({"version":1,"values":{"dificultadJuego":{"int":3},"s":{"float":1.5}}})";

// Takes a complete "key":value pair and places it after one good entry.
std::string WithEntry(const std::string& entry) {
    return R"({"version":1,"values":{"dificultadJuego":{"int":3},)" + entry + "}}";
}

// Damage to the file's own shape: nothing in it can be trusted.
INSTANTIATE_TEST_SUITE_P(
    Preferences, CorruptFileTest,
    ::testing::Values(CorruptCase{"Garbage", std::string("\x89PNG\r\n\x1a\n\0\0\xff garbage", 20)},
                      CorruptCase{"Empty", ""},
                      CorruptCase{"Truncated", kGoodStore.substr(0, kGoodStore.size() / 2)},
                      CorruptCase{"TrailingJunk", kGoodStore + "}"}, CorruptCase{"ArrayAtTop", "[1,2,3]"},
                      CorruptCase{"NullAtTop", "null"},
                      CorruptCase{"ValuesNotObject", R"({"version":1,"values":[]})"},
                      CorruptCase{"NoValues", R"({"version":1})"},
                      CorruptCase{"NoVersion", R"({"values":{"dificultadJuego":{"int":3}}})"},
                      CorruptCase{"FutureVersion", R"({"version":2,"values":{"dificultadJuego":{"int":3}}})"},
                      CorruptCase{"UnknownMember", R"({"version":1,"values":{},"extra":0})"},
                      CorruptCase{"KeyNotUtf8", WithEntry("\"\xff\":{\"int\":1}")},
                      CorruptCase{"DeepNesting", std::string(100000, '[')}),
    [](const auto& param) { return std::string(param.param.name); });

// Good values around one bad one: every key a player would miss, achievements included.
std::string AroundBadValue(const std::string& bad) {
    // A good entry follows the bad one, so loading has to carry on past it. With bad as 150 the
    // middle reads "sensibilidadCamara":150, valid JSON that lacks the type object.
    return R"({"version":1,"values":{"Logro_Dificil":{"int":1},"dificultadJuego":{"int":3},)"
           R"("sensibilidadCamara":)" +
           bad + R"(,"volumen":{"float":0.5}}})";
}

// Takes the same parameter type as CorruptFileTest but needs its own suite, because here the file
// must stay in place and the other keys must load.
class BadValueTest : public PreferencesTest, public ::testing::WithParamInterface<CorruptCase> {};

// One value we cannot use costs that key only: it reads as absent, the file stays where it is, and
// the next save writes the store without it.
TEST_P(BadValueTest, OnlyThatKeyIsAbsentAndTheNextSaveLeavesItOut) {
    const std::string content = AroundBadValue(GetParam().content);
    WriteRaw(file_, content);
    const auto expectGoodKeys = [](const Preferences& prefs) {
        EXPECT_EQ(prefs.GetInt("Logro_Dificil"), 1);
        EXPECT_EQ(prefs.GetInt("dificultadJuego", 1), 3);
        EXPECT_EQ(prefs.GetFloat("volumen"), 0.5f);
        // Four entries are in the file; the bad one must not be listed in any form.
        EXPECT_EQ(prefs.Entries().size(), 3u);
    };
    {
        Preferences prefs(file_);
        EXPECT_FALSE(prefs.HasKey("sensibilidadCamara"));
        EXPECT_EQ(prefs.GetFloat("sensibilidadCamara", 150.f), 150.f);
        expectGoodKeys(prefs);
        ASSERT_EQ(logged_.size(), 1u);
        EXPECT_NE(logged_[0].find(file_.string()), std::string::npos) << logged_[0];
        // The message has to name the key in quotes, since nothing else tells which value was
        // lost.
        EXPECT_NE(logged_[0].find("\"sensibilidadCamara\""), std::string::npos) << logged_[0];
        EXPECT_EQ(logged_[0].find('\n'), std::string::npos);
        EXPECT_EQ(FolderContents(dir_), std::vector<std::string>{"prefs.json"});
        // Opening must not rewrite the file: until a Save, the bad value is still there to be
        // repaired by hand.
        EXPECT_EQ(ReadRaw(file_), content);

        prefs.SetInt("idiomaJuego", 1);
        ASSERT_TRUE(prefs.Save());
    }
    // Parsed as raw JSON, because the store would report a bad entry as absent even if Save had
    // written it back.
    EXPECT_EQ(nlohmann::json::parse(ReadRaw(file_)).at("values").count("sensibilidadCamara"), 0u);
    logged_.clear();
    Preferences reopened(file_);
    EXPECT_TRUE(logged_.empty());
    EXPECT_EQ(reopened.GetInt("idiomaJuego"), 1);
    EXPECT_FALSE(reopened.HasKey("sensibilidadCamara"));
}

// The samples sit near the limits: 2147483648 is INT_MAX + 1, -2147483649 is INT_MIN - 1, and
// -1e39 fits a double but not a float. 150.0 under "int" is refused, although 150 under "float" is
// accepted. An entry needs exactly one known type, so two types and none both fail.
INSTANTIATE_TEST_SUITE_P(
    Preferences, BadValueTest,
    ::testing::Values(
        CorruptCase{"FloatOutOfRange", R"({"float":1e300})"},
        CorruptCase{"NegativeFloatOutOfRange", R"({"float":-1e39})"},
        CorruptCase{"TextInFloat", R"({"float":"abc"})"}, CorruptCase{"BoolInFloat", R"({"float":false})"},
        CorruptCase{"FractionInInt", R"({"int":2.5})"}, CorruptCase{"WholeFloatInInt", R"({"int":150.0})"},
        CorruptCase{"IntTooLarge", R"({"int":2147483648})"},
        CorruptCase{"IntTooSmall", R"({"int":-2147483649})"}, CorruptCase{"BoolInInt", R"({"int":true})"},
        CorruptCase{"TextInInt", R"({"int":"150"})"}, CorruptCase{"NullInInt", R"({"int":null})"},
        CorruptCase{"ArrayInInt", R"({"int":[150]})"}, CorruptCase{"BareNumberEntry", "150"},
        CorruptCase{"NullEntry", "null"}, CorruptCase{"TwoTypes", R"({"int":1,"float":1.0})"},
        CorruptCase{"TextType", R"({"string":"hola"})"}, CorruptCase{"EmptyEntry", "{}"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PreferencesTest, SeveralBadValuesAreReportedInOneLine) {
    WriteRaw(file_, R"({"version":1,"values":{"a":{"int":2.5},"b":{"int":1},"c":{"float":1e300}}})");
    Preferences prefs(file_);
    EXPECT_EQ(prefs.GetInt("b"), 1);
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_FALSE(prefs.HasKey("c"));
    // Two values are lost but one line reports them, and it must name both.
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("\"a\""), std::string::npos) << logged_[0];
    EXPECT_NE(logged_[0].find("\"c\""), std::string::npos) << logged_[0];
}

// A phone whose file keeps breaking must not fill up with copies: the newest few stay, the oldest
// go, and none is ever written over.
TEST_F(PreferencesTest, OnlyTheNewestUnusableFilesAreKept) {
    // Must match the number of copies the store keeps, or the expected list below drifts from the
    // real folder.
    constexpr std::size_t kKept = 3;
    WriteRaw(dir_ / "prefs.json.corrupt-1", "de un arranque anterior");
    // Shares the prefix but has no number after it, so it must be neither counted nor deleted.
    WriteRaw(dir_ / "prefs.json.corrupt-notas", "not one of ours");
    // A model of what should survive, oldest first. It starts with the copy left over from before,
    // which counts towards the limit like the others.
    std::vector<std::pair<std::string, std::string>> kept = {
        {"prefs.json.corrupt-1", "de un arranque anterior"}};
    for (int i = 1; i <= 8; ++i) {
        const std::string content = "roto " + std::to_string(i);
        WriteRaw(file_, content);
        { Preferences prefs(file_); }
        // Number 1 is taken, so round i produces copy i + 1. Round 3 adds copy 4, making four, and
        // copy 1 is dropped; after round 8 copies 7, 8 and 9 remain.
        kept.emplace_back("prefs.json.corrupt-" + std::to_string(i + 1), content);
        if (kept.size() > kKept) kept.erase(kept.begin());

        // prefs.json itself is not expected, because each opening has just moved it aside and
        // nothing was saved.
        std::vector<std::string> expected = {"prefs.json.corrupt-notas"};
        for (const auto& [name, bytes] : kept) {
            expected.push_back(name);
            EXPECT_EQ(ReadRaw(dir_ / name), bytes) << "after " << i;
        }
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(FolderContents(dir_), expected) << "after " << i;
    }
    // One line for each broken file; removing old copies is not reported.
    EXPECT_EQ(logged_.size(), 8u);
}

// Opens the pipe's writing end if `read` is still blocked on it after a while, so that it returns.
// True when that was needed: the game would have hung.
template <class Read>
bool HangsOnPipe(const fs::path& pipe, Read&& read) {
    // Fulfilled once read() returns, which lets the watcher finish early. read must not throw, as
    // unwinding past a thread that was not joined ends the process.
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    bool hung = false;
    std::thread watch([&] {
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
        // Written by the watcher and read only after join(), so it needs no lock.
        hung = true;
        // O_NONBLOCK makes this open fail at once if no reader is waiting, so the watcher cannot
        // get stuck itself. Opening and closing the writing end lets a blocked reader continue and
        // see end of file.
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    read();
    // Must come before join(), or each healthy call would sit out the full ten seconds.
    finished.set_value();
    watch.join();
    return hung;
}

// A folder or a pipe where the file belongs was never a store: it goes aside like a broken file, the
// game starts at once, and the next save puts a real file in its place.
TEST_F(PreferencesTest, PathThatIsNotAFileIsKeptAsideToo) {
    // Each entry pairs a label with a function that creates the odd object at the given path and
    // reports success.
    const std::pair<const char*, bool (*)(const fs::path&)> kinds[] = {
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }},
        {"pipe", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        // The previous round left a regular file here and a copy numbered 1. Both go, so the
        // numbering starts again; remove_all also handles a copy that is a folder.
        fs::remove_all(file_);
        fs::remove_all(dir_ / "prefs.json.corrupt-1");
        logged_.clear();
        ASSERT_TRUE(make(file_));
        // Lets the store be constructed inside the lambda and still be used after it.
        std::optional<Preferences> prefs;
        ASSERT_FALSE(HangsOnPipe(file_, [&] { prefs.emplace(file_); }))
            << "opening the store waited on the pipe";
        EXPECT_TRUE(prefs->Entries().empty());
        EXPECT_EQ(logged_.size(), 1u);
        // Only the type is examined. Opening the kept pipe to look inside could block the test.
        const auto kept = fs::symlink_status(dir_ / "prefs.json.corrupt-1").type();
        // The string_view makes this a comparison of text and not of pointers.
        EXPECT_EQ(kept, std::string_view(kind) == "folder" ? fs::file_type::directory : fs::file_type::fifo);
        prefs->SetInt("a", 1);
        EXPECT_TRUE(prefs->Save());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
        EXPECT_EQ(Preferences(file_).GetInt("a"), 1);
    }
}

// A link where the file belongs may be the player's own arrangement: it is not followed, not moved
// and not replaced. This run plays on defaults and saves nothing.
TEST_F(PreferencesTest, LinkInPlaceOfTheFileIsLeftAloneAndNeverWritten) {
    const fs::path elsewhere = dir_ / "otro" / "prefs.json";
    fs::create_directories(elsewhere.parent_path());
    WriteRaw(elsewhere, kGoodStore);
    // The first target is a loadable store, so following the link would show up as entries. The
    // second would show up as a newly created file.
    const std::pair<const char*, fs::path> targets[] = {{"to a store", elsewhere},
                                                        {"dangling", dir_ / "nada"}};
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(name);
        // Removes the link itself and not what it points at, so the next round can reuse the path.
        fs::remove(file_);
        logged_.clear();
        fs::create_symlink(target, file_);
        {
            Preferences prefs(file_);
            EXPECT_TRUE(prefs.Entries().empty());
            ASSERT_EQ(logged_.size(), 1u);
            EXPECT_NE(logged_[0].find("symbolic link"), std::string::npos) << logged_[0];
            prefs.SetInt("dificultadJuego", 0);
            EXPECT_FALSE(prefs.Save());
            // The refusal was reported on opening; the failed Save must not repeat it.
            EXPECT_EQ(logged_.size(), 1u);
        }
        EXPECT_TRUE(fs::is_symlink(file_));
        EXPECT_EQ(fs::read_symlink(file_), target);
        EXPECT_FALSE(fs::exists(dir_ / "nada"));
        EXPECT_EQ(ReadRaw(elsewhere), kGoodStore);
        // symlink_status does not follow links, so a dangling link moved to this name would still
        // be found. A plain exists() would follow it and answer false.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "prefs.json.corrupt-1")));
    }
}

// A link put in place while the game runs is replaced by the save like any file; what it pointed at
// is never written.
TEST_F(PreferencesTest, SaveReplacesALinkAndNeverWritesThroughIt) {
    const fs::path elsewhere = dir_ / "otro.json";
    WriteRaw(elsewhere, "not to be touched");
    // Opened while the path is still empty, so the store is free to save. Opening it after the
    // link was made would put it in the refusing state tested above.
    Preferences prefs(file_);
    fs::create_symlink(elsewhere, file_);
    prefs.SetInt("dificultadJuego", 2);
    ASSERT_TRUE(prefs.Save());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
    EXPECT_EQ(ReadRaw(elsewhere), "not to be touched");
    EXPECT_EQ(Preferences(file_).GetInt("dificultadJuego"), 2);
}

// What a store saw when opened, changed and saved by a process that cannot read its file.
struct Outcome {
    // The struct crosses from child to parent as raw bytes, so its fields must stay plain values;
    // a string or pointer would mean nothing in the other process.
    std::size_t entries;
    bool saved;
    std::size_t logLines;
};

// A good file we are not allowed to read is not broken: it stays as it is, untouched by any save of
// this run, and the game plays on defaults.
TEST_F(PreferencesTest, FileThatCannotBeOpenedIsLeftInPlaceAndNeverWritten) {
    WriteRaw(file_, kGoodStore);
    // Someone else must be able to reach the folder (it would be the player's own on a phone).
    fs::permissions(dir_, fs::perms::all);
    // The copy under test is complete and valid, so any loss can only come from the missing
    // permission.
    fs::permissions(file_, fs::perms::none);

    // Root reads anything, so the store is opened by a child that gives root up first.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must leave through _exit. Returning would run the fixture's TearDown in the child
    // as well and delete the folder the parent is about to check.
    if (pid == 0) {
        ::close(fds[0]);
        // The group is given up first, because after setuid the process would no longer have the
        // right to change it. Exit code 77 tells the parent to skip.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
        // Clears the child's own copy of the log; after fork, neither process sees what the other
        // logs.
        logged_.clear();
        Preferences prefs(file_);
        Outcome outcome{prefs.Entries().size(), false, 0};
        prefs.SetInt("dificultadJuego", 0);
        outcome.saved = prefs.Save();
        // Read after Save, so the count covers opening and saving together.
        outcome.logLines = logged_.size();
        ::_exit(::write(fds[1], &outcome, sizeof outcome) == sizeof outcome ? 0 : 1);
    }
    ::close(fds[1]);
    Outcome outcome{};
    // The parent has closed its writing end by now, so a child that dies without reporting gives
    // end of file here instead of a wait without end.
    const bool reported = ::read(fds[0], &outcome, sizeof outcome) == sizeof outcome;
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // Comes before the check on reported, since a child that exits with 77 writes nothing.
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "running as root and cannot give it up to test a denied read";
    ASSERT_TRUE(reported);

    EXPECT_EQ(outcome.entries, 0u);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.logLines, 1u);
    EXPECT_EQ(FolderContents(dir_), std::vector<std::string>{"prefs.json"});
    // The parent may be an ordinary user too and could not read the file back without this.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadRaw(file_), kGoodStore);
}

TEST_F(PreferencesTest, SaveCreatesMissingFolders) {
    // Two levels are missing, so creating only the last folder would not be enough.
    const fs::path nested = dir_ / "a" / "b" / "prefs.json";
    Preferences prefs(nested);
    prefs.SetInt("a", 1);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Preferences(nested).GetInt("a"), 1);
}

TEST_F(PreferencesTest, SaveIntoAFolderThatCannotExistFailsOnceWithoutThrowing) {
    // A regular file takes the folder's name, so creating the folder fails for root as well, which
    // a permission-based setup would not ensure.
    WriteRaw(dir_ / "bloqueo", "a file where the folder should be");
    Preferences prefs(dir_ / "bloqueo" / "prefs.json");
    prefs.SetInt("a", 1);
    EXPECT_FALSE(prefs.Save());
    // One line covers both opening and saving; the constructor must not complain about the path
    // separately.
    EXPECT_EQ(logged_.size(), 1u);
}

// Restores the file size limit and SIGXFSZ however the test leaves.
class FileSizeLimit {
  public:
    // The limit holds for the whole process, so keep the object's scope down to the one write
    // under test.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ kills the process. Ignored, a write past the limit fails with an
        // error that the store can handle. It is set before the limit drops.
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit changes. Lowering the hard one could not be undone without
        // privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the signal handler returns, so a low limit never coincides with
    // the deadly default.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

// A disk that fills up halfway through a write must cost the new values, never the old ones.
TEST_F(PreferencesTest, WriteFailingMidwayKeepsTheOldFileAndLeavesNoTemporary) {
    Preferences prefs(file_);
    prefs.SetInt("dificultadJuego", 3);
    ASSERT_TRUE(prefs.Save());
    const std::string before = ReadRaw(file_);

    // Each entry takes at least 20 bytes, as in "relleno0":{"int":0}, so the store grows past
    // 20000 bytes and cannot fit in the 4096 allowed below.
    for (int i = 0; i < 1000; ++i)
        prefs.SetInt("relleno" + std::to_string(i), i);
    bool saved;
    {
        // The inner scope ends the limit before the checks below run.
        FileSizeLimit limit(4096);
        saved = prefs.Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(logged_.size(), 1u);
    EXPECT_EQ(ReadRaw(file_), before);
    EXPECT_EQ(FolderContents(dir_), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(Preferences(file_).GetInt("dificultadJuego"), 3);
}

TEST_F(PreferencesTest, StaleTemporaryFromAKilledSaveDoesNotConfuseOpen) {
    {
        Preferences prefs(file_);
        prefs.SetInt("dificultadJuego", 3);
        ASSERT_TRUE(prefs.Save());
    }
    // Leftovers that match the temporary name are removed on opening, whether half written or
    // empty, while a file with another name stays.
    WriteRaw(dir_ / "prefs.json.tmp-Ab12Cd", R"({"version":1,"values":{"dificultadJuego":{"in)");
    WriteRaw(dir_ / "prefs.json.tmp-zz99yy", "");
    WriteRaw(dir_ / "notas.txt", "not ours");
    Preferences prefs(file_);
    EXPECT_EQ(prefs.GetInt("dificultadJuego"), 3);
    EXPECT_TRUE(logged_.empty());
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(FolderContents(dir_), (std::vector<std::string>{"notas.txt", "prefs.json"}));

    // Killed during the very first save: only a temporary exists, and the store is simply empty.
    fs::remove(file_);
    WriteRaw(dir_ / "prefs.json.tmp-Ab12Cd", "{");
    Preferences fresh(file_);
    EXPECT_TRUE(fresh.Entries().empty());
    EXPECT_TRUE(logged_.empty());
}

// Two large stores that differ in every value, so any mix of them is detectable.
void FillGeneration(Preferences& prefs, int generation) {
    // Both generations use the same keys and types, so only values tell them apart: clave4 is
    // 1000004 or 2000004, and clave1 is about 1.143 or 2.143. The size makes a save long enough to
    // be interrupted.
    for (int i = 0; i < 3000; ++i) {
        const std::string key = "clave" + std::to_string(i);
        if (i % 2 == 0) {
            prefs.SetInt(key, generation * 1000000 + i);
        } else {
            prefs.SetFloat(key, static_cast<float>(generation) + static_cast<float>(i) / 7.f);
        }
    }
}

// A child that saves the two stores in turn, as fast as it can, until it is killed. It writes one
// byte into `progress` after each save.
class SavingChild {
  public:
    explicit SavingChild(const fs::path& file) {
        int fds[2];
        // On failure pid_ and progress_ stay at -1, and Started() returns false.
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            Preferences first(file);  // the copy below saves reading the file twice
            FillGeneration(first, 1);
            Preferences stores[2] = {first, first};
            FillGeneration(stores[1], 2);
            // Starts with generation 2, as the test has already put generation 1 in the file; 1 -
            // turn then alternates between the two stores.
            for (int turn = 1;; turn = 1 - turn) {
                if (!stores[turn].Save()) ::_exit(1);
                const char done = 1;
                // The child closed its copy of the reading end, so if the parent dies this write
                // fails or raises SIGPIPE, and the child does not keep running.
                if (::write(fds[1], &done, 1) != 1) ::_exit(2);
            }
        }
        ::close(fds[1]);
        progress_ = fds[0];
    }
    ~SavingChild() {
        // Stops the child even when a failed ASSERT leaves the test early. The pid_ > 0 check is
        // essential: kill with -1 signals every process the user is allowed to signal.
        if (pid_ > 0 && !reaped_) Kill();
        if (progress_ >= 0) ::close(progress_);
    }
    bool Started() const { return pid_ > 0 && progress_ >= 0; }
    // Blocks until one more save is reported. If the child is gone, read sees end of file, because
    // the parent holds no writing end, and this returns false.
    bool WaitForSave() {
        char done;
        return ::read(progress_, &done, 1) == 1;
    }
    // True when it died of the kill, not of a failed save of its own.
    bool Kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        // Remembered so that the destructor does not signal a process id the system may already
        // have reused.
        reaped_ = ::waitpid(pid_, &status, 0) == pid_;
        return reaped_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

  private:
    pid_t pid_ = -1;
    int progress_ = -1;
    bool reaped_ = false;
};

TEST_F(PreferencesTest, SaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    // Index 0 stays empty, so the index equals the generation number used below.
    Flat generations[3];
    for (int g = 1; g <= 2; ++g) {
        // With an empty path the store lives in memory only, giving a reference that never passed
        // through a file.
        Preferences memory{fs::path{}};
        FillGeneration(memory, g);
        generations[g] = Flatten(memory);
    }
    {
        Preferences prefs(file_);
        FillGeneration(prefs, 1);
        ASSERT_TRUE(prefs.Save());
    }

    // How long one save takes here, so the kills can be spread evenly over a whole save.
    std::chrono::microseconds period;
    {
        SavingChild child(file_);
        ASSERT_TRUE(child.Started());
        // Waiting for the first save keeps the child's start-up and filling out of the measured
        // time.
        ASSERT_TRUE(child.WaitForSave());
        // Five saves are timed and averaged, which evens out single slow ones.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(child.WaitForSave());
        period =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) /
            5;
        ASSERT_TRUE(child.Kill());
    }

    constexpr int kRounds = 100;
    int seen[3] = {0, 0, 0};
    for (int round = 0; round < kRounds; ++round) {
        {
            SavingChild child(file_);
            ASSERT_TRUE(child.Started());
            // When this returns, generation 2 is in place and the child moves on to saving
            // generation 1 over it; the kill is aimed at that save.
            ASSERT_TRUE(child.WaitForSave());
            // Multiplying before dividing keeps precision in whole microseconds. With a period of
            // 2550, round 10 waits 255 and round 50 waits 1275, while round 0 kills at once.
            std::this_thread::sleep_for(period * round / kRounds);
            ASSERT_TRUE(child.Kill()) << "the saving child failed on its own";
        }
        // Opening must accept the file without complaint, even if the kill left a temporary next
        // to it.
        Preferences reopened(file_);
        ASSERT_TRUE(logged_.empty()) << "round " << round << ": " << logged_.front();
        const Flat found = Flatten(reopened);
        // 0 stands for a file that equals neither store, such as a mixture of both or an empty
        // one.
        const int which = found == generations[1] ? 1 : found == generations[2] ? 2 : 0;
        ASSERT_NE(which, 0) << "round " << round << ": the file holds neither store (" << found.size()
                            << " entries)";
        ++seen[which];
    }
    EXPECT_EQ(FolderContents(dir_), std::vector<std::string>{"prefs.json"});
    // The split is recorded and not asserted, since it depends on the machine's timing.
    RecordProperty("oldStoreSurvived", seen[1]);
    RecordProperty("newStoreSurvived", seen[2]);
}

TEST_F(PreferencesTest, GlobalStoreOpensInPlaceAndDetaches) {
    {
        Preferences prefs(file_);
        prefs.SetInt("idiomaJuego", 2);
        ASSERT_TRUE(prefs.Save());
    }
    // Taken before OpenGlobal on purpose: references held elsewhere must stay valid and see the
    // new content.
    Preferences& global = Preferences::Global();
    Preferences::OpenGlobal(file_);
    EXPECT_EQ(&Preferences::Global(), &global);
    EXPECT_EQ(global.FilePath(), file_);
    EXPECT_EQ(global.GetInt("idiomaJuego"), 2);
    global.SetInt("idiomaJuego", 1);
    EXPECT_TRUE(global.Save());
    EXPECT_EQ(Preferences(file_).GetInt("idiomaJuego"), 1);

    // With no file the store still works in memory but never writes.
    Preferences::OpenGlobal({});
    // Detaching also drops the values loaded from the previous file.
    EXPECT_FALSE(global.HasKey("idiomaJuego"));
    global.SetInt("idiomaJuego", 3);
    EXPECT_EQ(global.GetInt("idiomaJuego"), 3);
    // Having no file is a normal state, so Save returns false without logging; the check on
    // logged_ below confirms it.
    EXPECT_FALSE(global.Save());
    EXPECT_TRUE(global.FilePath().empty());
    EXPECT_EQ(Preferences(file_).GetInt("idiomaJuego"), 1);
    EXPECT_TRUE(logged_.empty());
    // The global store outlives this test, so it is left empty and without a path into the folder
    // about to be deleted.
    Preferences::OpenGlobal({});
}

// Puts an environment variable back as it was.
class SavedEnv {
  public:
    // Only the pointer to the name is kept, so it must outlive this object; string literals do.
    explicit SavedEnv(const char* name) : name_(name) {
        // The value is copied, because a later setenv may invalidate the pointer getenv returned.
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~SavedEnv() {
        if (value_) {
            ::setenv(name_, value_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    // Empty when the variable was unset, which is different from set to an empty string; the
    // destructor restores either state.
    std::optional<std::string> value_;
};

TEST(PreferencesDataDir, FollowsXdgThenHomeThenTheWorkingFolder) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        fs::path expected;
    };
    // An empty variable counts as unset: an empty XDG path falls through to HOME, and an empty
    // HOME falls through to the working folder.
    const Case cases[] = {
        {"/datos", "/home/ana", "/datos/desvelo"},
        {"", "/home/ana", "/home/ana/.local/share/desvelo"},
        {"relativo", "/home/ana", "/home/ana/.local/share/desvelo"},  // a relative XDG path is ignored
        {nullptr, "/home/ana", "/home/ana/.local/share/desvelo"},
        {nullptr, nullptr, "./desvelo-data"},
        {nullptr, "", "./desvelo-data"},
    };
    // Both guards are created before the loop changes anything, and they restore the variables
    // however the test ends.
    SavedEnv xdg("XDG_DATA_HOME");
    SavedEnv home("HOME");
    for (const auto& c : cases) {
        // setenv needs a real string, so a null entry is turned into unsetenv.
        c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(Preferences::DefaultDataDir(), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
