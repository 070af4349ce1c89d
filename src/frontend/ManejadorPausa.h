#pragma once

#include <string_view>

#include "platform/scene/Component.h"
#include "platform/ui/Ui.h"
#include "progress/ClavesPreferencias.h"

namespace desvelo {

class MouseLook;
class PatrullaMonstruo;

// The pause panel of the game scene and the player's settings on it: the look sensitivity, the music
// mute and the captions, saved at once and applied again whenever a game scene starts. From the panel
// the player resumes or, after a confirmation, leaves for the menu. The game pauses itself when the
// application goes to the background.
class ManejadorPausa final : public platform::Component {
  public:
    static constexpr std::string_view KEY_SENSIBILIDAD = ClavesPreferencias::KEY_SENSIBILIDAD;
    static constexpr std::string_view KEY_MUTE = ClavesPreferencias::KEY_MUTE;
    static constexpr std::string_view KEY_SUBTITULOS = ClavesPreferencias::KEY_SUBTITULOS;

    platform::Ref<platform::GameObject> panelPausa;
    platform::Ref<platform::GameObject> panelConfirmacion;
    platform::Ref<platform::UiToggle> toggleMusica;  // on = muted
    platform::Ref<platform::UiSlider> sliderSensibilidad;
    platform::Ref<MouseLook> mouseLook;
    platform::Ref<PatrullaMonstruo> monstruo;
    // Beside the slider: the sensitivity as a figure.
    platform::Ref<platform::UiText> textoSensibilidad;
    platform::Ref<platform::UiToggle> toggleSubtitulos;  // on = captions shown
    // The slider's range; a stored value outside it is brought into it.
    float sensibilidadMinima = 30;
    float sensibilidadMaxima = 400;

    void PausarJuego();
    void ReanudarJuego();
    void CambiarSensibilidad(float valor);
    void AplicarSensibilidad(float valor);
    // The slider while it is dragged: the view follows at once, the store is written on release.
    void MoverSensibilidad(float valor);
    void SoltarSensibilidad();
    void ControlarMusica(bool quitarMusica);
    void CambiarSubtitulos(bool mostrar);
    void BotonSalir();
    void CancelarSalida();
    void ConfirmarSalida();

    // Whether either panel is up, each by its own flag (the panels are hidden one at a time).
    bool PanelPausaVisible() const;
    bool PanelConfirmacionVisible() const;
    // The value the slider's range and a broken store allow: not-a-number gives the default.
    float SensibilidadValida(float valor) const;

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void OnApplicationPause(bool appMinimizada) override;
    void OnDestroy() override;

  private:
    void AplicarMuteMusica(bool quitarMusica);
    void MostrarSensibilidad(float valor);

    float sensibilidadAplicada = ClavesPreferencias::SENSIBILIDAD_POR_DEFECTO;
    bool sensibilidadSinGuardar = false;  // dragged, not yet released
    bool saliendo = false;                // the menu is on its way
};

}  // namespace desvelo
