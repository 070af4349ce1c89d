#pragma once

#include "platform/scene/Component.h"

namespace desvelo {

// A battery lying in the house: used where it lies, it recharges the flashlight.
class ItemBateria final : public platform::Component {
  public:
    float energiaARecargar = 25;

    void UsarPila();

    void Reflect(platform::Reflector& r) override;
};

}  // namespace desvelo
