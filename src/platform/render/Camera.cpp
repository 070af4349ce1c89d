#include "platform/render/Camera.h"

#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace platform {

void Camera::Reflect(Reflector& r) {
    r.field("fieldOfView", fieldOfView);
    r.field("nearClipPlane", nearClipPlane);
    r.field("farClipPlane", farClipPlane);
    r.field("backgroundColor", backgroundColor);
    r.field("isMain", isMain);
}

namespace {
// Enabled cameras of every world, in the order they were enabled: asked for every frame, so it is
// kept rather than searched for.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

void Camera::OnEnable() {
    EnabledCameras().push_back(this);
}

void Camera::OnDisable() {
    std::erase(EnabledCameras(), this);
}

Camera* Camera::Main() {
    World* world = World::CurrentOrNull();
    return world ? MainOf(*world) : nullptr;
}

Camera* Camera::MainOf(const World& world) {
    for (Camera* c : EnabledCameras())
        if (c->isMain && &c->gameObject().world() == &world) return c;
    return nullptr;
}

DESVELO_COMPONENT(Camera);

}  // namespace platform
