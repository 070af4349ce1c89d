#pragma once

// Reading a command line the same way in the game and its tools: options one at a time, an option's
// value the argument after it, and numbers that must fill their whole argument.

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/scene/SceneLoader.h"

namespace desvelo::app {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A span of game time in minutes: more than nothing, and at most a week (a bound that frame counts
// made from it can hold).
inline bool ParseMinutes(const std::string& text, double& out) {
    return ParseNumber(text, out) && out > 0 && out <= 7 * 24 * 60;
}

class OptionReader {
  public:
    explicit OptionReader(const std::vector<std::string>& args) : args_(args) {}

    // The next option, or false at the end.
    bool Next() {
        if (next_ >= args_.size()) return false;
        option_ = &args_[next_++];
        return true;
    }
    const std::string& Option() const { return *option_; }

    // The option's value: false, with the reason in `error`, when the command line ends first.
    bool Value(std::string& out, std::string& error) {
        if (next_ >= args_.size()) {
            error = *option_ + " needs a value";
            return false;
        }
        out = args_[next_++];
        return true;
    }

  private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
    const std::string* option_ = nullptr;
};

// A tool's main: the command line read by `parse(args, error)`, then `run(options)`; bad usage exits
// 2 with the usage, bad scene data 3, anything else that goes wrong 1, each said on stderr.
template <class Parse, class Run>
int ToolMain(const char* name, const char* usage, int argc, char** argv, Parse parse, Run run) {
    std::string error;
    const auto options = parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s\n", name, error.c_str(), usage);
        return 2;
    }
    try {
        return run(*options);
    } catch (const platform::SceneDataError& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}

}  // namespace desvelo::app
