#include "MapOptions.h"

#include <charconv>
#include <cmath>

namespace tools {

const char* MapUsageText() {
    return "usage: desvelo_mapa [--scene NAME] [--seed N] [--out DIR] [--pixels-per-metre P] [--scenes-dir "
           "DIR]\n"
           "  writes DIR/mapa_NAME_plantaK.png for each storey K, and DIR/mapa_NAME_leyenda.png\n";
}

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::optional<MapOptions> ParseMapOptions(const std::vector<std::string>& args, std::string& error) {
    MapOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            std::uint64_t seed = 0;
            if (!ParseNumber(v, seed)) {
                error = "--seed takes a non-negative whole number, got '" + v + "'";
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--out") {
            if (!value(o.outDir)) return std::nullopt;
        } else if (a == "--pixels-per-metre") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.pixelsPerMetre) || !(o.pixelsPerMetre >= kMinPixelsPerMetre) ||
                o.pixelsPerMetre > kMaxPixelsPerMetre) {
                error = "--pixels-per-metre takes a number from 4 to 200, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--scenes-dir") {
            if (!value(o.scenesDir)) return std::nullopt;
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace tools
