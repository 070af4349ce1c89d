/*
 * Steps an OptionReader through the arguments and fills a MapOptions that starts from its
 * defaults; the first bad argument ends the parse with a reason in `error`. Asking for help only
 * sets a flag and reading goes on, so a bad argument after --help still fails.
 */
#include "MapOptions.h"

#include <cmath>

#include "Arguments.h"

namespace tools {

using desvelo::app::OptionReader;
using desvelo::app::ParseNumber;

const char* MapUsageText() {
    return "usage: desvelo_mapa [--scene NAME] [--seed N] [--out DIR] [--pixels-per-metre P] [--scenes-dir "
           "DIR]\n"
           "  writes DIR/mapa_NAME_plantaK.png for each storey K, and DIR/mapa_NAME_leyenda.png\n";
}

std::optional<MapOptions> ParseMapOptions(const std::vector<std::string>& args, std::string& error) {
    MapOptions o;
    OptionReader reader(args);
    // The reader gets `error` itself, so the branches return on failure without writing a message.
    auto value = [&](std::string& out) { return reader.Value(out, error); };
    while (reader.Next()) {
        const std::string& a = reader.Option();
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
            // Set only when the option is given, which keeps seed 0 distinct from no seed.
            o.seed = seed;
        } else if (a == "--out") {
            if (!value(o.outDir)) return std::nullopt;
        } else if (a == "--pixels-per-metre") {
            if (!value(v)) return std::nullopt;
            // Written as a negated >= so that NaN, which fails every comparison, is refused as
            // well. The limits themselves pass: 4 is accepted, 3.9 is not.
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
