#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Ui.h"

namespace desvelo {

using namespace platform;

class Interactuable;

// One row of the backpack panel: the item's name and icon, a background that marks the item in the
// hand, and a button that puts the item in the hand.
class SlotInventario final : public Component {
  public:
    Ref<UiText> textoNombre;
    Ref<UiButton> botonDelSlot;
    Ref<UiImage> imagenIcono;
    Ref<UiImage> fondoMarco;
    Color colorNormal = Color::White();
    Color colorSeleccionado{0, 0, 1, 1};

    void Configurar(Interactuable& item);
    void MarcarSeleccionado(bool esElElegido);
    void AlSerClickeado();

    Interactuable* MiItem() const { return miItem.Get(); }

    void Reflect(Reflector& r) override;

  private:
    Ref<Interactuable> miItem;
};

}  // namespace desvelo
