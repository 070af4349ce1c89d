#include "platform/core/Text.h"

#include <vector>

namespace platform::Text {

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::vector<std::string_view> list(args);
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            std::size_t close = pattern.find('}', i);
            std::size_t index = 0;
            bool digits = close != std::string_view::npos && close > i + 1;
            for (std::size_t j = i + 1; digits && j < close; ++j) {
                if (pattern[j] < '0' || pattern[j] > '9')
                    digits = false;
                else
                    index = index * 10 + static_cast<std::size_t>(pattern[j] - '0');
            }
            if (digits && index < list.size()) {
                out += list[index];
                i = close;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string FormatInt(long long value, std::string_view zeros) {
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < zeros.size()) digits.insert(0, zeros.size() - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

}  // namespace platform::Text
