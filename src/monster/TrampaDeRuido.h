#pragma once

#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace desvelo {

// A floor area that crunches under the player (broken glass) and tells the monster where.
class TrampaDeRuido final : public platform::Component {
  public:
    platform::Ref<platform::AudioSource> audioSource;
    std::vector<platform::AudioClipRef> sonidosCristales;
    float cooldownRuido = 0.5f;
    float intensidadDelRuido = 1.5f;

    void Reflect(platform::Reflector& r) override;
    void OnTriggerEnter(platform::Collider& otro) override;
    void OnTriggerStay(platform::Collider& otro) override;

  private:
    void HacerRuido();

    float tiempoUltimoRuido = 0;
    platform::Vec3 posicionAnteriorJugador;
};

}  // namespace desvelo
