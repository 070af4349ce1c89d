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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Arguments.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Preferences.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"

#include "../bot/Bot.h"
#include "../bot/Buttons.h"
#include "../bot/EscapePlan.h"
#include "../bot/InputRecorder.h"
#include "../mapa/HeadlessScene.h"
#include "Chaos.h"
#include "Invariants.h"

using namespace platform;
using nlohmann::json;

namespace {

constexpr const char* kScene = "Juego";
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kSweepEvery = 2;   // game seconds between the full sweeps
constexpr double kAfterTheEnd = 8;  // game seconds the end screens are played before the run stops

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
    return o;
}

// What one run draws: the placement, the difficulty, the monster and how restless the player is.
struct RunSetup {
    std::uint64_t seed;
    int difficulty;
    bool hunt;
    double chaos;
};

RunSetup Draw(const Options& o, int run) {
    std::mt19937_64 rng(o.seed * 1000003u + static_cast<std::uint64_t>(run));
    RunSetup s;
    s.seed = std::uniform_int_distribution<std::uint64_t>(1, 1000000)(rng);
    s.difficulty = std::uniform_int_distribution<int>(0, 3)(rng);
    s.hunt = std::uniform_real_distribution<double>(0, 1)(rng) < 0.7;
    s.chaos = o.chaos >= 0 ? o.chaos : std::uniform_real_distribution<double>(0.05, 0.6)(rng);
    return s;
}

struct RunResult {
    std::string result;
    long long frames = 0;
    int loads = 1;
    std::vector<std::string> faults;
    json acts = json::object();
    Vec3 player;  // where the player stood at the end: a replay of the input must stand there too
};

void Tally(const soak::Chaos& chaos, json& acts) {
    for (int a = 1; a < soak::Chaos::kActs; ++a) {
        const char* name = soak::Chaos::Name(static_cast<soak::Chaos::Act>(a));
        acts[name] = acts.value(name, 0) + chaos.Counts()[a];
    }
}

RunResult PlayRun(const Options& o, const RunSetup& s, const std::filesystem::path& inputFile) {
    Preferences::OpenGlobal({});  // never the player's own settings
    Preferences::Global().SetInt(desvelo::ClavesPreferencias::KEY_DIFICULTAD, s.difficulty);
    std::string why;
    std::vector<bot::Bot::Task> tasks = bot::PlanEscape(DESVELO_SCENES_DIR, s.seed, why);

    std::ofstream out(inputFile, std::ios::binary | std::ios::trunc);
    // A new process would start with nothing paused: the run before may have stopped mid-pause.
    AudioListener::LiftAllPauses();
    Input::Reset();
    World world;
    std::string error;
    if (!tools::OpenHeadless(world, {DESVELO_SCENES_DIR, kScene, s.seed, 0}, error))
        throw SceneDataError(error);
    bot::InputRecorder input(out);
    if (!s.hunt) input.Set("Monstruo:PatrullaMonstruo.ignorarJugador", true);
    // Without a plan the restless player has the run to itself.
    std::unique_ptr<bot::Bot> player;
    if (!tasks.empty())
        player = std::make_unique<bot::Bot>(world, std::move(tasks), input, s.hunt, o.verbose);
    auto chaos = std::make_unique<soak::Chaos>(s.seed ^ 0x5eedu, player ? s.chaos : 1.0, input);
    auto checks = std::make_unique<soak::Invariants>(world);

    RunResult r;
    const long long lastFrame = static_cast<long long>(o.minutes * 60 / kFrameTime);
    double lastSweep = 0, endedAt = -1, lastMenuTap = -10;
    bool inGame = true;
    for (; r.frames < lastFrame; ++r.frames) {
        const double now = world.Clock().realTime;
        if (world.ActiveSceneName() != kScene) {
            // In the menu: play again, as a person would. Nothing of the house's pauses is left on there.
            inGame = false;
            if (AudioListener::AnyPaused()) {
                const std::string fault = "audio pause left on in the menu";
                if (std::find(r.faults.begin(), r.faults.end(), fault) == r.faults.end())
                    r.faults.push_back(fault);
            }
            if (now - lastMenuTap > 0.5) {
                lastMenuTap = now;
                if (const auto play = bot::ButtonCentre(world, "Return")) {
                    input.Touch("began", play->x, play->y, 0, 0, 2);
                    input.Touch("ended", play->x, play->y, 0, 0, 2);
                }
            }
        } else {
            if (!inGame) {
                // A new run of the house: its own first picture, and no plan for its placement.
                inGame = true;
                ++r.loads;
                player.reset();
                Tally(*chaos, r.acts);
                chaos =
                    std::make_unique<soak::Chaos>(s.seed + static_cast<std::uint64_t>(r.loads), 1.0, input);
                checks = std::make_unique<soak::Invariants>(world);
                endedAt = -1;
            }
            const bool restless = chaos->Frame(world, now);
            if (!restless && player) {
                const bot::Bot::Outcome outcome = player->Frame(world.Clock().time);
                if (outcome == bot::Bot::Outcome::Stuck) player.reset();
            }
            const desvelo::GameManager* manager = desvelo::GameManager::Instancia.Get();
            if (manager && manager->PartidaTerminada() && endedAt < 0) endedAt = now;
        }
        if (o.verbose && r.frames % 600 == 0)
            if (const GameObject* body = world.Find("Jugador")) {
                const Vec3 at = body->transform().Position();
                std::fprintf(stderr, "frame %lld: the player at (%.3f, %.3f, %.3f)\n", r.frames, at.x, at.y,
                             at.z);
            }
        input.Play(r.frames, world);
        world.Step(kFrameTime);
        Input::EndFrame();
        if (inGame && world.ActiveSceneName() == kScene) {
            checks->EveryFrame();
            if (world.Clock().time - lastSweep >= kSweepEvery) {
                lastSweep = world.Clock().time;
                checks->Sweep();
            }
            for (const std::string& f : checks->Faults())
                if (std::find(r.faults.begin(), r.faults.end(), f) == r.faults.end()) r.faults.push_back(f);
        }
        if (endedAt >= 0 && now - endedAt > kAfterTheEnd) break;
    }
    const desvelo::GameManager* manager = desvelo::GameManager::Instancia.Get();
    r.result = endedAt < 0 ? "played out"
                           : (manager && manager->pantallaVictoriaUI &&
                                      manager->pantallaVictoriaUI->ActiveInHierarchy()
                                  ? "escaped"
                                  : "ended");
    Tally(*chaos, r.acts);
    if (const GameObject* body = world.Find("Jugador")) r.player = body->transform().Position();
    return r;
}

int Soak(const Options& o) {
    const auto began = std::chrono::steady_clock::now();
    std::filesystem::create_directories(o.out);
    int failed = 0;
    long long frames = 0;
    for (int run = o.first; run < o.first + o.runs; ++run) {
        const RunSetup s = Draw(o, run);
        const std::filesystem::path inputFile = o.out / ("soak-" + std::to_string(run) + ".jsonl");
        const RunResult r = PlayRun(o, s, inputFile);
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
                          {"game_hours", static_cast<double>(frames) * kFrameTime / 3600},
                          {"wall_seconds", wall}};
    std::printf("%s\n", summary.dump().c_str());
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    return desvelo::app::ToolMain("desvelo_soak", kUsage, argc, argv, Parse, Soak);
}
