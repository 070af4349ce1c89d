/*
 * Scrolls the base map of the object's mesh renderer by setting a new offset each frame; without a
 * renderer, Update does nothing.
 */
#include "world/AguaRetro.h"

#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

void AguaRetro::Reflect(Reflector& r) {
    r.field("velocidadX", velocidadX);
    r.field("velocidadY", velocidadY);
    r.state("miRenderer", miRenderer);
}

void AguaRetro::Start() {
    miRenderer = GetComponent<MeshRenderer>();
}

void AguaRetro::Update() {
    if (!miRenderer) return;
    // The offset comes from total elapsed time, so it doesn't depend on frame rate: 0.05 after 10
    // s gives 0.5.
    const float t = static_cast<float>(Time::Elapsed());
    miRenderer->material.SetTextureOffset(Material::kBaseMap, Vec2{t * velocidadX, t * velocidadY});
}

DESVELO_COMPONENT(AguaRetro);

}  // namespace desvelo
