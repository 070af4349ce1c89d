#pragma once

#include <string>

#include "platform/render/TextMesh.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiText.h"

namespace desvelo {

// A static label: shows the text of its key in the current language, and catches up each time it is
// shown again. The label is an interface text or, for words written in the house, a world text.
class TextoLocalizable final : public platform::Component {
  public:
    std::string claveTraduccion;

    void ActualizarTexto();

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void OnEnable() override;

  private:
    platform::Ref<platform::UiText> componenteTexto;
    platform::Ref<platform::TextMesh> textoMundo;
};

}  // namespace desvelo
