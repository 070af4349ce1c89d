/*
 * Supplies the two world-space ends of a link and tells the navigation system, on enabling and
 * disabling, that its set of links has changed.
 */
#include "platform/navigation/NavMeshLink.h"

#include "platform/navigation/NavMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace platform {

// A set transform wins over startPoint, and its position is already in world space; the point goes
// through this object's transform.
Vec3 NavMeshLink::WorldStart() const {
    if (Transform* t = startTransform.Get()) return t->Position();
    return transform().TransformPoint(startPoint);
}

Vec3 NavMeshLink::WorldEnd() const {
    if (Transform* t = endTransform.Get()) return t->Position();
    return transform().TransformPoint(endPoint);
}

void NavMeshLink::Reflect(Reflector& r) {
    r.field("startPoint", startPoint);
    r.field("endPoint", endPoint);
    r.field("startTransform", startTransform);
    r.field("endTransform", endTransform);
    r.field("width", width);
    r.field("bidirectional", bidirectional);
}

void NavMeshLink::OnEnable() {
    gameObject().world().System<NavMeshSystem>().LinksChanged();
}

void NavMeshLink::OnDisable() {
    if (auto* system = gameObject().world().FindSystem<NavMeshSystem>()) system->LinksChanged();
}

DESVELO_COMPONENT(NavMeshLink);

}  // namespace platform
