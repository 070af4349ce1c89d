/*
 * Fills placeholders, pads integers and checks UTF-8, working byte by byte. Format makes one pass
 * over the pattern and does not scan inserted arguments again, so braces inside an argument come
 * out as they are.
 */
#include "platform/core/Text.h"

#include <cstdint>
#include <vector>

namespace platform::Text {

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::vector<std::string_view> list(args);
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Doubled braces are tested before placeholders, so "{{0}}" gives "{0}" and not an
        // argument.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            // Anything but digits between the braces, or an index past the arguments, falls
            // through, and the '{' is copied as plain text.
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
    // Negated as unsigned because the lowest long long has no positive counterpart and would
    // overflow.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < zeros.size()) digits.insert(0, zeros.size() - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = (lead & 0xE0) == 0xC0   ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (length == 0 || text.size() - i < length) return false;
        // Drops the length marker from the lead byte: for 2 bytes the mask is 0x7F >> 2 = 0x1F,
        // leaving 5 payload bits.
        std::uint32_t code = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length, the least code that needs that many bytes: C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace platform::Text
