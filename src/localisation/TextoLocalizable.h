#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/UiText.h"

namespace desvelo {

using namespace platform;

// A static label: shows the text of its key in the current language, and catches up each time it is
// shown again.
class TextoLocalizable final : public Component {
  public:
    std::string claveTraduccion;

    void ActualizarTexto();

    void Reflect(Reflector& r) override;
    void Awake() override;
    void OnEnable() override;

  private:
    Ref<UiText> componenteTexto;
};

}  // namespace desvelo
