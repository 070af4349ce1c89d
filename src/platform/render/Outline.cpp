/*
 * Enters the outline in the RenderSystem list from which BuildFrame finds, for each visible
 * renderer, the nearest active outline on its object or a parent.
 */
#include "platform/render/Outline.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"

namespace platform {

void Outline::Reflect(Reflector& r) {
    r.field("color", color);
    r.field("width", width);
}

void Outline::OnEnable() {
    RenderSystem::Add(gameObject().world().System<RenderSystem>().outlines_, this);
}

void Outline::OnDisable() {
    if (auto* system = gameObject().world().FindSystem<RenderSystem>())
        RenderSystem::Remove(system->outlines_, this);
}

DESVELO_COMPONENT(Outline);

}  // namespace platform
