#pragma once

// One run of a soak: "Juego" opened headless for a placement and a difficulty, the bot's escape
// with a restless player mixed in, every frame checked. Back in the menu it plays again, and the new
// run of the house is the restless player's alone (there is no plan for its placement).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/scene/World.h"

#include "../bot/Bot.h"
#include "../bot/InputRecorder.h"
#include "Chaos.h"
#include "Invariants.h"

namespace soak {

// What a run draws: the placement, the difficulty, the monster and how restless the player is.
struct RunSetup {
    std::uint64_t seed = 1;
    int difficulty = 1;
    bool hunt = true;
    double chaos = 0.3;
};

struct RunResult {
    std::string
        result;  // "escaped", "ended" (the game over, or the victory after a trip to the menu), "played out"
    long long frames = 0;
    int loads = 1;  // runs of the house begun
    std::vector<std::string> faults;
    nlohmann::json acts = nlohmann::json::object();  // the restless player's acts, by kind
    platform::Vec3 player;  // where the player stood at the end: a replay of the input stands there too
};

class SoakRun {
  public:
    // The run's input goes to `inputFile`. `verbose`: the bot's walks, and where the player is every 10 s.
    SoakRun(const std::filesystem::path& scenesDir, const RunSetup& setup,
            const std::filesystem::path& inputFile, bool verbose);

    // Plays at most `frames` frames, or until 8 s after the victory or the game over.
    RunResult Play(long long frames);

  private:
    void InMenu(double now);
    void InHouse(double now);
    void Check();
    void Fault(const std::string& what);
    void Tally();

    RunSetup setup_;
    bool verbose_;
    std::ofstream out_;
    platform::World world_;
    std::unique_ptr<bot::InputRecorder> input_;
    std::unique_ptr<bot::Bot> player_;
    std::unique_ptr<Chaos> chaos_;
    std::unique_ptr<Invariants> checks_;
    RunResult result_;
    bool inHouse_ = true;
    double lastSweep_ = 0, endedAt_ = -1, lastMenuTap_ = -10;
};

}  // namespace soak
