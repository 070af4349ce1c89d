#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/navigation/NavMesh.h"
#include "platform/scene/Component.h"

namespace platform {

// Walks its object over the scene's mesh towards a destination, after the frame calls and in game
// time: speeds up to `speed`, brakes to stop `stoppingDistance` short of the end, turns (yaw only)
// towards where it goes and keeps its feet on the mesh (plus `baseOffset`). Off-mesh links on the path
// are crossed in a straight line at `speed`. A disabled agent stands still and keeps no path.
class NavMeshAgent final : public Component {
  public:
    float speed = 3.5f;
    float angularSpeed = 120;  // degrees per second
    float acceleration = 8;
    float radius = 0.5f;
    float height = 2;
    float stoppingDistance = 0;
    bool autoBraking = true;
    bool autoTraverseOffMeshLink = true;  // false: waits at a link's start until CompleteOffMeshLink
    bool updateRotation = true;
    float baseOffset = 0;

    // Settable state. A new value of `destination` works as SetDestination; `isStopped` holds the agent
    // where it is (braking) while it keeps its path; writing `velocity` changes the current speed.
    Vec3 destination;
    bool isStopped = false;
    Vec3 velocity;
    // Read-only state, kept up to date by the navigation.
    bool pathPending = false;  // a destination was set this frame; its path is there from the next
    bool hasPath = false;
    // Along the path from the agent to its end; 0 without a path, infinity while pending.
    float remainingDistance = 0;
    bool isOnOffMeshLink = false;
    bool isOnNavMesh = false;
    NavMeshPathStatus pathStatus = NavMeshPathStatus::PathInvalid;

    // False when the agent is disabled or off the mesh, or the point is nowhere near it.
    bool SetDestination(Vec3 target);
    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }
    // Drops the path: the agent brakes where it is.
    void ResetPath();
    // Moves there at once (onto the mesh), dropping the path. False when it is off the mesh.
    bool Warp(Vec3 position);
    // Ends the crossing of a link: the agent goes to its end at once.
    void CompleteOffMeshLink();
    // The corners of the path still ahead, the agent's position first.
    std::vector<Vec3> PathCorners() const;
    Vec3 NextPosition() const { return navPosition_; }

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavMeshSystem;
    void Advance(NavMeshSystem& system, float deltaTime);
    bool PlaceOnMesh(NavMeshSystem& system, Vec3 position);
    void ComputePath(NavMeshSystem& system);
    void ClearPath();
    void Move(NavMeshSystem& system, float deltaTime);
    void MoveOnLink(float deltaTime);
    void FinishLink(NavMeshSystem& system);
    float PathLength() const;
    float ArrivedLength(float length) const;
    void WriteTransform(Vec3 direction, float deltaTime);

    struct Corner {
        Vec3 position;
        bool linkStart;
    };
    std::vector<Corner> corners_;  // ahead of the agent; the first is the next one to reach
    Vec3 requested_;               // the destination asked for last
    std::uint64_t requestFrame_ = 0;
    std::uint32_t pathVersion_ = 0;  // mesh version the path was found on
    std::uint64_t poly_ = 0;
    Vec3 navPosition_;  // on the mesh, without the base offset
    Vec3 written_;      // where the transform was put last; a move by anyone else is a warp
    bool placed_ = false;
    Vec3 linkStart_, linkEnd_;
};

}  // namespace platform
