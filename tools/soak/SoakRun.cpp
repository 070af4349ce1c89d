#include "SoakRun.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio/AudioListener.h"
#include "platform/core/Preferences.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"

#include "../bot/Buttons.h"
#include "../bot/EscapePlan.h"
#include "../mapa/HeadlessScene.h"

namespace soak {

using namespace platform;

namespace {

constexpr const char* kScene = "Juego";
constexpr double kFrameTime = 1.0 / 60.0;  // the game's own default, so a replay steps the same
constexpr double kSweepEvery = 2;          // game seconds between the full sweeps
constexpr double kAfterTheEnd = 8;         // seconds the end screens are played before the run stops
constexpr int kThumb = 2;                  // the finger of the menu's taps, as the bot's

}  // namespace

SoakRun::SoakRun(const std::filesystem::path& scenesDir, const RunSetup& setup,
                 const std::filesystem::path& inputFile, bool verbose)
    : setup_(setup), verbose_(verbose), out_(inputFile, std::ios::binary | std::ios::trunc) {
    Preferences::OpenGlobal({});  // never the player's own settings
    Preferences::Global().SetInt(desvelo::ClavesPreferencias::KEY_DIFICULTAD, setup.difficulty);
    std::string why;
    std::vector<bot::Bot::Task> tasks = bot::PlanEscape(scenesDir, setup.seed, why);

    // A new process would start with nothing paused: the run before may have stopped mid-pause.
    AudioListener::LiftAllPauses();
    Input::Reset();
    std::string error;
    if (!tools::OpenHeadless(world_, {scenesDir, kScene, setup.seed, 0}, error)) throw SceneDataError(error);
    input_ = std::make_unique<bot::InputRecorder>(out_);
    if (!setup.hunt) input_->Set("Monstruo:PatrullaMonstruo.ignorarJugador", true);
    // Without a plan the restless player has the run to itself.
    if (!tasks.empty())
        player_ = std::make_unique<bot::Bot>(world_, std::move(tasks), *input_, setup.hunt, verbose);
    chaos_ = std::make_unique<Chaos>(setup.seed ^ 0x5eedu, player_ ? setup.chaos : 1.0, *input_);
    checks_ = std::make_unique<Invariants>(world_);
}

RunResult SoakRun::Play(long long frames) {
    for (; result_.frames < frames; ++result_.frames) {
        const double now = world_.Clock().realTime;
        if (world_.ActiveSceneName() == kScene)
            InHouse(now);
        else
            InMenu(now);
        if (verbose_ && result_.frames % 600 == 0)
            if (const GameObject* body = world_.Find("Jugador")) {
                const Vec3 at = body->transform().Position();
                std::fprintf(stderr, "frame %lld: the player at (%.3f, %.3f, %.3f)\n", result_.frames, at.x,
                             at.y, at.z);
            }
        input_->Play(result_.frames, world_);
        world_.Step(kFrameTime);
        Input::EndFrame();
        if (inHouse_ && world_.ActiveSceneName() == kScene) Check();
        if (endedAt_ >= 0 && now - endedAt_ > kAfterTheEnd) break;
    }
    const desvelo::GameManager* manager = desvelo::GameManager::Instancia.Get();
    const bool victory =
        manager && manager->pantallaVictoriaUI && manager->pantallaVictoriaUI->ActiveInHierarchy();
    result_.result = endedAt_ < 0 ? "played out" : victory ? "escaped" : "ended";
    Tally();
    if (const GameObject* body = world_.Find("Jugador")) result_.player = body->transform().Position();
    return result_;
}

// In the menu: play again, as a person would. Nothing of the house's pauses is left on there.
void SoakRun::InMenu(double now) {
    inHouse_ = false;
    if (AudioListener::AnyPaused()) Fault("audio pause left on in the menu");
    if (now - lastMenuTap_ < 0.5) return;
    lastMenuTap_ = now;
    if (const auto play = bot::ButtonCentre(world_, "Return")) {
        input_->Touch("began", play->x, play->y, 0, 0, kThumb);
        input_->Touch("ended", play->x, play->y, 0, 0, kThumb);
    }
}

void SoakRun::InHouse(double now) {
    if (!inHouse_) {
        // A new run of the house: its own first picture, and no plan for its placement.
        inHouse_ = true;
        ++result_.loads;
        player_.reset();
        Tally();
        chaos_ =
            std::make_unique<Chaos>(setup_.seed + static_cast<std::uint64_t>(result_.loads), 1.0, *input_);
        checks_ = std::make_unique<Invariants>(world_);
        endedAt_ = -1;
    }
    const bool restless = chaos_->Frame(world_, now);
    if (!restless && player_ && player_->Frame(world_.Clock().time) == bot::Bot::Outcome::Stuck)
        player_.reset();
    const desvelo::GameManager* manager = desvelo::GameManager::Instancia.Get();
    if (manager && manager->PartidaTerminada() && endedAt_ < 0) endedAt_ = now;
}

void SoakRun::Check() {
    checks_->EveryFrame();
    if (world_.Clock().time - lastSweep_ >= kSweepEvery) {
        lastSweep_ = world_.Clock().time;
        checks_->Sweep();
    }
    for (const std::string& f : checks_->Faults())
        Fault(f);
}

void SoakRun::Fault(const std::string& what) {
    if (std::find(result_.faults.begin(), result_.faults.end(), what) == result_.faults.end())
        result_.faults.push_back(what);
}

// The restless player's acts so far added to the run's, before it is replaced or the run ends.
void SoakRun::Tally() {
    for (int a = 1; a < Chaos::kActs; ++a) {
        const char* name = Chaos::Name(static_cast<Chaos::Act>(a));
        result_.acts[name] = result_.acts.value(name, 0) + chaos_->Counts()[static_cast<std::size_t>(a)];
    }
}

}  // namespace soak
