// The chase and the search.
#include <cmath>

#include "monster/PatrullaMonstruo.h"
#include "platform/physics/Physics.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kAlturaLineaDeCaptura = 1.5f;
constexpr float kDesnivelMaximoCaptura = 2.0f;
}  // namespace

void PatrullaMonstruo::EntrarEnPersecucion() {
    const float velocidad = velocidadPersiguiendo * MultiplicadorVelocidad();
    if (estadoActual == EstadoIA::Persiguiendo) {
        if (agente) {
            agente->isStopped = false;
            agente->speed = velocidad;
        }
        return;
    }
    estadoActual = EstadoIA::Persiguiendo;
    if (agente) {
        agente->isStopped = false;
        agente->speed = velocidad;
    }
    faseInspeccionActiva = false;
    timerDestino = 0;
    if (!yaGritoAlerta && fuentePrincipal && sonidoDeteccion) {
        fuentePrincipal->PlayOneShot(sonidoDeteccion);
        yaGritoAlerta = true;
    }
    CambiarMusica(musicaPersecucionFrita);
}

void PatrullaMonstruo::LogicaPersecucion() {
    if (ejecutandoScreamer || !agente) return;
    if (yendoACasilleroParaMatar && casilleroTrampa) {
        // The hunt at a hiding place ends in its own scare, never in a capture by distance.
        agente->SetDestination(casilleroTrampa->Position());
        return;
    }
    if (!objetivo) return;
    const Vec3 jugador = objetivo->Position();
    timerDestino -= Time::DeltaTime();
    if (timerDestino <= 0 || Vec3::Distance(jugador, ultimoDestinoEstablecido) > distanciaMinRecalculo) {
        timerDestino = tiempoActualizarDestino;
        ultimoDestinoEstablecido = jugador;
        agente->SetDestination(jugador);
    }
    const Vec3 yo = transform().Position();
    if (Vec3::Distance(yo, jugador) <= distanciaParaMatar &&
        std::fabs(yo.y - jugador.y) < kDesnivelMaximoCaptura && !ejecutandoScreamer) {
        const Vec3 alto(0, kAlturaLineaDeCaptura, 0);
        if (!Physics::Linecast(yo + alto, jugador + alto, capaObstaculos)) TirarDadoDeScreamer();
    }
}

void PatrullaMonstruo::PerderAlJugador() {
    jugadorEscondido = false;
    yendoACasilleroParaMatar = false;
    viendoAlJugador = false;
    casilleroTrampa = nullptr;
    EntrarEnModoBusqueda();
}

void PatrullaMonstruo::EntrarEnModoBusqueda() {
    estadoActual = EstadoIA::Buscando;
    temporizadorBusqueda = tiempoDeBusquedaEnLugar;
    if (agente) {
        agente->speed = velocidadCaminando * MultiplicadorVelocidad();
        agente->isStopped = true;
    }
    faseInspeccionActiva = true;
    temporizadorInspeccion = tiempoInspeccion;
    FijarVelocidadAnimacion(0);
    yaGritoAlerta = false;
    CambiarMusica(musicaAmbientalLimpia);
}

void PatrullaMonstruo::LogicaBusqueda() {
    if (faseInspeccionActiva) {
        FijarVelocidadAnimacion(0);
        temporizadorInspeccion -= Time::DeltaTime();
        if (temporizadorInspeccion > 0) return;
        faseInspeccionActiva = false;
        if (!agente) return;
        agente->isStopped = false;
        // The waypoint nearest to where the player is now, not to where it was last sensed.
        Transform* punto = objetivo ? ObtenerWaypointMasCercanoA(objetivo->Position()) : nullptr;
        agente->SetDestination(punto ? punto->Position() : ultimaPosicionVista);
        return;
    }
    ActualizarAnimacion();
    if (!agente || agente->pathPending) return;
    if (agente->remainingDistance <= agente->stoppingDistance) {
        FijarVelocidadAnimacion(0);
        temporizadorBusqueda -= Time::DeltaTime();
        if (temporizadorBusqueda <= 0) MoverASiguientePunto(true);
    }
}

void PatrullaMonstruo::TirarDadoDeScreamer() {
    if (yendoACasilleroParaMatar || ejecutandoScreamer) return;
    // The monster freezes; the rest of the capture comes with the death sequences.
    ejecutandoScreamer = true;
    if (agente) agente->isStopped = true;
    FijarVelocidadAnimacion(0);
}

}  // namespace desvelo
