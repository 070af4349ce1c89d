#pragma once

#include <string_view>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiImage.h"
#include "progress/ClavesPreferencias.h"

namespace desvelo {

// Tints the menu's house background in the colour chosen last: normal, purple or red.
class ManejadorColorMenu final : public platform::Component {
  public:
    static constexpr std::string_view KEY_COLOR_ACTIVO = ClavesPreferencias::KEY_COLOR_ACTIVO;

    platform::Ref<platform::UiImage> fondoCasa;
    platform::Color colorNormal{1, 1, 1, 1};
    platform::Color colorMorado{0.3f, 0, 0.5f, 1};
    platform::Color colorRojo{0.5f, 0, 0, 1};

    void SeleccionarColor(int idColor);
    void AplicarColorActivo();

    void Reflect(platform::Reflector& r) override;
    void Start() override;
};

}  // namespace desvelo
