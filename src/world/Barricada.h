#pragma once

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace desvelo {

// Boards nailed across a door: the axe in the hand breaks them, and stays in the hand for the next.
class Barricada final : public platform::Component {
  public:
    std::string idRequerido = "Hacha_Rompedora";
    std::string claveMensajeError = "MSG_NECESITA_HACHA";
    std::vector<platform::AudioClipRef> sonidosRomper;
    float volumenRomper = 1;
    float pitchRomper = 1;

    void Interactuar();

    bool YaDestruida() const { return yaDestruida; }

    void Reflect(platform::Reflector& r) override;
    void Start() override;

  private:
    float ReproducirSonidoAleatorio();
    void VolverFantasma();

    platform::Ref<platform::AudioSource> source3D;
    bool yaDestruida = false;
};

}  // namespace desvelo
