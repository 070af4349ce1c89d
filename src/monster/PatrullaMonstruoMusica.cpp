// The monster's music and breathing.
#include "monster/PatrullaMonstruo.h"

#include "localisation/ManejadorSubtitulos.h"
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
    if (!fuenteMusica || !nuevoClip) return;
    // Compared with where the music is heading, not with what it still plays: a chase called off
    // before its clip came in must turn the change back, not let it go on to the chase clip.
    const bool cambiando = coroutineFade.IsRunning();
    if ((cambiando ? clipMusicaDestino : fuenteMusica->clip) == nuevoClip) return;
    if (cambiando) StopSequence(coroutineFade);
    clipMusicaDestino = nuevoClip;
    coroutineFade = StartSequence(FadeMusica(nuevoClip));
}

// Half the fade takes the music from full volume to silence, half brings the new clip in. A change
// that takes over from another goes on from the volume that one reached, at the same pace, and
// keeps the clip that plays if it is the one wanted.
Sequence PatrullaMonstruo::FadeMusica(AudioClipRef nuevoClip) {
    const float mitad = duracionFade / 2;
    auto fraccion = [this] {
        return volumenObjetivoMusica > 0 ? Mathf::Clamp01(fuenteMusica->volume / volumenObjetivoMusica)
                                         : 0.0f;
    };
    if (fuenteMusica->clip != nuevoClip || !fuenteMusica->IsPlaying()) {
        for (float t = mitad * (1 - fraccion()); t < mitad;) {
            t += Time::DeltaTime();
            fuenteMusica->volume = volumenObjetivoMusica * (1 - Mathf::Clamp01(t / mitad));
            co_await NextFrame();
        }
        fuenteMusica->volume = 0;
        fuenteMusica->clip = nuevoClip;
        fuenteMusica->Play();
    }
    for (float t = mitad * fraccion(); t < mitad;) {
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
    ManejadorSubtitulos::Avisar(ManejadorSubtitulos::TipoSonido::Respiracion, *fuenteAmbiental);
    timerRuido = Random::Range(tiempoMinRuido, tiempoMaxRuido);
}

void PatrullaMonstruo::SetMuteMusica(bool mutear) {
    if (fuenteMusica) fuenteMusica->mute = mutear;
    if (fuenteMusicaAmbiental) fuenteMusicaAmbiental->mute = mutear;
}

}  // namespace desvelo
