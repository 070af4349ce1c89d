/*
 * Keeps the RenderSystem's list of lights in step with which lamps are enabled, and reflects the
 * settings of a lamp.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"

namespace platform {

const EnumInfo EnumNames<LightType>::info{{{"Point", static_cast<int>(LightType::Point)},
                                           {"Spot", static_cast<int>(LightType::Spot)},
                                           {"Directional", static_cast<int>(LightType::Directional)}}};

void Light::Reflect(Reflector& r) {
    r.field("type", type);
    r.field("color", color);
    r.field("intensity", intensity);
    r.field("range", range);
    r.field("spotAngle", spotAngle);
    r.field("innerSpotAngle", innerSpotAngle);
}

// The list holds plain pointers to the lamps, so each Add must be matched by the Remove in
// OnDisable.
void Light::OnEnable() {
    RenderSystem::Add(gameObject().world().System<RenderSystem>().lights_, this);
}

// Does nothing when the world has no RenderSystem, since there is then no list to leave.
void Light::OnDisable() {
    if (auto* system = gameObject().world().FindSystem<RenderSystem>())
        RenderSystem::Remove(system->lights_, this);
}

DESVELO_COMPONENT(Light);

}  // namespace platform
