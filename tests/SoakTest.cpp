// The soak: many runs of the house in one process, the bot's escape mixed with a restless player's
// taps, drags, pauses, language switches, speed changes and trips to the menu, checking after every
// frame what must always hold. Its checks are shown to catch each fault planted in a real run, and a
// short soak of its own runs here (the long ones are made by hand: see the README).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HeadlessSupport.h"
#include "Invariants.h"
#include "TestSupport.h"
#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "platform/core/Preferences.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

#include "../tools/mapa/HeadlessScene.h"

namespace {

using namespace platform;
using desvelo::GameManager;
using desvelo::Interactuable;
using desvelo::MenuMochila;
using nlohmann::json;

class InvariantsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Preferences::OpenGlobal({});
        Input::Reset();
        std::string error;
        ASSERT_TRUE(tools::OpenHeadless(world, {DESVELO_SCENES_DIR, "Juego", 3}, error)) << error;
        checks = std::make_unique<soak::Invariants>(world);
    }

    // Steps the run, checking as the soak does.
    void Play(int frames) {
        for (int f = 0; f < frames; ++f) {
            world.Step(testsupport::kFrameTime);
            Input::EndFrame();
            checks->EveryFrame();
            if (f % 60 == 0) checks->Sweep();
        }
    }

    // A key item lying in the house, not in the backpack.
    Interactuable* LyingKey() {
        for (Interactuable* item : world.FindObjectsOfType<Interactuable>())
            if (item->esObjetoClave && item->seGuardaEnMochila) return item;
        return nullptr;
    }

    std::string Faults() const {
        std::string all;
        for (const std::string& f : checks->Faults())
            all += f + "\n";
        return all;
    }

    World world;
    std::unique_ptr<soak::Invariants> checks;
};

TEST_F(InvariantsTest, AStillRunBreaksNothing) {
    Play(600);
    EXPECT_EQ(Faults(), "");
}

struct Plant {
    const char* name;
    std::function<void(World&, Interactuable* key)> plant;
    const char* found;  // the start of the report it must give
};

const Plant kPlants[] = {
    {"NotANumber",
     [](World& w, Interactuable*) {
         w.Find("Jugador")->transform().SetLocalPosition({std::numeric_limits<float>::quiet_NaN(), 1, 0});
     },
     "transform not finite: Jugador"},
    {"KeyDestroyed", [](World& w, Interactuable* key) { w.DestroyImmediate(key->gameObject()); },
     "key object vanished"},
    {"DayBack", [](World&, Interactuable*) { GameManager::Instancia->diaActual = 0; }, "day went down"},
    {"SafeCode", [](World&, Interactuable*) { GameManager::Instancia->codigoCajaFuerte = "12a4"; },
     "safe code not four digits"},
    {"FellThroughTheFloor",
     [](World& w, Interactuable*) {
         w.Find("Jugador")->transform().SetPosition({0, -60, 0});
     },
     "player out of the house"},
    {"KeyThrownAway",
     [](World&, Interactuable* key) {
         key->transform().SetPosition({500, 1, 500});
     },
     "item out of the house"},
    {"BackpackOverfull",
     [](World&, Interactuable* key) {
         MenuMochila::Instancia->AgregarObjeto(*key);
         MenuMochila::Instancia->capacidad = 0;
     },
     "backpack over its capacity"},
};

class PlantedFault : public InvariantsTest, public ::testing::WithParamInterface<Plant> {};

TEST_P(PlantedFault, IsFound) {
    Play(120);
    ASSERT_EQ(Faults(), "");
    Interactuable* key = LyingKey();
    ASSERT_NE(key, nullptr);
    GetParam().plant(world, key);
    Play(121);
    // Day 0 is both a step back and out of range: the planted fault is among what is found.
    EXPECT_NE(Faults().find(GetParam().found), std::string::npos) << Faults();
}

INSTANTIATE_TEST_SUITE_P(Soak, PlantedFault, ::testing::ValuesIn(kPlants),
                         [](const auto& plant) { return std::string(plant.param.name); });

TEST_F(InvariantsTest, AnItemUsedUpFromTheHandIsNoFault) {
    Interactuable* key = LyingKey();
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(MenuMochila::Instancia->AgregarObjeto(*key));
    Play(2);
    MenuMochila::Instancia->ConsumirItemSeleccionado();
    Play(60);
    EXPECT_EQ(Faults(), "");
}

// The short soak: each part is its own process, so they run side by side. Optimised, a part plays
// five runs of up to five minutes of game time in about 10 s; under the sanitizers one run of two.
class ShortSoak : public headless::HeadlessTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShortSoak, FindsNothing) {
    const int part = GetParam();
    const std::string args = testsupport::kUnderSanitizer ? "--runs 1 --minutes 2" : "--runs 5 --minutes 5";
    const std::string out = (dir / "soak.txt").string(), err = (dir / "soak_err.txt").string();
    const std::string command = headless::Quoted(DESVELO_SOAK) + " " + args + " --seed " +
                                std::to_string(part) + " --out " + headless::Quoted(dir.string()) + " >" +
                                headless::Quoted(out) + " 2>" + headless::Quoted(err);
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << headless::ReadText(err);
    EXPECT_EQ(WEXITSTATUS(status), 0) << headless::ReadText(out) << headless::ReadText(err);
    std::vector<json> lines;
    std::istringstream text(headless::ReadText(out));
    for (std::string line; std::getline(text, line);)
        lines.push_back(json::parse(line));
    ASSERT_FALSE(lines.empty()) << headless::ReadText(err);
    const json& summary = lines.back();
    EXPECT_EQ(summary["failed"], 0);
    EXPECT_EQ(static_cast<int>(lines.size()) - 1, summary["runs"].get<int>());
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_GT(lines[i]["frames"].get<long long>(), 600) << lines[i].dump();
        EXPECT_TRUE(lines[i]["faults"].empty()) << lines[i].dump();
    }
}

TEST_F(ShortSoak, BadUsageExitsTwo) {
    for (const char* args :
         {"--runs 0", "--runs -3", "--first -1", "--first 2147483647 --runs 2", "--minutes inf",
          "--minutes nan", "--minutes 0", "--chaos 1.5", "--chaos nan", "--seed", "--frobnicate 1"}) {
        const std::string err = (dir / "soak_err.txt").string();
        const std::string command = headless::Quoted(DESVELO_SOAK) + " " + args + " --out " +
                                    headless::Quoted(dir.string()) + " >/dev/null 2>" + headless::Quoted(err);
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args;
        EXPECT_NE(headless::ReadText(err).find("usage:"), std::string::npos) << args;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, ShortSoak, ::testing::Range(1, 5),
                         [](const auto& part) { return "Part" + std::to_string(part.param); });

}  // namespace
