/*
 * Keeps the renderer in the world's RenderSystem list between enable and disable; BuildFrame walks
 * that list to cull and queue meshes, and Reflect exposes the nested material as flat fields.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"

namespace platform {

void MeshRenderer::Reflect(Reflector& r) {
    r.field("mesh", mesh);
    r.field("color", material.color);
    r.field("texture", material.baseMap);
    r.field("tiling", material.tiling);
    r.field("textureOffset", material.offset);
    r.field("emission", material.emission);
    r.field("unlit", material.unlit);
    r.field("transparent", material.transparent);
    r.field("doubleSided", material.doubleSided);
    r.field("worldMapping", material.worldMapping);
}

void MeshRenderer::OnEnable() {
    RenderSystem::Add(gameObject().world().System<RenderSystem>().renderers_, this);
}

void MeshRenderer::OnDisable() {
    // FindSystem can give null, and then there is no list left to leave.
    if (auto* system = gameObject().world().FindSystem<RenderSystem>())
        RenderSystem::Remove(system->renderers_, this);
}

DESVELO_COMPONENT(MeshRenderer);

}  // namespace platform
