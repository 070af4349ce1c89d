#include "world/PuntoAparicion.h"

using namespace platform;

namespace platform {

const EnumInfo EnumNames<desvelo::PuntoAparicion::TipoPunto>::info{{
    {"Normal", 0},
    {"DentroDeCaja", 1},
}};
const EnumInfo EnumNames<desvelo::PuntoAparicion::CategoriaTamano>::info{{
    {"Pequeno", 0},
    {"Mediano", 1},
    {"Grande", 2},
}};

}  // namespace platform

namespace desvelo {

void PuntoAparicion::Reflect(Reflector& r) {
    r.field("tipo", tipo);
    r.field("tamanoMaximoSoportado", tamanoMaximoSoportado);
    // Set by the placement as it goes; a scene may set it to keep a point out of use.
    r.field("estaOcupado", estaOcupado);
    r.field("mantenerEstatico", mantenerEstatico);
}

DESVELO_COMPONENT(PuntoAparicion);

}  // namespace desvelo
