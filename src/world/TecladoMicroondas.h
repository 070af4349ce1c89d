/*
 * Holds the state and entry points of a keypad whose session runs from being enabled to being
 * disabled: OnEnable saves the player's pose, moves the player and hides the controls, and
 * OnDisable puts it all back. In between, IngresarNumero and BorrarUltimo edit entradaActual and
 * VerificarCodigo compares it with the run's code. A right code closes the panel after a delay,
 * while a wrong one blocks the keys until LimpiarRestaurar runs.
 */
#pragma once

#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UiText.h"

namespace desvelo {

class Puerta;

// The microwave's keypad, on its panel: while the panel is up the player stands before the microwave
// with the normal controls gone and types; the run's safe code opens the safe.
class TecladoMicroondas final : public platform::Component {
  public:
    platform::Ref<platform::UiText> pantallaTexto;
    // Once entradaActual holds this many bytes, a further press is ignored, without a sound.
    int maxCaracteres = 4;
    platform::Ref<Puerta> puertaCajaFuerte;
    platform::Ref<platform::GameObject> microondas3D;
    platform::AudioClipRef sonidoBoton;
    platform::AudioClipRef sonidoError;
    platform::AudioClipRef sonidoExito;
    float volumenAudio = 1;
    platform::Ref<platform::GameObject> botonMochila;
    platform::Ref<platform::GameObject> botonAgacharse;
    platform::Ref<platform::GameObject> cursorPantalla;
    platform::Ref<platform::GameObject> botonSoltar;
    platform::Ref<platform::GameObject> botonLinterna;
    platform::Ref<platform::GameObject> iconoBateria;
    platform::Ref<platform::GameObject> manoDelJugador;
    platform::Ref<platform::GameObject> joystickUI;
    platform::Ref<platform::Component> scriptTouchCamara;
    platform::Ref<platform::Transform> jugadorTransform;
    platform::Ref<platform::Transform> camaraTransform;
    platform::Ref<platform::Component> scriptMovimiento;
    platform::Ref<platform::Component> scriptCamara;
    platform::Ref<platform::Transform> puntoFijoCamara;

    void IngresarNumero(const std::string& numero);
    void BorrarUltimo();
    void VerificarCodigo();
    void CerrarTeclado();

    // Set by the right code; no method here sets it back, so the keys stay dead afterwards.
    bool PuzleResuelto() const { return puzleResuelto; }
    bool BloqueadoPorError() const { return bloqueadoPorError; }
    const std::string& EntradaActual() const { return entradaActual; }

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void LimpiarPantalla();
    // Called by name through Invoke after a wrong code, and directly by CerrarTeclado so that
    // closing early leaves no block behind.
    void LimpiarRestaurar();
    void Mostrar(const std::string& texto, platform::Color color);
    void SonarBoton();

    std::string entradaActual;
    bool puzleResuelto = false;
    bool bloqueadoPorError = false;
    // Saved in OnEnable before the player is moved, and meaningful only while abierto is true.
    platform::Vec3 posOriginalJugador;
    platform::Quat rotOriginalJugador;
    platform::Quat rotOriginalCamara;
    platform::Ref<platform::AudioSource> source2D;
    bool abierto = false;  // the showing steps ran and the hiding ones are still to come
};

}  // namespace desvelo
