/*
 * Fills one backpack row from an item and sends its click to the backpack. MenuMochila calls
 * Configurar and then MarcarSeleccionado on a fresh row; a click runs AlSerClickeado, and
 * SeleccionarItem then rebuilds the rows, this one included.
 */
#include "interaction/SlotInventario.h"

#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "localisation/ManejadorIdiomas.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace desvelo {

void SlotInventario::Reflect(Reflector& r) {
    r.field("textoNombre", textoNombre);
    r.field("botonDelSlot", botonDelSlot);
    r.field("imagenIcono", imagenIcono);
    r.field("fondoMarco", fondoMarco);
    r.field("colorNormal", colorNormal);
    r.field("colorSeleccionado", colorSeleccionado);
    r.state("miItem", miItem);
    r.operation("AlSerClickeado", &SlotInventario::AlSerClickeado);
}

void SlotInventario::Configurar(Interactuable& item) {
    miItem = item;
    // nombreItem serves as the translation key, and is shown as it stands when there is no
    // language manager.
    if (textoNombre)
        textoNombre->text = ManejadorIdiomas::Instancia
                                ? ManejadorIdiomas::Instancia->ObtenerTexto(item.nombreItem)
                                : item.nombreItem;
    if (imagenIcono) {
        if (!item.iconoItem.empty()) imagenIcono->picture = item.iconoItem;
        // Without an icon the image is switched off, so the template's own picture does not show.
        imagenIcono->SetEnabled(!item.iconoItem.empty());
    }
    if (botonDelSlot) {
        // Cleared first, so configuring a row twice does not make one press select twice.
        botonDelSlot->RemoveAllListeners();
        Ref<SlotInventario> self(this);
        botonDelSlot->AddListener([self] {
            if (self) self->AlSerClickeado();
        });
    }
}

void SlotInventario::AlSerClickeado() {
    if (MenuMochila::Instancia) MenuMochila::Instancia->SeleccionarItem(miItem.Get());
}

void SlotInventario::MarcarSeleccionado(bool esElElegido) {
    if (fondoMarco) fondoMarco->color = esElElegido ? colorSeleccionado : colorNormal;
}

DESVELO_COMPONENT(SlotInventario);

}  // namespace desvelo
