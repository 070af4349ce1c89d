#pragma once

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"

namespace desvelo {

// A water surface whose texture drifts slowly, each surface on its own.
class AguaRetro final : public platform::Component {
  public:
    float velocidadX = 0.05f;  // texture widths per second
    float velocidadY = 0.05f;

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void Update() override;

  private:
    platform::Ref<platform::MeshRenderer> miRenderer;
};

}  // namespace desvelo
