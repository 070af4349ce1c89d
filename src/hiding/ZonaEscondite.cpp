/*
 * Combines two facts, the player's presence in the trigger and the state of the door, into one
 * hidden-or-not state, and passes its changes on to the monster. The trigger callbacks record
 * presence and Update polls the door. Comparing against esconditeActivo means the monster is told
 * once per change, not on every frame.
 */
#include "hiding/ZonaEscondite.h"

#include "monster/PatrullaMonstruo.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "world/Puerta.h"

using namespace platform;

namespace desvelo {

void ZonaEscondite::Reflect(Reflector& r) {
    r.field("monstruo", monstruo);
    r.field("puertaCasillero", puertaCasillero);
    r.field("puntoFrenteCasillero", puntoFrenteCasillero);
    r.state("jugadorAdentroFisicamente", jugadorAdentroFisicamente);
    r.state("esconditeActivo", esconditeActivo);
}

// A locker without its door hides nobody: say so once, where the level is put together.
void ZonaEscondite::Start() {
    if (!puertaCasillero)
        Log::Warning(gameObject().Path() + ": ZonaEscondite.puertaCasillero is not set; the locker hides nobody");
}

void ZonaEscondite::OnTriggerEnter(Collider& otro) {
    if (otro.gameObject().CompareTag("Player")) jugadorAdentroFisicamente = true;
}

void ZonaEscondite::OnTriggerExit(Collider& otro) {
    if (!otro.gameObject().CompareTag("Player")) return;
    jugadorAdentroFisicamente = false;
    // Update returns early once the player is outside, so a hiding still active at this moment has
    // to be undone here.
    if (esconditeActivo) DesactivarEscondite();
}

// Hidden exactly while inside with the door shut.
void ZonaEscondite::Update() {
    if (!jugadorAdentroFisicamente || !puertaCasillero) return;
    if (puertaCasillero->estaAbierta && esconditeActivo)
        DesactivarEscondite();
    else if (!puertaCasillero->estaAbierta && !esconditeActivo)
        ActivarEscondite();
}

void ZonaEscondite::ActivarEscondite() {
    esconditeActivo = true;
    if (!monstruo) return;
    // Both conditions are needed: a monster that sees the player without chasing still takes the
    // other branch, and the player counts as hidden.
    if (monstruo->viendoAlJugador && monstruo->EstadoActual() == PatrullaMonstruo::EstadoIA::Persiguiendo)
        monstruo->CazarEnEscondite(puntoFrenteCasillero.Get(), puertaCasillero.Get(), false, nullptr);
    else
        monstruo->jugadorEscondido = true;
}

void ZonaEscondite::DesactivarEscondite() {
    esconditeActivo = false;
    if (!monstruo) return;
    // Nothing records which branch hid the player, so both outcomes are undone.
    monstruo->CancelarCazaEnEscondite();
    monstruo->jugadorEscondido = false;
}

DESVELO_COMPONENT(ZonaEscondite);

}  // namespace desvelo
