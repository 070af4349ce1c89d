#pragma once

// The walkable mesh over Recast/Detour: a tile cache of baked height layers (so obstacles can carve it
// by rebuilding only the tiles they touch), the Detour mesh built from it and one query object.
// Only this folder sees the library; the rest of the engine talks in Vec3.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform::nav_detail {

struct BuildParams {
    float agentRadius = 0.4f;
    float agentHeight = 2;
    float maxClimb = 0.35f;
    float maxSlope = 45;  // degrees
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
    int tileSize = 64;  // cells along a tile's side
};

// What one bake may cover: every vertex within this many metres of the origin on each axis (a house
// with its garden is well under 200 m across, and floats far out are too coarse for 0.1 m cells), and
// no more horizontal cells than this (a floor of that many, 410 m square at 0.1 m, bakes in about a
// second into some 120 MB).
inline constexpr float kMaxBakeReach = 1000;
inline constexpr std::int64_t kMaxBakeCells = std::int64_t{4096} * 4096;

// World-space triangles, clockwise when seen from their walkable side.
struct Geometry {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three indices per triangle
};

struct Link {
    Vec3 start, end;
    float width = 0;
    bool bidirectional = true;
};

struct Corner {
    Vec3 position;
    bool linkStart = false;  // the segment from here to the next corner is an off-mesh link
};

enum class PathResult { None, Complete, Partial };

struct BakeStats {
    double milliseconds = 0;
    bool fromCache = false;
    int tiles = 0;   // tiles of the grid
    int layers = 0;  // walkable layers baked over all tiles
};

// Why these settings cannot be baked with ("" when they can): a number that is not finite, or a size
// the grid cannot hold in cells.
std::string CheckParams(const BuildParams& params);
// Why this geometry cannot be baked ("" when it can), found before any work is done: a vertex that is
// not finite or lies out of reach, or a world of too many cells. `owner` names what a vertex belongs to.
std::string CheckGeometry(const Geometry& geometry, const BuildParams& params,
                          const std::function<std::string(std::size_t vertex)>& owner);

class RecastNavMesh {
  public:
    RecastNavMesh();
    RecastNavMesh(const RecastNavMesh&) = delete;
    ~RecastNavMesh();

    // Bakes the geometry (or takes the bake from the process-wide cache) and builds the mesh with the
    // links. False when nothing is walkable, or when the settings or the geometry cannot be baked.
    bool Build(const Geometry& geometry, const BuildParams& params, std::vector<Link> links,
               BakeStats* stats);
    bool Ready() const;
    // Drops the mesh: nothing is walkable until the next build.
    void Clear();
    // Replaces the links, rebuilding the tiles where old or new ones start.
    void SetLinks(std::vector<Link> links);
    // Goes up whenever the mesh changes (carving, links): paths found before may be stale.
    std::uint32_t Version() const;

    // Box obstacles carve the mesh, grown by the agent radius; applied by Update. 0 when full.
    std::uint32_t AddObstacle(Vec3 center, Vec3 halfExtents, float yawRadians);
    void RemoveObstacle(std::uint32_t id);
    // Applies pending obstacle changes to the tiles they touch.
    void Update();

    // The nearest point on the mesh within the box of half size `extents` round `p`.
    bool Nearest(Vec3 p, Vec3 extents, Vec3& point, std::uint64_t& poly);
    bool IsValid(std::uint64_t poly) const;
    PathResult FindPath(Vec3 from, Vec3 to, Vec3 extents, std::vector<Corner>& corners);
    // Slides from `from` towards `to` over the surface; `poly` is where `from` is and becomes where the
    // result is. The result's height is the mesh's.
    bool MoveAlong(std::uint64_t& poly, Vec3 from, Vec3 to, Vec3& result);

    // Every walkable polygon of the mesh as it stands (carving included) as triangles, three corners
    // each, off-mesh links left out: for pictures and debugging, not for queries.
    std::vector<Vec3> Triangles() const;

    // Drops the process-wide bake cache.
    static void ClearCache();
    // Bakes the cache holds now.
    static std::size_t CachedBakes();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::nav_detail
