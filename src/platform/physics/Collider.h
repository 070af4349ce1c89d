#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

class Rigidbody;
class PhysicsWorld;

namespace physics_detail {
struct ColliderBody;

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, Mesh };

// What a collider looks like in its own units; the physics world rebuilds a shape when this changes.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    int axis = 1;  // capsule: 0/1/2 = X/Y/Z
    bool trigger = false;
    bool simulated = true;  // false keeps the collider out of the world while it stays enabled
    bool upright = false;   // ignores the transform's rotation (the character capsule)
    Vec3 center;
    Vec3 size;                      // box: size; sphere: radius in x; capsule: radius, height in x, y
    const void* mesh = nullptr;     // the mesh collider itself
    std::uint32_t meshVersion = 0;  // goes up with each new set of triangles
    bool operator==(const ShapeDesc&) const = default;
};
}  // namespace physics_detail

// A collision shape on an object. Its layer is the object's layer; it takes part in physics while the
// component is enabled and the object active. Sizes scale with the transform's lossy scale. Moved
// transforms count at once, for queries too; changed fields (size, isTrigger...) at the next step.
class Collider : public Component {
  public:
    bool isTrigger = false;
    Vec3 center;  // local offset of the shape

    ~Collider() override;

    // The rigidbody this collider moves with: on this object or the nearest parent; null for a
    // static collider.
    Rigidbody* GetRigidbody() const;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

  protected:
    virtual physics_detail::ShapeDesc Describe() const = 0;
    // Taken in by the physics world (enabled and active).
    bool InPhysicsWorld() const { return body_ != nullptr; }

  private:
    friend class PhysicsWorld;
    physics_detail::ColliderBody* body_ = nullptr;
    Rigidbody* attached_ = nullptr;
};

}  // namespace platform
