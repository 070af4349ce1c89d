#pragma once

#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace desvelo {

// The pool's drain tube: the red valve fitted on it, with the house powered, spins and empties the pool
// until the water is gone.
class TuboPiscina final : public platform::Component {
  public:
    std::string idRequerido = "ValvulaRoja";
    std::string claveFaltaValvula = "MSG_FALTA_VALVULA";
    std::string claveFaltaEnergia = "MSG_FALTA_ENERGIA";
    platform::Ref<platform::GameObject> valvulaOculta;
    platform::Ref<platform::Transform> planoAgua;
    platform::Ref<platform::GameObject> murosInvisibles;
    float velocidadDrenado = 0.5f;
    float alturaFinalAgua = -3;
    float velocidadGiro = 150;
    platform::Vec3 ejeRotacion{1, 0, 0};
    platform::AudioClipRef sonidoFaltaEnergia;
    platform::AudioClipRef sonidoGirarValvula;
    platform::AudioClipRef sonidoDrenadoAgua;
    float volumenValvula = 1;
    float volumenAgua = 2;
    platform::Ref<platform::AudioSource> fuenteValvula;
    platform::Ref<platform::AudioSource> fuenteAgua;

    void Interactuar();

    bool ValvulaColocada() const { return valvulaColocada; }
    bool EstaDrenando() const { return estaDrenando; }

    void Reflect(platform::Reflector& r) override;
    void Update() override;

  private:
    void ColocarYActivar();

    bool valvulaColocada = false;
    bool estaDrenando = false;
};

}  // namespace desvelo
