// desvelo_bot: plays "Juego" headless from the bed to the victory screen with a person's input (the
// joystick's axes, look drags, the buttons' keys), following the level planner's escape for the run's
// placement, and writes that input down so that the game replays the same run:
//
//   desvelo_bot [--seed N] [--difficulty D] [--monster ignore|hunt] [--out FILE] [--max-minutes M]
//   [--verbose] desvelo --scene Juego --seed N --pref dificultadJuego=D --input FILE
//
// Exit codes: 0 escaped, 1 stuck, out of time or no escape, 2 bad usage, 3 bad scene data. One JSON
// line at the end: result, seed, difficulty, frames, the last day begun, the player's last position,
// game and wall seconds, frames per second. The run stops on the frame that first shows the victory screen.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Arguments.h"
#include "platform/core/Preferences.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"
#include "progress/ClavesPreferencias.h"

#include "../mapa/HeadlessScene.h"
#include "Bot.h"
#include "EscapePlan.h"
#include "InputRecorder.h"

using namespace platform;
using nlohmann::json;

namespace {

constexpr const char* kScene = "Juego";
constexpr double kFrameTime = 1.0 / 60.0;  // the game's own default, so a replay steps the same

struct Options {
    std::uint64_t seed = 1;
    int difficulty = desvelo::ClavesPreferencias::DIFICULTAD_POR_DEFECTO;
    bool hunt = false;
    std::string out = "bot.jsonl";
    double maxMinutes = 30;
    bool verbose = false;  // the plan, and where each walk goes
};

const char* const kUsage =
    "usage: desvelo_bot [--seed N] [--difficulty 0..3] [--monster ignore|hunt] [--out FILE] [--max-minutes "
    "M] "
    "[--verbose]";

std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error) {
    Options o;
    desvelo::app::OptionReader reader(args);
    while (reader.Next()) {
        const std::string option = reader.Option();
        if (option == "--verbose") {
            o.verbose = true;
            continue;
        }
        std::string value;
        if (!reader.Value(value, error)) return std::nullopt;
        bool ok = true;
        if (option == "--seed")
            ok = desvelo::app::ParseNumber(value, o.seed);
        else if (option == "--difficulty")
            ok = desvelo::app::ParseNumber(value, o.difficulty) && o.difficulty >= 0 && o.difficulty <= 3;
        else if (option == "--monster")
            ok = (value == "ignore" || value == "hunt") && ((o.hunt = value == "hunt"), true);
        else if (option == "--out")
            o.out = value;
        else if (option == "--max-minutes")
            ok = desvelo::app::ParseMinutes(value, o.maxMinutes);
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

int Run(const Options& o) {
    const auto began = std::chrono::steady_clock::now();
    Preferences::OpenGlobal({});  // never the player's own settings
    Preferences::Global().SetInt(desvelo::ClavesPreferencias::KEY_DIFICULTAD, o.difficulty);
    std::string why;
    std::vector<bot::Bot::Task> tasks = bot::PlanEscape(DESVELO_SCENES_DIR, o.seed, why);
    if (tasks.empty()) {
        std::fprintf(stderr, "desvelo_bot: no escape for seed %llu: %s\n",
                     static_cast<unsigned long long>(o.seed), why.c_str());
        return 1;
    }

    if (o.verbose)
        for (const bot::Bot::Task& t : tasks)
            std::fprintf(stderr, "plan: %s\n", t.what.c_str());
    std::ofstream out(o.out, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "desvelo_bot: cannot write %s\n", o.out.c_str());
        return 1;
    }
    Input::Reset();
    World world;
    std::string error;
    if (!tools::OpenHeadless(world, {DESVELO_SCENES_DIR, kScene, o.seed, 0}, error))
        throw SceneDataError(error);
    bot::InputRecorder input(out);
    if (!o.hunt) input.Set("Monstruo:PatrullaMonstruo.ignorarJugador", true);
    bot::Bot player(world, std::move(tasks), input, o.hunt, o.verbose);

    const long long lastFrame = static_cast<long long>(o.maxMinutes * 60 / kFrameTime);
    bot::Bot::Outcome outcome = bot::Bot::Outcome::Playing;
    long long frame = 0;
    for (; frame < lastFrame && outcome == bot::Bot::Outcome::Playing; ++frame) {
        outcome = player.Frame(world.Clock().time);
        if (outcome != bot::Bot::Outcome::Playing) break;
        input.Play(frame, world);
        world.Step(kFrameTime);
        Input::EndFrame();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const char* result = outcome == bot::Bot::Outcome::Escaped    ? "escaped"
                         : outcome == bot::Bot::Outcome::Stuck    ? "stuck"
                         : outcome == bot::Bot::Outcome::GameOver ? "game over"
                                                                  : "out of time";
    if (outcome != bot::Bot::Outcome::Escaped)
        std::fprintf(stderr, "desvelo_bot: %s %s\n", result, player.Doing().c_str());
    const Vec3 at = world.Find("Jugador") ? world.Find("Jugador")->transform().Position() : Vec3();
    const json summary = {{"result", result},
                          {"seed", o.seed},
                          {"difficulty", o.difficulty},
                          {"frames", frame},
                          {"day", player.Day()},
                          {"position", {at.x, at.y, at.z}},
                          {"game_seconds", world.Clock().time},
                          {"wall_seconds", wall},
                          {"frames_per_second", wall > 0 ? static_cast<double>(frame) / wall : 0.0}};
    std::printf("%s\n", summary.dump().c_str());
    return outcome == bot::Bot::Outcome::Escaped ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return desvelo::app::ToolMain("desvelo_bot", kUsage, argc, argv, Parse, Run);
}
