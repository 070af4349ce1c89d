#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class World;
}

namespace desvelo::app {

// A bad line of the input script: the message names the file and the line (exit code 2).
class InputScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Timed actions, one JSON object a line, played into the frame loop before the frame they name.
class InputScript {
  public:
    static InputScript Load(const std::string& file);
    static InputScript Parse(const std::string& text, const std::string& fileName);

    // Applies the actions of `frame` (counted from 0) to the world and the input state.
    void Apply(std::int64_t frame, platform::World& world) const;
    bool Empty() const { return actions_.empty(); }

  private:
    enum class Kind { Call, Set, Axes, Key, Touch, TimeScale, Quit, App };
    struct Action {
        int line;
        std::int64_t frame;
        Kind kind;
        std::string path, component, member;  // call and set: "Path:Type.member", "Path:Type#1.member",
                                              // "Path:Type name.member"
        nlohmann::json value;
    };
    [[noreturn]] void Fail(const Action& a, const std::string& message) const;

    std::string file_;
    std::vector<Action> actions_;  // in frame order, file order within a frame
};

}  // namespace desvelo::app
