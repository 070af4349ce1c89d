#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {

class Transform;

// Joins two points of the mesh the bake cannot join (a drop, a ladder). Its ends are `startPoint` and
// `endPoint` in the object's space, or the positions of `startTransform` / `endTransform` when set.
// Each end must lie on the mesh, and the end in the tile of the start or one next to it. The ends are
// read when the mesh is built or the link is enabled; moving them later needs a disable and enable.
class NavMeshLink final : public Component {
  public:
    Vec3 startPoint;
    Vec3 endPoint = Vec3::Forward();
    Ref<Transform> startTransform;
    Ref<Transform> endTransform;
    float width = 0;
    bool bidirectional = true;

    Vec3 WorldStart() const;
    Vec3 WorldEnd() const;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
};

// Unity's older name for the same thing.
using OffMeshLink = NavMeshLink;

}  // namespace platform
