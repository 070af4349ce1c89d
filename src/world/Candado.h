#pragma once

#include <string>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace desvelo {

// A padlock on a door: the golden key in the hand opens it, and it is gone once its sound has played.
// Until then the door that lists it stays shut.
class Candado final : public platform::Component {
  public:
    std::string idLlaveNecesaria = "Llave_Oro";
    std::string claveMensajeError = "MSG_FALTA_LLAVE";
    platform::AudioClipRef sonidoAbrir;
    float volumenAbrir = 1;
    float pitchAbrir = 1;

    void Interactuar();

    bool YaAbierto() const { return yaAbierto; }

    void Reflect(platform::Reflector& r) override;
    void Start() override;

  private:
    float ReproducirSonido();
    void VolverFantasma();

    platform::Ref<platform::AudioSource> source3D;
    bool yaAbierto = false;
};

}  // namespace desvelo
