#pragma once

#include "platform/Component.h"

namespace desvelo {

using namespace platform;

// Walks the player's character capsule. Walking, crouching and falling come with the capsule; for
// now it is the switch that the run manager turns off and on.
class JugadorMovimiento final : public Component {
  public:
    void Reflect(Reflector&) override {}
};

}  // namespace desvelo
