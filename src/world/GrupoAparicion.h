#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "world/PuntoAparicion.h"

namespace desvelo {

// One kind of object to scatter at the start of a run: the template cloned for each copy, how many
// copies, the size class they need and, when the group has its own, the points kept for it. It only
// holds data: ControlAleatorio reads it, in the order of its list. Switched off, the group places
// nothing.
class GrupoAparicion final : public platform::Component {
  public:
    std::string nombreObjeto;  // for the level designer and the log
    platform::Ref<platform::GameObject> prefabObjeto;
    int cantidadAColocar = 1;
    PuntoAparicion::CategoriaTamano tamanoRequerido = PuntoAparicion::CategoriaTamano::Pequeno;
    // Empty: the shared pool. Otherwise only these, even when none of them can be used.
    std::vector<platform::Ref<PuntoAparicion>> puntosPosibles;

    void Reflect(platform::Reflector& r) override;
};

}  // namespace desvelo
