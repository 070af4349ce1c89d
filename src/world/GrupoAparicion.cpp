/*
 * Exposes a spawn group's settings by name through reflection; no placing happens here, since
 * ControlAleatorio reads the fields directly.
 */
#include "world/GrupoAparicion.h"

using namespace platform;

namespace desvelo {

void GrupoAparicion::Reflect(Reflector& r) {
    r.field("nombreObjeto", nombreObjeto);
    r.field("prefabObjeto", prefabObjeto);
    r.field("cantidadAColocar", cantidadAColocar);
    r.field("tamanoRequerido", tamanoRequerido);
    r.field("puntosPosibles", puntosPosibles);
}

DESVELO_COMPONENT(GrupoAparicion);

}  // namespace desvelo
