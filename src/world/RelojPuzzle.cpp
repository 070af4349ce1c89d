/*
 * Runs the clock puzzle: Interactuar checks the hand for the required item and either shows the
 * missing-piece message or marks the puzzle solved and starts SecuenciaReloj. That coroutine uses
 * up the item, shows the gear and paces itself by the clips' lengths: the gear sound, then the
 * door with the crash and the noise sent to the monster, then the looping tick. A missing clip or
 * source skips only its own sound, so the door step still runs.
 */
#include "world/RelojPuzzle.h"

#include <algorithm>

#include "interaction/MenuMochila.h"
#include "localisation/TextoMensaje.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "world/Puerta.h"

using namespace platform;

namespace desvelo {

namespace {
// Replaces the gear clip's length as the pause before the door when the clip or its source is
// missing.
constexpr float kEsperaSinSonidoEngranaje = 1.0f;
}

void RelojPuzzle::Reflect(Reflector& r) {
    r.field("idRequerido", idRequerido);
    r.field("claveMensajeError", claveMensajeError);
    r.field("engranajeVisual", engranajeVisual);
    r.field("puertaReloj", puertaReloj);
    r.field("monstruo", monstruo);
    r.field("sonidoEngranaje", sonidoEngranaje);
    r.field("sonidoFuerteLargo", sonidoFuerteLargo);
    r.field("sonidoTicTac", sonidoTicTac);
    r.field("volumenTotal", volumenTotal);
    r.field("fuenteNormalRange", fuenteNormalRange);
    r.field("fuenteLargeRange", fuenteLargeRange);
    r.field("intensidadEstruendo", intensidadEstruendo);
    r.field("puzleResuelto", puzleResuelto);
    r.operation("Interactuar", &RelojPuzzle::Interactuar);
}

void RelojPuzzle::Start() {
    // Values outside 0 to 3 are pulled to the nearer end: 5 becomes 3, -1 becomes 0.
    volumenTotal = std::clamp(volumenTotal, 0.0f, 3.0f);
    for (AudioSource* fuente : {fuenteNormalRange.Get(), fuenteLargeRange.Get()}) {
        if (!fuente) continue;
        fuente->spatialBlend = 1;
        fuente->playOnAwake = false;
    }
}

void RelojPuzzle::Interactuar() {
    if (puzleResuelto) return;
    MenuMochila* mochila = MenuMochila::Instancia.Get();
    if (mochila && mochila->ItemEstaEquipado(idRequerido)) {
        // Solved at once: a second press while the door is still to come does nothing.
        puzleResuelto = true;
        StartSequence(SecuenciaReloj());
    } else if (TextoMensaje::Instancia) {
        TextoMensaje::Instancia->MostrarMensajeLocalizado(claveMensajeError);
    }
}

Sequence RelojPuzzle::SecuenciaReloj() {
    if (MenuMochila::Instancia) MenuMochila::Instancia->ConsumirItemSeleccionado();
    if (engranajeVisual) engranajeVisual->SetActive(true);

    if (sonidoEngranaje && fuenteNormalRange) {
        fuenteNormalRange->PlayOneShot(sonidoEngranaje, volumenTotal);
        co_await WaitSeconds(sonidoEngranaje->length);
    } else {
        co_await WaitSeconds(kEsperaSinSonidoEngranaje);
    }

    // The clock's door answers to nothing but the clock: locks and presses in progress aside.
    if (puertaReloj) puertaReloj->AbrirSiCerrada();

    if (sonidoFuerteLargo && fuenteLargeRange) {
        fuenteLargeRange->PlayOneShot(sonidoFuerteLargo, volumenTotal);
        // Tied to the crash itself: with no clip or no far source, the monster is told nothing and
        // the wait is skipped too.
        if (monstruo) monstruo->RecibirSonido(transform().Position(), intensidadEstruendo);
        co_await WaitSeconds(sonidoFuerteLargo->length);
    }

    if (sonidoTicTac && fuenteNormalRange) {
        // The near source is free by now: the gear clip's full length was waited out before the
        // door opened.
        fuenteNormalRange->clip = sonidoTicTac;
        fuenteNormalRange->loop = true;
        fuenteNormalRange->volume = volumenTotal;
        fuenteNormalRange->Play();
    }
}

DESVELO_COMPONENT(RelojPuzzle);

}  // namespace desvelo
