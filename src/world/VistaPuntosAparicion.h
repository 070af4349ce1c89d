#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "world/PuntoAparicion.h"

namespace desvelo {

// A debug aid for the level designer: a key (F3) shows and hides a marker on every spawn point of the
// scene, a translucent cube tinted by the point's size class (small blue, medium yellow, large red)
// inside a green wire cube, with a blue stick along the point's forward axis. The markers follow the
// points (a drawer's slides) and never block the hand's ray: they have no colliders.
class VistaPuntosAparicion final : public platform::Component {
  public:
    std::string tecla = "F3";
    bool visible = false;

    void Alternar();

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void Update() override;

  private:
    struct Marca {
        platform::Ref<PuntoAparicion> punto;
        platform::Ref<platform::GameObject> marca;
    };
    void Mostrar(bool mostrar);
    void Construir();
    void Seguir();

    std::vector<Marca> marcas;
};

}  // namespace desvelo
