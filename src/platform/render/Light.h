#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

enum class LightType { Point, Spot, Directional };
template <>
struct EnumNames<LightType> {
    static const EnumInfo info;
};

// A lamp. It lights while enabled and active in the hierarchy; a spot shines along its object's
// forward axis. Light fades to nothing at `range`.
class Light final : public Component {
  public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1;
    float range = 10;           // metres
    float spotAngle = 50;       // full cone, degrees
    float innerSpotAngle = 30;  // full brightness inside this cone

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
