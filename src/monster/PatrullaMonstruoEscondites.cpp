// Hiding places and the hunts at them: the player's notices, the run to a hiding place the monster saw
// being used, its arrival, the long scare in front of it and the way out of a hunt.
#include "hiding/EsconditeCama.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/scene/GameObject.h"
#include "world/Puerta.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kDistanciaDeParadaCaza = 0.3f;  // as near as the chase itself closes in
constexpr float kDistanciaDeParadaTrasLaCaza = 2.0f;
constexpr float kMargenDeLlegada = 0.2f;
constexpr float kDistanciaDelSusto = 1.5f;  // of path left to the hiding place
constexpr float kDuracionSusto = 4.0f;
constexpr float kEsperaTrasAbrir = 0.4f;
}  // namespace

void PatrullaMonstruo::AvisarQueEstaEscondido(bool estado) {
    jugadorEscondido = estado;
    if (estado) viendoAlJugador = false;
}

void PatrullaMonstruo::OcultarJugador() {
    jugadorEscondido = true;
}

void PatrullaMonstruo::DejarDeEsconderse() {
    jugadorEscondido = false;
}

void PatrullaMonstruo::RecordarCama(EsconditeCama& cama) {
    esconditeCamaActiva = cama;
}

void PatrullaMonstruo::OlvidarCama(const EsconditeCama& cama) {
    if (esconditeCamaActiva.Get() == &cama) esconditeCamaActiva = nullptr;
}

// The player is let out of the bed it was caught under, where the player lies: the controls stay as the
// capture or the new day leave them.
void PatrullaMonstruo::SoltarCamaRecordada() {
    const Ref<EsconditeCama> cama = esconditeCamaActiva;
    esconditeCamaActiva = nullptr;
    if (cama) cama->ForzarSalidaCompleta(false);
}

void PatrullaMonstruo::CazarEnEscondite(Transform* puntoDeParada, Puerta* puerta, bool esCama,
                                        EsconditeCama* escondite) {
    // A capture already holds the player; and a hunt needs somewhere to run to.
    if (ejecutandoScreamer || !puntoDeParada) return;
    jugadorEscondido = true;
    yendoACasilleroParaMatar = true;
    caminandoAEscondite = true;

    casilleroTrampa = puntoDeParada;
    puertaTrampa = puerta;
    esTrampaDeCama = esCama;
    esconditeCamaActiva = escondite;

    if (agente) {
        agente->stoppingDistance = kDistanciaDeParadaCaza;
        agente->isStopped = false;
        agente->SetDestination(puntoDeParada->Position());
    }
}

void PatrullaMonstruo::CancelarCazaEnEscondite() {
    // 1. Out during the scare, or while the hunt's cinematic runs: caught at once. A capture that is no
    // hunt's (or the wake-up, when the run manager blinds the monster) is left alone: the player who
    // steps out of a locker there must not be caught again.
    if (ejecutandoScreamer) {
        if (!yendoACasilleroParaMatar) return;
        StopAllSequences();
        coroutineFade.Clear();
        StartSequence(SecuenciaMuerteCinematica());
        return;
    }
    // 2. No hunt.
    if (!yendoACasilleroParaMatar) return;
    // 3. Out before the monster got there: the ordinary chase goes on.
    jugadorEscondido = false;
    yendoACasilleroParaMatar = false;
    caminandoAEscondite = false;
    casilleroTrampa = nullptr;
    puertaTrampa = nullptr;
    // The 2 m stop comes with the end of the chase: stopping 2 m short now, it could never catch the
    // player it goes on after.
    if (agente) {
        paradaFueraDePersecucion = kDistanciaDeParadaTrasLaCaza;
        agente->stoppingDistance = kDistanciaDeParadaCaza;
    }
}

// What is left of the way to the hunted spot; nothing while the agent is not yet on its way there (its
// path still being worked out, or asked for somewhere else). A monster without an agent counts the
// straight line.
std::optional<float> PatrullaMonstruo::DistanciaRestanteAlEscondite() const {
    if (!casilleroTrampa) return std::nullopt;
    if (!agente) return Vec3::Distance(transform().Position(), casilleroTrampa->Position());
    if (agente->pathPending || agente->destination != casilleroTrampa->Position()) return std::nullopt;
    return agente->remainingDistance;
}

void PatrullaMonstruo::VerificarLlegadaAEscondite() {
    if (!caminandoAEscondite || ejecutandoScreamer) return;
    const std::optional<float> restante = DistanciaRestanteAlEscondite();
    const float parada = agente ? agente->stoppingDistance : kDistanciaDeParadaCaza;
    if (!restante || *restante > parada + kMargenDeLlegada) return;
    caminandoAEscondite = false;
    if (esTrampaDeCama) {
        if (agente) {
            agente->isStopped = true;
            agente->velocity = Vec3::Zero();
        }
        StartSequence(SecuenciaMuerteCinematica());
    } else {
        StartSequence(SecuenciaScreamerCasillero());
    }
}

// The chase step of a hunt: the monster runs for the hiding place and starts its scare 1.5 m short of
// it. It never catches by distance on the way.
void PatrullaMonstruo::LogicaCazaEnEscondite() {
    // The spot is asked for once: asking every frame would leave the path pending for good.
    if (agente && agente->destination != casilleroTrampa->Position())
        agente->SetDestination(casilleroTrampa->Position());
    const std::optional<float> restante = DistanciaRestanteAlEscondite();
    if (restante && *restante <= kDistanciaDelSusto && !ejecutandoScreamer)
        StartSequence(SecuenciaScreamerCasillero());
}

Sequence PatrullaMonstruo::SecuenciaScreamerCasillero() {
    ejecutandoScreamer = true;
    // Dead still: an agent left braking would slide on and turn itself back along its way.
    if (agente) {
        agente->isStopped = true;
        agente->velocity = Vec3::Zero();
    }
    FijarVelocidadAnimacion(0);

    // It faces the locker's door, silent.
    if (puertaTrampa) {
        const Vec3 hacia = (puertaTrampa->transform().Position() - transform().Position()).Normalized();
        const Vec3 plano(hacia.x, 0, hacia.z);
        if (plano.SqrMagnitude() > 1e-6f) transform().SetRotation(Quat::LookRotation(plano, Vec3::Up()));
    }
    co_await WaitSeconds(kDuracionSusto);

    if (puertaTrampa) puertaTrampa->ForzarAperturaPorMonstruo();
    co_await WaitSeconds(kEsperaTrasAbrir);

    StartSequence(SecuenciaMuerteCinematica());
}

}  // namespace desvelo
