#pragma once

// What the bot's thumbs do in one frame, as lines of the game's input script: played through the
// script's own reader, so the world hears exactly what a replay of the written file will give it.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class World;
}

namespace bot {

class InputRecorder {
  public:
    explicit InputRecorder(std::ostream& out) : out_(out) {}

    // The joystick's axes in the player's frame; only a change is written (an axis holds).
    void Axes(float horizontal, float vertical);
    void Key(const std::string& name);
    // A finger on the screen, in pixels; a look drag is a "moved" touch on the right half.
    void Touch(const std::string& phase, float x, float y, float dx = 0, float dy = 0, int finger = 1);
    // A field written before the run starts (the monster told to ignore the player).
    void Set(const std::string& target, const nlohmann::json& value);
    // An operation of a component, as a button's binding calls it ("Path:Component.Operation").
    void Call(const std::string& target, const nlohmann::json& argument = nullptr);
    // The phone sending the game to the background, or bringing it back.
    void App(bool background);
    void TimeScale(float scale);

    // Plays this frame's lines into the world and writes them down.
    void Play(std::int64_t frame, platform::World& world);

  private:
    void Add(nlohmann::json line);

    std::ostream& out_;
    std::vector<nlohmann::json> lines_;
    double horizontal_ = 0, vertical_ = 0;
};

}  // namespace bot
