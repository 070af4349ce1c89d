#include "Walkable.h"

#include <algorithm>

#include "platform/navigation/NavMesh.h"
#include "platform/physics/Physics.h"

using namespace platform;

namespace nivel {

Walkable::Walkable(World& world, std::vector<NavMeshObstacle*> doorObstacles,
                   std::vector<NavMeshObstacle*> questions, float reach, LayerMask walls)
    : world_(world),
      doors_(std::move(doorObstacles)),
      questions_(std::move(questions)),
      reach_(reach),
      walls_(walls) {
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

// Where one stands to reach a place: points of the mesh within reach whose eye sees it past no wall
// (the hand's ray stops at a wall, so the nearest point may be in the room behind it), the nearest
// first. When no point sees it (a place inside furniture, say), the nearest point of all.
std::vector<Vec3> Walkable::Stands(Vec3 target) const {
    constexpr float kEye = 1.6f;      // the camera over the feet
    constexpr float kNearEnd = 0.3f;  // what the ray meets this close to the place is the place's own
    constexpr int kKept = 3;
    std::vector<Vec3> seen;
    auto consider = [&](Vec3 probe) {
        const std::optional<Vec3> p = Nearest(probe, reach_);
        if (!p || Vec3::Distance(*p, target) > reach_) return;
        if (std::any_of(seen.begin(), seen.end(), [&](Vec3 q) { return Vec3::Distance(q, *p) < 0.2f; }))
            return;
        const Vec3 eye = *p + Vec3(0, kEye, 0), toTarget = target - eye;
        const float distance = toTarget.Magnitude();
        RaycastHit wall;
        if (distance > 1e-3f && Physics::Raycast(eye, toTarget / distance, wall, distance - kNearEnd, walls_))
            return;
        seen.push_back(*p);
    };
    consider(target);
    for (float radius : {0.6f, 1.2f, 1.8f, 2.4f})
        for (int i = 0; i < 12; ++i) {
            const float angle = static_cast<float>(i) * 30.f * kDeg2Rad;
            consider(target + Vec3(std::sin(angle), 0, std::cos(angle)) * radius);
        }
    std::sort(seen.begin(), seen.end(),
              [&](Vec3 a, Vec3 b) { return Vec3::Distance(a, target) < Vec3::Distance(b, target); });
    if (seen.size() > kKept) seen.resize(kKept);
    if (seen.empty())
        if (const std::optional<Vec3> nearest = Nearest(target, reach_)) seen.push_back(*nearest);
    return seen;
}

void Walkable::Solve(Vec3 bed) {
    OpenAll();
    std::vector<std::vector<Vec3>> stands;
    for (const Vec3& target : targets_)
        stands.push_back(Stands(target));
    const DoorSet combinations = 1u << questions_.size();
    std::vector<std::vector<bool>> reached(targets_.size(), std::vector<bool>(combinations, false));
    for (DoorSet open = 0; open < combinations; ++open) {
        Open(open);
        const std::optional<Vec3> start = Nearest(bed, 2);
        if (!start) continue;
        for (std::size_t t = 0; t < targets_.size(); ++t)
            reached[t][open] = std::any_of(stands[t].begin(), stands[t].end(),
                                           [&](Vec3 stand) { return Walks(*start, stand); });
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
