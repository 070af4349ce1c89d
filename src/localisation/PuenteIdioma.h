#pragma once

#include "platform/scene/Component.h"

namespace desvelo {

// Sits on a language button and hands the button's language index to the language manager.
class PuenteIdioma final : public platform::Component {
  public:
    void BotonSeleccionarIdioma(int indice);

    void Reflect(platform::Reflector& r) override;
};

}  // namespace desvelo
