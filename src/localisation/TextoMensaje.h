#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/UiText.h"

namespace desvelo {

// The message line of the game scene: shows the text of a key, holds it and fades it away. A new
// message replaces the one on screen at once; there is no queue.
class TextoMensaje final : public platform::Component {
  public:
    static inline platform::Ref<TextoMensaje> Instancia;

    static constexpr float kDuracionAparicion = 0.3f;
    static constexpr float kDuracionVisible = 2.5f;
    static constexpr float kDuracionDesvanecer = 0.5f;

    void MostrarMensajeLocalizado(const std::string& clave);

    // The running show-and-fade cycle, if any (kept after it ends).
    platform::SequenceHandle CorrutinaActual() const { return corrutinaActual; }

    void Reflect(platform::Reflector& r) override;
    void Awake() override;

  private:
    platform::Sequence CicloMensaje(std::string texto);
    void PonerAlfa(float alfa);

    platform::Ref<platform::UiText> componenteTexto;
    platform::SequenceHandle corrutinaActual;
};

}  // namespace desvelo
