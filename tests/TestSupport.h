#pragma once

// Small fixtures and helpers the test files share.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/World.h"

namespace testsupport {

// The second run of scripts/test is under AddressSanitizer, several times slower: the long tests run
// fewer cases there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kUnderSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kUnderSanitizer = false;
#endif

// How closely `decoded` follows `source` over the first `count` samples of both: the source's energy
// over that of the difference, in dB.
inline double SnrDb(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded,
                    std::size_t count) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double d = double(source[i]) - decoded[i];
        signal += double(source[i]) * source[i];
        noise += d * d;
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

// A fresh folder of its own, removed with everything in it at the end of the test.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "desvelo-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    TempDir(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void Write(const std::filesystem::path& relative, const std::string& text) const {
        std::filesystem::create_directories((path / relative).parent_path());
        std::ofstream(path / relative, std::ios::binary) << text;
    }
};

// Collects the log lines written while it lives.
class LogCapture {
  public:
    LogCapture() {
        previous_ =
            platform::Log::SetSink([this](platform::LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    LogCapture(const LogCapture&) = delete;
    ~LogCapture() { platform::Log::SetSink(std::move(previous_)); }
    std::vector<std::string> lines;

  private:
    platform::Log::Sink previous_;
};

// The frame time of a headless run: 60 frames a second.
inline constexpr double kFrameTime = 1.0 / 60.0;

// Runs `frames` frames of `world`, each `frameTime` long.
inline void StepFrames(platform::World& world, int frames = 1, double frameTime = kFrameTime) {
    for (int i = 0; i < frames; ++i)
        world.Step(frameTime);
}

// A test that owns one world and runs it frame by frame at a fixed frame time.
class WorldFixture : public ::testing::Test {
  protected:
    explicit WorldFixture(double frameTime = kFrameTime) : frameTime_(frameTime) {}

    double FrameTime() const { return frameTime_; }
    // The whole frames nearest to `seconds`.
    int FramesIn(double seconds) const { return static_cast<int>(seconds / frameTime_ + 0.5); }

    void Step(int frames = 1) { StepFrames(world, frames, frameTime_); }
    void StepSeconds(double seconds) { Step(FramesIn(seconds)); }
    // Steps until `done` holds, giving up after `limitSeconds`; the frames it took.
    template <class Done>
    int StepUntil(Done&& done, double limitSeconds) {
        const int limit = FramesIn(limitSeconds);
        int frames = 0;
        while (!done() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }

    platform::World world;

  private:
    double frameTime_;
};

// The reflected field `name` of `component` (a setting, state or computed value), for what a test
// must see but the class keeps to itself. Throws when there is no such field or it holds another
// type: a renamed field has to break the test, not read as a default.
template <class T>
T FieldValue(platform::Component& component, std::string_view name) {
    const platform::FieldType& wanted = platform::FieldTypeOf<T>();
    std::optional<T> value;
    const platform::FieldType* held = nullptr;
    const bool found = platform::WithField(component, name, [&](platform::FieldRef ref, platform::FieldRole) {
        held = ref.type;
        if (ref.type == &wanted) value = *static_cast<const T*>(ref.value);
        return false;
    });
    if (value) return *std::move(value);
    const std::string field = std::string(component.TypeName()) + "." + std::string(name);
    if (!found) throw std::logic_error(field + ": no such field");
    throw std::logic_error(field + " is of type " + held->name + ", not " + wanted.name);
}

// Reading a state dump (`--dump`): an object's record by path, a component's record on it by type (and
// name), and that component's fields. Null, or an empty object for the fields, when there is none.
inline const nlohmann::json* DumpObject(const nlohmann::json& dump, std::string_view path) {
    for (const nlohmann::json& o : dump.at("objects"))
        if (o.at("path") == path) return &o;
    return nullptr;
}
inline const nlohmann::json* DumpComponent(const nlohmann::json& object, std::string_view type,
                                           std::string_view name = {}) {
    for (const nlohmann::json& c : object.at("components"))
        if (c.at("type") == type && (name.empty() || c.value("name", "") == name)) return &c;
    return nullptr;
}
// The first component of the type anywhere in the dump.
inline const nlohmann::json* DumpComponentAnywhere(const nlohmann::json& dump, std::string_view type) {
    for (const nlohmann::json& o : dump.at("objects"))
        if (const nlohmann::json* c = DumpComponent(o, type)) return c;
    return nullptr;
}
// A copy, so that it can be taken straight from a dump read on the spot; the test fails without one.
inline nlohmann::json DumpFields(const nlohmann::json& dump, std::string_view type) {
    const nlohmann::json* c = DumpComponentAnywhere(dump, type);
    EXPECT_NE(c, nullptr) << "no " << type << " in the dump";
    return c ? c->at("fields") : nlohmann::json::object();
}

}  // namespace testsupport
