/*
 * Moves the player each frame from joystick or axis input, then applies the fall as a second move.
 * Crouching flips a flag at once, which picks the speed and the icon, while Update eases the
 * capsule towards the matching height. Standing up can be put off until the taller capsule fits,
 * so EstaAgachado may still be true after a toggle.
 */
#pragma once

#include <string>

#include "platform/audio/Audio.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"
#include "platform/ui/Ui.h"

namespace desvelo {

// Walks the player's character capsule along the body's own axes, with gravity, crouching and a
// head bob. Turning is the look controller's job.
class JugadorMovimiento final : public platform::Component {
  public:
    platform::Ref<platform::CharacterController> controller;
    float velocidadCaminar = 5.0f;
    float velocidadAgachado = 2.5f;
    // Times the frame time, clamped to 0..1, this is the share of the remaining gap closed per
    // frame: 10 at 0.02 s closes a fifth.
    float suavizadoMovimiento = 10.0f;
    platform::Ref<platform::AudioSource> sourceJugador3D;
    platform::AudioClipRef sonidoAgacharse;
    float volumenAgacharse = 1.0f;
    float pitchAgacharse = 1.0f;
    platform::AudioClipRef sonidoLevantarse;
    float volumenLevantarse = 1.0f;
    float pitchLevantarse = 1.0f;
    float gravedad = -19.62f;
    platform::Ref<platform::Transform> checkSuelo;
    float distanciaSuelo = 0.4f;
    platform::LayerMask mascaraSuelo;
    platform::Ref<platform::Camera> camaraJugador;
    float alturaNormal = 2.0f;
    float alturaAgachado = 1.2f;
    // Eases the capsule's height and also the camera's return once the head bob stops.
    float suavizadoAltura = 8.0f;
    platform::Ref<platform::UiImage> iconoBotonCrouch;
    // Shown while standing: the icon stands for what the next press does, not for the current
    // stance.
    std::string imagenParaAgacharse;
    std::string imagenParaLevantarse;
    float frecuenciaBob = 5.0f;
    float amplitudBob = 0.05f;
    platform::Ref<platform::VirtualJoystick> joystick;
    // While true the fall speed is held at 0, and off the ground the movement input is dropped
    // too.
    bool enEscalera = false;

    void ToggleCrouch();
    // Stands the player up at once, without the headroom test or the easing.
    void ReiniciarJugadorParaNuevoDia();

    bool EstaAgachado() const { return estaAgachado; }
    bool TocaSuelo() const { return tocaSuelo; }
    platform::Vec3 VelocidadCaida() const { return velocidadCaida; }
    platform::Vec3 InputSuave() const { return inputSuave; }

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void PlayMovimientoSound(const platform::AudioClipRef& clip, float volumen, float pitchBase);
    void MostrarIconoCrouch();
    void BalanceoDeCabeza(float dt);
    void FijarAlturaCamara(float y);
    void Levantarse();
    // Also true when there is no usable capsule or physics world, so their absence never blocks
    // standing.
    bool CabeDePie() const;

    float velocidadActual = 0;
    platform::Vec3 velocidadCaida;
    bool tocaSuelo = false;
    bool estaAgachado = false;
    bool esperandoParaLevantarse = false;  // asked to stand while something low is overhead
    float contadorBob = 0;
    float posOriginalCamaraY = 0;
    platform::Vec3 inputSuave;
    platform::Vec3 movimientoDeseado;
};

}  // namespace desvelo
