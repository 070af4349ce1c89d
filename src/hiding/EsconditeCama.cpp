#include "hiding/EsconditeCama.h"

#include "monster/PatrullaMonstruo.h"
#include "platform/core/Random.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiButton.h"
#include "player/MouseLook.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kVariacionPitch = 0.05f;
}  // namespace

void EsconditeCama::Reflect(Reflector& r) {
    r.field("puntoBajoCama", puntoBajoCama);
    r.field("puntoSalida", puntoSalida);
    r.field("puntoFrenteCama", puntoFrenteCama);
    r.field("jugador", jugador);
    r.field("scriptDeMovimiento", scriptDeMovimiento);
    r.field("scriptDeCamara", scriptDeCamara);
    r.field("monstruoIA", monstruoIA);
    r.field("botonMochila", botonMochila);
    r.field("botonAgacharse", botonAgacharse);
    r.field("joystickMovimiento", joystickMovimiento);
    r.field("flechaSalida", flechaSalida);
    r.field("fuenteAudio", fuenteAudio);
    r.field("sonidoInteraccion", sonidoInteraccion);
    r.field("pitchEntrar", pitchEntrar);
    r.field("pitchSalir", pitchSalir);
    r.field("volumenSonido", volumenSonido);
    r.field("luzJugador", luzJugador);
    r.field("intensidadEnCama", intensidadEnCama);
    r.state("intensidadOriginal", intensidadOriginal);
    r.state("estaEscondido", estaEscondido);
    r.operation("Interactuar", &EsconditeCama::Interactuar);
    r.operation("SalirEscondite", &EsconditeCama::SalirEscondite);
    r.operation("ForzarSalidaCompleta", &EsconditeCama::ForzarSalidaCompleta);
}

void EsconditeCama::Interactuar() {
    if (estaEscondido)
        SalirEscondite();
    else
        EntrarEscondite();
}

void EsconditeCama::EntrarEscondite() {
    // 1. Seen getting in by a monster on the chase: it hunts this bed. Otherwise hidden from it.
    if (monstruoIA) {
        if (monstruoIA->TeEstaViendo())
            monstruoIA->CazarEnEscondite(puntoFrenteCama.Get(), nullptr, true, this);
        else
            monstruoIA->AvisarQueEstaEscondido(true);
        monstruoIA->RecordarCama(*this);
    }

    // 2.
    estaEscondido = true;
    ReproducirSonido(pitchEntrar);

    // 3. A light of its own under the bed.
    if (luzJugador) {
        intensidadOriginal = luzJugador->intensity;
        luzJugador->intensity = intensidadEnCama;
    }

    // 4. Lying still: no walking, looking, crouching or backpack.
    if (scriptDeMovimiento) scriptDeMovimiento->SetEnabled(false);
    if (scriptDeCamara) scriptDeCamara->SetEnabled(false);
    if (botonMochila) botonMochila->SetActive(false);
    if (botonAgacharse) botonAgacharse->SetActive(false);
    if (joystickMovimiento) joystickMovimiento->SetActive(false);

    // 5. The exit arrow leads out of this bed, whichever bed set it up before.
    if (flechaSalida) {
        flechaSalida->SetActive(true);
        if (UiButton* boton = flechaSalida->GetComponent<UiButton>()) {
            boton->RemoveAllListeners();
            const Ref<EsconditeCama> cama(this);
            boton->AddListener([cama] {
                if (cama) cama->SalirEscondite();
            });
        }
    }

    // 6. Under the bed, looking straight out along its point.
    if (jugador && puntoBajoCama) {
        jugador->transform().SetPositionAndRotation(puntoBajoCama->Position(), puntoBajoCama->Rotation());
        if (Camera* camara = jugador->GetComponentInChildren<Camera>(true))
            if (&camara->gameObject() != jugador.Get()) camara->transform().SetLocalRotation(Quat::Identity());
        Physics::SyncTransforms();
    }
}

void EsconditeCama::ReproducirSonido(float pitchBase) {
    if (!fuenteAudio || !sonidoInteraccion) return;
    fuenteAudio->pitch = Random::Range(1 - kVariacionPitch, 1 + kVariacionPitch) * pitchBase;
    fuenteAudio->PlayOneShot(sonidoInteraccion, volumenSonido);
}

void EsconditeCama::SalirEscondite() {
    // 1. Out before the monster got here ends its hunt; out during its scare is the end.
    if (monstruoIA) monstruoIA->CancelarCazaEnEscondite();

    // 2. Out at the exit point, the capsule carried there rather than pushed through the bed.
    if (puntoSalida && jugador) {
        CharacterController* capsula = jugador->GetComponent<CharacterController>();
        const bool colisionaba = capsula && capsula->Enabled();
        if (capsula) capsula->SetEnabled(false);
        jugador->transform().SetPositionAndRotation(puntoSalida->Position(), puntoSalida->Rotation());
        Physics::SyncTransforms();
        if (colisionaba) capsula->SetEnabled(true);
    }

    // 3.
    ForzarSalidaCompleta(true);
}

void EsconditeCama::ForzarSalidaCompleta(bool reactivarMovimiento) {
    // 1.
    if (monstruoIA) {
        monstruoIA->AvisarQueEstaEscondido(false);
        monstruoIA->OlvidarCama(*this);
    }

    // 2.
    estaEscondido = false;
    if (luzJugador && intensidadOriginal > 0) luzJugador->intensity = intensidadOriginal;

    // 3. The look takes the heading the player now has, or it would turn the body back.
    if (reactivarMovimiento) {
        if (scriptDeMovimiento) scriptDeMovimiento->SetEnabled(true);
        if (scriptDeCamara) {
            scriptDeCamara->SetEnabled(true);
            if (MouseLook* mirada = scriptDeCamara->gameObject().GetComponent<MouseLook>())
                mirada->SincronizarRotacionInicial();
        }
    }

    // 4. The normal controls instead of the arrow.
    if (botonMochila) botonMochila->SetActive(true);
    if (botonAgacharse) botonAgacharse->SetActive(true);
    if (joystickMovimiento) joystickMovimiento->SetActive(true);
    if (flechaSalida) flechaSalida->SetActive(false);
}

DESVELO_COMPONENT(EsconditeCama);

}  // namespace desvelo
