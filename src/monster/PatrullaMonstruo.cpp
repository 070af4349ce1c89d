/*
 * Drives the monster frame by frame. Update looks for the player on a timer, then checks off-mesh
 * links, the space behind it and arrival at a hiding place, and last runs the logic of the current
 * state, so a state changed by those checks takes effect in the same frame. Patrol alternates
 * between walking to a waypoint and pausing there; puntoActual remembers the waypoint, and the
 * next pick is made against it. Start must have run first, since it finds the agent, the animator
 * and the player.
 */
#include "monster/PatrullaMonstruo.h"

#include <limits>

#include "hiding/EsconditeCama.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"
#include "world/Puerta.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr const char* kParametroVelocidad = "Velocidad";
constexpr int kIntentosDeSorteo = 50;
// Below this speed, in metres per second, the agent counts as standing, so a slight drift does not
// set the legs walking.
constexpr float kVelocidadMinimaAnimada = 0.1f;
}  // namespace

// Settings and scene references are registered as fields, values worked out during play as state.
// estadoActual is a field although the machine changes it as it runs.
void PatrullaMonstruo::Reflect(Reflector& r) {
    r.state("agente", agente);
    r.state("anim", anim);
    r.field("ignorarJugador", ignorarJugador);
    r.field("puntosDePatrulla", puntosDePatrulla);
    r.state("puntoActual", puntoActual);
    r.field("tiempoDePausaEnPunto", tiempoDePausaEnPunto);
    r.state("temporizadorPausa", temporizadorPausa);
    r.field("pantallaNegra", pantallaNegra);
    r.field("tiempoFadeNegro", tiempoFadeNegro);
    r.field("efectoEsquinasOscuras", efectoEsquinasOscuras);
    r.field("estadoActual", estadoActual);
    r.field("objetivo", objetivo);
    r.field("rangoDeVision", rangoDeVision);
    r.field("rangoDeteccionCercana", rangoDeteccionCercana);
    r.field("anguloDeVision", anguloDeVision);
    r.field("capaObstaculos", capaObstaculos);
    r.field("intervaloVision", intervaloVision);
    r.state("timerVision", timerVision);
    r.state("viendoAlJugador", viendoAlJugador);
    r.state("temporizadorGracia", temporizadorGracia);
    r.state("jugadorEscondido", jugadorEscondido);
    r.state("yendoACasilleroParaMatar", yendoACasilleroParaMatar);
    r.state("casilleroTrampa", casilleroTrampa);
    r.state("puertaTrampa", puertaTrampa);
    r.field("tiempoDeBusquedaEnLugar", tiempoDeBusquedaEnLugar);
    r.state("temporizadorBusqueda", temporizadorBusqueda);
    r.state("ultimaPosicionVista", ultimaPosicionVista);
    r.state("faseInspeccionActiva", faseInspeccionActiva);
    r.field("tiempoInspeccion", tiempoInspeccion);
    r.state("temporizadorInspeccion", temporizadorInspeccion);
    r.field("velocidadCaminando", velocidadCaminando);
    r.field("velocidadPersiguiendo", velocidadPersiguiendo);
    r.state("timerDestino", timerDestino);
    r.state("ultimoDestinoEstablecido", ultimoDestinoEstablecido);
    r.field("radioEspacioPersonal", radioEspacioPersonal);
    r.state("timerProximidad", timerProximidad);
    r.state("sentidoTraseroGastado", sentidoTraseroGastado);
    r.field("intervaloProximidad", intervaloProximidad);
    r.field("rangoEscuchaBase", rangoEscuchaBase);
    r.state("cruzandoNavMeshLink", cruzandoNavMeshLink);
    r.field("distanciaParaMatar", distanciaParaMatar);
    r.field("tiempoMaximoSinAlcance", tiempoMaximoSinAlcance);
    r.state("temporizadorSinAlcance", temporizadorSinAlcance);
    r.state("distanciaSinAlcance", distanciaSinAlcance);
    r.state("jugadorInalcanzable", jugadorInalcanzable);
    r.state("esTrampaDeCama", esTrampaDeCama);
    r.state("caminandoAEscondite", caminandoAEscondite);
    r.state("esconditeCamaActiva", esconditeCamaActiva);
    r.field("fuenteMusica", fuenteMusica);
    r.field("fuenteMusicaAmbiental", fuenteMusicaAmbiental);
    r.field("musicaAmbientalLimpia", musicaAmbientalLimpia);
    r.field("musicaPersecucionFrita", musicaPersecucionFrita);
    r.field("duracionFade", duracionFade);
    r.state("volumenObjetivoMusica", volumenObjetivoMusica);
    r.field("fuentePrincipal", fuentePrincipal);
    r.field("fuenteAmbiental", fuenteAmbiental);
    r.field("sonidoAgresion", sonidoAgresion);
    r.field("sonidoImpactoScreamer", sonidoImpactoScreamer);
    r.field("sonidoDeteccion", sonidoDeteccion);
    r.state("yaGritoAlerta", yaGritoAlerta);
    r.field("sonidosAmbientales", sonidosAmbientales);
    r.field("tiempoMinRuido", tiempoMinRuido);
    r.field("tiempoMaxRuido", tiempoMaxRuido);
    r.state("timerRuido", timerRuido);
    r.field("retrasoMordisco", retrasoMordisco);
    r.field("camaraJugador", camaraJugador);
    r.field("alturaBaseOjos", alturaBaseOjos);
    r.field("offsetCaraManualmente", offsetCaraManualmente);
    r.state("ejecutandoScreamer", ejecutandoScreamer);
    r.field("interfazUI", interfazUI);
    r.field("scriptsDelJugador", scriptsDelJugador);
    r.field("mallaJugador", mallaJugador);
    r.state("camaraTomada", camaraTomada);
    r.state("padreOriginalCamara", padreOriginalCamara);
    r.operation("PerderAlJugador", &PatrullaMonstruo::PerderAlJugador);
    r.operation("SetMuteMusica", &PatrullaMonstruo::SetMuteMusica);
    r.operation("DesactivarControles", &PatrullaMonstruo::DesactivarControles);
    r.operation("ReactivarControles", &PatrullaMonstruo::ReactivarControles);
    r.operation("ReiniciarMonstruoParaNuevoDia", &PatrullaMonstruo::ReiniciarMonstruoParaNuevoDia);
    r.operation("AvisarQueEstaEscondido", &PatrullaMonstruo::AvisarQueEstaEscondido);
    r.operation("OcultarJugador", &PatrullaMonstruo::OcultarJugador);
    r.operation("DejarDeEsconderse", &PatrullaMonstruo::DejarDeEsconderse);
    r.operation("CancelarCazaEnEscondite", &PatrullaMonstruo::CancelarCazaEnEscondite);
}

// With no run manager the factor is 1 and speeds stay as set. A factor of 1.5 turns the default
// walk of 1.2 into 1.8.
float PatrullaMonstruo::MultiplicadorVelocidad() const {
    return GameManager::Instancia ? GameManager::Instancia->multiplicadorVelocidad : 1.0f;
}

void PatrullaMonstruo::Start() {
    agente = GetComponent<NavMeshAgent>();
    anim = GetComponent<Animator>();
    // A reference set in the scene wins; the search by tag only fills a gap. The camera below
    // works the same way.
    if (!objetivo)
        if (GameObject* jugador = World::Current().FindWithTag("Player")) objetivo = jugador->transform();
    if (!camaraJugador)
        if (Camera* principal = Camera::Main()) camaraJugador = principal->transform();
    // Agent and animator take the same factor, so the stride keeps pace with the ground covered.
    if (agente) agente->speed = velocidadCaminando * MultiplicadorVelocidad();
    if (anim) anim->speed = MultiplicadorVelocidad();
    // The test for an empty list comes first because puntoActual starts at 0, which an empty list
    // does not have.
    if (!puntosDePatrulla.empty() && agente && puntosDePatrulla[puntoActual])
        agente->SetDestination(puntosDePatrulla[puntoActual]->Position());
    timerRuido = Random::Range(tiempoMinRuido, tiempoMaxRuido);
    IniciarMusica();
}

void PatrullaMonstruo::Update() {
    // The timer starts at 0, so the first frame already looks. With an interval of 0.1 s and
    // frames of 0.04 s it goes 0.06, 0.02, -0.02: a look every third frame.
    timerVision -= Time::DeltaTime();
    if (timerVision <= 0) {
        timerVision = intervaloVision;  // a reset, not an addition: at most one update a frame
        ActualizarVision();
    }
    CheckNavMeshLink();
    CheckProximidadTrasera();
    VerificarLlegadaAEscondite();
    // Skipped during a capture and while pausing at a waypoint. The state is read after the checks
    // above, so a change they make already counts.
    if (!ejecutandoScreamer && estadoActual != EstadoIA::Pausado) LogicaAudioAmbiental();
    switch (estadoActual) {
        case EstadoIA::Caminando:
            ActualizarAnimacion();
            LogicaPatrullaje();
            break;
        case EstadoIA::Pausado:
            FijarVelocidadAnimacion(0);
            LogicaPausaEnPunto();
            break;
        case EstadoIA::Persiguiendo:
            ActualizarAnimacion();
            LogicaPersecucion();
            break;
        case EstadoIA::Buscando:
            LogicaBusqueda();
            break;
    }
}

// The animation follows the state, not the exact speed: 0 standing, 1 moving, 2 moving in a chase.
// A chase slowed to 0.5 m/s still gives 2, while 0.05 m/s gives 0 in any state.
void PatrullaMonstruo::ActualizarAnimacion() {
    if (!agente) return;
    const float v = agente->velocity.Magnitude();
    if (v < kVelocidadMinimaAnimada)
        FijarVelocidadAnimacion(0);
    else
        FijarVelocidadAnimacion(estadoActual == EstadoIA::Persiguiendo ? 2.0f : 1.0f);
}

void PatrullaMonstruo::FijarVelocidadAnimacion(float valor) {
    if (anim) anim->SetFloat(kParametroVelocidad, valor);
}

void PatrullaMonstruo::LogicaPatrullaje() {
    // While a path is being worked out, the remaining distance says nothing about the new goal;
    // without this wait the monster could count as arrived just as it sets off.
    if (!agente || agente->pathPending) return;
    // Arrival depends on the agent's own stopping distance: at 2, the value the new day sets, a
    // waypoint 1.9 m away is reached.
    if (agente->remainingDistance <= agente->stoppingDistance) {
        estadoActual = EstadoIA::Pausado;
        temporizadorPausa = tiempoDePausaEnPunto;
        // The agent stays stopped until MoverASiguientePunto releases it at the end of the pause.
        agente->isStopped = true;
    }
}

void PatrullaMonstruo::LogicaPausaEnPunto() {
    temporizadorPausa -= Time::DeltaTime();
    if (temporizadorPausa <= 0) MoverASiguientePunto(true);
}

// Starts a new leg of the patrol, after a pause and also after a capture or the reset for a new
// day. For that reason it sets the speed, the stop flag and the state itself instead of relying on
// what the caller left. With no waypoints it returns before changing anything.
void PatrullaMonstruo::MoverASiguientePunto(bool esAlAzar) {
    const int n = static_cast<int>(puntosDePatrulla.size());
    if (n == 0) return;
    int elegido;
    if (esAlAzar) {
        elegido = Random::Range(0, n);
        // Draws again while the result is the waypoint it stands at, up to 50 draws in all. The
        // limit matters with a single waypoint, where each draw gives 0 and the loop would
        // otherwise never end; the monster then keeps that waypoint.
        for (int sorteos = 1; elegido == puntoActual && sorteos < kIntentosDeSorteo; ++sorteos)
            elegido = Random::Range(0, n);
    } else {
        // In list order, wrapping at the end: with 4 waypoints, 3 is followed by 0.
        elegido = (puntoActual + 1) % n;
    }
    puntoActual = elegido;
    if (agente) {
        // Set on each leg so that the multiplier in force now applies. It also replaces the plain
        // walking speed that the new-day reset puts in just before calling this.
        agente->speed = velocidadCaminando * MultiplicadorVelocidad();
        agente->isStopped = false;
        if (Transform* punto = puntosDePatrulla[static_cast<std::size_t>(puntoActual)].Get())
            agente->SetDestination(punto->Position());
    }
    estadoActual = EstadoIA::Caminando;
    yaGritoAlerta = false;
}

// cruzandoNavMeshLink holds what the last check saw, so the work below runs once, on the frame the
// agent leaves the link, and not on each frame off it.
void PatrullaMonstruo::CheckNavMeshLink() {
    if (!agente) return;
    if (agente->isOnOffMeshLink && !cruzandoNavMeshLink) {
        cruzandoNavMeshLink = true;
    } else if (!agente->isOnOffMeshLink && cruzandoNavMeshLink) {
        cruzandoNavMeshLink = false;
        // Drops the timer and destination kept from before the crossing, so they do not hold back
        // a new destination on the far side.
        timerDestino = 0;
        ultimoDestinoEstablecido = Vec3::Zero();
        if (estadoActual == EstadoIA::Buscando) {
            // A search heads for the last seen position again and gets its full time back, so the
            // crossing does not use it up.
            agente->SetDestination(ultimaPosicionVista);
            temporizadorBusqueda = tiempoDeBusquedaEnLugar;
        }
    }
}

// Measures in a straight line, not along a path. Empty slots are skipped, and the result is null
// if no waypoint is left. On a tie the earlier one stays: distances 5, 3 and 3 give the second.
Transform* PatrullaMonstruo::ObtenerWaypointMasCercanoA(Vec3 posicion) const {
    Transform* mejor = nullptr;
    // Starting from infinity lets the first waypoint present win, however far away it is.
    float mejorDistancia = std::numeric_limits<float>::infinity();
    for (const Ref<Transform>& punto : puntosDePatrulla) {
        if (!punto) continue;
        const float d = Vec3::Distance(posicion, punto->Position());
        if (d < mejorDistancia) {
            mejorDistancia = d;
            mejor = punto.Get();
        }
    }
    return mejor;
}

// New waypoints go at the end, so puntoActual still refers to the same one. Repeated waypoints are
// kept, which makes them likelier in the random pick. Building a separate list first means the
// argument may even be puntosDePatrulla itself.
void PatrullaMonstruo::AgregarWaypoints(const std::vector<Ref<Transform>>& nuevos) {
    std::vector<Ref<Transform>> todos = puntosDePatrulla;
    todos.insert(todos.end(), nuevos.begin(), nuevos.end());
    puntosDePatrulla = std::move(todos);
}

DESVELO_COMPONENT(PatrullaMonstruo);

}  // namespace desvelo
