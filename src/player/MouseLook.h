#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace desvelo {

// Turns the first-person view with a finger dragged on the right half of the screen: sideways drags
// turn the body, vertical drags tilt the camera within ±90°, both smoothed toward their targets.
class MouseLook final : public platform::Component {
  public:
    float sensibilidad = 150.0f;
    float suavizado = 0.1f;
    platform::Ref<platform::Transform> cuerpoJugador;

    void SincronizarRotacionInicial();

    float RotacionX() const { return rotacionX; }

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void Update() override;

  private:
    float rotacionX = 0;
    platform::Quat rotObjetivoCamara;
    platform::Quat rotObjetivoCuerpo;
};

}  // namespace desvelo
