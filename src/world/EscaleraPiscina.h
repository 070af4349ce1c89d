#pragma once

#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "platform/ui/VirtualJoystick.h"

namespace desvelo {

// The pool's ladder, a trigger along it: inside, forward and back climb the player up and down it with
// a metal step every so often.
class EscaleraPiscina final : public platform::Component {
  public:
    float velocidadSubida = 4;
    platform::Ref<platform::VirtualJoystick> joystickMovimiento;
    std::vector<platform::AudioClipRef> sonidosPasosMetal;
    float volumenPasos = 1;
    platform::Ref<platform::AudioSource> fuenteEscalera;
    float tiempoEntrePasos = 0.4f;

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void OnTriggerEnter(platform::Collider& otro) override;
    void OnTriggerStay(platform::Collider& otro) override;
    void OnTriggerExit(platform::Collider& otro) override;

  private:
    void ReproducirPasoAleatorio();

    float temporizadorPasos = 0;
};

}  // namespace desvelo
