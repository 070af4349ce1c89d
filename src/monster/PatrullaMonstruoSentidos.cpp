// The monster's senses: sight, the rear sense and hearing.
#include <algorithm>
#include <cmath>

#include "monster/PatrullaMonstruo.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kAlturaLineaDeVision = 1.6f;
constexpr float kDesnivelMaximoCercano = 2.0f;
}  // namespace

float PatrullaMonstruo::DistanciaAlJugador() const {
    return Vec3::Distance(transform().Position(), objetivo->Position());
}

float PatrullaMonstruo::AnguloHaciaElJugador() const {
    return Vec3::Angle(transform().Forward(), objetivo->Position() - transform().Position());
}

// Where the player's origin sits in its body is the scene's business, so a line to the player (the
// sight line, the capture's line) aims from the capsule's feet: `altura` above them, as above the
// monster's own feet (so crouching still hides nothing) and, failing that, at the middle of the body,
// which a low lintel or a gap under a shelf leaves open.
bool PatrullaMonstruo::LineaAlCuerpoLibre(float altura) const {
    const Vec3 desde = transform().Position() + Vec3(0, altura, 0);
    const Vec3 jugador = objetivo->Position();
    const CharacterController* cuerpo = objetivo->gameObject().GetComponent<CharacterController>();
    if (!cuerpo) return !Physics::Linecast(desde, jugador + Vec3(0, altura, 0), capaObstaculos);
    const Vec3 escala = objetivo->LossyScale();
    const float radio = cuerpo->radius * std::max(std::fabs(escala.x), std::fabs(escala.z));
    const float alto = std::max(cuerpo->height * std::fabs(escala.y), 2 * radio);
    const Vec3 centro = objetivo->TransformPoint(cuerpo->center);
    const Vec3 pies = centro - Vec3(0, alto / 2, 0);
    return !Physics::Linecast(desde, pies + Vec3(0, altura, 0), capaObstaculos) ||
           !Physics::Linecast(desde, centro, capaObstaculos);
}

bool PatrullaMonstruo::TeEstaViendo() const {
    return viendoAlJugador && estadoActual == EstadoIA::Persiguiendo;
}

void PatrullaMonstruo::ActualizarVision() {
    if (ignorarJugador || !objetivo || ejecutandoScreamer) return;
    if (jugadorEscondido && !yendoACasilleroParaMatar) {
        viendoAlJugador = false;
        return;
    }
    const Vec3 yo = transform().Position();
    const Vec3 jugador = objetivo->Position();
    const float d = Vec3::Distance(yo, jugador);
    viendoAlJugador = false;

    // At close range on the same floor the monster sees in every direction; farther, only in its cone.
    const bool cercano = d <= rangoDeteccionCercana && std::fabs(yo.y - jugador.y) < kDesnivelMaximoCercano;
    const bool enElCono = d <= rangoDeVision && AnguloHaciaElJugador() <= anguloDeVision / 2;
    if (cercano || enElCono) viendoAlJugador = LineaAlCuerpoLibre(kAlturaLineaDeVision);

    if (viendoAlJugador) {
        ultimaPosicionVista = jugador;
        temporizadorGracia = tiempoGraciaVision;
        if (estadoActual != EstadoIA::Persiguiendo) EntrarEnPersecucion();
    } else if (estadoActual == EstadoIA::Persiguiendo && !yendoACasilleroParaMatar) {
        // A fixed step per update, not the time elapsed.
        temporizadorGracia -= intervaloVision;
        if (temporizadorGracia <= 0) EntrarEnModoBusqueda();
    }
}

void PatrullaMonstruo::CheckProximidadTrasera() {
    timerProximidad -= Time::DeltaTime();
    if (timerProximidad > 0) return;
    timerProximidad = intervaloProximidad;
    if (!objetivo) return;
    // One detection for each stay in the personal space: a player who stays there behind a wall
    // would otherwise start a chase at every check, each lost again at the next look.
    if (DistanciaAlJugador() > radioEspacioPersonal) {
        sentidoTraseroGastado = false;
        return;
    }
    if (jugadorEscondido || ignorarJugador || ejecutandoScreamer) return;
    if (estadoActual == EstadoIA::Persiguiendo || sentidoTraseroGastado) {
        sentidoTraseroGastado = true;  // already after this player
        return;
    }
    // Through walls and floors, outside the cone only: inside it sight decides.
    if (AnguloHaciaElJugador() > anguloDeVision / 2) {
        sentidoTraseroGastado = true;
        ultimaPosicionVista = objetivo->Position();
        // Sensing the player is as good as a sighting for the chase's grace; without it the chase
        // would end at the next look through the wall.
        temporizadorGracia = tiempoGraciaVision;
        EntrarEnPersecucion();
    }
}

bool PatrullaMonstruo::OyeElSonido(Vec3 origen, float intensidad) {
    if (ejecutandoScreamer || jugadorEscondido || ignorarJugador || estadoActual == EstadoIA::Persiguiendo)
        return false;
    const float oido = GameManager::Instancia ? GameManager::Instancia->multiplicadorOido : 1.0f;
    if (Vec3::Distance(transform().Position(), origen) > rangoEscuchaBase * intensidad * oido) return false;
    ultimaPosicionVista = origen;
    return true;
}

void PatrullaMonstruo::RecibirSonido(Vec3 origen, float intensidad) {
    if (!OyeElSonido(origen, intensidad)) return;
    if (Vec3::Distance(transform().Position(), origen) <= rangoDeteccionCercana)
        EntrarEnPersecucion();
    else
        EntrarEnBusquedaPorSonido(origen);
}

void PatrullaMonstruo::RecibirSonidoPasos(Vec3 origen, float intensidad) {
    if (!OyeElSonido(origen, intensidad)) return;
    if (Vec3::Distance(transform().Position(), origen) <= rangoDeteccionCercana)
        EntrarEnPersecucion();
    else
        EntrarEnModoBusqueda();
}

void PatrullaMonstruo::EntrarEnBusquedaPorSonido(Vec3 origen) {
    estadoActual = EstadoIA::Buscando;
    temporizadorBusqueda = tiempoDeBusquedaEnLugar;
    if (agente) {
        agente->speed = velocidadPersiguiendo * MultiplicadorVelocidad();
        agente->isStopped = false;
    }
    faseInspeccionActiva = false;
    if (agente) agente->SetDestination(origen);
    yaGritoAlerta = false;
}

}  // namespace desvelo
