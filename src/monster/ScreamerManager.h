#pragma once

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "platform/scene/Sequence.h"

namespace desvelo {

// The jump-scare screen of the static death: a full-screen image and a scream, then the day changes.
class ScreamerManager final : public platform::Component {
  public:
    static inline platform::Ref<ScreamerManager> Instancia;

    platform::Ref<platform::GameObject> imagenScreamer;
    platform::Ref<platform::AudioSource> audioScreamer;
    float tiempoScreamer = 2;

    void DispararScreamer();
    platform::Sequence SecuenciaMuerte();

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
};

}  // namespace desvelo
