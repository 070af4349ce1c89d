#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Sequence.h"
#include "platform/ui/UiGroup.h"

namespace desvelo {

// The boot scene: the warning card, then the headphones card, each fading in, staying to be read and
// fading out, then the main menu. Nothing the player does hurries it.
class ControladorArranque final : public platform::Component {
  public:
    platform::Ref<platform::UiGroup> grupoAdvertencia;
    platform::Ref<platform::UiGroup> grupoAudifonos;
    float tiempoFade = 1.5f;
    float tiempoLectura = 3.0f;
    std::string nombreEscenaMenu = "Menu_Principal";

    platform::Sequence SecuenciaDeArranque();
    platform::Sequence FadeGrupo(platform::Ref<platform::UiGroup> grupo, float alfaInicio, float alfaFin);

    void Reflect(platform::Reflector& r) override;
    void Start() override;
};

}  // namespace desvelo
