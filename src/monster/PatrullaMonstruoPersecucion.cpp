// The chase and the search.
#include <cmath>
#include <limits>
#include <vector>

#include "localisation/ManejadorSubtitulos.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Physics.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kAlturaLineaDeCaptura = 1.5f;
constexpr float kDesnivelMaximoCaptura = 2.0f;
// Getting this much closer to an out-of-reach player counts as getting somewhere.
constexpr float kAvanceMinimo = 0.25f;
constexpr float kDistanciaDeParadaPersiguiendo = 0.3f;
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
    // A player it gave up on for being out of reach starts no new chase until it can be reached:
    // otherwise the next look would scream and give up again, for as long as the player stays up there.
    if (jugadorInalcanzable) {
        if (!JugadorAlcanzable()) return;
        jugadorInalcanzable = false;
    }
    estadoActual = EstadoIA::Persiguiendo;
    temporizadorSinAlcance = 0;
    distanciaSinAlcance = std::numeric_limits<float>::infinity();
    if (agente) {
        agente->isStopped = false;
        agente->speed = velocidad;
        // A new day's 2 m would stop the chase short of its reach for good: it closes in as a hunt does,
        // and the search after it stops where the day says.
        paradaFueraDePersecucion = agente->stoppingDistance;
        agente->stoppingDistance = std::min(agente->stoppingDistance, kDistanciaDeParadaPersiguiendo);
    }
    faseInspeccionActiva = false;
    timerDestino = 0;
    if (!yaGritoAlerta && fuentePrincipal && sonidoDeteccion) {
        fuentePrincipal->PlayOneShot(sonidoDeteccion);
        ManejadorSubtitulos::Avisar(ManejadorSubtitulos::TipoSonido::Grito, *fuentePrincipal);
        yaGritoAlerta = true;
    }
    CambiarMusica(musicaPersecucionFrita);
}

void PatrullaMonstruo::LogicaPersecucion() {
    if (ejecutandoScreamer) return;
    if (yendoACasilleroParaMatar && casilleroTrampa) {
        LogicaCazaEnEscondite();
        return;
    }
    if (!objetivo) return;
    const Vec3 jugador = objetivo->Position();
    if (agente) {
        timerDestino -= Time::DeltaTime();
        if (timerDestino <= 0 || Vec3::Distance(jugador, ultimoDestinoEstablecido) > distanciaMinRecalculo) {
            timerDestino = tiempoActualizarDestino;
            ultimoDestinoEstablecido = jugador;
            agente->SetDestination(jugador);
        }
    }
    // A monster without an agent (one the scene keeps in place) still catches a player who comes close.
    const Vec3 yo = transform().Position();
    if (Vec3::Distance(yo, jugador) <= distanciaParaMatar &&
        std::fabs(yo.y - jugador.y) < kDesnivelMaximoCaptura && !ejecutandoScreamer &&
        LineaAlCuerpoLibre(kAlturaLineaDeCaptura)) {
        TirarDadoDeScreamer();
        return;
    }
    if (agente) VigilarAlcance();
}

// Whether the monster, standing where a path ends (a point on the walkable mesh), could catch the
// player from there: it stops its stopping distance short of that point.
bool PatrullaMonstruo::AlcanzaDesde(Vec3 fin) const {
    const Vec3 jugador = objetivo->Position();
    const Vec3 yo = fin + Vec3(0, agente ? agente->baseOffset : 0.0f, 0);
    const float vertical = std::fabs(jugador.y - yo.y);
    const float horizontal =
        Vec3(jugador.x - yo.x, 0, jugador.z - yo.z).Magnitude() + (agente ? agente->stoppingDistance : 0.0f);
    return vertical < kDesnivelMaximoCaptura &&
           horizontal * horizontal + vertical * vertical <= distanciaParaMatar * distanciaParaMatar;
}

bool PatrullaMonstruo::JugadorAlcanzable() const {
    if (!objetivo || !agente) return true;
    NavMeshPath camino;
    const Vec3 pies = transform().Position() - Vec3(0, agente->baseOffset, 0);
    if (!NavMesh::CalculatePath(pies, objetivo->Position(), camino) || camino.corners.empty()) return false;
    return AlcanzaDesde(camino.corners.back());
}

// A player in view on a table or a bed keeps a chase going for ever at arm's length: when no path the
// agent has ends within reach and the monster has got no closer for a while, it gives up and
// searches, as it does when it loses the player.
void PatrullaMonstruo::VigilarAlcance() {
    if (agente->pathPending) return;
    const std::vector<Vec3> camino = agente->PathCorners();
    const float d = Vec3::Distance(transform().Position(), objetivo->Position());
    if (AlcanzaDesde(camino.empty() ? agente->NextPosition() : camino.back())) {
        temporizadorSinAlcance = 0;
        distanciaSinAlcance = d;
        return;
    }
    if (d < distanciaSinAlcance - kAvanceMinimo) {
        temporizadorSinAlcance = 0;
        distanciaSinAlcance = d;
        return;
    }
    temporizadorSinAlcance += Time::DeltaTime();
    if (temporizadorSinAlcance >= tiempoMaximoSinAlcance) {
        jugadorInalcanzable = true;
        EntrarEnModoBusqueda();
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
        if (paradaFueraDePersecucion >= 0) agente->stoppingDistance = paradaFueraDePersecucion;
        paradaFueraDePersecucion = -1;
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

}  // namespace desvelo
