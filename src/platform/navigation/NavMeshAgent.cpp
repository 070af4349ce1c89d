/*
 * Walks an agent over the mesh one frame at a time, holding its own mesh position and polygon and
 * copying the result to the transform. Advance is the frame step: it places the agent if needed,
 * searches for a path when one is pending or the mesh has changed, then moves along the corners or
 * across a link. SetDestination checks and records a request, and the search waits for the next
 * Advance. The mesh position leaves out baseOffset, which is subtracted when the transform is read
 * and added when it is written.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/backends/recast/RecastNavMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace platform {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
// How far from the mesh the agent's feet or a destination may be.
constexpr Vec3 kPlaceExtents{1, 2, 1};
// Also the limit up to which a stopping distance counts as none, so that arriving drops the path.
constexpr float kArrived = 1e-3f;
}  // namespace

void NavMeshAgent::Reflect(Reflector& r) {
    r.field("speed", speed);
    r.field("angularSpeed", angularSpeed);
    r.field("acceleration", acceleration);
    r.field("radius", radius);
    r.field("height", height);
    r.field("stoppingDistance", stoppingDistance);
    r.field("autoBraking", autoBraking);
    r.field("autoTraverseOffMeshLink", autoTraverseOffMeshLink);
    r.field("updateRotation", updateRotation);
    r.field("baseOffset", baseOffset);
    r.state("destination", destination);
    r.state("isStopped", isStopped);
    r.state("velocity", velocity);
    r.state("pathPending", pathPending);
    r.state("hasPath", hasPath);
    r.state("remainingDistance", remainingDistance);
    r.state("isOnOffMeshLink", isOnOffMeshLink);
    r.state("isOnNavMesh", isOnNavMesh);
    r.state("pathStatus", pathStatus);
    r.operation("Stop", &NavMeshAgent::Stop);
    r.operation("Resume", &NavMeshAgent::Resume);
    r.operation("ResetPath", &NavMeshAgent::ResetPath);
    r.operation("CompleteOffMeshLink", &NavMeshAgent::CompleteOffMeshLink);
}

void NavMeshAgent::OnEnable() {
    // Placement is left to the next SetDestination or Advance, which read the transform as it is
    // then.
    placed_ = false;
    gameObject().world().System<NavMeshSystem>().Add(*this);
}

void NavMeshAgent::OnDisable() {
    if (auto* system = gameObject().world().FindSystem<NavMeshSystem>()) system->Remove(*this);
    ClearPath();
    pathPending = false;
    velocity = Vec3::Zero();
    placed_ = false;
    isOnNavMesh = false;
}

bool NavMeshAgent::PlaceOnMesh(NavMeshSystem& system, Vec3 position) {
    // The mesh must exist before the lookup, which fills in navPosition_ and poly_ together. On
    // failure the agent counts as unplaced and the next Advance tries again.
    placed_ = system.EnsureBuilt() && system.Backend().Nearest(position, kPlaceExtents, navPosition_, poly_);
    isOnNavMesh = placed_;
    return placed_;
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    if (!IsActiveAndEnabled()) return false;
    auto& system = gameObject().world().System<NavMeshSystem>();
    if (!placed_ && !PlaceOnMesh(system, transform().Position() - Vec3::Up() * baseOffset)) return false;
    Vec3 onMesh;
    std::uint64_t poly = 0;
    // Tests that the target is near enough to the mesh; the point found is dropped, since
    // ComputePath searches from requested_ with the same extents.
    if (!system.Backend().Nearest(target, kNavPathExtents, onMesh, poly)) return false;
    destination = requested_ = target;
    pathPending = true;
    // Infinity keeps a comparison with stoppingDistance from reading as an arrival before the path
    // exists.
    remainingDistance = kInf;
    return true;
}

void NavMeshAgent::ClearPath() {
    corners_.clear();
    hasPath = false;
    isOnOffMeshLink = false;
    remainingDistance = 0;
    pathStatus = NavMeshPathStatus::PathInvalid;
}

// requested_ keeps its value, so an unchanged destination does not start a new search in the next
// Advance.
void NavMeshAgent::ResetPath() {
    ClearPath();
    pathPending = false;
}

// The position is for the feet: with baseOffset 1, a warp to mesh height 0 puts the transform at
// height 1. The old path is gone even when the placement fails.
bool NavMeshAgent::Warp(Vec3 position) {
    if (!IsActiveAndEnabled()) return false;
    ResetPath();
    velocity = Vec3::Zero();
    if (!PlaceOnMesh(gameObject().world().System<NavMeshSystem>(), position)) return false;
    WriteTransform(Vec3::Zero(), 0);
    return true;
}

void NavMeshAgent::CompleteOffMeshLink() {
    if (!isOnOffMeshLink) return;
    navPosition_ = linkEnd_;
    FinishLink(gameObject().world().System<NavMeshSystem>());
    // Zero direction and time move the transform without turning it.
    WriteTransform(Vec3::Zero(), 0);
}

std::vector<Vec3> NavMeshAgent::PathCorners() const {
    std::vector<Vec3> out;
    if (!hasPath) return out;
    out.push_back(navPosition_);
    for (const Corner& c : corners_)
        out.push_back(c.position);
    return out;
}

float NavMeshAgent::PathLength() const {
    float length = 0;
    Vec3 from = navPosition_;
    for (const Corner& c : corners_) {
        length += Vec3::Distance(from, c.position);
        from = c.position;
    }
    return length;
}

void NavMeshAgent::ComputePath(NavMeshSystem& system) {
    pathPending = false;
    std::vector<nav_detail::Corner> found;
    const auto result = system.Backend().FindPath(navPosition_, requested_, kNavPathExtents, found);
    corners_.clear();
    if (result == nav_detail::PathResult::None) {
        ClearPath();
        return;
    }
    // The first corner is where the agent stands, unless a link starts right there.
    for (std::size_t i = 0; i < found.size(); ++i)
        if (i > 0 || found[i].linkStart) corners_.push_back({found[i].position, found[i].linkStart});
    hasPath = true;
    pathStatus = result == nav_detail::PathResult::Complete ? NavMeshPathStatus::PathComplete
                                                            : NavMeshPathStatus::PathPartial;
    // Advance compares this with the current version to notice that the mesh has changed since the
    // search.
    pathVersion_ = system.Version();
}

void NavMeshAgent::Advance(NavMeshSystem& system, float deltaTime) {
    const Vec3 feet = transform().Position() - Vec3::Up() * baseOffset;
    // Someone else moved the transform (or the mesh was rebuilt): stand where it is now.
    const bool movedAway = placed_ && Vec3::Distance(transform().Position(), written_) > 1e-4f;
    // The polygon is not checked during a link crossing, when the agent is between two places on
    // the mesh.
    if (!placed_ || movedAway || (!isOnOffMeshLink && !system.Backend().IsValid(poly_))) {
        // If just the polygon is gone, the agent's own mesh position is still right; after an
        // outside move the transform decides.
        if (!PlaceOnMesh(system, placed_ && !movedAway ? navPosition_ : feet)) {
            velocity = Vec3::Zero();
            return;
        }
        // The goal survives a new placement: the path is found again below, from the new position.
        if (hasPath) pathPending = true;
    }
    // Catches a direct write to the field. A refused target leaves requested_ as it was, so it is
    // tried again next frame.
    if (destination != requested_) SetDestination(destination);
    if (pathPending)
        ComputePath(system);
    else if (hasPath && !isOnOffMeshLink && pathVersion_ != system.Version())
        ComputePath(system);  // the mesh changed under the path

    if (isOnOffMeshLink)
        MoveOnLink(deltaTime);
    else
        Move(system, deltaTime);
    remainingDistance = pathPending ? kInf : hasPath ? ArrivedLength(PathLength()) : 0;
}

// An agent that stopped within the arrival tolerance of its stopping point reads as exactly there, so
// that `remainingDistance <= stoppingDistance` tells an arrival.
float NavMeshAgent::ArrivedLength(float length) const {
    // With stoppingDistance 2, a length of 2.0005 reads as 2, while 1.5 stays 1.5 and 2.1 stays
    // 2.1.
    return length - stoppingDistance <= kArrived ? std::min(length, stoppingDistance) : length;
}

void NavMeshAgent::Move(NavMeshSystem& system, float deltaTime) {
    if (deltaTime <= 0) return;
    float current = velocity.Magnitude();
    const bool following = hasPath && !isStopped && !corners_.empty();
    const float toStop = following ? PathLength() - stoppingDistance : 0;
    float wanted = following ? std::max(speed, 0.0f) : 0;
    // The highest speed that can still brake to zero in the distance left, v = sqrt(2ad). At
    // acceleration 8, 0.25 left allows 2, and 1 left allows 4, which a speed of 3.5 caps.
    if (following && autoBraking)
        wanted = std::min(wanted, std::sqrt(2 * acceleration * std::max(toStop, 0.0f)));
    current = Mathf::MoveTowards(current, wanted, std::max(acceleration, 0.0f) * deltaTime);

    if (following && toStop <= kArrived) {
        // Arrived: at the end the path is done; short of it (stopping distance) the path stays.
        current = 0;
        if (stoppingDistance <= kArrived) ClearPath();
        velocity = Vec3::Zero();
        return;
    }

    Vec3 target = navPosition_;
    if (following) {
        // Never past the stopping point, however long the frame. The loop spends this distance
        // over as many corners as it reaches.
        float left = std::min(current * deltaTime, toStop);
        while (left > 0 && !corners_.empty()) {
            const Corner c = corners_.front();
            const Vec3 d = c.position - target;
            const float length = d.Magnitude();
            if (length > left) {
                target += d * (left / length);
                break;
            }
            target = c.position;
            left -= length;
            // The corner after a link's start is its end. It stays at the front of the list during
            // the crossing, until FinishLink removes it.
            if (c.linkStart && corners_.size() > 1) {
                corners_.erase(corners_.begin());
                linkStart_ = c.position;
                linkEnd_ = corners_.front().position;
                isOnOffMeshLink = true;
                break;
            }
            corners_.erase(corners_.begin());
        }
    } else if (current > 0) {
        // Without a path to follow, the agent coasts in its last direction while its speed falls
        // to zero.
        target += velocity.Normalized() * (current * deltaTime);
    }

    const Vec3 before = navPosition_;
    if (isOnOffMeshLink) {
        navPosition_ = linkStart_;
    } else {
        Vec3 moved;
        // The move is made from the current polygon along the surface; if it fails the agent stays
        // put and its velocity becomes zero below.
        if (system.Backend().MoveAlong(poly_, navPosition_, target, moved)) navPosition_ = moved;
    }
    const Vec3 step = navPosition_ - before;
    const float stepLength = step.Magnitude();
    // Direction comes from the step really made, size from the planned speed, so a step cut short
    // at a corner does not slow the next frame.
    velocity = stepLength > 1e-6f ? step * (current / stepLength) : Vec3::Zero();
    if (following && corners_.empty() && !isOnOffMeshLink && stoppingDistance <= kArrived) {
        ClearPath();  // reached the last corner this frame
        velocity = Vec3::Zero();
    }
    WriteTransform(step, deltaTime);
}

void NavMeshAgent::MoveOnLink(float deltaTime) {
    if (!autoTraverseOffMeshLink || isStopped || deltaTime <= 0) {
        velocity = Vec3::Zero();
        return;
    }
    const Vec3 before = navPosition_;
    // MoveTowards does not overshoot, so a long frame ends exactly on the link's end.
    navPosition_ = Vec3::MoveTowards(navPosition_, linkEnd_, std::max(speed, 0.0f) * deltaTime);
    const Vec3 step = navPosition_ - before;
    velocity = step / deltaTime;
    if (Vec3::Distance(navPosition_, linkEnd_) <= kArrived)
        FinishLink(gameObject().world().System<NavMeshSystem>());
    WriteTransform(step, deltaTime);
}

void NavMeshAgent::FinishLink(NavMeshSystem& system) {
    isOnOffMeshLink = false;
    // Removes the link's end, left at the front when the crossing began.
    if (!corners_.empty()) corners_.erase(corners_.begin());
    // Gives the agent a polygon on the far side, which the next surface move starts from.
    if (!system.Backend().Nearest(linkEnd_, kPlaceExtents, navPosition_, poly_)) navPosition_ = linkEnd_;
    if (corners_.empty() && stoppingDistance <= kArrived) {
        ClearPath();
        velocity = Vec3::Zero();
    }
    remainingDistance = hasPath ? ArrivedLength(PathLength()) : 0;
}

void NavMeshAgent::WriteTransform(Vec3 direction, float deltaTime) {
    Transform& t = transform();
    written_ = navPosition_ + Vec3::Up() * baseOffset;
    t.SetPosition(written_);
    // Read back so that Advance compares like with like: a position changed slightly by the
    // transform's own arithmetic must not pass for an outside move.
    written_ = t.Position();
    const Vec3 flat(direction.x, 0, direction.z);
    if (!updateRotation || deltaTime <= 0 || flat.SqrMagnitude() < 1e-10f) return;
    // Yaw 0 faces +z, so a step along +x wants 90 degrees.
    const float wanted = std::atan2(flat.x, flat.z) * kRad2Deg;
    // At 120 degrees per second, a frame of 0.02 s turns at most 2.4 degrees.
    const float yaw =
        Mathf::MoveTowardsAngle(t.EulerAngles().y, wanted, std::max(angularSpeed, 0.0f) * deltaTime);
    t.SetRotation(Quat::Euler(0, yaw, 0));
}

DESVELO_COMPONENT(NavMeshAgent);

}  // namespace platform
