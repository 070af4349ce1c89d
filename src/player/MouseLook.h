#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace desvelo {

using namespace platform;

// Turns the first-person view with a finger dragged on the right half of the screen: sideways drags
// turn the body, vertical drags tilt the camera within ±90°, both smoothed toward their targets.
class MouseLook final : public Component {
  public:
    float sensibilidad = 150.0f;
    float suavizado = 0.1f;
    Ref<Transform> cuerpoJugador;

    void SincronizarRotacionInicial();

    float RotacionX() const { return rotacionX; }

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

  private:
    float rotacionX = 0;
    Quat rotObjetivoCamara;
    Quat rotObjetivoCuerpo;
};

}  // namespace desvelo
