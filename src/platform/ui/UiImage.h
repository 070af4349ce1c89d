#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

// A picture (or a flat colour when it names none) filling its rectangle. Drawn while the component is
// enabled; with raycastTarget it catches the fingers that land on it.
class UiImage final : public Component {
  public:
    std::string picture;
    Color color = Color::White();
    bool raycastTarget = true;
    void Reflect(Reflector& r) override;
};

}  // namespace platform
