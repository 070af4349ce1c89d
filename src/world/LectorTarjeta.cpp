/*
 * A press is checked in order: already used, house power, card in hand. A refusal changes no
 * state, so the player can try again. Success is recorded in yaActivado and in the GameManager
 * flag that Puerta reads for doors needing a card.
 */
#include "world/LectorTarjeta.h"

#include "interaction/MenuMochila.h"
#include "localisation/TextoMensaje.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

void LectorTarjeta::Reflect(Reflector& r) {
    r.field("idTarjetaNecesaria", idTarjetaNecesaria);
    r.field("claveFaltaEnergia", claveFaltaEnergia);
    r.field("claveFaltaTarjeta", claveFaltaTarjeta);
    r.field("sonidoSinEnergia", sonidoSinEnergia);
    r.field("sonidoDeslizar", sonidoDeslizar);
    r.field("sonidoAceptado", sonidoAceptado);
    r.field("volumen", volumen);
    r.state("source3D", source3D);
    r.state("yaActivado", yaActivado);
    r.operation("Interactuar", &LectorTarjeta::Interactuar);
}

void LectorTarjeta::Start() {
    source3D = GetComponent<AudioSource>();
    if (source3D) {
        source3D->spatialBlend = 1;
        source3D->playOnAwake = false;
    }
}

void LectorTarjeta::Interactuar() {
    if (yaActivado) return;
    GameManager* partida = GameManager::Instancia.Get();
    // Without power the card is not even looked at.
    if (!partida || !partida->hayElectricidad) {
        if (TextoMensaje::Instancia) TextoMensaje::Instancia->MostrarMensajeLocalizado(claveFaltaEnergia);
        // Repeated presses show the message again but do not stack the sound on one still playing.
        if (sonidoSinEnergia && source3D && !source3D->IsPlaying())
            source3D->PlayOneShot(sonidoSinEnergia, volumen);
        return;
    }
    MenuMochila* mochila = MenuMochila::Instancia.Get();
    // No backpack counts as no card.
    if (!mochila || !mochila->ItemEstaEquipado(idTarjetaNecesaria)) {
        if (TextoMensaje::Instancia) TextoMensaje::Instancia->MostrarMensajeLocalizado(claveFaltaTarjeta);
        return;
    }
    // Set before the sequence starts, so a press during the swipe sound cannot use up a second
    // item.
    yaActivado = true;
    // The lock is off from this moment, without waiting for the sounds.
    partida->cerraduraElectronicaDesactivada = true;
    mochila->ConsumirItemSeleccionado();
    StartSequence(SecuenciaAceptarTarjeta());
}

Sequence LectorTarjeta::SecuenciaAceptarTarjeta() {
    if (sonidoDeslizar) {
        if (source3D) source3D->PlayOneShot(sonidoDeslizar, volumen);
        // Holds the accepted sound back until the swipe has played out; without a swipe clip it
        // plays at once.
        co_await WaitSeconds(sonidoDeslizar->length);
    }
    if (sonidoAceptado && source3D) source3D->PlayOneShot(sonidoAceptado, volumen);
}

DESVELO_COMPONENT(LectorTarjeta);

}  // namespace desvelo
