#pragma once

#include "platform/scene/Component.h"

namespace desvelo {

// The microwave: the hand button on it brings up its keypad.
class InteraccionMicroondas final : public platform::Component {
  public:
    platform::Ref<platform::GameObject> panelUI_Teclado;

    void Interactuar();

    void Reflect(platform::Reflector& r) override;
};

}  // namespace desvelo
