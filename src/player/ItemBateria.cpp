/*
 * Hands a battery's charge to the flashlight registered in LinternaJugador::Instancia; with none
 * registered, using it does nothing.
 */
#include "player/ItemBateria.h"

#include "player/LinternaJugador.h"

using namespace platform;

namespace desvelo {

void ItemBateria::Reflect(Reflector& r) {
    r.field("energiaARecargar", energiaARecargar);
    r.operation("UsarPila", &ItemBateria::UsarPila);
}

void ItemBateria::UsarPila() {
    if (LinternaJugador* linterna = LinternaJugador::Instancia.Get()) linterna->RecargarBateria(energiaARecargar);
}

DESVELO_COMPONENT(ItemBateria);

}  // namespace desvelo
