#pragma once

#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace desvelo {

using namespace platform;

// A floor area that crunches under the player (broken glass) and tells the monster where.
class TrampaDeRuido final : public Component {
  public:
    Ref<AudioSource> audioSource;
    std::vector<AudioClipRef> sonidosCristales;
    float cooldownRuido = 0.5f;
    float intensidadDelRuido = 1.5f;

    void Reflect(Reflector& r) override;
    void OnTriggerEnter(Collider& otro) override;
    void OnTriggerStay(Collider& otro) override;

  private:
    void HacerRuido();

    float tiempoUltimoRuido = 0;
    Vec3 posicionAnteriorJugador;
};

}  // namespace desvelo
