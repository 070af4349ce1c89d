/*
 * Slides an object between two local positions and reveals what is stored in it. Start derives
 * both ends from the position the scene gives it, so it must run before the first press. A press
 * flips the state, picks the new target and plays a sound, then Update moves the object there over
 * the following frames. Opening also activates the children of its spawn points; closing leaves
 * them active.
 */
#include "world/Cajon.h"

#include <vector>

#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "world/PuntoAparicion.h"

using namespace platform;

namespace platform {

// These numbers must match the values of Eje in the header, since the two lists are written
// separately.
const EnumInfo EnumNames<desvelo::Cajon::Eje>::info{{
    {"Adelante", 0},
    {"Atras", 1},
    {"Derecha", 2},
    {"Izquierda", 3},
    {"Arriba", 4},
    {"Abajo", 5},
}};

}  // namespace platform

namespace desvelo {

Vec3 Cajon::Vector(Eje eje) {
    switch (eje) {
        case Eje::Adelante: return {0, 0, 1};
        case Eje::Atras: return {0, 0, -1};
        case Eje::Izquierda: return {-1, 0, 0};
        case Eje::Arriba: return {0, 1, 0};
        case Eje::Abajo: return {0, -1, 0};
        case Eje::Derecha: break;
    }
    return {1, 0, 0};  // Derecha, and any number that is none of the six
}

void Cajon::Reflect(Reflector& r) {
    r.field("distanciaApertura", distanciaApertura);
    r.field("velocidad", velocidad);
    r.field("direccion", direccion);
    r.field("source", source);
    r.field("sonidoAbrir", sonidoAbrir);
    r.field("volumenAbrir", volumenAbrir);
    r.field("pitchAbrir", pitchAbrir);
    r.field("sonidoCerrar", sonidoCerrar);
    r.field("volumenCerrar", volumenCerrar);
    r.field("pitchCerrar", pitchCerrar);
    r.state("estaAbierto", estaAbierto);
    r.state("enMovimiento", enMovimiento);
    r.state("posicionCerrada", posicionCerrada);
    r.state("posicionAbierta", posicionAbierta);
    r.state("posicionDestino", posicionDestino);
    r.operation("Interactuar", &Cajon::Interactuar);
}

void Cajon::Start() {
    posicionCerrada = transform().LocalPosition();
    // With direction Derecha and distance 0.5, a drawer closed at (1, 0, 0) opens to (1.5, 0, 0).
    posicionAbierta = posicionCerrada + Vector(direccion) * distanciaApertura;
    posicionDestino = posicionCerrada;
}

void Cajon::Interactuar() {
    // 1. A press on the way turns it round from where it is.
    estaAbierto = !estaAbierto;
    // Both targets are the fixed ends from Start, not offsets from the current position, so
    // repeated reversals can't make the drawer drift.
    posicionDestino = estaAbierto ? posicionAbierta : posicionCerrada;
    enMovimiento = true;

    // 2.
    if (estaAbierto)
        PlayCajonSound(sonidoAbrir, volumenAbrir, pitchAbrir);
    else
        PlayCajonSound(sonidoCerrar, volumenCerrar, pitchCerrar);

    // 3.
    if (estaAbierto) MostrarLoGuardado();
}

void Cajon::Update() {
    if (!enMovimiento) return;
    // The speed is in local units per second and the step stops at the target: 0.5 units at speed
    // 2 take about a quarter of a second.
    const Vec3 paso = Vec3::MoveTowards(transform().LocalPosition(), posicionDestino, velocidad * Time::DeltaTime());
    transform().SetLocalPosition(paso);
    // The comparison is on the squared distance, so 1e-10 means within 0.00001 units; after that,
    // Update returns early until the next press.
    if ((paso - posicionDestino).SqrMagnitude() < 1e-10f) enMovimiento = false;
}

// Every point in this drawer shows what it holds; an item already taken hangs elsewhere by now. A point
// of a drawer nested inside this one waits for its own drawer.
void Cajon::MostrarLoGuardado() {
    for (PuntoAparicion* punto : gameObject().GetComponentsInChildren<PuntoAparicion>()) {
        // The search through the children also finds points inside nested drawers; the nearest
        // Cajon above such a point is not this one, so it is skipped.
        if (punto->gameObject().GetComponentInParent<Cajon>() != this) continue;
        // A local copy of the list keeps the loop valid even if activating a child changes the
        // hierarchy.
        const std::vector<Transform*> hijos = punto->transform().Children();
        for (Transform* hijo : hijos)
            hijo->gameObject().SetActive(true);
    }
}

void Cajon::PlayCajonSound(const AudioClipRef& clip, float volumen, float pitchBase) {
    if (!source || !clip) return;
    // Each play varies the base pitch by up to a tenth either way, so a base of 1 gives 0.9 to
    // 1.1.
    source->pitch = Random::Range(0.9f, 1.1f) * pitchBase;
    source->PlayOneShot(clip, volumen);
}

DESVELO_COMPONENT(Cajon);

}  // namespace desvelo
