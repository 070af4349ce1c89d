#pragma once

#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Math.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Component.h"

namespace desvelo {

class PatrullaMonstruo;

// A hinged door: a room's, the exit of the house, the safe's and the clock's, a locker's. It swings at a
// constant speed between the pose it starts in and that pose turned by `anguloDeApertura` about its
// hinge; the monster walking into it throws it open, lock or no lock.
class Puerta final : public platform::Component {
  public:
    enum class Eje { X = 0, Y = 1, Z = 2 };

    float anguloDeApertura = 90;
    float velocidadJugador = 150;
    float velocidadMonstruo = 450;
    Eje ejeDeBisagra = Eje::Y;
    platform::Ref<platform::AudioSource> source;
    platform::AudioClipRef sonidoAbrir;
    float volumenAbrir = 1;
    float pitchAbrir = 1;
    platform::AudioClipRef sonidoCerrar;
    float volumenCerrar = 1;
    float pitchCerrar = 1;
    // Lock objects (each on an object of its own): the door stays shut while any of them is live.
    std::vector<platform::Ref<platform::GameObject>> candadosFisicos;
    // An electronic lock: shut to the player until the card reader has switched it off.
    bool requiereTarjeta = false;
    platform::Ref<PatrullaMonstruo> monstruo;
    std::vector<platform::Ref<platform::Transform>> waypointsNuevos;
    bool esPuertaDeSalida = false;
    bool esMueble = false;
    bool estaAbierta = false;

    // The hand button.
    void Interactuar();
    // The monster's locker hunt: wide open at once, whatever holds it.
    void ForzarAperturaPorMonstruo();
    // The keypad's and the clock's way in: opens a door that is shut or shutting, locks or not; an open
    // door stays open.
    void AbrirSiCerrada();
    // A shortcut for trying the end of a run: the escape and a swing, nothing checked.
    void TrampaDeDesarrollador();

    bool EnMovimiento() const { return enMovimiento; }
    // Some lock object listed on the door is still there.
    bool TieneCandadoPuesto() const;

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void Update() override;
    void OnTriggerStay(platform::Collider& otro) override;

  private:
    void EjecutarApertura(float nuevaVelocidad);
    void EmpezarGiro(float velocidad);
    void AbrirPasoAlMonstruo();
    void PlayDoorSound(const platform::AudioClipRef& clip, float volumen, float pitchBase);
    void AvisarPuertaDelMonstruo(float escalaVolumen = 1);
    bool CerraduraElectronicaActiva() const;
    void AvisarEscape();

    bool yaAgrego = false;
    bool enMovimiento = false;
    float velocidadActual = 0;
    platform::Quat rotacionCerrada;
    platform::Quat rotacionAbierta;
    platform::Quat rotacionDestino;
    platform::Ref<platform::BoxCollider> colisionadorSolido;
    bool escapeAvisado = false;  // the run manager has heard of the escape
};

}  // namespace desvelo

template <>
struct platform::EnumNames<desvelo::Puerta::Eje> {
    static inline const platform::EnumInfo info{{{"X", 0}, {"Y", 1}, {"Z", 2}}};
};
