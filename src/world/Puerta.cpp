#include "world/Puerta.h"

#include <algorithm>

#include "localisation/ManejadorSubtitulos.h"
#include "localisation/TextoMensaje.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kVelocidadForzada = 600;
constexpr float kVolumenForzado = 1.2f;
constexpr float kAnguloDeLlegada = 0.1f;
constexpr const char* kMensajeCerraduraElectronica = "MSG_PUERTA_ELECTRONICA";

Vec3 VectorDe(Puerta::Eje eje) {
    switch (eje) {
        case Puerta::Eje::X:
            return Vec3::Right();
        case Puerta::Eje::Z:
            return Vec3::Forward();
        case Puerta::Eje::Y:
            break;
    }
    return Vec3::Up();
}
}  // namespace

void Puerta::Reflect(Reflector& r) {
    r.field("anguloDeApertura", anguloDeApertura);
    r.field("velocidadJugador", velocidadJugador);
    r.field("velocidadMonstruo", velocidadMonstruo);
    r.field("ejeDeBisagra", ejeDeBisagra);
    r.field("source", source);
    r.field("sonidoAbrir", sonidoAbrir);
    r.field("volumenAbrir", volumenAbrir);
    r.field("pitchAbrir", pitchAbrir);
    r.field("sonidoCerrar", sonidoCerrar);
    r.field("volumenCerrar", volumenCerrar);
    r.field("pitchCerrar", pitchCerrar);
    r.field("candadosFisicos", candadosFisicos);
    r.field("requiereTarjeta", requiereTarjeta);
    r.field("monstruo", monstruo);
    r.field("waypointsNuevos", waypointsNuevos);
    r.field("esPuertaDeSalida", esPuertaDeSalida);
    r.field("esMueble", esMueble);
    r.field("estaAbierta", estaAbierta);
    r.state("yaAgrego", yaAgrego);
    r.state("enMovimiento", enMovimiento);
    r.state("velocidadActual", velocidadActual);
    r.state("rotacionCerrada", rotacionCerrada);
    r.state("rotacionAbierta", rotacionAbierta);
    r.state("rotacionDestino", rotacionDestino);
    r.state("colisionadorSolido", colisionadorSolido);
    r.state("escapeAvisado", escapeAvisado);
    r.operation("Interactuar", &Puerta::Interactuar);
    r.operation("ForzarAperturaPorMonstruo", &Puerta::ForzarAperturaPorMonstruo);
    r.operation("AbrirSiCerrada", &Puerta::AbrirSiCerrada);
    r.operation("TrampaDeDesarrollador", &Puerta::TrampaDeDesarrollador);
}

// At creation rather than at start: the monster's touch can come in the physics step before the first
// start calls.
void Puerta::Awake() {
    velocidadActual = velocidadJugador;
    // The last solid box is the panel; boxes before it (a locker's handle) stay solid all along.
    std::vector<BoxCollider*> cajas;
    gameObject().GetComponents(cajas);
    for (BoxCollider* caja : cajas)
        if (!caja->isTrigger) colisionadorSolido = caja;
    rotacionCerrada = transform().LocalRotation();
    rotacionAbierta = rotacionCerrada * Quat::AngleAxis(anguloDeApertura, VectorDe(ejeDeBisagra));
    rotacionDestino = rotacionCerrada;

    // A door the scene leaves open stands open, with its doorway free, rather than looking shut.
    if (estaAbierta) {
        rotacionDestino = rotacionAbierta;
        transform().SetLocalRotation(rotacionAbierta);
        if (colisionadorSolido) colisionadorSolido->isTrigger = esMueble;
        AbrirPasoAlMonstruo();
    }
}

void Puerta::Interactuar() {
    // 1. A door on the move ignores the hand.
    if (enMovimiento) return;
    // 2. A lock in place holds it: no sound, no message.
    if (TieneCandadoPuesto()) return;
    // 3. An electronic lock still on says so and holds it.
    if (CerraduraElectronicaActiva()) {
        if (TextoMensaje::Instancia)
            TextoMensaje::Instancia->MostrarMensajeLocalizado(kMensajeCerraduraElectronica);
        return;
    }
    // 4. The way out ends the run, before the door starts to move.
    if (esPuertaDeSalida) AvisarEscape();
    // 5. The swing.
    EjecutarApertura(velocidadJugador);
}

void Puerta::EjecutarApertura(float nuevaVelocidad) {
    estaAbierta = !estaAbierta;
    rotacionDestino = estaAbierta ? rotacionAbierta : rotacionCerrada;
    EmpezarGiro(nuevaVelocidad);
    if (!estaAbierta) {
        PlayDoorSound(sonidoCerrar, volumenCerrar, pitchCerrar);
        return;
    }
    PlayDoorSound(sonidoAbrir, volumenAbrir, pitchAbrir);
    AbrirPasoAlMonstruo();
    // Whoever opens it first (the player, the monster, a puzzle) widens the patrol, once.
    if (!yaAgrego && monstruo && !waypointsNuevos.empty()) {
        std::vector<Ref<Transform>> nuevos;
        std::copy_if(waypointsNuevos.begin(), waypointsNuevos.end(), std::back_inserter(nuevos),
                     [](const Ref<Transform>& punto) { return static_cast<bool>(punto); });
        monstruo->AgregarWaypoints(nuevos);
        yaAgrego = true;
    }
}

// The panel lets bodies through while it swings, so a door never shoves the player or the monster.
void Puerta::EmpezarGiro(float velocidad) {
    velocidadActual = velocidad;
    enMovimiento = true;
    if (colisionadorSolido) {
        colisionadorSolido->SetEnabled(true);
        colisionadorSolido->isTrigger = true;
    }
}

// Once open, the doorway stays on the monster's map for good, shut or not.
void Puerta::AbrirPasoAlMonstruo() {
    if (auto* obstaculo = GetComponent<NavMeshObstacle>()) obstaculo->SetEnabled(false);
}

void Puerta::Update() {
    if (!enMovimiento) return;
    Transform& t = transform();
    // A speed of nothing (or less) would hold the door on the move for good, deaf to the hand: it
    // lands at once instead.
    if (velocidadActual > 0) {
        t.SetLocalRotation(
            Quat::RotateTowards(t.LocalRotation(), rotacionDestino, velocidadActual * Time::DeltaTime()));
        if (Quat::Angle(t.LocalRotation(), rotacionDestino) >= kAnguloDeLlegada) return;
    }
    t.SetLocalRotation(rotacionDestino);
    enMovimiento = false;
    // An open piece of furniture lets the player in; anything else is solid again.
    if (colisionadorSolido) {
        colisionadorSolido->SetEnabled(true);
        colisionadorSolido->isTrigger = esMueble && estaAbierta;
    }
}

// Furniture has no say here: a monster brushing past must not open a locker with the player inside, nor
// the safe. Its hunt goes through ForzarAperturaPorMonstruo.
void Puerta::OnTriggerStay(Collider& otro) {
    if (esMueble || estaAbierta || !otro.gameObject().CompareTag("Enemigo")) return;
    EjecutarApertura(velocidadMonstruo);
    AvisarPuertaDelMonstruo();
}

void Puerta::ForzarAperturaPorMonstruo() {
    if (estaAbierta) return;
    estaAbierta = true;
    rotacionDestino = rotacionAbierta;
    EmpezarGiro(kVelocidadForzada);
    PlayDoorSound(sonidoAbrir, volumenAbrir * kVolumenForzado, pitchAbrir);
    AbrirPasoAlMonstruo();
    AvisarPuertaDelMonstruo(kVolumenForzado);
}

void Puerta::AbrirSiCerrada() {
    if (estaAbierta) return;
    EjecutarApertura(velocidadJugador);
}

void Puerta::TrampaDeDesarrollador() {
    if (!GameManager::Instancia) return;
    AvisarEscape();
    EjecutarApertura(velocidadJugador);
}

bool Puerta::TieneCandadoPuesto() const {
    return std::any_of(candadosFisicos.begin(), candadosFisicos.end(), [](const Ref<GameObject>& candado) {
        return candado && candado->ActiveInHierarchy();
    });
}

bool Puerta::CerraduraElectronicaActiva() const {
    return requiereTarjeta && GameManager::Instancia &&
           !GameManager::Instancia->cerraduraElectronicaDesactivada;
}

// The run ends once: pressing the open exit door again says nothing more.
void Puerta::AvisarEscape() {
    if (escapeAvisado || !GameManager::Instancia) return;
    escapeAvisado = true;
    GameManager::Instancia->JugadorEscapo();
}

// A door the monster opens is captioned: the player opening one knows it already.
void Puerta::AvisarPuertaDelMonstruo(float escalaVolumen) {
    if (source && sonidoAbrir)
        ManejadorSubtitulos::Avisar(ManejadorSubtitulos::TipoSonido::Puerta, *source,
                                    volumenAbrir * escalaVolumen);
}

void Puerta::PlayDoorSound(const AudioClipRef& clip, float volumen, float pitchBase) {
    if (!source || !clip) return;
    source->pitch = pitchBase * Random::Range(0.9f, 1.1f);
    source->PlayOneShot(clip, volumen);
}

DESVELO_COMPONENT(Puerta);

}  // namespace desvelo
