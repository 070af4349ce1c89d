/*
 * Gathers the scene's static colliders into one list of triangles, bakes it into a walkable mesh
 * and keeps that mesh in step with links and obstacles. Baking is lazy: the first query, or the
 * first update with an agent registered, runs Build, and Invalidate makes the next one run it
 * again. Once built, an update pushes changed links, recarves obstacles that moved, updates the
 * mesh and only then advances the agents. Agents and obstacles hold state tied to the current mesh
 * (placed_, carved_), so a rebake or a refusal has to reset it.
 */
#include "platform/navigation/NavMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/backends/recast/RecastNavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshLink.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Transform.h"

namespace platform {

const EnumInfo EnumNames<NavMeshPathStatus>::info{{
    {"PathComplete", static_cast<int>(NavMeshPathStatus::PathComplete)},
    {"PathPartial", static_cast<int>(NavMeshPathStatus::PathPartial)},
    {"PathInvalid", static_cast<int>(NavMeshPathStatus::PathInvalid)},
}};

void NavMeshSettings::Reflect(Reflector& r) {
    r.field("agentRadius", agentRadius);
    r.field("agentHeight", agentHeight);
    r.field("maxClimb", maxClimb);
    r.field("maxSlope", maxSlope);
    r.field("cellSize", cellSize);
    r.field("cellHeight", cellHeight);
    r.field("tileSize", tileSize);
    r.field("layers", layers);
}

DESVELO_COMPONENT(NavMeshSettings);

namespace {

// Adds 8 shared vertices and 12 triangles. Bit n of a corner's index is taken as its side along
// axis n, so the order of WorldCorners matters here.
void AddBox(const BoxCollider& box, nav_detail::Geometry& g) {
    const int base = static_cast<int>(g.vertices.size() / 3);
    const std::array<Vec3, 8> corners = box.WorldCorners();
    for (const Vec3& c : corners)
        g.vertices.insert(g.vertices.end(), {c.x, c.y, c.z});
    Vec3 middle;
    for (const Vec3& c : corners)
        middle += c * 0.125f;
    // Each face as a loop of corner bits, turned so its triangles face outwards.
    for (int axis = 0; axis < 3; ++axis) {
        // For axis 0, a = 1, u = 2 and v = 4, so the face with side 1 is the loop 1, 3, 7, 5,
        // split into triangles 1-3-7 and 1-7-5.
        const int u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3), a = 1 << axis;
        for (int side = 0; side < 2; ++side) {
            const int s = side ? a : 0;
            int loop[4] = {s, s | u, s | u | v, s | v};
            const Vec3 n =
                Vec3::Cross(corners[loop[1]] - corners[loop[0]], corners[loop[2]] - corners[loop[0]]);
            const Vec3 out = (corners[loop[0]] + corners[loop[2]]) * 0.5f - middle;
            // Swapping the second and fourth corners reverses the loop without changing the face.
            // The test uses world positions, so it also holds for a box mirrored by a negative
            // scale.
            if (Vec3::Dot(n, out) < 0) std::swap(loop[1], loop[3]);
            g.triangles.insert(g.triangles.end(), {base + loop[0], base + loop[1], base + loop[2],
                                                   base + loop[0], base + loop[2], base + loop[3]});
        }
    }
}

void AddMesh(const MeshCollider& mesh, nav_detail::Geometry& g) {
    const Transform& t = mesh.transform();
    // Indices are local to each mesh and must be shifted past the vertices already gathered: after
    // one box, base is 8 and triangle 0, 1, 2 becomes 8, 9, 10.
    const int base = static_cast<int>(g.vertices.size() / 3);
    for (const Vec3& v : mesh.Vertices()) {
        const Vec3 w = t.TransformPoint(v);
        g.vertices.insert(g.vertices.end(), {w.x, w.y, w.z});
    }
    const auto& idx = mesh.Indices();
    const int n = static_cast<int>(mesh.Vertices().size());
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        // A triangle pointing outside this mesh's own vertices is skipped; once shifted by base it
        // could pick up another collider's vertices.
        if (std::min({idx[i], idx[i + 1], idx[i + 2]}) < 0 || std::max({idx[i], idx[i + 1], idx[i + 2]}) >= n)
            continue;
        g.triangles.insert(g.triangles.end(), {base + idx[i], base + idx[i + 1], base + idx[i + 2]});
    }
}

// How a bake refusal names a component: as scene data errors do.
std::string Describe(const Component& c) {
    return "object '" + c.gameObject().Path() + "', component '" + std::string(c.TypeName()) +
           (c.Name().empty() ? "" : " " + c.Name()) + "'";
}

// Colliders with a Rigidbody are left out because they can move after the bake, and triggers
// because they do not block.
bool IsStaticSource(const Collider& c, LayerMask layers) {
    return c.IsActiveAndEnabled() && !c.isTrigger && layers.Contains(c.gameObject().Layer()) &&
           c.GetRigidbody() == nullptr;
}

}  // namespace

NavMeshSystem::NavMeshSystem(World& world)
    : world_(world), mesh_(std::make_unique<nav_detail::RecastNavMesh>()) {}

// The lists hold plain pointers to components this system does not own, so those still registered
// must forget a mesh that is about to go.
NavMeshSystem::~NavMeshSystem() {
    for (NavMeshAgent* a : agents_)
        a->placed_ = false;
    for (NavMeshObstacle* o : obstacles_)
        o->carved_ = 0;
}

const NavMeshSettings* NavMeshSystem::Settings() const {
    return world_.FindObjectOfType<NavMeshSettings>();
}

bool NavMeshSystem::IsBuilt() const {
    return built_ && mesh_->Ready();
}

std::uint32_t NavMeshSystem::Version() const {
    return mesh_->Version();
}

// May throw SceneDataError through Build. After a refusal built_ stays true, so later calls do not
// bake again and just report whether the mesh is ready.
bool NavMeshSystem::EnsureBuilt() {
    if (!built_) Build();
    return mesh_->Ready();
}

// Only marks the bake as stale; the next EnsureBuilt does the work. The handles are zeroed so that
// no later call removes an obstacle by a handle from the old bake.
void NavMeshSystem::Invalidate() {
    built_ = false;
    for (NavMeshObstacle* o : obstacles_)
        o->carved_ = 0;
}

void NavMeshSystem::Build() {
    // Set before anything can throw: it records that a bake was tried, so a scene that is refused
    // does not bake and throw again on every update until Invalidate.
    built_ = true;
    const NavMeshSettings defaults;
    const NavMeshSettings* s = Settings();
    if (!s) s = &defaults;
    nav_detail::BuildParams p;
    p.agentRadius = std::max(s->agentRadius, 0.0f);
    p.agentHeight = std::max(s->agentHeight, 0.1f);
    p.maxClimb = std::max(s->maxClimb, 0.0f);
    p.maxSlope = std::clamp(s->maxSlope, 0.0f, 89.0f);
    // Kept above zero because the tile limit below divides by it. With radius 0.5 and cells of
    // 0.25 the border is 2 + 3 = 5 cells a side, so tileSize may go up to 255 - 10 = 245.
    p.cellSize = std::max(s->cellSize, 0.01f);
    p.cellHeight = std::max(s->cellHeight, 0.01f);
    if (std::string problem = nav_detail::CheckParams(p); !problem.empty())
        Refuse(Describe(*s) + ": " + problem);
    // A layer is at most 255 cells wide, border included.
    p.tileSize =
        std::clamp(s->tileSize, 16, 255 - 2 * (static_cast<int>(std::ceil(p.agentRadius / p.cellSize)) + 3));

    nav_detail::Geometry g;
    bakeInfo_ = {};
    // Which collider each run of vertices came from, to name the one a refusal is about.
    std::vector<std::pair<std::size_t, const Collider*>> sourceEnds;
    for (BoxCollider* box : world_.FindObjectsOfType<BoxCollider>())
        if (IsStaticSource(*box, s->layers)) {
            AddBox(*box, g), ++bakeInfo_.sources;
            sourceEnds.emplace_back(g.vertices.size() / 3, box);
        }
    for (MeshCollider* mesh : world_.FindObjectsOfType<MeshCollider>())
        if (IsStaticSource(*mesh, s->layers)) {
            AddMesh(*mesh, g), ++bakeInfo_.sources;
            sourceEnds.emplace_back(g.vertices.size() / 3, mesh);
        }
    bakeInfo_.triangles = static_cast<int>(g.triangles.size() / 3);
    // Each entry stores the end of its run, one past the last vertex, so the first end greater
    // than the vertex is its owner. With a box ending at 8 and a mesh at 20, vertex 7 is the box's
    // and vertex 8 the mesh's.
    auto owner = [&](std::size_t vertex) {
        auto it = std::upper_bound(sourceEnds.begin(), sourceEnds.end(), vertex,
                                   [](std::size_t v, const auto& end) { return v < end.first; });
        return it == sourceEnds.end() ? "vertex " + std::to_string(vertex) : Describe(*it->second);
    };
    if (std::string problem = nav_detail::CheckGeometry(g, p, owner); !problem.empty()) Refuse(problem);

    std::vector<nav_detail::Link> links;
    for (NavMeshLink* l : world_.FindObjectsOfType<NavMeshLink>())
        if (l->IsActiveAndEnabled())
            links.push_back({l->WorldStart(), l->WorldEnd(), l->width, l->bidirectional});
    // The bake takes the links just gathered, so the next SyncLinks has nothing to push.
    linksDirty_ = false;

    nav_detail::BakeStats stats;
    mesh_->Build(g, p, std::move(links), &stats);
    bakeInfo_.milliseconds = stats.milliseconds;
    bakeInfo_.fromCache = stats.fromCache;
    bakeInfo_.tiles = stats.tiles;
    bakeInfo_.layers = stats.layers;
    // Handles from the old mesh mean nothing in the new one. Zeroing them makes the SyncObstacles
    // call below carve each obstacle afresh.
    for (NavMeshObstacle* o : obstacles_)
        o->carved_ = 0;
    for (NavMeshAgent* a : agents_)
        a->placed_ = false;  // their polygons belonged to the old mesh
    SyncObstacles();
    mesh_->Update();
}

// Does not return. The mesh is cleared before the throw so that nothing goes on walking on the
// previous bake, and the exception reaches whoever triggered the build, be it a query or the frame
// update.
void NavMeshSystem::Refuse(const std::string& problem) {
    mesh_->Clear();
    for (NavMeshObstacle* o : obstacles_)
        o->carved_ = 0;
    for (NavMeshAgent* a : agents_)
        a->placed_ = false;
    const std::string& scene = world_.ActiveSceneName();
    throw SceneDataError("the walkable mesh" + (scene.empty() ? "" : " of scene '" + scene + "'") +
                         " cannot be baked: " + problem);
}

void NavMeshSystem::ClearBakeCache() {
    nav_detail::RecastNavMesh::ClearCache();
}

std::size_t NavMeshSystem::CachedBakes() {
    return nav_detail::RecastNavMesh::CachedBakes();
}

void NavMeshSystem::SyncLinks() {
    if (!linksDirty_) return;
    linksDirty_ = false;
    std::vector<nav_detail::Link> links;
    for (NavMeshLink* l : world_.FindObjectsOfType<NavMeshLink>())
        if (l->IsActiveAndEnabled())
            links.push_back({l->WorldStart(), l->WorldEnd(), l->width, l->bidirectional});
    mesh_->SetLinks(std::move(links));
}

// Carves again only what changed, by removing the old cut and adding a new one. Only the yaw is
// passed on, so an obstacle's tilt does not shape its cut.
void NavMeshSystem::SyncObstacles() {
    if (!mesh_->Ready()) return;
    for (NavMeshObstacle* o : obstacles_) {
        const Transform& t = o->transform();
        const Vec3 scale = t.LossyScale();
        const Vec3 half = Vec3(std::abs(o->size.x * scale.x), std::abs(o->size.y * scale.y),
                               std::abs(o->size.z * scale.z)) *
                          0.5f;
        const Vec3 center = t.TransformPoint(o->center);
        const float yaw = t.EulerAngles().y;
        // Measured from where the obstacle was last carved, not from the last frame, so slow drift
        // adds up: with a threshold of 0.1 and steps of 0.04, the third step (0.12) carves again.
        const bool moved = Vec3::Distance(center, o->carvedCenter_) > o->carvingMoveThreshold ||
                           Vec3::Distance(half, o->carvedHalf_) > 1e-3f ||
                           std::abs(Mathf::DeltaAngle(yaw, o->carvedYaw_)) > 1.0f;
        if (o->carved_ && (!o->carve || moved)) {
            mesh_->RemoveObstacle(o->carved_);
            o->carved_ = 0;
        }
        // Runs after the removal above, so a moved obstacle is cut again in the same call, while
        // one whose carve was switched off stays out.
        if (o->carve && !o->carved_) {
            o->carved_ = mesh_->AddObstacle(center, half, yaw * kDeg2Rad);
            o->carvedCenter_ = center;
            o->carvedHalf_ = half;
            o->carvedYaw_ = yaw;
        }
    }
}

// Queries do not sync by themselves; this brings links and obstacles up to date without waiting
// for the next update.
void NavMeshSystem::ApplyChanges() {
    if (!EnsureBuilt()) return;
    SyncLinks();
    SyncObstacles();
    mesh_->Update();
}

void NavMeshSystem::AfterUpdate(float deltaTime) {
    if (!built_) {
        // With no agents the bake is put off until a query asks for it.
        if (agents_.empty()) return;
        Build();
    }
    SyncLinks();
    SyncObstacles();
    mesh_->Update();
    // Advance may add or remove agents, so the loop walks a copy and checks that each one is still
    // registered before touching it. An agent added meanwhile first moves on the next update.
    const std::vector<NavMeshAgent*> agents = agents_;
    for (NavMeshAgent* a : agents)
        if (std::find(agents_.begin(), agents_.end(), a) != agents_.end()) a->Advance(*this, deltaTime);
}

void NavMeshSystem::OnSceneUnloading() {
    Invalidate();
}

bool NavMeshSystem::SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance) {
    hit = {};
    // Written as a negation so that NaN is refused too.
    if (!EnsureBuilt() || !(maxDistance > 0)) return false;
    // The cap keeps an infinite maxDistance from giving the search an infinite box.
    const float d = std::min(maxDistance, 1e6f);
    Vec3 point;
    std::uint64_t poly = 0;
    if (!mesh_->Nearest(source, {d, d, d}, point, poly)) return false;
    const float distance = Vec3::Distance(source, point);
    // The search covers a box, whose corners lie beyond the radius: with maxDistance 1, a point
    // offset by (0.8, 0.8, 0) is inside the box but 1.13 away.
    if (distance > maxDistance) return false;
    hit.position = point;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

std::vector<Vec3> NavMeshSystem::DebugTriangles() {
    if (!EnsureBuilt()) return {};
    return mesh_->Triangles();
}

// True also for a partial path, so callers that must reach the target have to check the status. On
// false the path is left in its default state.
bool NavMeshSystem::CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path) {
    path = {};
    if (!EnsureBuilt()) return false;
    std::vector<nav_detail::Corner> corners;
    const auto result = mesh_->FindPath(from, to, kNavPathExtents, corners);
    if (result == nav_detail::PathResult::None) return false;
    for (const auto& c : corners)
        path.corners.push_back(c.position);
    path.status = result == nav_detail::PathResult::Complete ? NavMeshPathStatus::PathComplete
                                                             : NavMeshPathStatus::PathPartial;
    return true;
}

// Adding twice keeps one entry, otherwise the agent would advance twice in an update.
void NavMeshSystem::Add(NavMeshAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void NavMeshSystem::Remove(NavMeshAgent& agent) {
    std::erase(agents_, &agent);
}

void NavMeshSystem::Add(NavMeshObstacle& obstacle) {
    if (std::find(obstacles_.begin(), obstacles_.end(), &obstacle) == obstacles_.end())
        obstacles_.push_back(&obstacle);
}

// The cut is taken out first, while the handle is still known; otherwise the hole would stay in
// the mesh with no owner.
void NavMeshSystem::Remove(NavMeshObstacle& obstacle) {
    if (obstacle.carved_) mesh_->RemoveObstacle(obstacle.carved_);
    obstacle.carved_ = 0;
    std::erase(obstacles_, &obstacle);
}

namespace NavMesh {
// Goes to the current World's system, so the first call may bake the mesh and can throw as Build
// does.
bool SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance) {
    return World::Current().System<NavMeshSystem>().SamplePosition(source, hit, maxDistance);
}
bool CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path) {
    return World::Current().System<NavMeshSystem>().CalculatePath(from, to, path);
}
}  // namespace NavMesh

}  // namespace platform
