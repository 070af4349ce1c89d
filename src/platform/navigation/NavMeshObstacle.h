#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

// A box that carves a hole in the mesh while it is enabled (a closed door blocks its doorway): paths
// go round it from the next agent frame. It follows its transform (yaw only) once it has moved more
// than `carvingMoveThreshold`.
class NavMeshObstacle final : public Component {
  public:
    Vec3 size = Vec3::One();
    Vec3 center;
    bool carve = true;
    float carvingMoveThreshold = 0.1f;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavMeshSystem;
    std::uint32_t carved_ = 0;  // the mesh's obstacle, 0 when not carving
    Vec3 carvedCenter_, carvedHalf_;
    float carvedYaw_ = 0;
};

}  // namespace platform
