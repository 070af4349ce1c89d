/*
 * Switches a strip between its unlocked colours and the ones it had at first. The original colours
 * are captured once, before the first recolouring, and every later return to locked draws on that
 * copy.
 */
#include "progress/UI_Logro.h"

#include "platform/scene/GameObject.h"

using namespace platform;

namespace desvelo {

void UI_Logro::Reflect(Reflector& r) {
    r.field("imagenFondo", imagenFondo);
    r.field("textoTitulo", textoTitulo);
    r.field("textoRequisito", textoRequisito);
    r.field("colorFondoDesbloqueado", colorFondoDesbloqueado);
    r.field("colorTextoDesbloqueado", colorTextoDesbloqueado);
    r.state("colorFondoPredeterminado", colorFondoPredeterminado);
    r.state("colorTituloPredeterminado", colorTituloPredeterminado);
    r.state("colorRequisitoPredeterminado", colorRequisitoPredeterminado);
    r.state("coloresGuardados", coloresGuardados);
    r.operation("ActualizarEstado", &UI_Logro::ActualizarEstado);
    r.operation("GuardarColoresPredeterminados", &UI_Logro::GuardarColoresPredeterminados);
}

void UI_Logro::GuardarColoresPredeterminados() {
    // A second capture after an unlock would store the unlocked colours as the originals, and the
    // strip could no longer go back. The parts should therefore be assigned before the first call.
    if (coloresGuardados) return;
    if (imagenFondo) colorFondoPredeterminado = imagenFondo->color;
    if (textoTitulo) colorTituloPredeterminado = textoTitulo->color;
    if (textoRequisito) colorRequisitoPredeterminado = textoRequisito->color;
    coloresGuardados = true;
}

void UI_Logro::ActualizarEstado(bool estaDesbloqueado) {
    // Must stay ahead of the colour writes, since the very first call may already be an unlock.
    GuardarColoresPredeterminados();
    if (estaDesbloqueado) {
        if (imagenFondo) imagenFondo->color = colorFondoDesbloqueado;
        if (textoTitulo) textoTitulo->color = colorTextoDesbloqueado;
        if (textoRequisito) textoRequisito->color = colorTextoDesbloqueado;
    } else {
        if (imagenFondo) imagenFondo->color = colorFondoPredeterminado;
        if (textoTitulo) textoTitulo->color = colorTituloPredeterminado;
        // Unlocked, both texts share one colour; locked, each returns to its own.
        if (textoRequisito) textoRequisito->color = colorRequisitoPredeterminado;
    }
}

DESVELO_COMPONENT(UI_Logro);

}  // namespace desvelo
