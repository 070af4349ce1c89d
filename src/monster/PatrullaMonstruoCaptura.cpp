// The capture: the dice, the death cinematic, the static death, the player's controls, and the reset
// for a new day.
#include <cmath>

#include "interaction/MenuMochila.h"
#include "localisation/ManejadorSubtitulos.h"
#include "monster/PatrullaMonstruo.h"
#include "monster/ScreamerManager.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"
#include "world/TecladoMicroondas.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr const char* kTriggerAtaque = "t_AtaqueMixamo";
constexpr const char* kEstadoReposo = "Holding Idle";
constexpr int kCarasDelDado = 100;
constexpr int kUltimaTiradaCinematica = 95;
constexpr float kDuracionGiro = 0.1f;
constexpr float kVelocidadAnimacionAtaque = 0.6f;
constexpr float kAdelanteCara = 0.35f;  // the face point stands this far in front of the monster
constexpr float kDuracionEmbestida = 0.15f;
constexpr float kDuracionSacudida = 0.4f;
constexpr float kIntensidadSacudida = 0.03f;
constexpr float kEsperaFinal = 1.0f;
constexpr float kDuracionPreMordisco = 0.5f;
constexpr float kAnguloPreMordisco = 20.0f;
constexpr float kFrenesiPreMordisco = 25.0f;
constexpr float kTemblorPreMordisco = 0.015f;
constexpr float kDistanciaDeParadaDelDia = 2.0f;
}  // namespace

void PatrullaMonstruo::TirarDadoDeScreamer() {
    if (yendoACasilleroParaMatar || ejecutandoScreamer) return;
    ejecutandoScreamer = true;
    if (agente) agente->isStopped = true;
    FijarVelocidadAnimacion(0);
    DesactivarControles();
    if (coroutineFade.IsRunning()) StopSequence(coroutineFade);
    coroutineFade.Clear();
    if (fuenteMusica) {
        fuenteMusica->Stop();
        fuenteMusica->volume = 1;
    }
    if (fuentePrincipal && sonidoImpactoScreamer) fuentePrincipal->PlayOneShot(sonidoImpactoScreamer);
    if (efectoEsquinasOscuras) efectoEsquinasOscuras->SetActive(true);
    const int tirada = Random::Range(1, kCarasDelDado + 1);
    if (tirada <= kUltimaTiradaCinematica)
        StartSequence(SecuenciaMuerteCinematica());
    else
        StartSequence(SecuenciaMuerteEstatica());
}

// Looking along the ground towards the player; nothing when the player stands straight above or below
// (or on the monster), where there is no way to face.
std::optional<Quat> PatrullaMonstruo::RotacionHaciaElJugador() const {
    if (!objetivo) return std::nullopt;
    const Vec3 hacia = (objetivo->Position() - transform().Position()).Normalized();
    const Vec3 plano(hacia.x, 0, hacia.z);
    if (plano.SqrMagnitude() < 1e-6f) return std::nullopt;
    return Quat::LookRotation(plano, Vec3::Up());
}

// In the monster's own frame: in front of it at eye height, plus the scene's hand correction.
Vec3 PatrullaMonstruo::PuntoCara() const {
    return {offsetCaraManualmente.x, alturaBaseOjos + offsetCaraManualmente.y,
            kAdelanteCara + offsetCaraManualmente.z};
}

void PatrullaMonstruo::RecordarCamara() {
    if (camaraTomada || !camaraJugador) return;
    camaraTomada = true;
    padreOriginalCamara = camaraJugador->Parent();
    posLocalOriginalCamara = camaraJugador->LocalPosition();
    rotLocalOriginalCamara = camaraJugador->LocalRotation();
}

void PatrullaMonstruo::RestaurarCamara() {
    if (!camaraTomada) return;
    camaraTomada = false;
    if (!camaraJugador) return;
    camaraJugador->SetParent(padreOriginalCamara.Get(), true);
    camaraJugador->SetLocalPosition(posLocalOriginalCamara);
    camaraJugador->SetLocalRotation(rotLocalOriginalCamara);
    padreOriginalCamara = nullptr;
}

Sequence PatrullaMonstruo::SecuenciaMuerteCinematica() {
    ejecutandoScreamer = true;

    // The monster turns on the player.
    if (const std::optional<Quat> haciaElJugador = RotacionHaciaElJugador()) {
        const Quat desde = transform().Rotation();
        for (float t = 0; t < kDuracionGiro;) {
            t += Time::DeltaTime();
            transform().SetRotation(Quat::Slerp(desde, *haciaElJugador, t / kDuracionGiro));
            co_await NextFrame();
        }
        transform().SetRotation(*haciaElJugador);
    }
    if (anim) {
        anim->speed = kVelocidadAnimacionAtaque;
        anim->SetTrigger(kTriggerAtaque);
    }
    if (!camaraJugador) co_return;
    Transform& camara = *camaraJugador;

    // The camera leaves the player's head and is pulled to the monster's face, looking back at it.
    RecordarCamara();
    camara.SetParent(nullptr, true);
    const Vec3 cara = PuntoCara();
    const Quat rotacionFinal = Quat::LookRotation(-transform().Forward(), Vec3::Up());
    const Vec3 p0 = camara.Position();
    const Quat r0 = camara.Rotation();
    for (float t = 0; t < kDuracionEmbestida;) {
        t += Time::DeltaTime();
        // The ease overshoots 1 on a last frame that ends past the lunge: held at the face.
        const float k = Mathf::Clamp01(1 - std::pow(1 - t / kDuracionEmbestida, 3.0f));
        camara.SetPositionAndRotation(Vec3::LerpUnclamped(p0, transform().TransformPoint(cara), k),
                                      Quat::Slerp(r0, rotacionFinal, k));
        co_await NextFrame();
    }
    camara.SetParent(&transform(), true);
    camara.SetPositionAndRotation(transform().TransformPoint(cara), rotacionFinal);
    DesactivarControles();

    co_await StartSequence(SecuenciaPreMordisco());

    // The bite shakes the view, less and less.
    const Vec3 base = camara.LocalPosition();
    for (float s = 0; s < kDuracionSacudida;) {
        s += Time::DeltaTime();
        const float a = Random::Range(-1.0f, 1.0f);
        const float b = Random::Range(-1.0f, 1.0f);
        camara.SetLocalPosition(base + Vec3(a, b, 0) * (kIntensidadSacudida * (1 - s / kDuracionSacudida)));
        co_await NextFrame();
    }
    camara.SetLocalPosition(base);

    // Black. The image may stand inactive in the scene: it comes on clear and darkens.
    if (pantallaNegra) {
        Color color = pantallaNegra->color;
        color.a = 0;
        pantallaNegra->color = color;
        pantallaNegra->gameObject().SetActive(true);
        for (float f = 0; f < tiempoFadeNegro;) {
            f += Time::DeltaTime();
            color.a = Mathf::Clamp01(f / tiempoFadeNegro);
            pantallaNegra->color = color;
            co_await NextFrame();
        }
        color.a = 1;
        pantallaNegra->color = color;
    }
    co_await WaitSeconds(kEsperaFinal);

    if (anim) {
        anim->speed = 1;
        anim->ResetTrigger(kTriggerAtaque);
    }
    FijarVelocidadAnimacion(0);
    RestaurarCamara();
    if (!GameManager::Instancia) co_return;

    if (pantallaNegra) {
        Color color = pantallaNegra->color;
        color.a = 0;
        pantallaNegra->color = color;
        pantallaNegra->gameObject().SetActive(false);
    }
    jugadorEscondido = false;
    yendoACasilleroParaMatar = false;
    yaGritoAlerta = false;
    viendoAlJugador = false;
    casilleroTrampa = nullptr;
    puertaTrampa = nullptr;
    if (agente) {
        agente->isStopped = false;
        agente->ResetPath();
    }
    SoltarCamaRecordada();
    if (efectoEsquinasOscuras) efectoEsquinasOscuras->SetActive(false);
    CambiarMusica(musicaAmbientalLimpia);
    // It walks off, still deaf and blind, until the day change resets it.
    MoverASiguientePunto(true);
    GameManager::Instancia->IniciarCambioDeDia();
}

Sequence PatrullaMonstruo::SecuenciaPreMordisco() {
    Transform& camara = *camaraJugador;
    const Quat q = camara.LocalRotation();
    const Vec3 b = camara.LocalPosition();
    for (float t = 0; t < kDuracionPreMordisco;) {
        t += Time::DeltaTime();
        const float decaimiento = 1 - t / kDuracionPreMordisco;
        const float frenesi = kFrenesiPreMordisco * t;
        const float angulo = decaimiento * kAnguloPreMordisco;
        camara.SetLocalRotation(
            q * Quat::Euler(angulo * std::sin(frenesi), angulo * std::sin(1.4f * frenesi), 0));
        const float temblor = decaimiento * kTemblorPreMordisco;
        camara.SetLocalPosition(
            b + Vec3(temblor * std::sin(0.9f * frenesi), temblor * std::sin(1.1f * frenesi), 0));
        co_await NextFrame();
    }
    camara.SetLocalRotation(q);
    camara.SetLocalPosition(b);
    co_await WaitSeconds(retrasoMordisco);
    if (fuentePrincipal && sonidoAgresion) {
        fuentePrincipal->PlayOneShot(sonidoAgresion);
        ManejadorSubtitulos::Avisar(ManejadorSubtitulos::TipoSonido::Grito, *fuentePrincipal);
    }
}

Sequence PatrullaMonstruo::SecuenciaMuerteEstatica() {
    if (const std::optional<Quat> haciaElJugador = RotacionHaciaElJugador())
        transform().SetRotation(*haciaElJugador);
    // The scare's manager may stand on a hidden object, where nothing can start: the day still changes.
    ScreamerManager* screamer = ScreamerManager::Instancia.Get();
    const bool asustado = screamer && screamer->gameObject().ActiveInHierarchy() &&
                          screamer->StartSequence(screamer->SecuenciaMuerte());
    if (!asustado && GameManager::Instancia) GameManager::Instancia->IniciarCambioDeDia();
    co_await NextFrame();
}

void PatrullaMonstruo::DesactivarControles() {
    // An open keypad goes first: closing it hands the controls back, which the lines below take away.
    for (TecladoMicroondas* teclado : gameObject().world().FindObjectsOfType<TecladoMicroondas>())
        teclado->CerrarTeclado();
    if (interfazUI) interfazUI->SetActive(false);
    for (const Ref<Component>& guion : scriptsDelJugador)
        if (guion) guion->SetEnabled(false);
    if (mallaJugador) mallaJugador->SetEnabled(false);
    if (MenuMochila::Instancia) MenuMochila::Instancia->DesequiparItemActual();
}

void PatrullaMonstruo::ReactivarControles() {
    if (interfazUI) interfazUI->SetActive(true);
    for (const Ref<Component>& guion : scriptsDelJugador)
        if (guion) guion->SetEnabled(true);
    if (mallaJugador) mallaJugador->SetEnabled(true);
    ejecutandoScreamer = false;
    yaGritoAlerta = false;
}

void PatrullaMonstruo::ReiniciarMonstruoParaNuevoDia() {
    StopAllSequences();
    coroutineFade.Clear();
    // A cinematic stopped half-way leaves the camera wherever it had got to.
    RestaurarCamara();
    if (fuenteMusica) {
        fuenteMusica->Stop();
        fuenteMusica->volume = volumenObjetivoMusica;
        fuenteMusica->clip = musicaAmbientalLimpia;
        fuenteMusica->Play();
    }
    if (fuentePrincipal) fuentePrincipal->Stop();
    if (fuenteAmbiental) fuenteAmbiental->Stop();

    ejecutandoScreamer = false;
    jugadorEscondido = false;
    yendoACasilleroParaMatar = false;
    viendoAlJugador = false;
    yaGritoAlerta = false;
    esTrampaDeCama = false;
    caminandoAEscondite = false;
    casilleroTrampa = nullptr;
    puertaTrampa = nullptr;
    // A player caught under a bed wakes up in bed with the normal controls, not the exit arrow.
    SoltarCamaRecordada();

    if (agente && agente->IsActiveAndEnabled()) {
        agente->isStopped = false;
        agente->ResetPath();
        agente->speed = velocidadCaminando;
        agente->stoppingDistance = kDistanciaDeParadaDelDia;
        paradaFueraDePersecucion = -1;
    }
    if (anim) {
        // Standing at once, with no blend out of the attack.
        anim->SetEnabled(false);
        anim->SetEnabled(true);
        anim->Rebind();
        anim->Evaluate(0);
        anim->ResetTrigger(kTriggerAtaque);
        FijarVelocidadAnimacion(0);
        anim->Play(kEstadoReposo, 0, 0);
        anim->speed = 1;
        anim->Evaluate(0);
    }
    if (efectoEsquinasOscuras) efectoEsquinasOscuras->SetActive(false);
    estadoActual = EstadoIA::Caminando;
    MoverASiguientePunto(true);
}

}  // namespace desvelo
