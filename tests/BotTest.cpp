// The player bot (desvelo_bot) escaping the house with a person's input, and the game replaying the
// input it wrote down to the same ending.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HeadlessSupport.h"
#include "TestSupport.h"

namespace {

using nlohmann::json;

// A run takes about 2 s of an optimised build (6000 to 7500 frames, 100 to 130 s of game time);
// under the sanitizers (the second run of scripts/test) several times that, and one run is made.

struct BotRun {
    int code = -1;
    json summary;
    std::string err;
};

class BotTest : public headless::HeadlessTest {
  protected:
    BotRun RunBot(const std::string& args) {
        const std::string out = (dir / "bot_out.txt").string(), err = (dir / "bot_err.txt").string();
        const std::string command = "cd " + headless::Quoted(dir.string()) + " && " +
                                    headless::Quoted(DESVELO_BOT) + " " + args + " >" +
                                    headless::Quoted(out) + " 2>" + headless::Quoted(err);
        const int status = std::system(command.c_str());
        BotRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.summary = json::parse(headless::ReadText(out), nullptr, false);
        run.err = headless::ReadText(err);
        return run;
    }
};

struct Case {
    int difficulty;
    int seed;
    bool underSanitizer;  // the one run made under the sanitizers too
};

// Every difficulty, two placements each; difficulty 3's one-place backpack drops the master key.
const Case kCases[] = {
    {0, 3, false}, {0, 4, false}, {1, 3, false}, {1, 4, false},
    {2, 3, false}, {2, 4, false}, {3, 3, true},  {3, 4, false},
};

class BotEscapes : public BotTest, public ::testing::WithParamInterface<Case> {};

TEST_P(BotEscapes, FromTheBedToTheVictoryScreen) {
    const Case c = GetParam();
    if (testsupport::kUnderSanitizer && !c.underSanitizer) GTEST_SKIP() << "one run under the sanitizers";
    const BotRun run = RunBot("--seed " + std::to_string(c.seed) + " --difficulty " +
                              std::to_string(c.difficulty) + " --out escape.jsonl");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_TRUE(run.summary.is_object()) << run.err;
    EXPECT_EQ(run.summary["result"], "escaped");
    EXPECT_EQ(run.summary["seed"], c.seed);
    EXPECT_EQ(run.summary["difficulty"], c.difficulty);
    EXPECT_GT(run.summary["frames"].get<long long>(), 0);
    // Honest input only: the joystick's axes, look drags and taps; no key, no call, one set (the
    // monster's).
    int sets = 0;
    for (const std::string& line : [&] {
             std::vector<std::string> lines;
             std::istringstream in(headless::ReadText(dir / "escape.jsonl"));
             for (std::string l; std::getline(in, l);)
                 lines.push_back(l);
             return lines;
         }()) {
        const json action = json::parse(line);
        EXPECT_FALSE(action.contains("call")) << line;
        EXPECT_FALSE(action.contains("key")) << line;
        if (action.contains("set")) {
            ++sets;
            EXPECT_EQ(action["set"], "Monstruo:PatrullaMonstruo.ignorarJugador") << line;
            EXPECT_EQ(action["frame"], 0) << line;
        }
    }
    EXPECT_EQ(sets, 1);
}

INSTANTIATE_TEST_SUITE_P(EachDifficulty, BotEscapes, ::testing::ValuesIn(kCases), [](const auto& caso) {
    return "Difficulty" + std::to_string(caso.param.difficulty) + "Seed" + std::to_string(caso.param.seed);
});

json Player(const json& dump) {
    for (const json& object : dump["objects"])
        if (object["path"] == "Jugador") return object;
    return {};
}
bool VictoryShown(const json& dump) {
    for (const json& object : dump["objects"])
        if (object["path"] == "Interfaz/PantallaVictoria") return object["activeInHierarchy"] == true;
    return false;
}

// The written input in the real game: the victory screen comes up on the same frame, with the player
// where the bot left them.
TEST_F(BotTest, TheGameReplaysTheWrittenInputToTheSameEnding) {
    const BotRun run = RunBot("--seed 3 --difficulty 3 --out escape.jsonl");
    ASSERT_EQ(run.code, 0) << run.err;
    const long long frames = run.summary["frames"].get<long long>();
    const std::string replay =
        "--scene Juego --seed 3 --pref dificultadJuego=3 --input escape.jsonl --frames ";
    ASSERT_EQ(Run(replay + std::to_string(frames - 1) + " --dump before.json").code, 0);
    ASSERT_EQ(Run(replay + std::to_string(frames) + " --dump after.json").code, 0);
    const json before = ReadJson("before.json"), after = ReadJson("after.json");
    EXPECT_FALSE(VictoryShown(before));
    EXPECT_TRUE(VictoryShown(after));
    const json replayed = Player(after)["position"], walked = run.summary["position"];
    ASSERT_EQ(replayed.size(), 3u);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(replayed[axis].get<float>(), walked[axis].get<float>()) << "axis " << axis;
}

// One walk of the bot kept as it was written (seed 3 on normal, tests/data/bot_escape_normal_semilla3.jsonl:
// `desvelo_bot --seed 3 --difficulty 1 --out FILE`): the game still plays it out to the victory screen,
// so a change to the house or to how the player moves that breaks a person's way out shows here.
TEST_F(BotTest, TheKeptWalkOfTheBotStillEscapesOnNormal) {
    const std::string kept = headless::Quoted(
        (std::filesystem::path(DESVELO_SOURCE_DIR) / "tests/data/bot_escape_normal_semilla3.jsonl").string());
    ASSERT_EQ(Run("--scene Juego --seed 3 --pref dificultadJuego=1 --frames 7440 --input " + kept +
                  " --dump d.json")
                  .code,
              0);
    EXPECT_TRUE(VictoryShown(ReadJson("d.json")));
}

// With the monster hunting on normal, the bot hides when it sees or hears it coming, and each run ends
// in the victory or the game over: never standing still, never out of the half hour it is given.
// A run takes 1 to 20 s optimised (most end in the game over after 5 to 15 minutes of game time);
// under the sanitizers one short one is made.
class BotHunted : public BotTest, public ::testing::WithParamInterface<int> {};

TEST_P(BotHunted, EndsInTheVictoryOrTheGameOverAndIsNeverStuck) {
    const int seed = GetParam();
    if (testsupport::kUnderSanitizer && seed != 2) GTEST_SKIP() << "one run under the sanitizers";
    const BotRun run =
        RunBot("--seed " + std::to_string(seed) + " --difficulty 1 --monster hunt --out run.jsonl");
    ASSERT_TRUE(run.summary.is_object()) << run.err;
    const std::string result = run.summary["result"];
    EXPECT_TRUE(result == "escaped" || result == "game over") << result << ": " << run.err;
    EXPECT_EQ(run.code, result == "escaped" ? 0 : 1);
    const int day = run.summary["day"];
    // Normal has five days: an escape may come on any of them, the game over only after the last.
    if (result == "game over") {
        EXPECT_EQ(day, 5);
    }
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 5);
    // Nothing of the monster touched: the run's input is the player's alone.
    EXPECT_EQ(headless::ReadText(dir / "run.jsonl").find("\"set\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(TwentySeeds, BotHunted, ::testing::Range(1, 21),
                         [](const auto& seed) { return "Seed" + std::to_string(seed.param); });

TEST_F(BotTest, BadUsageExitsTwo) {
    for (const char* args :
         {"--difficulty 4", "--monster sometimes", "--seed x", "--seed", "--max-minutes 0",
          "--max-minutes inf", "--max-minutes nan", "--max-minutes 1e300", "--frobnicate 1"}) {
        const BotRun run = RunBot(args);
        EXPECT_EQ(run.code, 2) << args;
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << args;
    }
}

}  // namespace
