/*
 * Lists a world text's scene fields and keeps the component in the render system's list of texts
 * while it is enabled.
 */
#include "platform/render/TextMesh.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"

namespace platform {

void TextMesh::Reflect(Reflector& r) {
    r.field("text", text);
    r.field("color", color);
    r.field("characterSize", characterSize);
    r.field("anchor", anchor);
    r.field("font", font);
    r.field("unlit", unlit);
}

void TextMesh::OnEnable() {
    RenderSystem::Add(gameObject().world().System<RenderSystem>().texts_, this);
}

void TextMesh::OnDisable() {
    // FindSystem can come back null, and then there is no list to leave.
    if (auto* system = gameObject().world().FindSystem<RenderSystem>())
        RenderSystem::Remove(system->texts_, this);
}

DESVELO_COMPONENT(TextMesh);

}  // namespace platform
