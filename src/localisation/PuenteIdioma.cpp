/*
 * Looks up the manager at each press instead of keeping a reference, and does nothing when there
 * is none.
 */
#include "localisation/PuenteIdioma.h"

#include "localisation/ManejadorIdiomas.h"

using namespace platform;

namespace desvelo {

void PuenteIdioma::Reflect(Reflector& r) {
    r.operation("BotonSeleccionarIdioma", &PuenteIdioma::BotonSeleccionarIdioma);
}

void PuenteIdioma::BotonSeleccionarIdioma(int indice) {
    if (ManejadorIdiomas::Instancia) ManejadorIdiomas::Instancia->CambiarIdioma(indice);
}

DESVELO_COMPONENT(PuenteIdioma);

}  // namespace desvelo
