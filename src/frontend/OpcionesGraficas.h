#pragma once

#include <string_view>

#include "platform/render/PostProcessVolume.h"
#include "platform/scene/Component.h"
#include "platform/ui/Ui.h"
#include "progress/ClavesPreferencias.h"

namespace desvelo {

// The graphics settings of the game scene: the reduced effects (the retro pixelation off) and the
// lift of the dark tones. It starts with the scene, so the saved choice shows from the first frame.
class OpcionesGraficas final : public platform::Component {
  public:
    static constexpr std::string_view KEY_EFECTOS = ClavesPreferencias::KEY_EFECTOS;
    static constexpr std::string_view KEY_BRILLO = ClavesPreferencias::KEY_BRILLO;

    platform::Ref<platform::PostProcessVolume> volumenPSX;
    platform::Ref<platform::UiToggle> toggleEfectos;  // on = reduced
    platform::Ref<platform::UiSlider> sliderBrillo;   // 0..1

    void ReducirEfectosPSX(bool reducir);
    // 0 leaves the picture as drawn, 1 lifts the shadows most.
    void CambiarBrillo(float brillo);
    // The slider while it is dragged: the picture follows at once, the store is written on release.
    void MoverBrillo(float brillo);
    void SoltarBrillo();

    // The pixelation of the volume's profile, when there is one.
    platform::PixelationEffect* EfectoPixelation() const { return efectoPixelation; }
    // Not-a-number gives no lift; anything else is brought into 0..1.
    static float BrilloValido(float brillo);

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void OnApplicationPause(bool appMinimizada) override;
    void OnDestroy() override;

  private:
    void AplicarBrillo(float brillo);

    float brilloAplicado = ClavesPreferencias::BRILLO_POR_DEFECTO;
    bool brilloSinGuardar = false;  // dragged, not yet released

    platform::PixelationEffect* efectoPixelation = nullptr;  // inside volumenPSX's profile
};

}  // namespace desvelo
