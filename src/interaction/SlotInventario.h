#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Ui.h"

namespace desvelo {

class Interactuable;

// One row of the backpack panel: the item's name and icon, a background that marks the item in the
// hand, and a button that puts the item in the hand.
class SlotInventario final : public platform::Component {
  public:
    platform::Ref<platform::UiText> textoNombre;
    platform::Ref<platform::UiButton> botonDelSlot;
    platform::Ref<platform::UiImage> imagenIcono;
    platform::Ref<platform::UiImage> fondoMarco;
    platform::Color colorNormal = platform::Color::White();
    platform::Color colorSeleccionado{0, 0, 1, 1};

    void Configurar(Interactuable& item);
    void MarcarSeleccionado(bool esElElegido);
    void AlSerClickeado();

    Interactuable* MiItem() const { return miItem.Get(); }

    void Reflect(platform::Reflector& r) override;

  private:
    platform::Ref<Interactuable> miItem;
};

}  // namespace desvelo
