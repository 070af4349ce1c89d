#pragma once

// A restless player: now and then it takes the thumbs from the bot for a few seconds and does
// something a person might: walks anywhere, looks about, taps wherever, taps whatever button shows,
// pauses, sends the game to the background, switches the language, plays with the speed, or leaves
// for the menu. Everything goes through the input script, so a run replays from its written file.

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "platform/scene/World.h"

#include "../bot/InputRecorder.h"

namespace soak {

class Chaos {
  public:
    enum class Act { None, Wander, Look, Taps, Buttons, Pause, Background, Language, Speed, Leave };
    static constexpr int kActs = 10;

    // `share`: about how much of the time it has the thumbs (0 never, 1 always).
    Chaos(std::uint64_t seed, double share, bot::InputRecorder& input);

    // Plays this frame; true while it has the thumbs (the bot must not be asked this frame).
    bool Frame(platform::World& world, double now);
    // The acts done so far, by kind, for the run's summary.
    const std::array<int, kActs>& Counts() const { return counts_; }
    static const char* Name(Act act);

  private:
    void Begin(platform::World& world, double now);
    void Play(platform::World& world, double now);
    void End(platform::World& world);
    void Tap(float x, float y);
    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(rng_);
    }

    std::mt19937_64 rng_;
    double share_;
    bot::InputRecorder& input_;
    Act act_ = Act::None;
    double until_ = 0, next_ = 0, nextMove_ = 0;
    bool begun_ = false;
    float speed_ = 1;
    std::array<int, kActs> counts_{};
};

}  // namespace soak
