#pragma once

// The player's side of the walkable mesh: where one stands to reach a place, and which of the
// doorways in question must be open for a walk from the bed to get there. A door's obstacle cuts its
// doorway out of the mesh (the monster's map until the door is first opened); the player opens the
// doors, so every doorway is open here except those the checker asks about.

#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/scene/Layers.h"
#include "platform/scene/World.h"

namespace nivel {

// A set of the doorways in question, bit i for the i-th: those open.
using DoorSet = unsigned;

class Walkable {
  public:
    // `doorObstacles`: the obstacles of every door; `questions`: those among them whose doorway may
    // stay shut (locked doors), at most 10. `walls`: the layers that stop the hand's ray.
    Walkable(platform::World& world, std::vector<platform::NavMeshObstacle*> doorObstacles,
             std::vector<platform::NavMeshObstacle*> questions, float reach,
             platform::LayerMask walls = {1u});  // layer 0, Default

    // The point of the mesh nearest `p`, within `maxDistance`.
    std::optional<platform::Vec3> Nearest(platform::Vec3 p, float maxDistance) const;
    // A complete walk between two points of the mesh, on the mesh as it is now.
    bool Walks(platform::Vec3 from, platform::Vec3 to) const;

    // Every doorway open, or as the scene starts (the monster's first map).
    void OpenAll();
    void AsAtStart();

    // Asks about a place within the hand's reach; answered by Solve, which leaves the doorways as the
    // scene started.
    int Ask(platform::Vec3 target);
    void Solve(platform::Vec3 bed);
    // The smallest sets of questioned doorways that let the walk from the bed reach the place; empty
    // when nothing does (or nowhere within reach is walkable).
    const std::vector<DoorSet>& Ways(int question) const { return ways_[static_cast<std::size_t>(question)]; }

  private:
    void Open(DoorSet open);
    std::vector<platform::Vec3> Stands(platform::Vec3 target) const;

    platform::World& world_;
    std::vector<platform::NavMeshObstacle*> doors_;
    std::vector<bool> enabledAtStart_;
    std::vector<platform::NavMeshObstacle*> questions_;
    float reach_;
    platform::LayerMask walls_;
    std::vector<platform::Vec3> targets_;
    std::vector<std::vector<DoorSet>> ways_;
};

}  // namespace nivel
