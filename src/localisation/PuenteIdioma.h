#pragma once

#include "platform/scene/Component.h"

namespace desvelo {

using namespace platform;

// Sits on a language button and hands the button's language index to the language manager.
class PuenteIdioma final : public Component {
  public:
    void BotonSeleccionarIdioma(int indice);

    void Reflect(Reflector& r) override;
};

}  // namespace desvelo
