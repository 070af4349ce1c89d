/*
 * Turns the storey plans named in a scene's files into the height bands the map pictures cover.
 * ReadPlans gathers the plans from the scene and its includes as text; StoreysOf then looks up
 * each plan's object in the loaded world for its real floor height and joins neighbouring bands.
 * Plans whose object is not in the world are passed over, and a scene left with none falls back to
 * its walkable corners.
 */
#include "Storeys.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/core/Files.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Transform.h"

namespace tools {

using namespace platform;

namespace {

// What of the storey below still counts as it: its lamps hang just under the next floor's slab.
constexpr float kUnderFloor = 0.1f;

void CollectPlans(const std::filesystem::path& scenesDir, const std::string& name,
                  std::set<std::string>& read, std::vector<PlanInfo>& plans) {
    // The set is shared by the whole recursion, so a file included twice is read once and files
    // that include each other cannot recurse for ever.
    if (!read.insert(name).second) return;
    const std::filesystem::path file = scenesDir / (name + ".scene");
    std::string text, problem;
    if (!ReadWholeFile(file, text, &problem)) throw SceneDataError(file.string() + ": " + problem);
    for (const SceneSection& section : SceneDocument::ReadSections(text, file.filename().string()).sections) {
        if (section.kind == SceneSectionKind::Include) CollectPlans(scenesDir, section.path, read, plans);
        if (section.kind != SceneSectionKind::Plan) continue;
        PlanInfo plan{section.path};
        // The loader has checked both already.
        for (const SceneEntry& entry : section.entries) {
            if (entry.key == "storey") plan.storey = std::stoi(entry.value);
            if (entry.key == "height") plan.height = std::stof(entry.value);
        }
        plans.push_back(plan);
    }
}

}  // namespace

std::vector<PlanInfo> ReadPlans(const std::filesystem::path& scenesDir, const std::string& name) {
    std::set<std::string> read;
    std::vector<PlanInfo> plans;
    CollectPlans(scenesDir, name, read, plans);
    return plans;
}

std::vector<Storey> StoreysOf(const World& world, const std::vector<PlanInfo>& plans,
                              const std::vector<Vec3>& walkable) {
    // Storeys of the same number in several buildings share a picture, on the lowest of their floors.
    // Its floor, and the highest its ceilings reach.
    std::map<int, std::pair<float, float>> levels;
    for (const PlanInfo& plan : plans)
        if (const GameObject* root = world.Find(plan.path)) {
            const float y = root->transform().Position().y;
            // Plans of one number widen the same band: floors at 0 and 0.5 with height 3 give 0 to
            // 3.5.
            auto [it, added] = levels.emplace(plan.storey, std::pair(y, y + plan.height));
            if (!added)
                it->second = {std::min(it->second.first, y), std::max(it->second.second, y + plan.height)};
        }
    std::vector<Storey> storeys;
    for (const auto& [number, level] : levels) {
        Storey s;
        s.number = number, s.floor = level.first, s.high = level.second;
        // Neighbours share one border, which Holds gives to the upper storey: floors at 0 and 3
        // meet at 2.9.
        if (!storeys.empty()) s.low = storeys.back().high = s.floor - kUnderFloor;
        storeys.push_back(s);
    }
    if (storeys.empty()) {
        Storey s;
        // Starting from a real corner rather than 0 matters when the whole mesh lies above 0.
        s.floor = walkable.empty() ? 0 : walkable.front().y;
        for (const Vec3& corner : walkable)
            s.floor = std::min(s.floor, corner.y);
        storeys.push_back(s);
    }
    return storeys;
}

}  // namespace tools
