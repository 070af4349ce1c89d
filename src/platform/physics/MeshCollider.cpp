/*
 * Keeps a checked copy of a triangle mesh and describes it to the physics world by pointer and
 * version.
 */
#include "platform/physics/MeshCollider.h"

#include <cstddef>

#include "platform/scene/Reflection.h"

namespace platform {

void MeshCollider::SetTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
    vertices_ = vertices;
    indices_.clear();
    const int count = static_cast<int>(vertices.size());
    // One or two leftover indices are ignored: 7 indices give two triangles. Adding 2 to i, rather
    // than subtracting from the unsigned size, keeps an empty list from wrapping round.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        indices_.insert(indices_.end(), {a, b, c});
    }
    // The mesh pointer in the description stays the same, so only a new version makes the
    // descriptions differ and the shape rebuild.
    ++version_;
}

physics_detail::ShapeDesc MeshCollider::Describe() const {
    physics_detail::ShapeDesc d;
    d.kind = physics_detail::ShapeKind::Mesh;
    d.trigger = isTrigger;
    d.center = center;
    d.mesh = this;
    d.meshVersion = version_;
    return d;
}

DESVELO_COMPONENT(MeshCollider);

}  // namespace platform
