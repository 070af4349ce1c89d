#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

namespace Text {
// Composite formatting: "{0}" is replaced by the first argument, "{1}" by the second; "{{" and "}}"
// are literal braces; a placeholder with no argument stays as written.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);
inline std::string Format(std::string_view pattern, std::string_view arg0) {
    return Format(pattern, {arg0});
}
// An integer with a digit pattern such as "00": at least that many digits, zero-padded ("-05" for -5).
std::string FormatInt(long long value, std::string_view zeros);
// Whether the bytes are UTF-8 as JSON text and everything shown must be: no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);
}  // namespace Text

}  // namespace platform
