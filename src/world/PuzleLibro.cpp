#include "world/PuzleLibro.h"

#include "interaction/MenuMochila.h"
#include "localisation/TextoMensaje.h"
#include "platform/scene/GameObject.h"
#include "world/TvSecuencia.h"

using namespace platform;

namespace desvelo {

void PuzleLibro::Reflect(Reflector& r) {
    r.field("idRequerido", idRequerido);
    r.field("claveMensajeError", claveMensajeError);
    r.field("libroOculto", libroOculto);
    r.field("puzleResuelto", puzleResuelto);
    r.operation("Interactuar", &PuzleLibro::Interactuar);
    r.operation("ColocarLibro", &PuzleLibro::ColocarLibro);
}

// The shelf is empty until the book goes on it, however the scene left it.
void PuzleLibro::Start() {
    if (libroOculto && !puzleResuelto) libroOculto->SetActive(false);
}

void PuzleLibro::Interactuar() {
    MenuMochila* mochila = MenuMochila::Instancia.Get();
    if (puzleResuelto || !mochila) return;
    if (mochila->ItemEstaEquipado(idRequerido))
        ColocarLibro();
    else if (TextoMensaje::Instancia)
        TextoMensaje::Instancia->MostrarMensajeLocalizado(claveMensajeError);
}

// Reachable by name as well as from the hand: it checks the hand itself, so nothing but the book is
// ever used up for it and no empty hand switches the television on.
void PuzleLibro::ColocarLibro() {
    MenuMochila* mochila = MenuMochila::Instancia.Get();
    if (puzleResuelto || !mochila || !mochila->ItemEstaEquipado(idRequerido)) return;
    puzleResuelto = true;
    if (libroOculto) libroOculto->SetActive(true);
    mochila->ConsumirItemSeleccionado();
    if (TvSecuencia::Instancia) TvSecuencia::Instancia->EncenderSusto();
}

DESVELO_COMPONENT(PuzleLibro);

}  // namespace desvelo
