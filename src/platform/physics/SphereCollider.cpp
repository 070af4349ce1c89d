/*
 * Describes a sphere to the physics code and adds its radius to the fields that Collider reflects.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/scene/Reflection.h"

namespace platform {

void SphereCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.field("radius", radius);
}

physics_detail::ShapeDesc SphereCollider::Describe() const {
    physics_detail::ShapeDesc d;
    d.kind = physics_detail::ShapeKind::Sphere;
    d.trigger = isTrigger;
    d.center = center;
    // Only the first component carries the radius; the others stay zero.
    d.size = {radius, 0, 0};
    return d;
}

DESVELO_COMPONENT(SphereCollider);

}  // namespace platform
