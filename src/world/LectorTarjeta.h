#pragma once

#include <string>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "platform/scene/Sequence.h"

namespace desvelo {

// The card reader: with the house powered, the key card in the hand switches the electronic lock off
// for the rest of the run.
class LectorTarjeta final : public platform::Component {
  public:
    std::string idTarjetaNecesaria = "Tarjeta_Final";
    std::string claveFaltaEnergia = "MSG_FALTA_ENERGIA";
    std::string claveFaltaTarjeta = "MSG_FALTA_TARJETA";
    platform::AudioClipRef sonidoSinEnergia;
    platform::AudioClipRef sonidoDeslizar;
    platform::AudioClipRef sonidoAceptado;
    float volumen = 1;

    void Interactuar();

    bool YaActivado() const { return yaActivado; }

    void Reflect(platform::Reflector& r) override;
    void Start() override;

  private:
    platform::Sequence SecuenciaAceptarTarjeta();

    platform::Ref<platform::AudioSource> source3D;
    bool yaActivado = false;
};

}  // namespace desvelo
