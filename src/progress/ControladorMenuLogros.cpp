/*
 * Matches each achievement key with its strip on the panel and hands every assigned strip a locked
 * or unlocked flag, read afresh from the preferences on each OnEnable. Nothing is cached or
 * written here; the strips do their own colouring.
 */
#include "progress/ControladorMenuLogros.h"

#include <string_view>
#include <utility>

#include "platform/core/Preferences.h"
#include "progress/ClavesPreferencias.h"

using namespace platform;

namespace desvelo {

void ControladorMenuLogros::Reflect(Reflector& r) {
    r.field("uiLogroCualquiera", uiLogroCualquiera);
    r.field("uiLogroDificil", uiLogroDificil);
    r.field("uiLogroExtremo", uiLogroExtremo);
    r.field("uiLogroSpeedrun", uiLogroSpeedrun);
    r.field("uiLogroSinMorir", uiLogroSinMorir);
    r.field("uiLogroMuertes25", uiLogroMuertes25);
    r.field("uiLogroMuertes50", uiLogroMuertes50);
    r.field("uiLogroMuertes100", uiLogroMuertes100);
    r.operation("ActualizarPantallaLogros", &ControladorMenuLogros::ActualizarPantallaLogros);
}

void ControladorMenuLogros::OnEnable() {
    ActualizarPantallaLogros();
}

void ControladorMenuLogros::ActualizarPantallaLogros() {
    using C = ClavesPreferencias;
    // A new achievement needs a row here as well as its field and its Reflect entry, or its strip
    // is never refreshed.
    const std::pair<std::string_view, UI_Logro*> tiras[] = {
        {C::LOGRO_CUALQUIERA, uiLogroCualquiera.Get()}, {C::LOGRO_DIFICIL, uiLogroDificil.Get()},
        {C::LOGRO_EXTREMO, uiLogroExtremo.Get()},       {C::LOGRO_SPEEDRUN, uiLogroSpeedrun.Get()},
        {C::LOGRO_SIN_MORIR, uiLogroSinMorir.Get()},    {C::LOGRO_MUERTES_25, uiLogroMuertes25.Get()},
        {C::LOGRO_MUERTES_50, uiLogroMuertes50.Get()},  {C::LOGRO_MUERTES_100, uiLogroMuertes100.Get()},
    };
    for (const auto& [clave, tira] : tiras) {
        const int valor = Preferences::Global().GetInt(clave, 0);
        // An absent key reads as 0 and shows as locked, as would a stored 2. An unassigned strip
        // is skipped without stopping the rest.
        if (tira) tira->ActualizarEstado(valor == C::LOGRO_DESBLOQUEADO);
    }
}

DESVELO_COMPONENT(ControladorMenuLogros);

}  // namespace desvelo
