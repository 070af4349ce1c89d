/*
 * Exposes a camera's settings to reflection and finds the main camera by searching the current
 * world.
 */
#include "platform/Camera.h"

#include "platform/GameObject.h"
#include "platform/World.h"

namespace platform {

void Camera::Reflect(Reflector& r) {
    r.field("fieldOfView", fieldOfView);
    r.field("nearClipPlane", nearClipPlane);
    r.field("farClipPlane", farClipPlane);
    r.field("backgroundColor", backgroundColor);
    r.field("isMain", isMain);
}

// Searches anew on each call and returns null when no camera qualifies.
Camera* Camera::Main() {
    for (Camera* c : World::Current().FindObjectsOfType<Camera>())
        if (c->isMain && c->Enabled()) return c;
    return nullptr;
}

DESVELO_COMPONENT(Camera);

}  // namespace platform
