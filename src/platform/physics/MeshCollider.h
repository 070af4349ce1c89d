#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace platform {

// A static triangle mesh, set from code. Faces are seen from the side their clockwise winding faces;
// rays do not hit their backs.
class MeshCollider final : public Collider {
  public:
    // Three indices per triangle into `vertices` (local space). Bad indices drop their triangle.
    void SetTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices);
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }

  protected:
    physics_detail::ShapeDesc Describe() const override;

  private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    std::uint32_t version_ = 0;
};

}  // namespace platform
