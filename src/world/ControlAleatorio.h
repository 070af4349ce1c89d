#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "world/GrupoAparicion.h"
#include "world/PuntoAparicion.h"

namespace desvelo {

// Scatters the items over the house when the game scene starts: each group's template is cloned the
// number of times it asks for, onto free points, large enough, drawn at random from the group's own
// points or from the shared pool.
class ControlAleatorio final : public platform::Component {
  public:
    std::vector<platform::Ref<PuntoAparicion>> puntosComunesGlobales;  // the designer's note asks for 15+
    std::vector<platform::Ref<GrupoAparicion>> listaDePuzzles;         // in processing order

    void GenerarPartida();

    void Reflect(platform::Reflector& r) override;
    void Start() override;

  private:
    void Colocar(platform::GameObject& prefab, PuntoAparicion& punto);
};

}  // namespace desvelo
