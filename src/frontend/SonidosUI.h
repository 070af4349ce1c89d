#pragma once

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace desvelo {

// The interface's clicks, on a source that plays through the game's audio pauses.
class SonidosUI final : public platform::Component {
  public:
    platform::Ref<platform::AudioSource> fuenteSFX;
    platform::AudioClipRef sfxConfirmar;
    platform::AudioClipRef sfxRegresar;

    void PlayConfirmar();
    void PlayRegresar();

    void Reflect(platform::Reflector& r) override;
    void Start() override;

  private:
    void Reproducir(const platform::AudioClipRef& clip);
};

}  // namespace desvelo
