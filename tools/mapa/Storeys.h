#pragma once

// The storeys a map draws, one picture each. A storey plan's root object stands on its floor, so the
// plans (read from the scene files as written, includes followed, before they expand into boxes)
// give each storey's floor height; a storey then owns everything from just under its floor to just
// under the next storey's. The lowest storey reaches down without end (a garden, a pool's bottom), the
// highest up to its ceiling (the roof above is no place to walk). A scene without plans is one storey
// on its lowest walkable floor, without bounds.

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/World.h"

namespace tools {

struct Storey {
    int number = 0;   // the plans' `storey`: 0 the ground, 1 the one above
    float floor = 0;  // height of its floor
    float low = -std::numeric_limits<float>::infinity();
    float high = std::numeric_limits<float>::infinity();

    bool Holds(float y) const { return y >= low && y < high; }
};

struct PlanInfo {
    std::string path;  // the object the plan builds under
    int storey = 0;
    float height = 3;  // floor to ceiling, as a plan that leaves it out has it
};

// Every plan of the scene `name` and of the files it includes. Throws platform::SceneDataError for a
// file that cannot be read.
std::vector<PlanInfo> ReadPlans(const std::filesystem::path& scenesDir, const std::string& name);

// The storeys of the loaded world, lowest first; `walkable` (triangle corners) places a scene without
// plans.
std::vector<Storey> StoreysOf(const platform::World& world, const std::vector<PlanInfo>& plans,
                              const std::vector<platform::Vec3>& walkable);

}  // namespace tools
