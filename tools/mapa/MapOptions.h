#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct MapOptions {
    std::string scene = "Juego";
    std::optional<std::uint64_t> seed;
    std::string outDir = ".";
    float pixelsPerMetre = 24;
    std::string scenesDir;  // empty: the game's own
    bool help = false;
};

inline constexpr float kMinPixelsPerMetre = 4, kMaxPixelsPerMetre = 200;

// Parses the arguments; on bad usage returns nothing and puts the reason in `error`.
std::optional<MapOptions> ParseMapOptions(const std::vector<std::string>& args, std::string& error);
const char* MapUsageText();

}  // namespace tools
