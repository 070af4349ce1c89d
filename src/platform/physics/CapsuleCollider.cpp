/*
 * Reflects the capsule's fields and describes its shape to the physics world in unscaled units.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/scene/Reflection.h"

namespace platform {

void CapsuleCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.field("radius", radius);
    r.field("height", height);
    r.field("direction", direction);
}

physics_detail::ShapeDesc CapsuleCollider::Describe() const {
    physics_detail::ShapeDesc d;
    d.kind = physics_detail::ShapeKind::Capsule;
    // A direction outside 0 to 2 falls back to the Y axis here, so 3 gives axis 1 while the field
    // keeps its 3.
    d.axis = direction >= 0 && direction <= 2 ? direction : 1;
    d.trigger = isTrigger;
    d.center = center;
    d.size = {radius, height, 0};
    return d;
}

DESVELO_COMPONENT(CapsuleCollider);

}  // namespace platform
