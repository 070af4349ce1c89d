#include "platform/physics/BoxCollider.h"

#include "platform/scene/Reflection.h"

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

DESVELO_COMPONENT(BoxCollider);

}  // namespace platform
