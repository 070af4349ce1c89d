#pragma once

// What the bot's parts share: the feel of its thumbs, and small readings of records and angles.

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace bot::detail {

using nlohmann::json;
using platform::kRad2Deg;
using platform::Vec2;
using platform::Vec3;

inline constexpr float kDegreesPerPixel = 0.002f;  // times the look's sensitivity, as the look turns
inline constexpr float kEyeOverFeet = 1.6f;        // capsule centre 1 m up, camera 0.6 m above it
inline constexpr float kArrived = 0.3f;            // metres from a corner or the spot
inline constexpr float kWalkTurn = 12;             // degrees a frame while walking
inline constexpr float kAimTurn = 6;               // degrees a frame while aiming
inline constexpr float kLookAhead = 0.6f;          // metres ahead on the path the walk steers at
inline constexpr double kBackOff = 0.5;            // seconds of stepping back when caught
inline constexpr double kSettle = 1.2;             // seconds after a press before its result is judged
inline const Vec2 kDragFinger{820, 160};           // right half, clear of every button

inline float Wrap(float degrees) {
    while (degrees > 180)
        degrees -= 360;
    while (degrees < -180)
        degrees += 360;
    return degrees;
}
inline float YawTo(Vec3 from, Vec3 to) {
    return std::atan2(to.x - from.x, to.z - from.z) * kRad2Deg;
}
inline Vec3 ToVec3(const json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
inline const json* ComponentOf(const json& record, const std::string& type) {
    if (!record.is_object() || !record.contains("components")) return nullptr;
    for (const json& c : record["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}
inline bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}
inline bool IsUnder(const std::string& path, const std::string& root) {
    return path == root || (StartsWith(path, root) && path.size() > root.size() && path[root.size()] == '/');
}
inline float Horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

inline float PathLength(const std::vector<Vec3>& corners) {
    float length = 0;
    for (std::size_t c = 1; c < corners.size(); ++c)
        length += Vec3::Distance(corners[c - 1], corners[c]);
    return length;
}

}  // namespace bot::detail
