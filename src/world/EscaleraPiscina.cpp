/*
 * Climbing runs on the trigger callbacks: entering raises enEscalera on the player's
 * JugadorMovimiento, each stay call turns vertical input into a capsule move, and leaving lowers
 * the flag. Between calls temporizadorPasos holds the time left until the next step sound.
 */
#include "world/EscaleraPiscina.h"

#include <cmath>

#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "player/JugadorMovimiento.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kZonaMuertaJoystick = 0.1f;

// Either the name or the tag is enough; other colliders are ignored by all three trigger
// callbacks.
bool EsJugador(const GameObject& objeto) {
    return objeto.Name() == "Player" || objeto.CompareTag("Player");
}
}  // namespace

void EscaleraPiscina::Reflect(Reflector& r) {
    r.field("velocidadSubida", velocidadSubida);
    r.field("joystickMovimiento", joystickMovimiento);
    r.field("sonidosPasosMetal", sonidosPasosMetal);
    r.field("volumenPasos", volumenPasos);
    r.field("fuenteEscalera", fuenteEscalera);
    r.field("tiempoEntrePasos", tiempoEntrePasos);
    r.state("temporizadorPasos", temporizadorPasos);
}

void EscaleraPiscina::Start() {
    // A joystick assigned in the scene wins; the search only fills an empty reference.
    if (!joystickMovimiento) joystickMovimiento = World::Current().FindObjectOfType<VirtualJoystick>(true);
    if (fuenteEscalera) fuenteEscalera->playOnAwake = false;
}

void EscaleraPiscina::OnTriggerEnter(Collider& otro) {
    if (!EsJugador(otro.gameObject())) return;
    if (auto* movimiento = otro.gameObject().GetComponent<JugadorMovimiento>()) movimiento->enEscalera = true;
}

void EscaleraPiscina::OnTriggerStay(Collider& otro) {
    if (!EsJugador(otro.gameObject())) return;
    const float dt = Time::FixedDeltaTime();

    // 1. Forward and back: the keys or pad, unless the joystick is clearly pushed.
    float entrada = Input::GetAxis("Vertical");
    // The joystick replaces the axis rather than adding to it, so using both cannot double the
    // speed. At exactly 0.1 the axis still counts.
    if (joystickMovimiento && std::abs(joystickMovimiento->Vertical()) > kZonaMuertaJoystick)
        entrada = joystickMovimiento->Vertical();

    // 2. Standing still on the rungs: the next step sounds as soon as the climb starts again.
    if (entrada == 0) {
        temporizadorPasos = 0;
        return;
    }

    // 3. Straight up or down.
    if (auto* capsula = otro.gameObject().GetComponent<CharacterController>())
        capsula->Move(Vec3{0, entrada * velocidadSubida * dt, 0});

    // 4. A metal step now and then.
    temporizadorPasos -= dt;
    // With 0.4 between steps and a physics step of 0.02, a sound comes about every twentieth call
    // while climbing.
    if (temporizadorPasos <= 0) {
        ReproducirPasoAleatorio();
        temporizadorPasos = tiempoEntrePasos;
    }
}

void EscaleraPiscina::OnTriggerExit(Collider& otro) {
    if (!EsJugador(otro.gameObject())) return;
    if (auto* movimiento = otro.gameObject().GetComponent<JugadorMovimiento>()) movimiento->enEscalera = false;
    // Otherwise the next climb would begin silent, waiting out the remainder of this interval.
    temporizadorPasos = 0;
}

void EscaleraPiscina::ReproducirPasoAleatorio() {
    if (sonidosPasosMetal.empty() || !fuenteEscalera) return;
    const int indice = Random::Range(0, static_cast<int>(sonidosPasosMetal.size()));
    fuenteEscalera->PlayOneShot(sonidosPasosMetal[static_cast<std::size_t>(indice)], volumenPasos);
}

DESVELO_COMPONENT(EscaleraPiscina);

}  // namespace desvelo
