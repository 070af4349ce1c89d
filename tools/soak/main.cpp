// desvelo_soak: plays many runs of "Juego" headless in one process, each with its own placement,
// difficulty and monster, the bot's escape mixed with a restless player's input, and checks after
// every frame and every few seconds what must always hold (the backpack, the items, the day, the
// safe's code, finite transforms, the monster on its mesh, everyone in the house):
//
//   desvelo_soak [--runs N] [--first R] [--seed S] [--minutes M] [--chaos SHARE] [--out DIR] [--keep]
//   [--verbose]
//
// Each run's input is written to DIR/soak-R.jsonl and kept when the run finds a fault (with --keep,
// always); it replays
// with the game: desvelo --headless --scene Juego --seed N --pref dificultadJuego=D --input FILE.
// One JSON line per run and one for the whole soak; exit code 0 when nothing was found, 1 when
// something was, 2 for bad usage, 3 for bad scene data.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Arguments.h"

#include "SoakRun.h"

using nlohmann::json;

namespace {

constexpr const char* kScene = "Juego";
constexpr double kFramesPerSecond = 60;  // the game's own default, as the run steps

struct Options {
    int runs = 10;
    int first = 0;  // the number of the first run: a run of a soak plays again alone with --first R --runs 1
    std::uint64_t seed = 1;
    double minutes = 10;  // of game time, per run
    double chaos = -1;    // the restless player's share of the time; by default each run draws its own
    std::filesystem::path out = ".";
    bool keep = false;  // every run's input, not only those that found something
    bool verbose = false;
};

const char* const kUsage =
    "usage: desvelo_soak [--runs N] [--first R] [--seed S] [--minutes M] [--chaos 0..1] [--out DIR] [--keep] "
    "[--verbose]";

std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error) {
    Options o;
    desvelo::app::OptionReader reader(args);
    while (reader.Next()) {
        const std::string option = reader.Option();
        if (option == "--verbose" || option == "--keep") {
            (option == "--verbose" ? o.verbose : o.keep) = true;
            continue;
        }
        std::string value;
        if (!reader.Value(value, error)) return std::nullopt;
        bool ok = true;
        if (option == "--runs")
            ok = desvelo::app::ParseNumber(value, o.runs) && o.runs > 0;
        else if (option == "--first")
            ok = desvelo::app::ParseNumber(value, o.first) && o.first >= 0;
        else if (option == "--seed")
            ok = desvelo::app::ParseNumber(value, o.seed);
        else if (option == "--minutes")
            ok = desvelo::app::ParseMinutes(value, o.minutes);
        else if (option == "--chaos")
            ok = desvelo::app::ParseNumber(value, o.chaos) && o.chaos >= 0 && o.chaos <= 1;
        else if (option == "--out")
            o.out = value;
        else {
            error = "unknown option " + option;
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value for " + option + ": " + value;
            return std::nullopt;
        }
    }
    if (o.first > std::numeric_limits<int>::max() - o.runs) {
        error = "--first and --runs count past the last run number";
        return std::nullopt;
    }
    return o;
}

soak::RunSetup Draw(const Options& o, int run) {
    std::mt19937_64 rng(o.seed * 1000003u + static_cast<std::uint64_t>(run));
    soak::RunSetup s;
    s.seed = std::uniform_int_distribution<std::uint64_t>(1, 1000000)(rng);
    s.difficulty = std::uniform_int_distribution<int>(0, 3)(rng);
    s.hunt = std::uniform_real_distribution<double>(0, 1)(rng) < 0.7;
    s.chaos = o.chaos >= 0 ? o.chaos : std::uniform_real_distribution<double>(0.05, 0.6)(rng);
    return s;
}

int Soak(const Options& o) {
    const auto began = std::chrono::steady_clock::now();
    std::filesystem::create_directories(o.out);
    int failed = 0;
    long long frames = 0;
    for (int run = o.first; run < o.first + o.runs; ++run) {
        const soak::RunSetup s = Draw(o, run);
        const std::filesystem::path inputFile = o.out / ("soak-" + std::to_string(run) + ".jsonl");
        const soak::RunResult r = soak::SoakRun(DESVELO_SCENES_DIR, s, inputFile, o.verbose)
                                      .Play(static_cast<long long>(o.minutes * 60 * kFramesPerSecond));
        frames += r.frames;
        if (!r.faults.empty()) ++failed;
        if (r.faults.empty() && !o.keep) std::filesystem::remove(inputFile);
        const json line = {{"run", run},
                           {"seed", s.seed},
                           {"difficulty", s.difficulty},
                           {"monster", s.hunt ? "hunt" : "ignore"},
                           {"chaos", s.chaos},
                           {"result", r.result},
                           {"frames", r.frames},
                           {"loads", r.loads},
                           {"acts", r.acts},
                           {"player", {r.player.x, r.player.y, r.player.z}},
                           {"faults", r.faults}};
        std::printf("%s\n", line.dump().c_str());
        if (!r.faults.empty())
            std::fprintf(stderr,
                         "desvelo_soak: run %d found %zu fault(s); replay: desvelo --headless --scene %s "
                         "--seed %llu --pref dificultadJuego=%d --input %s\n",
                         run, r.faults.size(), kScene, static_cast<unsigned long long>(s.seed), s.difficulty,
                         inputFile.string().c_str());
        std::fflush(stdout);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const json summary = {{"runs", o.runs},
                          {"failed", failed},
                          {"frames", frames},
                          {"game_hours", static_cast<double>(frames) / kFramesPerSecond / 3600},
                          {"wall_seconds", wall}};
    std::printf("%s\n", summary.dump().c_str());
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    return desvelo::app::ToolMain("desvelo_soak", kUsage, argc, argv, Parse, Soak);
}
