#pragma once

#include "platform/audio/Audio.h"
#include "platform/render/Light.h"
#include "platform/scene/Component.h"

namespace desvelo {

class PatrullaMonstruo;

// A bed the player slides under with the hand button and leaves by the on-screen exit arrow. Under it
// the player is hidden from the monster, unless the monster was chasing and saw the player get in: then
// it hunts the bed.
class EsconditeCama final : public platform::Component {
  public:
    platform::Ref<platform::Transform> puntoBajoCama;
    platform::Ref<platform::Transform> puntoSalida;
    platform::Ref<platform::Transform> puntoFrenteCama;
    platform::Ref<platform::GameObject> jugador;
    platform::Ref<platform::Component> scriptDeMovimiento;
    platform::Ref<platform::Component> scriptDeCamara;
    platform::Ref<PatrullaMonstruo> monstruoIA;
    platform::Ref<platform::GameObject> botonMochila;
    platform::Ref<platform::GameObject> botonAgacharse;
    platform::Ref<platform::GameObject> joystickMovimiento;
    platform::Ref<platform::GameObject> flechaSalida;
    platform::Ref<platform::AudioSource> fuenteAudio;
    platform::AudioClipRef sonidoInteraccion;
    float pitchEntrar = 0.9f;
    float pitchSalir = 1.2f;  // leaving is silent: kept for the scene's sake
    float volumenSonido = 1;
    platform::Ref<platform::Light> luzJugador;
    float intensidadEnCama = 4;

    // The hand button: in if the player is out, out if in.
    void Interactuar();
    // Out from under the bed to the exit point; the exit arrow's press.
    void SalirEscondite();
    // Undoes the hiding where the player lies; with `reactivarMovimiento` the player may walk and look
    // again (a capture and a new day give the controls back themselves).
    void ForzarSalidaCompleta(bool reactivarMovimiento);

    bool EstaEscondido() const { return estaEscondido; }

    void Reflect(platform::Reflector& r) override;

  private:
    void EntrarEscondite();
    void ReproducirSonido(float pitchBase);

    float intensidadOriginal = 0;
    bool estaEscondido = false;
};

}  // namespace desvelo
