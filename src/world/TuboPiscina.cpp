/*
 * Fits the valve on the tube and drains the pool. Interactuar asks for the valve in the hand first
 * and for power second, with a message for each lack, and then ColocarYActivar uses up the valve
 * and sets estaDrenando. From there Update turns the valve and lowers the water frame by frame
 * until the final height clears that flag. valvulaColocada stays set, so later presses do nothing.
 */
#include "world/TuboPiscina.h"

#include "interaction/MenuMochila.h"
#include "localisation/TextoMensaje.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

void TuboPiscina::Reflect(Reflector& r) {
    r.field("idRequerido", idRequerido);
    r.field("claveFaltaValvula", claveFaltaValvula);
    r.field("claveFaltaEnergia", claveFaltaEnergia);
    r.field("valvulaOculta", valvulaOculta);
    r.field("planoAgua", planoAgua);
    r.field("murosInvisibles", murosInvisibles);
    r.field("velocidadDrenado", velocidadDrenado);
    r.field("alturaFinalAgua", alturaFinalAgua);
    r.field("velocidadGiro", velocidadGiro);
    r.field("ejeRotacion", ejeRotacion);
    r.field("sonidoFaltaEnergia", sonidoFaltaEnergia);
    r.field("sonidoGirarValvula", sonidoGirarValvula);
    r.field("sonidoDrenadoAgua", sonidoDrenadoAgua);
    r.field("volumenValvula", volumenValvula);
    r.field("volumenAgua", volumenAgua);
    r.field("fuenteValvula", fuenteValvula);
    r.field("fuenteAgua", fuenteAgua);
    r.state("valvulaColocada", valvulaColocada);
    r.state("estaDrenando", estaDrenando);
    r.operation("Interactuar", &TuboPiscina::Interactuar);
}

void TuboPiscina::Interactuar() {
    MenuMochila* mochila = MenuMochila::Instancia.Get();
    if (valvulaColocada || !mochila) return;
    if (!mochila->ItemEstaEquipado(idRequerido)) {
        if (TextoMensaje::Instancia) TextoMensaje::Instancia->MostrarMensajeLocalizado(claveFaltaValvula);
        return;
    }
    // Without a run manager there is nobody to ask: the tube counts as powered.
    if (!GameManager::Instancia || GameManager::Instancia->hayElectricidad) {
        ColocarYActivar();
        return;
    }
    // No power: the valve stays in the hand.
    if (TextoMensaje::Instancia) TextoMensaje::Instancia->MostrarMensajeLocalizado(claveFaltaEnergia);
    if (fuenteValvula && sonidoFaltaEnergia) fuenteValvula->PlayOneShot(sonidoFaltaEnergia, volumenValvula);
}

void TuboPiscina::ColocarYActivar() {
    valvulaColocada = true;
    if (valvulaOculta) valvulaOculta->SetActive(true);
    if (MenuMochila::Instancia) MenuMochila::Instancia->ConsumirItemSeleccionado();
    estaDrenando = true;
    // The walls go as soon as the draining starts, not when the water is gone.
    if (murosInvisibles) murosInvisibles->SetActive(false);

    if (fuenteValvula && sonidoGirarValvula) {
        fuenteValvula->clip = sonidoGirarValvula;
        fuenteValvula->loop = true;
        fuenteValvula->volume = volumenValvula;
        fuenteValvula->Play();
    }
    // Played once over the draining; reaching the bottom stops the valve's source, not this one.
    if (fuenteAgua && sonidoDrenadoAgua) fuenteAgua->PlayOneShot(sonidoDrenadoAgua, volumenAgua);
}

void TuboPiscina::Update() {
    if (!estaDrenando || !valvulaColocada) return;
    const float dt = Time::DeltaTime();

    // 1. The valve spins about its own axis.
    if (valvulaOculta) {
        Transform& valvula = valvulaOculta->transform();
        // Multiplying on the right turns the valve in its own space, whatever its present angle.
        // At 150 degrees a second, a frame of 0.02 s adds 3 degrees.
        valvula.SetLocalRotation(valvula.LocalRotation() * Quat::AngleAxis(velocidadGiro * dt, ejeRotacion));
    }

    // 2. The water sinks; at the bottom it is gone and the valve falls silent.
    if (!planoAgua) return;
    // Measured in world height: at 0.5 a second, water that starts at 0 reaches -3 after 6
    // seconds.
    Vec3 posicion = planoAgua->Position();
    posicion.y -= velocidadDrenado * dt;
    planoAgua->SetPosition(posicion);
    // A frame's step can overshoot the final height, so the test is "at or below" and not
    // equality.
    if (posicion.y <= alturaFinalAgua) {
        estaDrenando = false;
        planoAgua->gameObject().SetActive(false);
        if (fuenteValvula) fuenteValvula->Stop();
    }
}

DESVELO_COMPONENT(TuboPiscina);

}  // namespace desvelo
