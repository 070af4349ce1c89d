// The monster's music and breathing.
#include "monster/PatrullaMonstruo.h"

#include "platform/core/Random.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

void PatrullaMonstruo::IniciarMusica() {
    if (!fuenteMusica) return;
    volumenObjetivoMusica = fuenteMusica->volume;
    if (musicaAmbientalLimpia) {
        fuenteMusica->clip = musicaAmbientalLimpia;
        fuenteMusica->Play();
    }
}

void PatrullaMonstruo::CambiarMusica(const AudioClipRef& nuevoClip) {
    if (!fuenteMusica || !nuevoClip || fuenteMusica->clip == nuevoClip) return;
    if (coroutineFade.IsRunning()) StopSequence(coroutineFade);
    coroutineFade = StartSequence(FadeMusica(nuevoClip));
}

Sequence PatrullaMonstruo::FadeMusica(AudioClipRef nuevoClip) {
    const float mitad = duracionFade / 2;
    for (float t = 0; t < mitad;) {
        t += Time::DeltaTime();
        fuenteMusica->volume = volumenObjetivoMusica * (1 - Mathf::Clamp01(t / mitad));
        co_await NextFrame();
    }
    fuenteMusica->volume = 0;
    fuenteMusica->clip = nuevoClip;
    fuenteMusica->Play();
    for (float t = 0; t < mitad;) {
        t += Time::DeltaTime();
        fuenteMusica->volume = volumenObjetivoMusica * Mathf::Clamp01(t / mitad);
        co_await NextFrame();
    }
    fuenteMusica->volume = volumenObjetivoMusica;
    coroutineFade.Clear();
}

void PatrullaMonstruo::LogicaAudioAmbiental() {
    if (estadoActual == EstadoIA::Persiguiendo || ejecutandoScreamer) {
        if (fuenteAmbiental && fuenteAmbiental->IsPlaying()) fuenteAmbiental->Stop();
        return;
    }
    if (sonidosAmbientales.empty() || !fuenteAmbiental || fuenteAmbiental->IsPlaying()) return;
    timerRuido -= Time::DeltaTime();
    if (timerRuido > 0) return;
    const int indice = Random::Range(0, static_cast<int>(sonidosAmbientales.size()));
    fuenteAmbiental->pitch = Random::Range(0.9f, 1.05f);
    fuenteAmbiental->clip = sonidosAmbientales[static_cast<std::size_t>(indice)];
    fuenteAmbiental->Play();
    timerRuido = Random::Range(tiempoMinRuido, tiempoMaxRuido);
}

void PatrullaMonstruo::SetMuteMusica(bool mutear) {
    if (fuenteMusica) fuenteMusica->mute = mutear;
    if (fuenteMusicaAmbiental) fuenteMusicaAmbiental->mute = mutear;
}

}  // namespace desvelo
