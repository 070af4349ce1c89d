/*
 * Enters an obstacle in the world's navigation system while it is enabled and exposes its carving
 * settings by name.
 */
#include "platform/navigation/NavMeshObstacle.h"

#include "platform/navigation/NavMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace platform {

void NavMeshObstacle::Reflect(Reflector& r) {
    r.field("size", size);
    r.field("center", center);
    r.field("carve", carve);
    r.field("carvingMoveThreshold", carvingMoveThreshold);
}

void NavMeshObstacle::OnEnable() {
    gameObject().world().System<NavMeshSystem>().Add(*this);
}

void NavMeshObstacle::OnDisable() {
    // A null result means there is no system to leave, so nothing is done.
    if (auto* system = gameObject().world().FindSystem<NavMeshSystem>()) system->Remove(*this);
}

DESVELO_COMPONENT(NavMeshObstacle);

}  // namespace platform
