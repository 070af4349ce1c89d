/*
 * Converts poses between a transform's own space, its parent's and the world's, and keeps the
 * parent and child links in step. World values are computed on request by walking up the parents,
 * while world setters convert into the parent's space, store local values and raise the change
 * counters of the whole subtree. Re-parenting rewires both ends of the link first and only then
 * tells the World, which settles root lists, groups and activity.
 */
#include "platform/scene/Transform.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace platform {

namespace {
// Divides per axis and yields 0 where the divisor is 0, so a flattened axis gives no infinity: (6,
// 4, 5) by (2, 0, 5) is (3, 0, 1).
Vec3 Divide(Vec3 a, Vec3 b) {
    auto safe = [](float x, float y) { return y == 0 ? 0.f : x / y; };
    return {safe(a.x, b.x), safe(a.y, b.y), safe(a.z, b.z)};
}
}  // namespace

Vec3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Touch();
}

Quat Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quat world) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from building up.
    localRotation_ = (parent_ ? parent_->Rotation().Inverse() * world : world).Normalized();
    Touch();
}

void Transform::SetPositionAndRotation(Vec3 position, Quat rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vec3 Transform::LossyScale() const {
    return parent_ ? Vec3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    // The order is scale, rotate, translate. Unrotated, with scale 2 and position x = 1, a local x
    // of 3 becomes 7; InverseTransformPoint undoes it backwards as (7 - 1) / 2 = 3.
    Vec3 inParent = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    return Divide(localRotation_.Inverse() * (inParent - localPosition_), localScale_);
}

Mat4 Transform::LocalToWorldMatrix() const {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

void Transform::LookAt(Vec3 worldTarget, Vec3 up) {
    Vec3 direction = worldTarget - Position();
    // A target practically at this position gives no usable direction, so the rotation stays as it
    // was.
    if (direction.SqrMagnitude() > 1e-12f) SetRotation(Quat::LookRotation(direction, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Refusing itself and its own descendants prevents a cycle, which would make the recursive
    // walks up parent_ endless.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
    // These read through parent_, so they must be taken before the link changes.
    Vec3 position = Position();
    Quat rotation = Rotation();
    Vec3 scale = LossyScale();
    Transform* old = parent_;
    if (old) std::erase(old->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        // Under a parent of world scale 2, a world scale of 6 is stored as 3.
        localScale_ = parent_ ? Divide(scale, parent_->LossyScale()) : scale;
    }
    Touch();
    gameObject().world().OnParentChanged(gameObject(), old);
}

namespace {
// One walk for both: the children are the same whichever way the start is held.
template <class T>
T* FindBelow(T* current, std::string_view path) {
    // Takes one name per round and only the first child that bears it, without backtracking. An
    // empty path returns the start itself.
    while (current && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        T* next = nullptr;
        for (Transform* child : current->Children())
            if (child->gameObject().Name() == name) {
                next = child;
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return current;
}
}  // namespace

Transform* Transform::Find(std::string_view path) {
    return FindBelow(this, path);
}

const Transform* Transform::Find(std::string_view path) const {
    return FindBelow(this, path);
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    for (std::size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i] == this) return static_cast<int>(i);
    return 0;
}

// The walk begins at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::Reflect(Reflector& r) {
    r.field("localPosition", localPosition_);
    r.field("localRotation", localRotation_);
    r.field("localScale", localScale_);
    r.property<Vec3>(
        "position", [this] { return Position(); }, [this](Vec3 p) { SetPosition(p); });
    r.property<Quat>(
        "rotation", [this] { return Rotation(); }, [this](Quat q) { SetRotation(q); });
    // The walker may have written the local fields directly.
    Touch();
}

}  // namespace platform
namespace platform {
DESVELO_COMPONENT(Transform);
}
