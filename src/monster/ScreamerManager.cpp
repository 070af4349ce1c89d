/*
 * Shows the scare image and plays its sound for tiempoScreamer seconds, then clears both and has
 * the GameManager start the day change.
 */
#include "monster/ScreamerManager.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

void ScreamerManager::Reflect(Reflector& r) {
    r.field("imagenScreamer", imagenScreamer);
    r.field("audioScreamer", audioScreamer);
    r.field("tiempoScreamer", tiempoScreamer);
    r.operation("DispararScreamer", &ScreamerManager::DispararScreamer);
}

void ScreamerManager::Awake() {
    // The first instance to wake stays; a later one destroys its whole game object, not just this
    // component.
    if (Instancia && Instancia.Get() != this) {
        Destroy(gameObject());
        return;
    }
    Instancia = this;
}

void ScreamerManager::DispararScreamer() {
    StartSequence(SecuenciaMuerte());
}

Sequence ScreamerManager::SecuenciaMuerte() {
    // Image and sound are each optional: with neither set, the wait still runs and the day change
    // still follows.
    if (imagenScreamer) imagenScreamer->SetActive(true);
    if (audioScreamer) audioScreamer->Play();
    co_await WaitSeconds(tiempoScreamer);
    if (imagenScreamer) imagenScreamer->SetActive(false);
    // The day change's black screen comes now: the scream must not go on over it.
    if (audioScreamer) audioScreamer->Stop();
    if (GameManager::Instancia) GameManager::Instancia->IniciarCambioDeDia();
}

DESVELO_COMPONENT(ScreamerManager);

}  // namespace desvelo
