#pragma once

// The walkable mesh of the loaded scene and the queries on it. The mesh is baked from the static
// geometry the first time something needs it (an agent's frame, a destination, a query): every
// BoxCollider and MeshCollider that is enabled, not a trigger, has no Rigidbody and sits on a layer of
// the scene's NavMeshSettings. Bakes are kept in memory keyed by the geometry, so reloading a scene
// costs only the mesh build.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"
#include "platform/scene/World.h"

namespace platform {

// How far from the walkable mesh a destination or a path's end may be and still be reached.
inline constexpr Vec3 kNavPathExtents{2, 3, 2};

namespace nav_detail {
class RecastNavMesh;
}

class NavMeshAgent;
class NavMeshObstacle;
class NavMeshLink;

// How the scene's mesh is baked; put one in the scene. Without one the defaults below are used.
class NavMeshSettings final : public Component {
  public:
    float agentRadius = 0.4f;
    float agentHeight = 2;
    float maxClimb = 0.35f;  // highest step walked up or down
    float maxSlope = 45;     // degrees
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
    int tileSize = 64;  // cells along a tile's side: obstacles rebuild the tiles they touch
    LayerMask layers = LayerMask::Everything();

    void Reflect(Reflector& r) override;
};

struct NavMeshHit {
    Vec3 position;
    float distance = std::numeric_limits<float>::infinity();
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

template <>
struct EnumNames<NavMeshPathStatus> {
    static const EnumInfo info;
};

struct NavMeshPath {
    std::vector<Vec3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
};

struct NavMeshBakeInfo {
    double milliseconds = 0;  // the last build, bake included
    bool fromCache = false;   // the bake came from memory
    int sources = 0;          // colliders taken in
    int triangles = 0;
    int tiles = 0;
    int layers = 0;
};

// The navigation of one World: bakes the mesh, applies carving obstacles and links, moves the agents
// after the frame calls.
class NavMeshSystem final : public WorldSystem {
  public:
    explicit NavMeshSystem(World& world);
    NavMeshSystem(const NavMeshSystem&) = delete;
    ~NavMeshSystem() override;

    void AfterUpdate(float deltaTime) override;
    void OnSceneUnloading() override;

    // Bakes now unless already built. False when nothing is walkable. Throws SceneDataError naming the
    // settings or the collider at fault when the scene cannot be baked (a size the grid cannot hold, a
    // collider more than 1 km from the origin, a world of more than 4096 x 4096 cells); nothing is
    // walkable then until the next build.
    bool EnsureBuilt();
    // Drops the mesh; the next use bakes again (geometry changed).
    void Invalidate();
    // Carves and uncarves now what the obstacles and links ask for, instead of at the next frame's
    // navigation step: a tool that opens and shuts doorways between queries sees each change at once.
    void ApplyChanges();
    bool IsBuilt() const;
    const NavMeshBakeInfo& LastBake() const { return bakeInfo_; }
    // Forgets every bake kept in memory (the next build bakes from scratch).
    static void ClearBakeCache();
    // Bakes kept in memory now: the few most recent, never more.
    static std::size_t CachedBakes();
    // Goes up whenever the mesh changes: a build, a carve, a link.
    std::uint32_t Version() const;

    bool SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance);
    bool CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path);
    // The walkable surface as the last frame left it (obstacles carved then included), three
    // world-space corners a triangle, for maps and debug views; bakes first if need be, and is empty
    // when nothing is walkable.
    std::vector<Vec3> DebugTriangles();

    // Used by the components.
    void Add(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);
    void Add(NavMeshObstacle& obstacle);
    void Remove(NavMeshObstacle& obstacle);
    void LinksChanged() { linksDirty_ = true; }
    nav_detail::RecastNavMesh& Backend() { return *mesh_; }
    const NavMeshSettings* Settings() const;

  private:
    void Build();
    [[noreturn]] void Refuse(const std::string& problem);
    void SyncObstacles();
    void SyncLinks();

    World& world_;
    std::unique_ptr<nav_detail::RecastNavMesh> mesh_;
    bool built_ = false;
    bool linksDirty_ = false;
    NavMeshBakeInfo bakeInfo_;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;
};

// Queries on the current world's mesh.
namespace NavMesh {
// The nearest point of the mesh within `maxDistance` of `source`.
bool SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance);
// The path between two points, or the partial one to the reachable point nearest `to`. False when
// either end is off the mesh.
bool CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path);
}  // namespace NavMesh

}  // namespace platform
