#pragma once

// Reading a command line the same way in the game and its tools: options one at a time, an option's
// value the argument after it, and numbers that must fill their whole argument.

#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

namespace desvelo::app {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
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

}  // namespace desvelo::app
