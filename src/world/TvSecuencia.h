#pragma once

#include "platform/audio/Audio.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/Component.h"

namespace desvelo {

// The television: off until the book is on its shelf, then static, a hiss and the run's safe code on
// its screen for the rest of the run.
class TvSecuencia final : public platform::Component {
  public:
    static inline platform::Ref<TvSecuencia> Instancia;

    platform::Ref<platform::GameObject> pantallaEstatica;
    platform::Ref<platform::TextMesh> textoCodigo;
    platform::Ref<platform::AudioSource> audioEstatica;

    void EncenderSusto();

    bool Encendida() const { return encendida; }

    void Reflect(platform::Reflector& r) override;
    void Awake() override;

  private:
    bool encendida = false;
};

}  // namespace desvelo
