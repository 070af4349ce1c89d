/*
 * Plays the interface's clicks: each public operation hands its own clip to one helper, which
 * sends it through a single shared source.
 */
#include "frontend/SonidosUI.h"

#include "platform/core/Random.h"

using namespace platform;

namespace desvelo {

void SonidosUI::Reflect(Reflector& r) {
    r.field("fuenteSFX", fuenteSFX);
    r.field("sfxConfirmar", sfxConfirmar);
    r.field("sfxRegresar", sfxRegresar);
    r.operation("PlayConfirmar", &SonidosUI::PlayConfirmar);
    r.operation("PlayRegresar", &SonidosUI::PlayRegresar);
}

void SonidosUI::Start() {
    // The pause panel clicks while the game's audio is held.
    if (fuenteSFX) fuenteSFX->ignoreListenerPause = true;
}

void SonidosUI::PlayConfirmar() {
    Reproducir(sfxConfirmar);
}

void SonidosUI::PlayRegresar() {
    Reproducir(sfxRegresar);
}

void SonidosUI::Reproducir(const AudioClipRef& clip) {
    if (!fuenteSFX || !clip) return;
    // A fresh pitch within five percent of normal keeps repeated presses from sounding identical;
    // a missing source or clip has already returned silently.
    fuenteSFX->pitch = Random::Range(0.95f, 1.05f);
    fuenteSFX->PlayOneShot(clip);
}

DESVELO_COMPONENT(SonidosUI);

}  // namespace desvelo
