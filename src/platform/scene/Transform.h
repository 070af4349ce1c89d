#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

// Position, rotation and scale of an object relative to its parent. Every object has exactly one, as
// its first component; the hierarchy of objects is the hierarchy of their transforms.
class Transform final : public Component {
  public:
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat r) {
        localRotation_ = r.Normalized();
        Touch();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Touch();
    }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) {
        localRotation_ = Quat::Euler(degrees);
        Touch();
    }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    void SetPositionAndRotation(Vec3 position, Quat rotation);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
    Mat4 LocalToWorldMatrix() const;

    void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());
    void Translate(Vec3 worldOffset) { SetPosition(Position() + worldOffset); }

    Transform* Parent() const { return parent_; }
    // Re-parents the object; with `worldPositionStays` it keeps its world pose, otherwise its local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
    // A descendant by a path of names relative to this transform ("Cocina/Microondas").
    Transform* Find(std::string_view path);
    const Transform* Find(std::string_view path) const;
    int SiblingIndex() const;
    bool IsChildOf(const Transform& ancestor) const;

    void Reflect(Reflector& r) override;

    // Goes up whenever the world pose may have changed: this transform's own change, its parent's or
    // any ancestor's. Systems that mirror poses (physics) compare it instead of re-reading every pose.
    std::uint32_t ChangeCount() const { return changeCount_; }
    // Goes up on every change of any transform: nothing moved while it stays the same.
    static std::uint64_t ChangeEpoch() { return changeEpoch_; }

  private:
    friend class World;
    void Touch() {
        ++changeEpoch_;
        TouchTree();
    }
    void TouchTree() {
        ++changeCount_;
        for (Transform* child : children_)
            child->TouchTree();
    }

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::uint32_t changeCount_ = 0;
    static inline std::uint64_t changeEpoch_ = 0;
};

}  // namespace platform
