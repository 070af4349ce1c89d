#include "frontend/OpcionesGraficas.h"

#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Preferences.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace desvelo {

void OpcionesGraficas::Reflect(Reflector& r) {
    r.field("volumenPSX", volumenPSX);
    r.field("toggleEfectos", toggleEfectos);
    r.field("sliderBrillo", sliderBrillo);
    r.operation("ReducirEfectosPSX", &OpcionesGraficas::ReducirEfectosPSX);
    r.operation("CambiarBrillo", &OpcionesGraficas::CambiarBrillo);
    r.operation("MoverBrillo", &OpcionesGraficas::MoverBrillo);
    r.operation("SoltarBrillo", &OpcionesGraficas::SoltarBrillo);
    r.state("brilloAplicado", brilloAplicado);
}

void OpcionesGraficas::Start() {
    Preferences& prefs = Preferences::Global();

    // 1. The pixelation, looked up in the volume's profile.
    efectoPixelation = volumenPSX ? volumenPSX->profile.TryGet<PixelationEffect>() : nullptr;

    // 2. The saved choice onto the switch, without a word to its listeners.
    const bool reducidos = prefs.GetInt(KEY_EFECTOS, ClavesPreferencias::EFECTOS_POR_DEFECTO) == 1;
    if (toggleEfectos) toggleEfectos->SetIsOnWithoutNotify(reducidos);

    // 3. Only the pixelation is switched; dithering, fog and the screen's glass keep the scene's values.
    if (efectoPixelation) efectoPixelation->active = !reducidos;

    // The brightness the same way.
    const float brillo =
        BrilloValido(prefs.HasKey(KEY_BRILLO) ? prefs.GetFloat(KEY_BRILLO) : ClavesPreferencias::BRILLO_POR_DEFECTO);
    if (sliderBrillo) {
        sliderBrillo->minValue = 0;
        sliderBrillo->maxValue = 1;
        sliderBrillo->SetValueWithoutNotify(brillo);
    }
    AplicarBrillo(brillo);
}

void OpcionesGraficas::ReducirEfectosPSX(bool reducir) {
    Preferences::Global().SetInt(KEY_EFECTOS, reducir ? 1 : 0);
    Preferences::Global().Save();
    if (efectoPixelation) efectoPixelation->active = !reducir;
}

float OpcionesGraficas::BrilloValido(float brillo) {
    return std::isfinite(brillo) ? Mathf::Clamp01(brillo) : ClavesPreferencias::BRILLO_POR_DEFECTO;
}

void OpcionesGraficas::CambiarBrillo(float brillo) {
    brillo = BrilloValido(brillo);
    Preferences::Global().SetFloat(KEY_BRILLO, brillo);
    Preferences::Global().Save();
    AplicarBrillo(brillo);
    brilloSinGuardar = false;
}

void OpcionesGraficas::MoverBrillo(float brillo) {
    AplicarBrillo(BrilloValido(brillo));
    brilloSinGuardar = true;
}

// The release of the slider, the trip to the background and the end of the scene: a drag never goes
// unsaved.
void OpcionesGraficas::SoltarBrillo() {
    if (brilloSinGuardar) CambiarBrillo(brilloAplicado);
}

void OpcionesGraficas::OnApplicationPause(bool appMinimizada) {
    if (appMinimizada) SoltarBrillo();
}

void OpcionesGraficas::OnDestroy() {
    SoltarBrillo();
}

void OpcionesGraficas::AplicarBrillo(float brillo) {
    brilloAplicado = brillo;
    if (!volumenPSX) return;
    if (BrightnessEffect* efecto = volumenPSX->profile.TryGet<BrightnessEffect>()) efecto->lift = brillo;
}

DESVELO_COMPONENT(OpcionesGraficas);

}  // namespace desvelo
