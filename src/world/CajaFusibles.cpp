/*
 * Takes a fuse from the player's backpack and turns on the electricity flag held by the
 * GameManager. A press with the right item starts a sequence that shows the fuse, consumes the
 * item, waits for the placing sound and then switches the power on. With the wrong item, only an
 * error message appears. Start can skip all of this and give power at once.
 */
#include "world/CajaFusibles.h"

#include "interaction/MenuMochila.h"
#include "localisation/TextoMensaje.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

void CajaFusibles::Reflect(Reflector& r) {
    r.field("idRequerido", idRequerido);
    r.field("claveMensajeError", claveMensajeError);
    r.field("fusibleOculto", fusibleOculto);
    r.field("sonidoColocar", sonidoColocar);
    r.field("sonidoEncendido", sonidoEncendido);
    r.field("volumen", volumen);
    r.field("forzarElectricidadPrueba", forzarElectricidadPrueba);
    r.state("fusibleColocado", fusibleColocado);
    r.state("source3D", source3D);
    r.operation("Interactuar", &CajaFusibles::Interactuar);
}

void CajaFusibles::Start() {
    source3D = GetComponent<AudioSource>();
    if (source3D) {
        source3D->spatialBlend = 1;
        source3D->playOnAwake = false;
    }
    // The forced start passes true, so the power-on sound stays silent, and it shows the fuse
    // because the sequence that normally does so never runs.
    if (forzarElectricidadPrueba) {
        ActivarSistemaElectrico(true);
        if (fusibleOculto) fusibleOculto->SetActive(true);
    } else if (fusibleOculto) {
        // The socket is empty until a fuse goes in, however the scene left it.
        fusibleOculto->SetActive(false);
    }
}

void CajaFusibles::Interactuar() {
    MenuMochila* mochila = MenuMochila::Instancia.Get();
    // Without a backpack the press does nothing at all, not even the error message.
    if (fusibleColocado || !mochila) return;
    if (mochila->ItemEstaEquipado(idRequerido))
        StartSequence(SecuenciaColocarFusible());
    else if (TextoMensaje::Instancia)
        TextoMensaje::Instancia->MostrarMensajeLocalizado(claveMensajeError);
}

// The power comes when the fuse has clicked home, not at the press.
Sequence CajaFusibles::SecuenciaColocarFusible() {
    // Set before the wait, so a second press while the placing sound plays can't start another
    // sequence and consume another item.
    fusibleColocado = true;
    if (fusibleOculto) fusibleOculto->SetActive(true);
    if (MenuMochila::Instancia) MenuMochila::Instancia->ConsumirItemSeleccionado();
    if (sonidoColocar) {
        if (source3D) source3D->PlayOneShot(sonidoColocar, volumen);
        // The wait follows the clip even when there is no audio source to play it; with no clip,
        // the power comes on straight away.
        co_await WaitSeconds(sonidoColocar->length);
    }
    ActivarSistemaElectrico(false);
}

// Once on, nothing in the run switches it off: a new day keeps it.
void CajaFusibles::ActivarSistemaElectrico(bool silencioso) {
    // Already true when the sequence calls this; the forced start relies on it to make later
    // presses do nothing.
    fusibleColocado = true;
    if (GameManager::Instancia) GameManager::Instancia->hayElectricidad = true;
    if (!silencioso && sonidoEncendido && source3D) source3D->PlayOneShot(sonidoEncendido, volumen);
}

DESVELO_COMPONENT(CajaFusibles);

}  // namespace desvelo
