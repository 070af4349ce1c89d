#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Ui.h"

namespace desvelo {

// One strip of the achievements panel: its background and both texts take the unlocked colours, or
// go back to the colours the scene gave them.
class UI_Logro final : public platform::Component {
  public:
    platform::Ref<platform::UiImage> imagenFondo;
    platform::Ref<platform::UiText> textoTitulo;
    platform::Ref<platform::UiText> textoRequisito;
    // Left to the scene; a dim gold unless the scene says otherwise.
    platform::Color colorFondoDesbloqueado{0.55f, 0.42f, 0.12f, 1};
    platform::Color colorTextoDesbloqueado = platform::Color::White();

    void ActualizarEstado(bool estaDesbloqueado);
    void GuardarColoresPredeterminados();

    void Reflect(platform::Reflector& r) override;

  private:
    platform::Color colorFondoPredeterminado;
    platform::Color colorTituloPredeterminado;
    platform::Color colorRequisitoPredeterminado;
    bool coloresGuardados = false;
};

}  // namespace desvelo
