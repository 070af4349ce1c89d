/*
 * Gives the physics world a box in the collider's own units, and works out the box's corners in
 * world space for callers.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/scene/Reflection.h"
#include "platform/scene/Transform.h"

namespace platform {

void BoxCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.field("size", size);
}

physics_detail::ShapeDesc BoxCollider::Describe() const {
    physics_detail::ShapeDesc d;
    d.kind = physics_detail::ShapeKind::Box;
    d.trigger = isTrigger;
    d.center = center;
    d.size = size;
    return d;
}

std::array<Vec3, 8> BoxCollider::WorldCorners() const {
    const Vec3 h = size * 0.5f;
    std::array<Vec3, 8> corners;
    // With size (2, 4, 6) and a zero center, i = 5 has bits 0 and 2 set, so the local corner is
    // (1, -2, 3) before the transform applies.
    for (int i = 0; i < 8; ++i)
        corners[i] = transform().TransformPoint(
            center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
    return corners;
}

DESVELO_COMPONENT(BoxCollider);

}  // namespace platform
