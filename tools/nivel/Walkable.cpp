#include "Walkable.h"

#include <algorithm>

#include "platform/navigation/NavMesh.h"

using namespace platform;

namespace nivel {

Walkable::Walkable(World& world, std::vector<NavMeshObstacle*> doorObstacles,
                   std::vector<NavMeshObstacle*> questions, float reach)
    : world_(world), doors_(std::move(doorObstacles)), questions_(std::move(questions)), reach_(reach) {
    for (NavMeshObstacle* o : doors_)
        enabledAtStart_.push_back(o->Enabled());
}

std::optional<Vec3> Walkable::Nearest(Vec3 p, float maxDistance) const {
    NavMeshHit hit;
    if (!world_.System<NavMeshSystem>().SamplePosition(p, hit, maxDistance)) return std::nullopt;
    return hit.position;
}

bool Walkable::Walks(Vec3 from, Vec3 to) const {
    NavMeshPath path;
    return world_.System<NavMeshSystem>().CalculatePath(from, to, path) &&
           path.status == NavMeshPathStatus::PathComplete;
}

void Walkable::OpenAll() {
    for (NavMeshObstacle* o : doors_)
        o->SetEnabled(false);
    world_.System<NavMeshSystem>().ApplyChanges();
}

void Walkable::AsAtStart() {
    for (std::size_t i = 0; i < doors_.size(); ++i)
        doors_[i]->SetEnabled(enabledAtStart_[i]);
    world_.System<NavMeshSystem>().ApplyChanges();
}

void Walkable::Open(DoorSet open) {
    for (NavMeshObstacle* o : doors_)
        o->SetEnabled(false);
    for (std::size_t i = 0; i < questions_.size(); ++i)
        if (!(open & (1u << i))) questions_[i]->SetEnabled(true);
    world_.System<NavMeshSystem>().ApplyChanges();
}

int Walkable::Ask(Vec3 target) {
    targets_.push_back(target);
    return static_cast<int>(targets_.size()) - 1;
}

void Walkable::Solve(Vec3 bed) {
    const DoorSet combinations = 1u << questions_.size();
    std::vector<std::vector<bool>> reached(targets_.size(), std::vector<bool>(combinations, false));
    for (DoorSet open = 0; open < combinations; ++open) {
        Open(open);
        const std::optional<Vec3> start = Nearest(bed, 2);
        if (!start) continue;
        for (std::size_t t = 0; t < targets_.size(); ++t) {
            const std::optional<Vec3> stand = Nearest(targets_[t], reach_);
            reached[t][open] = stand && Walks(*start, *stand);
        }
    }
    AsAtStart();
    // Keep the smallest sets: one that holds another reached set adds nothing.
    ways_.assign(targets_.size(), {});
    for (std::size_t t = 0; t < targets_.size(); ++t)
        for (DoorSet open = 0; open < combinations; ++open) {
            if (!reached[t][open]) continue;
            const bool smallest =
                std::none_of(ways_[t].begin(), ways_[t].end(), [open](DoorSet w) { return (w & open) == w; });
            if (smallest) ways_[t].push_back(open);
        }
}

}  // namespace nivel
