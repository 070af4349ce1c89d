#pragma once

// Draws a storey of a scene's map, and the legend that goes with the pictures.

#include <cstdint>
#include <optional>
#include <string>

#include "Canvas.h"
#include "MapContents.h"
#include "Storeys.h"

namespace tools {

// The part of the ground plane every picture of a map covers: the scene's extent rounded out to
// whole metres, with a margin round it for the title, the scale bar and labels near the edge. North
// (+z) is up, east (+x) right.
struct MapFrame {
    static constexpr float kMarginMetres = 2;
    static MapFrame Of(const SceneMap& map, float pixelsPerMetre);

    platform::Vec2 min, max;  // metres
    float pixelsPerMetre = 24;

    int Width() const;
    int Height() const;
    platform::Vec2 ToPixel(platform::Vec3 world) const;
    platform::Vec2 ToPixel(platform::Vec2 ground) const;
};

struct MapTitle {
    std::string scene;
    std::optional<std::uint64_t> seed;
};

// `below`, when there is a storey under this one, shows faintly through it, so the two can be lined up.
Canvas PaintStorey(const SceneMap& map, const Storey& storey, const Storey* below, const MapFrame& frame,
                   const MapTitle& title);
Canvas PaintLegend(const SceneMap& map, const MapTitle& title);

}  // namespace tools
