#include "platform/core/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace platform {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kFormatVersion = 1;
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::string_view kTemporaryPattern = "XXXXXX";
// Enough to compare a few failed launches, few enough that a phone whose file keeps breaking does
// not fill up.
constexpr std::size_t kMaxKeptAside = 3;

using Values = std::map<std::string, std::variant<int, float>, std::less<>>;

// Thrown while reading a file whose own shape is not one we could have written.
struct BadFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// Log lines are one line each, whatever a path or a parser message holds.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Logging must not be what stops the game, nor what makes a good file look broken.
template <class Message>
void Warn(Message&& message) noexcept {
    try {
        Log::Warning(OneLine(message()));
    } catch (...) {
    }
}


// Narrows a parsed double the way a float store needs: nearest float, or nothing when the value is
// past the float range (rather than the undefined conversion).
std::optional<float> NearestFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Halfway between FLT_MAX and the next power of two: at or above it rounding gives infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (!std::isfinite(value) || std::fabs(value) >= kOverflow) return std::nullopt;
    if (std::fabs(value) > kMax) return static_cast<float>(std::copysign(kMax, value));
    return static_cast<float>(value);
}

// JSON has no NaN or infinity, so those are written as strings.
constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kMinusInfinity = "-Infinity";

// The reader parses numbers as double and narrows to float. The shortest float text survives that in
// every case we have seen, but double rounding could in principle land on a neighbouring float, so it
// is checked; the exact double text, which always survives, is the fallback.
std::string FloatText(float value) {
    if (std::isnan(value)) return '"' + std::string(kNaN) + '"';
    if (std::isinf(value)) return '"' + std::string(value > 0 ? kInfinity : kMinusInfinity) + '"';
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double reread = 0;
    std::from_chars(buffer, written.ptr, reread);
    const std::optional<float> back = NearestFloat(reread);
    if (!back || std::bit_cast<std::uint32_t>(*back) != std::bit_cast<std::uint32_t>(value)) {
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
    }
    std::string text(buffer, written.ptr);
    // Keep it looking like a float to whoever edits the file by hand.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// One entry per line, keys in byte order, so two saves diff cleanly.
std::string Serialize(const Values& values) {
    std::string out = "{\n  \"version\": " + std::to_string(kFormatVersion) + ",\n  \"values\": {";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += Json(key).dump();
        if (const int* i = std::get_if<int>(&value)) {
            out += ": {\"int\": " + std::to_string(*i) + "}";
        } else {
            out += ": {\"float\": " + FloatText(std::get<float>(value)) + "}";
        }
    }
    out += first ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

std::optional<int> ReadInt(const Json& number) {
    if (number.is_number_unsigned()) {
        if (number.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)) return number.get<int>();
    } else if (number.is_number_integer()) {
        const auto wide = number.get<std::int64_t>();
        if (wide >= INT_MIN && wide <= INT_MAX) return static_cast<int>(wide);
    }
    return std::nullopt;
}

std::optional<float> ReadFloat(const Json& number) {
    if (number.is_number()) return NearestFloat(number.get<double>());
    if (number.is_string()) {
        const auto& text = number.get_ref<const std::string&>();
        if (text == kNaN) return std::numeric_limits<float>::quiet_NaN();
        if (text == kInfinity) return std::numeric_limits<float>::infinity();
        if (text == kMinusInfinity) return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

// One entry, {"int": n} or {"float": x}; nothing, with `why` set, when it is not one we can use.
std::optional<std::variant<int, float>> ReadEntry(const Json& entry, std::string& why) {
    if (!entry.is_object() || entry.size() != 1) {
        why = "is not {\"int\": ...} or {\"float\": ...}";
        return std::nullopt;
    }
    const std::string& type = entry.begin().key();
    const Json& number = entry.begin().value();
    if (type == "int") {
        if (const std::optional<int> value = ReadInt(number)) return *value;
        why = "is not a 32-bit integer";
    } else if (type == "float") {
        if (const std::optional<float> value = ReadFloat(number)) return *value;
        why = "is not a 32-bit float";
    } else {
        why = "has type " + Json(type).dump();
    }
    return std::nullopt;
}

// Our files nest three levels deep; the few levels more let a value of the wrong kind (an array, an
// object) be dropped on its own. Refusing deeper nesting before parsing keeps a hostile file from
// building a huge tree first. (The parser's own callback hook would do it, but it
// rescans the parent after every object, which is quadratic in the number of keys.)
void CheckNesting(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > 8) throw BadFile("nested too deeply");
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
}

struct Parsed {
    Values values;
    // One text per entry we could not use: its key and why.
    std::vector<std::string> dropped;
};

// Damage to the file's own shape condemns it whole: a file we never wrote may hold anything. A single
// value we cannot use (out of range, of the wrong type) costs only its key, which reads as absent, so
// one bad setting never takes a player's achievements with it.
Parsed Parse(const std::string& text) {
    CheckNesting(text);
    const Json root = Json::parse(text);
    if (!root.is_object()) throw BadFile("the top level is not an object");
    for (const auto& [name, member] : root.items()) {
        if (name != "version" && name != "values") throw BadFile("unknown member \"" + name + "\"");
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || *version != kFormatVersion) {
        throw BadFile("missing or unknown \"version\"");
    }
    const auto entries = root.find("values");
    if (entries == root.end() || !entries->is_object()) throw BadFile("no \"values\" object");

    Parsed parsed;
    for (const auto& [key, entry] : entries->items()) {
        std::string why;
        if (const auto value = ReadEntry(entry, why)) {
            parsed.values.emplace(key, *value);
        } else {
            parsed.dropped.push_back(Json(key).dump() + " " + why);
        }
    }
    return parsed;
}

// A hand-edited file could have thousands; the first few say enough.
std::string ListDropped(const std::vector<std::string>& dropped) {
    constexpr std::size_t kListed = 5;
    std::string list;
    for (std::size_t i = 0; i < dropped.size() && i < kListed; ++i)
        list += (i == 0 ? "" : "; ") + dropped[i];
    if (dropped.size() > kListed) list += "; and " + std::to_string(dropped.size() - kListed) + " more";
    return list;
}

fs::path FolderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// A save killed before its rename leaves its temporary behind. Nothing reads those, but a phone
// should not collect them forever.
void RemoveStaleTemporaries(const fs::path& file) {
    const std::string prefix = file.filename().string() + std::string(kTemporaryInfix);
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + kTemporaryPattern.size() && name.starts_with(prefix)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

// Moves an unusable file out of the way as <name>.corrupt-N, N past every number kept so far, so an
// earlier one is never replaced; then removes the oldest until only the newest few are left. Returns
// where it went, or empty with `why` set; `note` tells of an old one that would not go.
fs::path KeepAside(const fs::path& file, std::string& why, std::string& note) {
    const std::string prefix = file.filename().string() + ".corrupt-";
    const fs::path folder = FolderOf(file);
    std::vector<std::pair<std::uint64_t, fs::path>> kept;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // Only the numbers we write are ours: no sign, no leading zero.
        const std::string_view digits = std::string_view(name).substr(prefix.size());
        if (digits.empty() || digits.size() > 18 || digits.front() == '0') continue;
        std::uint64_t n = 0;
        const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (error == std::errc{} && last == digits.data() + digits.size()) kept.emplace_back(n, it->path());
    }
    if (ec) {
        why = "cannot list " + folder.string() + ": " + ec.message();
        return {};
    }
    std::sort(kept.begin(), kept.end());

    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(kept.empty() ? 1 : kept.back().first + 1);
    struct stat info {};
    if (::lstat(aside.c_str(), &info) == 0) {
        why = aside.filename().string() + " is in the way";
        return {};
    }
    if (const int code = errno; code != ENOENT) {
        why = "cannot check " + aside.string() + ": " + ErrnoText(code);
        return {};
    }
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        why = "cannot rename it: " + ErrnoText(errno);
        return {};
    }

    // Only once the new one is safe do old ones go. A folder kept aside goes only when it is empty.
    for (std::size_t i = 0; i + kMaxKeptAside <= kept.size(); ++i) {
        std::error_code removeError;
        fs::remove(kept[i].second, removeError);
        if (removeError && note.empty()) {
            note = "; could not remove " + kept[i].second.filename().string() + ": " + removeError.message();
        }
    }
    return aside;
}

}  // namespace

Preferences::Preferences(std::filesystem::path filePath) : filePath_(std::move(filePath)) {
    if (!filePath_.empty()) Load();
}

void Preferences::Load() {
    std::string problem;
    try {
        RemoveStaleTemporaries(filePath_);
        std::string text;
        switch (ReadWholeFile(filePath_, text, problem)) {
            case ReadStatus::Missing:
                return;
            case ReadStatus::Read: {
                Parsed parsed = Parse(text);
                values_ = std::move(parsed.values);
                if (!parsed.dropped.empty()) {
                    Warn([&] {
                        return "preferences: " + filePath_.string() + ": ignored what cannot be used (" +
                               ListDropped(parsed.dropped) +
                               "); those keys read as absent and the next save leaves them out";
                    });
                }
                return;
            }
            case ReadStatus::Unreadable:
                // Nothing says it is broken: it may be the player's good file behind a permission or a
                // link. It stays exactly as it is until a later launch can read it.
                savesBlocked_ = true;
                Warn([&] {
                    return "preferences: cannot read " + filePath_.string() + " (" + problem +
                           "); leaving it as it is, starting with defaults and saving nothing this run";
                });
                return;
            case ReadStatus::Refused:
                break;
        }
    } catch (const Json::exception& e) {
        // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
        const std::string_view what = e.what();
        const auto bracket = what.find("] ");
        problem = std::string(bracket == std::string_view::npos ? what : what.substr(bracket + 2));
    } catch (const std::exception& e) {
        problem = e.what();
    } catch (...) {
        problem = "unknown error";
    }
    values_.clear();
    std::string outcome;
    try {
        std::string why, note;
        const fs::path aside = KeepAside(filePath_, why, note);
        outcome = aside.empty() ? "could not keep it aside (" + why + ")"
                                : "kept it as " + aside.filename().string() + note;
    } catch (...) {
        outcome = "could not keep it aside";
    }
    Warn([&] {
        return "preferences: " + filePath_.string() + " is unusable (" + problem + "); " + outcome +
               "; starting with defaults";
    });
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const int* i = std::get_if<int>(&it->second)) return *i;
    const float f = std::get<float>(it->second);
    if (std::isnan(f)) return defaultValue;
    // Converting a float outside the int range is undefined, so saturate first.
    if (f >= 2147483648.f) return INT_MAX;
    if (f < -2147483648.f) return INT_MIN;
    return static_cast<int>(f);
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return std::get<float>(it->second);
}

bool Preferences::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Preferences::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void Preferences::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void Preferences::Set(std::string_view key, Value value) {
    if (!Text::IsValidUtf8(key)) {
        Log::Warning("preferences: ignored a write to a key that is not valid UTF-8");
        return;
    }
    const auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
}

void Preferences::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

bool Preferences::Save() {
    if (filePath_.empty() || savesBlocked_) return false;
    std::string error;
    try {
        if (WriteFile(Serialize(values_), error)) return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    Warn([&] { return "preferences: could not save " + filePath_.string() + ": " + error; });
    return false;
}

// The old file stays in place until the new one is complete and on disk; the rename swaps them in one
// step, so a crash at any moment leaves one or the other.
bool Preferences::WriteFile(const std::string& text, std::string& error) const {
    const fs::path folder = FolderOf(filePath_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create folder " + folder.string() + ": " + ec.message();
        return false;
    }

    fs::path temporary = filePath_;
    temporary += std::string(kTemporaryInfix) + std::string(kTemporaryPattern);
    std::string name = temporary.string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot create a temporary file: " + ErrnoText(errno);
        return false;
    }
    // Called with errno before anything else can change it.
    const auto fail = [&](int code, std::string_view what, bool open) {
        error = std::string(what) + " " + name + ": " + ErrnoText(code);
        if (open) ::close(fd);
        ::unlink(name.c_str());
        return false;
    };

    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno, "cannot write", true);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(errno, "cannot flush", true);
    if (::close(fd) != 0) return fail(errno, "cannot close", false);
    if (::rename(name.c_str(), filePath_.c_str()) != 0) {
        return fail(errno, "cannot rename", false);
    }

    // The rename itself is only durable once the folder is flushed.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        error = "saved, but cannot open the folder to flush it: " + ErrnoText(errno);
        return false;
    }
    // Some file systems cannot flush a folder at all (EINVAL); there is nothing more to do there.
    const bool flushed = ::fsync(folderFd) == 0 || errno == EINVAL;
    const int flushError = errno;
    ::close(folderFd);
    if (!flushed) {
        error = "saved, but cannot flush the folder: " + ErrnoText(flushError);
        return false;
    }
    return true;
}

std::vector<Preferences::Entry> Preferences::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) {
            entries.push_back({key, false, *i, 0.f});
        } else {
            entries.push_back({key, true, 0, std::get<float>(value)});
        }
    }
    return entries;
}

Preferences& Preferences::Global() {
    static Preferences global{std::filesystem::path{}};
    return global;
}

void Preferences::OpenGlobal(std::filesystem::path filePath) {
    Global() = Preferences(std::move(filePath));
}

std::filesystem::path Preferences::DefaultDataDir() {
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "desvelo";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "desvelo";
    }
    return fs::path(".") / "desvelo-data";
}

}  // namespace platform
