/*
 * Turns triangles into a walkable Detour mesh and answers path and movement queries on it. Build
 * checks its input, takes a Bake from a process-wide cache or rasterises one tile by tile, then
 * feeds copies of its layers to a tile cache that makes the polygons. AddObstacle and
 * RemoveObstacle queue changes that reach the mesh in Update, while SetLinks rebuilds the tiles
 * concerned at once. Queries need a successful Build first and fail or come back empty without
 * one. Polygon ids go stale when their tile is rebuilt, which IsValid and Version let a holder
 * notice.
 */
#include "platform/backends/recast/RecastNavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::nav_detail {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr int kMaxObstacles = 256;
constexpr int kMaxLayersPerTile = 16;
constexpr std::size_t kCacheEntries = 4;
// A layer is at most 255 cells wide, border included, and a tile at least 16: what is left for the
// border the agent's radius needs.
constexpr int kMaxRadiusCells = (255 - 16) / 2 - 3;

bool IsFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A number for a message, as short as it reads well: 1000, 0.1, 1e+09.
std::string Shown(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// Layers are small and rebuilt often; copying beats compressing them.
struct PlainCompressor final : dtTileCacheCompressor {
    // A plain copy never grows, so the input size is the bound Detour has to allocate for.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Marks the polygons walkable and hands every link to each tile: Detour keeps those starting in it.
struct MeshProcess final : dtTileCacheMeshProcess {
    // Parallel arrays: entry i of each describes the same connection, with six floats per entry in
    // verts.
    std::vector<float> verts, radii;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas, dirs;
    std::vector<unsigned int> ids;

    // Links with a number that isn't finite are left out of every array, so the arrays stay in
    // step. The radius is how far Detour looks for a polygon round an end: a link 1 m wide asks
    // for 0.5 m, but gets searchRadius when that is larger, so a narrow link still reaches a mesh
    // that stops short of the wall.
    void SetLinks(const std::vector<Link>& links, float searchRadius) {
        verts.clear(), radii.clear(), flags.clear(), areas.clear(), dirs.clear(), ids.clear();
        unsigned int id = 0;
        for (const Link& l : links) {
            if (!IsFinite(l.start) || !IsFinite(l.end) || !std::isfinite(l.width)) continue;  // joins nothing
            verts.insert(verts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
            radii.push_back(std::max(l.width * 0.5f, searchRadius));
            flags.push_back(kWalkFlag);
            areas.push_back(0);
            dirs.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
            ids.push_back(++id);
        }
    }

    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        // Plain walkable ground becomes area 0 with the walk flag. Other areas get flag 0, which
        // the filter set up in the constructor doesn't let through.
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
            polyFlags[i] = polyAreas[i] == 0 ? kWalkFlag : 0;
        }
        params->offMeshConCount = static_cast<int>(radii.size());
        if (radii.empty()) return;
        // Detour reads these through the pointers while it builds the tile, so the arrays must not
        // change before that build returns.
        params->offMeshConVerts = verts.data();
        params->offMeshConRad = radii.data();
        params->offMeshConFlags = flags.data();
        params->offMeshConAreas = areas.data();
        params->offMeshConDir = dirs.data();
        params->offMeshConUserID = ids.data();
    }
};

// The costly, reusable result of rasterising. It is shared as const between the cache and the
// meshes made from it, so nothing may write to it once BakeGeometry has returned. Empty layers
// mean that nothing is walkable.
struct Bake {
    dtTileCacheParams cache{};
    dtNavMeshParams mesh{};
    // A box round every polygon the mesh can have: queries and obstacles are cut to it.
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    std::vector<std::vector<unsigned char>> layers;  // built tile cache layers
    int tiles = 0;
};

struct CacheEntry {
    std::uint64_t key;
    std::shared_ptr<const Bake> bake;
};
// Guards gCache. It is held for lookups and list changes but not during a bake, so a long bake
// doesn't hold up other threads.
std::mutex gCacheMutex;
std::list<CacheEntry> gCache;  // most recent first

// Folds in each byte by xor and then a multiply, as FNV-1a does. Unsigned overflow wraps, and byte
// order matters to the result. Passing the last result back in as h chains several blocks.
std::uint64_t HashBytes(std::uint64_t h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// The parameters are hashed as raw bytes, so BuildParams has to stay free of pointers and padding
// for equal settings to give equal keys. Links are not part of the key: they are applied after the
// bake, and changing them can reuse it.
std::uint64_t KeyOf(const Geometry& g, const BuildParams& p) {
    std::uint64_t h = 14695981039346656037ull;
    h = HashBytes(h, &p, sizeof p);
    h = HashBytes(h, g.vertices.data(), g.vertices.size() * sizeof(float));
    return HashBytes(h, g.triangles.data(), g.triangles.size() * sizeof(int));
}

// Rounds up to a power of two: 5 gives 8, 8 stays 8, and 0 and 1 give 1.
unsigned NextPow2(unsigned v) {
    unsigned p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Rounds down: 8 gives 3, 9 gives 3, and 0 gives 0.
unsigned Log2(unsigned v) {
    unsigned r = 0;
    while (v >>= 1)
        ++r;
    return r;
}

// Rasterises the triangles over one tile (plus a border) and returns its walkable height layers.
class TileBaker {
  public:
    // Keeps references to the geometry and the areas, so both must outlive the baker. The index
    // lists and the context are scratch space that Run reuses, so each thread needs a baker of its
    // own.
    TileBaker(const Geometry& g, const BuildParams& p, const std::vector<unsigned char>& areas,
              const float* bmin, const float* bmax)
        : g_(g), areas_(areas) {
        cfg_ = {};
        cfg_.cs = p.cellSize;
        cfg_.ch = p.cellHeight;
        cfg_.walkableSlopeAngle = p.maxSlope;
        // Each rounding errs towards the stricter agent: with 0.25 m cells, a height of 1.8 m
        // becomes ceil(7.2) = 8 cells and a climb of 0.4 m becomes floor(1.6) = 1.
        cfg_.walkableHeight = static_cast<int>(std::ceil(p.agentHeight / p.cellHeight));
        cfg_.walkableClimb = static_cast<int>(std::floor(p.maxClimb / p.cellHeight));
        cfg_.walkableRadius = static_cast<int>(std::ceil(p.agentRadius / p.cellSize));
        cfg_.tileSize = p.tileSize;
        // Erosion also eats inwards from the rim of the heightfield. A border wider than the
        // radius takes that loss, so the tile proper comes out as if its surroundings were there
        // and meets its neighbours.
        cfg_.borderSize = cfg_.walkableRadius + 3;
        cfg_.width = cfg_.tileSize + cfg_.borderSize * 2;
        cfg_.height = cfg_.width;
        rcVcopy(cfg_.bmin, bmin);
        rcVcopy(cfg_.bmax, bmax);
        ctx_.enableLog(false);
        ctx_.enableTimer(false);
    }

    // Appends this tile's layers to out, and nothing when no triangle touches it or a Recast step
    // fails.
    void Run(int tx, int ty, std::vector<std::vector<unsigned char>>& out, PlainCompressor& comp) {
        rcConfig c = cfg_;
        const float tileWorld = static_cast<float>(c.tileSize) * c.cs;
        c.bmin[0] = cfg_.bmin[0] + static_cast<float>(tx) * tileWorld;
        c.bmin[2] = cfg_.bmin[2] + static_cast<float>(ty) * tileWorld;
        c.bmax[0] = c.bmin[0] + tileWorld;
        c.bmax[2] = c.bmin[2] + tileWorld;
        // With 32 cells of 0.25 m a tile is 8 m wide, so tile 2 runs from 16 to 24 m past the
        // origin. A border of 5 cells widens that by 1.25 m on each side. The height range stays
        // that of the whole world.
        const float border = static_cast<float>(c.borderSize) * c.cs;
        c.bmin[0] -= border, c.bmin[2] -= border, c.bmax[0] += border, c.bmax[2] += border;

        tris_.clear();
        triAreas_.clear();
        const std::size_t nt = g_.triangles.size() / 3;
        // Picks triangles whose box in x and z touches the bordered tile; one that spans several
        // tiles is picked for each. Indices still point into the full vertex array, which is why
        // the whole array is passed on below.
        for (std::size_t t = 0; t < nt; ++t) {
            float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            for (int k = 0; k < 3; ++k) {
                const float* v = &g_.vertices[static_cast<std::size_t>(g_.triangles[t * 3 + k]) * 3];
                lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]);
                lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
            }
            if (hi[0] < c.bmin[0] || lo[0] > c.bmax[0] || hi[1] < c.bmin[2] || lo[1] > c.bmax[2]) continue;
            tris_.insert(tris_.end(), &g_.triangles[t * 3], &g_.triangles[t * 3] + 3);
            // Triangles too steep to walk on go in as well, with area 0, because walls and
            // overhangs still have to block the ground near them.
            triAreas_.push_back(areas_[t]);
        }
        if (tris_.empty()) return;

        // The pointers start as null or as the allocation's result, so the three frees at the end
        // suit every way through, including a failed step.
        rcHeightfield* solid = rcAllocHeightfield();
        rcCompactHeightfield* chf = nullptr;
        rcHeightfieldLayerSet* lset = nullptr;
        const int nverts = static_cast<int>(g_.vertices.size() / 3);
        bool ok = solid &&
                  rcCreateHeightfield(&ctx_, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch) &&
                  rcRasterizeTriangles(&ctx_, g_.vertices.data(), nverts, tris_.data(), triAreas_.data(),
                                       static_cast<int>(triAreas_.size()), *solid, c.walkableClimb);
        if (ok) {
            // This filter can make a span walkable again when it is within a climb of walkable
            // ground, while the next two only take walkability away. Run after them, it could hand
            // back what they removed.
            rcFilterLowHangingWalkableObstacles(&ctx_, c.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx_, c.walkableHeight, c.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx_, c.walkableHeight, *solid);
            chf = rcAllocCompactHeightfield();
            // Pulls the walkable area back by the agent's radius, so later queries can treat the
            // agent as a point.
            ok = chf && rcBuildCompactHeightfield(&ctx_, c.walkableHeight, c.walkableClimb, *solid, *chf) &&
                 rcErodeWalkableArea(&ctx_, c.walkableRadius, *chf);
        }
        if (ok) {
            lset = rcAllocHeightfieldLayerSet();
            ok = lset && rcBuildHeightfieldLayers(&ctx_, *chf, c.borderSize, c.walkableHeight, *lset);
        }
        if (ok) {
            for (int i = 0; i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
                const rcHeightfieldLayer& layer = lset->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = ty;
                // Tiles with the same tx and ty are told apart by this number, one for each floor
                // stacked in the tile.
                header.tlayer = i;
                dtVcopy(header.bmin, layer.bmin);
                dtVcopy(header.bmax, layer.bmax);
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                // A layer that can't be built is skipped and the tile's others are kept.
                if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas,
                                                         layer.cons, &data, &size)))
                    continue;
                // The bytes move into a plain vector, so the bake doesn't depend on Detour's
                // allocator; the original must go back through dtFree.
                out.emplace_back(data, data + size);
                dtFree(data);
            }
        }
        rcFreeHeightfieldLayerSet(lset);
        rcFreeCompactHeightfield(chf);
        rcFreeHeightField(solid);
    }

  private:
    const Geometry& g_;
    const std::vector<unsigned char>& areas_;
    rcConfig cfg_;
    rcContext ctx_{false};
    std::vector<int> tris_;
    std::vector<unsigned char> triAreas_;
};

// Bakes the whole world and returns a Bake even when there is nothing to bake, with no layers in
// it. Input has to pass CheckParams and CheckGeometry first.
std::shared_ptr<const Bake> BakeGeometry(const Geometry& g, const BuildParams& p) {
    auto bake = std::make_shared<Bake>();
    const std::size_t nv = g.vertices.size() / 3, nt = g.triangles.size() / 3;
    if (nv == 0 || nt == 0) return bake;

    float bmin[3], bmax[3];
    rcCalcBounds(g.vertices.data(), static_cast<int>(nv), bmin, bmax);
    // Area 0 means not walkable; the marking below raises it for triangles whose slope is within
    // maxSlope.
    std::vector<unsigned char> areas(nt, 0);
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, p.maxSlope, g.vertices.data(), static_cast<int>(nv), g.triangles.data(),
                            static_cast<int>(nt), areas.data());

    // CheckGeometry has bounded the grid: these fit in an int.
    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, p.cellSize, &gw, &gh);
    // Rounds up so that the last, partly filled tile counts: 200 cells in tiles of 32 give (200 +
    // 31) / 32 = 7.
    const int tw = (gw + p.tileSize - 1) / p.tileSize, th = (gh + p.tileSize - 1) / p.tileSize;
    bake->tiles = tw * th;
    // The tiles' layers reach a border beyond the grid, and their polygons an agent's height above it.
    const float tileWorld = static_cast<float>(p.tileSize) * p.cellSize;
    const float far[3] = {bmin[0] + static_cast<float>(tw) * tileWorld, bmax[1] + p.agentHeight,
                          bmin[2] + static_cast<float>(th) * tileWorld};
    for (int i = 0; i < 3; ++i) {
        // A world from 0 to 50 m with 7 tiles of 8 m has its far side at 56, so the box runs from
        // -8 to 64 in that direction. Height gets a cell and a metre instead.
        const float margin = i == 1 ? p.cellHeight + 1 : tileWorld;
        bake->lo[i] = bmin[i] - margin;
        bake->hi[i] = std::max(far[i], bmax[i]) + margin;
    }

    // Tiles are independent: bake them on every core.
    std::vector<std::vector<std::vector<unsigned char>>> perTile(static_cast<std::size_t>(tw * th));
    // The atomic counter gives each tile index to one worker, and a worker writes to that tile's
    // own slot, so the results need no lock. Everything else the workers share is read-only.
    std::atomic<int> next{0};
    auto worker = [&] {
        PlainCompressor comp;
        TileBaker baker(g, p, areas, bmin, bmax);
        for (int i = next++; i < tw * th; i = next++)
            baker.Run(i % tw, i / tw, perTile[static_cast<std::size_t>(i)], comp);
    };
    // hardware_concurrency may return 0 when it doesn't know, which the clamp turns into 1.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too; a world of one tile starts no thread.
    for (int i = 1; i < std::min(threads, tw * th); ++i)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();
    // Joined in tile order, so the layer order doesn't depend on which thread finished first.
    for (auto& tile : perTile)
        for (auto& layer : tile)
            bake->layers.push_back(std::move(layer));

    dtTileCacheParams& tcp = bake->cache;
    dtVcopy(tcp.orig, bmin);
    tcp.cs = p.cellSize;
    tcp.ch = p.cellHeight;
    tcp.width = p.tileSize;
    tcp.height = p.tileSize;
    // The tile cache takes these sizes in metres, unlike the rcConfig above, which counts them in
    // cells.
    tcp.walkableHeight = p.agentHeight;
    tcp.walkableRadius = p.agentRadius;
    tcp.walkableClimb = p.maxClimb;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles =
        static_cast<int>(NextPow2(static_cast<unsigned>(std::max<std::size_t>(bake->layers.size(), 1))));
    tcp.maxObstacles = kMaxObstacles;

    // The mesh gets room for twice the layers: 5 layers need 10, rounded up to 16.
    const unsigned maxTiles =
        NextPow2(static_cast<unsigned>(std::max(bake->layers.size(), std::size_t{1}) * 2));
    const unsigned tileBits = std::min(Log2(maxTiles), 14u);
    dtNavMeshParams& mp = bake->mesh;
    dtVcopy(mp.orig, bmin);
    mp.tileWidth = static_cast<float>(p.tileSize) * p.cellSize;
    mp.tileHeight = mp.tileWidth;
    mp.maxTiles = 1 << tileBits;
    // Tile and polygon numbers share 22 bits, which leaves a 32-bit Detour reference the ten salt
    // bits it insists on. 16 tiles take 4 bits and leave 18, so 262144 polygons per tile; at the
    // cap of 14 bits there are still 256.
    mp.maxPolys = 1 << (22 - tileBits);
    return bake;
}

// The polygon nearest a point, among those a query box touches. Straight over or under a polygon and
// within a step of it counts as on it, which keeps a point just above a floor on that floor rather
// than on a wall's foot nearby.
class NearestPoly final : public dtPolyQuery {
  public:
    NearestPoly(const dtNavMeshQuery& query, const float* point) : query_(query) { dtVcopy(point_, point); }

    // Detour may call this several times for one query, so the best match is kept in members
    // across the batches.
    void process(const dtMeshTile* tile, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            bool over = false;
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], point_, closest, &over))) continue;
            double d = 0;
            // Over a polygon, only the height beyond a step counts. With a climb of 0.4 m, a point
            // 0.3 m above a floor scores 0 and beats a wall's foot 0.5 m aside, which scores 0.25;
            // at 1 m above, the floor scores 0.6 * 0.6 = 0.36 and loses to it.
            if (over) {
                const double above = std::abs(static_cast<double>(point_[1]) - closest[1]) -
                                     static_cast<double>(tile->header->walkableClimb);
                d = above > 0 ? above * above : 0;
            } else {
                for (int k = 0; k < 3; ++k)
                    d += (static_cast<double>(point_[k]) - closest[k]) *
                         (static_cast<double>(point_[k]) - closest[k]);
            }
            // On a tie the polygon met first stays.
            if (d < best_) {
                best_ = d;
                ref_ = refs[i];
                dtVcopy(nearest_, closest);
            }
        }
    }

    // Stays 0 when no polygon was found; Point means nothing then.
    dtPolyRef Ref() const { return ref_; }
    const float* Point() const { return nearest_; }

  private:
    const dtNavMeshQuery& query_;
    float point_[3];
    float nearest_[3] = {0, 0, 0};
    double best_ = std::numeric_limits<double>::infinity();
    dtPolyRef ref_ = 0;
};

}  // namespace

// Returns an empty string when the parameters can be baked, otherwise the first problem as a
// message. Finiteness is tested first, since the later comparisons rely on it.
std::string CheckParams(const BuildParams& p) {
    const std::pair<const char*, float> values[] = {
        {"agentRadius", p.agentRadius}, {"agentHeight", p.agentHeight}, {"maxClimb", p.maxClimb},
        {"maxSlope", p.maxSlope},       {"cellSize", p.cellSize},       {"cellHeight", p.cellHeight},
    };
    for (const auto& [name, value] : values)
        if (!std::isfinite(value)) return std::string(name) + " is not a finite number";
    if (!(p.cellSize > 0) || !(p.cellHeight > 0)) return "cellSize and cellHeight must be above 0";
    // In cells, as the grid counts them; doubles, so that no size overflows on the way.
    const double radius = std::ceil(static_cast<double>(p.agentRadius) / p.cellSize);
    // The limit works out at 119 - 3 = 116 cells, so 0.1 m cells allow a radius of about 11.6 m.
    if (radius > kMaxRadiusCells)
        return "agentRadius " + Shown(p.agentRadius) + " m is more than " + std::to_string(kMaxRadiusCells) +
               " cells of cellSize " + Shown(p.cellSize) + " m";
    const std::pair<const char*, float> heights[] = {{"agentHeight", p.agentHeight},
                                                     {"maxClimb", p.maxClimb}};
    for (const auto& [name, value] : heights)
        if (std::ceil(static_cast<double>(value) / p.cellHeight) > RC_SPAN_MAX_HEIGHT)
            return std::string(name) + " " + Shown(value) + " m is more than " +
                   std::to_string(RC_SPAN_MAX_HEIGHT) + " cells of cellHeight " + Shown(p.cellHeight) + " m";
    if (p.tileSize < 1) return "tileSize must be at least 1";
    return {};
}

// Returns an empty string when the geometry fits, otherwise a message that uses owner to name what
// a vertex belongs to. No vertices at all is accepted and simply bakes to nothing.
std::string CheckGeometry(const Geometry& g, const BuildParams& p,
                          const std::function<std::string(std::size_t vertex)>& owner) {
    const std::size_t nv = g.vertices.size() / 3;
    if (nv == 0) return {};
    static const char* const kAxis[3] = {"x", "y", "z"};
    float lo[3], hi[3];
    std::size_t loAt[3] = {0, 0, 0}, hiAt[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        lo[k] = hi[k] = g.vertices[static_cast<std::size_t>(k)];
    for (std::size_t v = 0; v < nv; ++v)
        for (int k = 0; k < 3; ++k) {
            const float c = g.vertices[v * 3 + static_cast<std::size_t>(k)];
            // Has to come before the range tests: NaN makes every comparison false and would slip
            // past them.
            if (!std::isfinite(c))
                return owner(v) + ": a corner's " + kAxis[k] + " is " + Shown(c) +
                       ", not a finite number (its transform or size went out of range)";
            if (std::abs(c) > kMaxBakeReach)
                return owner(v) + ": reaches " + kAxis[k] + " = " + Shown(c) +
                       " m; the walkable mesh is baked within " + Shown(kMaxBakeReach) + " m of the origin";
            // The vertex is remembered along with the value, so a message can name what sits at
            // each end.
            if (c < lo[k]) lo[k] = c, loAt[k] = v;
            if (c > hi[k]) hi[k] = c, hiAt[k] = v;
        }
    auto span = [&](int k) {
        const std::string first = owner(loAt[k]), last = owner(hiAt[k]);
        const std::string from = std::string(kAxis[k]) + " from " + Shown(lo[k]);
        if (first == last) return from + " to " + Shown(hi[k]) + " (" + first + ")";
        return from + " (" + first + ") to " + Shown(hi[k]) + " (" + last + ")";
    };
    // As Recast counts them: the world's extent in cells, rounded.
    const auto cells = [&](int k, float size) {
        // 10.1 m in cells of 0.25 m is 40.4, plus 0.5 and cut off, so 40. The 64-bit result keeps
        // the product of width and depth below from overflowing.
        return static_cast<std::int64_t>((static_cast<double>(hi[k]) - lo[k]) / size + 0.5);
    };
    if (cells(1, p.cellHeight) > RC_SPAN_MAX_HEIGHT)
        return "the world is " + Shown(static_cast<double>(hi[1]) - lo[1]) + " m tall, " + span(1) +
               ": more than the " + std::to_string(RC_SPAN_MAX_HEIGHT) + " cells of cellHeight " +
               Shown(p.cellHeight) + " m the walkable mesh can stack";
    const std::int64_t width = cells(0, p.cellSize), depth = cells(2, p.cellSize);
    if (width * depth > kMaxBakeCells)
        return "the world is " + Shown(static_cast<double>(hi[0]) - lo[0]) + " by " +
               Shown(static_cast<double>(hi[2]) - lo[2]) + " m, " + span(width >= depth ? 0 : 2) + ": " +
               std::to_string(width * depth) + " cells of cellSize " + Shown(p.cellSize) +
               " m, more than the " + std::to_string(kMaxBakeCells) + " one bake may have";
    return {};
}

// Owns the Detour objects. The tile cache keeps pointers to alloc, comp and process, so they must
// outlive it; the destructor sees to that by calling Free before any member goes.
struct RecastNavMesh::Impl {
    BuildParams params;
    std::shared_ptr<const Bake> bake;
    PlainCompressor comp;
    dtTileCacheAlloc alloc;
    MeshProcess process;
    dtTileCache* cache = nullptr;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<Link> links;
    std::uint32_t version = 1;
    bool obstaclesChanged = false;

    ~Impl() { Free(); }
    // The query reads the mesh, so it is freed first. Nulling the pointers turns Ready false and
    // makes a second call harmless.
    void Free() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        dtFreeTileCache(cache);
        query = nullptr, mesh = nullptr, cache = nullptr;
    }
    // The mesh's edge lies an agent's radius from the wall, give or take cell rounding, and a link
    // may start right at the wall. A radius of 0.5 m and cells of 0.25 m give 0.75 + 0.5 = 1.25 m.
    float LinkSearchRadius() const { return params.agentRadius * 1.5f + params.cellSize * 2; }
    bool InBounds(Vec3 p) const {
        return IsFinite(p) && p.x >= bake->lo[0] && p.x <= bake->hi[0] && p.y >= bake->lo[1] &&
               p.y <= bake->hi[1] && p.z >= bake->lo[2] && p.z <= bake->hi[2];
    }
    // The part of the box of half size `e` round `p` where polygons can be: Detour visits every tile
    // under a query box, so a box far out or without end would cost as much. False when none is.
    bool ClipToMesh(Vec3 p, Vec3 e, float* center, float* half) const {
        const float pc[3] = {p.x, p.y, p.z}, ec[3] = {e.x, e.y, e.z};
        for (int i = 0; i < 3; ++i) {
            // The negated test refuses NaN as well as negative sizes, while an infinite size is
            // allowed and cut to the box below.
            if (!std::isfinite(pc[i]) || !(ec[i] >= 0)) return false;
            const float lo = std::max(pc[i] - ec[i], bake->lo[i]), hi = std::min(pc[i] + ec[i], bake->hi[i]);
            if (!(lo <= hi)) return false;
            // For a point at 5 with endless reach in a box from -8 to 64, the centre becomes 28
            // and the half size 36.
            center[i] = lo + (hi - lo) * 0.5f;
            half[i] = (hi - lo) * 0.5f;
        }
        return true;
    }
    void RebuildTilesAt(Vec3 p) {
        // Also keeps the conversions to int below within range, since a far or infinite position
        // doesn't get past it.
        if (!InBounds(p)) return;  // no tile there
        const float* orig = bake->cache.orig;
        const float size = static_cast<float>(params.tileSize) * params.cellSize;
        // floor, not a plain cast: half a metre before the origin must give tile -1, which doesn't
        // exist, and not tile 0.
        const int tx = static_cast<int>(std::floor((p.x - orig[0]) / size));
        const int ty = static_cast<int>(std::floor((p.z - orig[2]) / size));
        cache->buildNavMeshTilesAt(tx, ty, mesh);
    }
};

RecastNavMesh::RecastNavMesh() : impl_(std::make_unique<Impl>()) {
    impl_->filter.setIncludeFlags(kWalkFlag);
    impl_->filter.setExcludeFlags(0);
}

RecastNavMesh::~RecastNavMesh() = default;

// Replaces whatever was there, obstacles included, so obstacle ids from before are void. Returns
// false and leaves Ready false when nothing is walkable or Detour can't be set up.
bool RecastNavMesh::Build(const Geometry& geometry, const BuildParams& params, std::vector<Link> links,
                          BakeStats* stats) {
    const auto t0 = std::chrono::steady_clock::now();
    Impl& m = *impl_;
    m.Free();
    m.params = params;
    m.links = std::move(links);
    // Counted up even if the build fails, so that holders of old polygon ids notice either way.
    ++m.version;

    // What cannot be baked leaves nothing walkable (NavMeshSystem says why before it gets here).
    m.bake = nullptr;
    const bool bakeable = CheckParams(params).empty() && CheckGeometry(geometry, params, [](std::size_t v) {
                                                             return "vertex " + std::to_string(v);
                                                         }).empty();
    const std::uint64_t key = KeyOf(geometry, params);
    bool fromCache = false;
    if (!bakeable) {
        m.bake = std::make_shared<Bake>();
    } else {
        std::lock_guard lock(gCacheMutex);
        auto it =
            std::find_if(gCache.begin(), gCache.end(), [&](const CacheEntry& e) { return e.key == key; });
        if (it != gCache.end()) {
            m.bake = it->bake;
            // Moves the entry to the front without copying it, which keeps the list in order of
            // last use.
            gCache.splice(gCache.begin(), gCache, it);
            fromCache = true;
        }
    }
    if (!m.bake) {
        m.bake = BakeGeometry(geometry, params);
        std::lock_guard lock(gCacheMutex);
        gCache.push_front({key, m.bake});
        // Drops the bake unused for longest. Meshes made from it hold their own reference and keep
        // working.
        if (gCache.size() > kCacheEntries) gCache.pop_back();
    }

    bool ok = !m.bake->layers.empty();
    if (ok) {
        // Must come before any tile is built, because the links go into the polygon data during
        // that build.
        m.process.SetLinks(m.links, m.LinkSearchRadius());
        m.cache = dtAllocTileCache();
        m.mesh = dtAllocNavMesh();
        m.query = dtAllocNavMeshQuery();
        ok = m.cache && m.mesh && m.query &&
             dtStatusSucceed(m.cache->init(&m.bake->cache, &m.alloc, &m.comp, &m.process)) &&
             dtStatusSucceed(m.mesh->init(&m.bake->mesh)) && dtStatusSucceed(m.query->init(m.mesh, 4096));
    }
    if (ok) {
        std::vector<dtCompressedTileRef> refs;
        for (const auto& layer : m.bake->layers) {
            // The tile cache gets its own copy because it frees its data itself, while the bake is
            // shared. If addTile fails, ownership has not passed on and the copy is freed here.
            auto* data = static_cast<unsigned char*>(dtAlloc(layer.size(), DT_ALLOC_PERM));
            std::memcpy(data, layer.data(), layer.size());
            dtCompressedTileRef ref = 0;
            if (dtStatusFailed(m.cache->addTile(data, static_cast<int>(layer.size()),
                                                DT_COMPRESSEDTILE_FREE_DATA, &ref))) {
                dtFree(data);
                continue;
            }
            refs.push_back(ref);
        }
        for (dtCompressedTileRef ref : refs)
            m.cache->buildNavMeshTile(ref, m.mesh);
    }
    if (!ok) m.Free();
    if (stats) {
        stats->milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        stats->fromCache = fromCache;
        // Tiles counts the whole grid, empty tiles too, so it can be above zero when layers is 0.
        stats->tiles = m.bake->tiles;
        stats->layers = static_cast<int>(m.bake->layers.size());
    }
    return ok;
}

bool RecastNavMesh::Ready() const {
    return impl_->query != nullptr;
}

// The version moves on here as well, as every polygon id given out before is now invalid.
void RecastNavMesh::Clear() {
    impl_->Free();
    impl_->bake = nullptr;
    ++impl_->version;
}

// Without a mesh the links are only stored.
void RecastNavMesh::SetLinks(std::vector<Link> links) {
    Impl& m = *impl_;
    std::vector<Link> old = std::exchange(m.links, std::move(links));
    if (!Ready()) return;
    m.process.SetLinks(m.links, m.LinkSearchRadius());
    // Goes through both lists: tiles of old links have to lose their connections and tiles of new
    // ones gain them. A connection is stored with the tile its start lies in; a two-way one has
    // its end's tile rebuilt too.
    for (const auto* list : {&old, &m.links})
        for (const Link& l : *list) {
            m.RebuildTilesAt(l.start);
            if (l.bidirectional) m.RebuildTilesAt(l.end);
        }
    ++m.version;
}

std::uint32_t RecastNavMesh::Version() const {
    return impl_->version;
}

// Returns an id for RemoveObstacle, or 0 when the obstacle is refused: no mesh, numbers that
// aren't finite, a centre too far off, or no room in the tile cache.
std::uint32_t RecastNavMesh::AddObstacle(Vec3 center, Vec3 halfExtents, float yawRadians) {
    Impl& m = *impl_;
    if (!Ready() || !IsFinite(center) || !IsFinite(halfExtents) || !std::isfinite(yawRadians)) return 0;
    // The tile cache rebuilds every tile under an obstacle's box: keep the box to what it can carve. A
    // centre within the mesh's box grown by its diagonal sees all of it within twice that.
    const float* lo = m.bake->lo;
    const float* hi = m.bake->hi;
    const float diagonal = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    if (center.x < lo[0] - diagonal || center.x > hi[0] + diagonal || center.y < lo[1] - diagonal ||
        center.y > hi[1] + diagonal || center.z < lo[2] - diagonal || center.z > hi[2] + diagonal)
        return 0;
    const float c[3] = {center.x, center.y, center.z};
    const float r = m.params.agentRadius, most = 2 * diagonal;
    // Sideways the box grows by the agent's radius, because carving doesn't erode the mesh as the
    // bake did, and the agent's centre must stay that far off. A negative size counts as its
    // absolute value, and with a diagonal of 100 m a half size of 1e9 is cut to 200.
    const float h[3] = {std::min(std::abs(halfExtents.x) + r, most), std::min(std::abs(halfExtents.y), most),
                        std::min(std::abs(halfExtents.z) + r, most)};
    dtObstacleRef ref = 0;
    if (dtStatusFailed(m.cache->addBoxObstacle(c, h, yawRadians, &ref))) return 0;
    m.obstaclesChanged = true;
    return ref;
}

void RecastNavMesh::RemoveObstacle(std::uint32_t id) {
    // Ignoring 0 lets a caller pass on the result of a refused AddObstacle.
    if (!Ready() || !id) return;
    impl_->cache->removeObstacle(id);
    impl_->obstaclesChanged = true;
}

// Costs nothing unless an obstacle was added or removed since the last call. All changes queued
// until then are worked in together and raise the version once.
void RecastNavMesh::Update() {
    Impl& m = *impl_;
    if (!Ready() || !m.obstaclesChanged) return;
    m.obstaclesChanged = false;
    bool upToDate = false;
    // Each call rebuilds at most one tile; a door touches a handful.
    for (int i = 0; i < 1024 && !upToDate; ++i)
        if (dtStatusFailed(m.cache->update(0, m.mesh, &upToDate))) break;
    ++m.version;
}

// Leaves point and poly untouched when it returns false.
bool RecastNavMesh::Nearest(Vec3 p, Vec3 extents, Vec3& point, std::uint64_t& poly) {
    Impl& m = *impl_;
    float center[3], half[3];
    if (!Ready() || !m.ClipToMesh(p, extents, center, half)) return false;
    const float from[3] = {p.x, p.y, p.z};
    // Distances are measured from the point asked for, not from the centre of the clipped box,
    // which may lie elsewhere.
    NearestPoly nearest(*m.query, from);
    if (dtStatusFailed(m.query->queryPolygons(center, half, &m.filter, &nearest)) || !nearest.Ref())
        return false;
    const float* out = nearest.Point();
    point = {out[0], out[1], out[2]};
    poly = nearest.Ref();
    return true;
}

// A reference carries a salt that changes when its tile is replaced, so an old id is recognised
// even if its slot is in use again.
bool RecastNavMesh::IsValid(std::uint64_t poly) const {
    return Ready() && poly && impl_->mesh->isValidPolyRef(static_cast<dtPolyRef>(poly));
}

// Snaps both ends to the mesh, finds the chain of polygons between them and then pulls the path
// straight through it. The corners are emptied first, so a result of None comes with no corners.
PathResult RecastNavMesh::FindPath(Vec3 from, Vec3 to, Vec3 extents, std::vector<Corner>& corners) {
    Impl& m = *impl_;
    corners.clear();
    Vec3 start, end;
    std::uint64_t startRef = 0, endRef = 0;
    if (!Nearest(from, extents, start, startRef) || !Nearest(to, extents, end, endRef))
        return PathResult::None;
    const float s[3] = {start.x, start.y, start.z};
    float e[3] = {end.x, end.y, end.z};
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    const dtStatus status =
        m.query->findPath(static_cast<dtPolyRef>(startRef), static_cast<dtPolyRef>(endRef), s, e, &m.filter,
                          polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(status) || npolys == 0) return PathResult::None;
    // The second test catches a chain cut off at kMaxPathPolys, which Detour reports by a
    // different flag than an unreachable goal.
    bool partial = (status & DT_PARTIAL_RESULT) != 0 || polys[npolys - 1] != static_cast<dtPolyRef>(endRef);
    if (partial) {
        // The straight path has to end inside the last polygon reached, so the goal is moved to
        // the nearest point on it.
        float closest[3];
        if (dtStatusSucceed(m.query->closestPointOnPoly(polys[npolys - 1], e, closest, nullptr)))
            dtVcopy(e, closest);
    }
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int n = 0;
    if (dtStatusFailed(
            m.query->findStraightPath(s, e, polys, npolys, straight, flags, refs, &n, kMaxCorners, 0)) ||
        n == 0)
        return PathResult::None;
    corners.reserve(static_cast<std::size_t>(n));
    // The flag marks a corner where a link begins, so the follower can tell a crossing from
    // ordinary walking.
    for (int i = 0; i < n; ++i)
        corners.push_back({{straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]},
                           (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) != 0});
    return partial ? PathResult::Partial : PathResult::Complete;
}

// Slides from one point towards another along the mesh, stopping at its edges, and moves poly on
// to the polygon it ends in. The starting polygon has to be the one from lies on. On failure poly
// and result are unchanged.
bool RecastNavMesh::MoveAlong(std::uint64_t& poly, Vec3 from, Vec3 to, Vec3& result) {
    Impl& m = *impl_;
    if (!IsValid(poly)) return false;
    const float s[3] = {from.x, from.y, from.z}, e[3] = {to.x, to.y, to.z};
    float out[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    if (dtStatusFailed(m.query->moveAlongSurface(static_cast<dtPolyRef>(poly), s, e, &m.filter, out, visited,
                                                 &nvisited, 16)) ||
        nvisited == 0)
        return false;
    poly = visited[nvisited - 1];
    float h = out[1];
    // moveAlongSurface doesn't fit its result to the surface height, so that is looked up
    // afterwards; if the lookup fails, the height it gave is kept.
    if (dtStatusSucceed(m.query->getPolyHeight(visited[nvisited - 1], out, &h))) out[1] = h;
    result = {out[0], out[1], out[2]};
    return true;
}

// Returns three points in a row per triangle, or an empty list without a mesh.
std::vector<Vec3> RecastNavMesh::Triangles() const {
    std::vector<Vec3> out;
    const dtNavMesh* mesh = impl_->mesh;
    if (!mesh) return out;
    auto corner = [](const float* v) { return Vec3(v[0], v[1], v[2]); };
    for (int t = 0; t < mesh->getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh->getTile(t);
        // Slots without a header hold no tile.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // A link is stored as a polygon of two points and has no surface to show.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            // Detour's polygons are convex: a fan from the first corner covers each.
            const float* first = &tile->verts[poly.verts[0] * 3];
            // A polygon of five corners gives three triangles: 0 1 2, 0 2 3 and 0 3 4.
            for (int i = 2; i < poly.vertCount; ++i)
                out.insert(out.end(), {corner(first), corner(&tile->verts[poly.verts[i - 1] * 3]),
                                       corner(&tile->verts[poly.verts[i] * 3])});
        }
    }
    return out;
}

// Meshes in use aren't affected, as they share ownership of their bakes; the next Build has to
// bake anew.
void RecastNavMesh::ClearCache() {
    std::lock_guard lock(gCacheMutex);
    gCache.clear();
}

std::size_t RecastNavMesh::CachedBakes() {
    std::lock_guard lock(gCacheMutex);
    return gCache.size();
}

}  // namespace platform::nav_detail
