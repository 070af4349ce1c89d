#include "frontend/ManejadorPausa.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "monster/PatrullaMonstruo.h"
#include "platform/audio/Audio.h"
#include "platform/core/Math.h"
#include "platform/core/Preferences.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "player/MouseLook.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr std::string_view kEscenaMenu = "Menu_Principal";
}

void ManejadorPausa::Reflect(Reflector& r) {
    r.field("panelPausa", panelPausa);
    r.field("panelConfirmacion", panelConfirmacion);
    r.field("toggleMusica", toggleMusica);
    r.field("sliderSensibilidad", sliderSensibilidad);
    r.field("mouseLook", mouseLook);
    r.field("monstruo", monstruo);
    r.field("textoSensibilidad", textoSensibilidad);
    r.field("toggleSubtitulos", toggleSubtitulos);
    r.field("sensibilidadMinima", sensibilidadMinima);
    r.field("sensibilidadMaxima", sensibilidadMaxima);
    r.state("sensibilidadAplicada", sensibilidadAplicada);
    r.state("sensibilidadSinGuardar", sensibilidadSinGuardar);
    r.operation("PausarJuego", &ManejadorPausa::PausarJuego);
    r.operation("ReanudarJuego", &ManejadorPausa::ReanudarJuego);
    r.operation("CambiarSensibilidad", &ManejadorPausa::CambiarSensibilidad);
    r.operation("AplicarSensibilidad", &ManejadorPausa::AplicarSensibilidad);
    r.operation("MoverSensibilidad", &ManejadorPausa::MoverSensibilidad);
    r.operation("SoltarSensibilidad", &ManejadorPausa::SoltarSensibilidad);
    r.operation("ControlarMusica", &ManejadorPausa::ControlarMusica);
    r.operation("CambiarSubtitulos", &ManejadorPausa::CambiarSubtitulos);
    r.operation("BotonSalir", &ManejadorPausa::BotonSalir);
    r.operation("CancelarSalida", &ManejadorPausa::CancelarSalida);
    r.operation("ConfirmarSalida", &ManejadorPausa::ConfirmarSalida);
}

void ManejadorPausa::Start() {
    Preferences& prefs = Preferences::Global();
    // A game scene opens playing, whatever the scene left shown.
    if (panelPausa) panelPausa->SetActive(false);
    if (panelConfirmacion) panelConfirmacion->SetActive(false);

    // 1. The sensitivity, into the look and onto the slider, without a word to the slider's listeners.
    const float guardada = prefs.HasKey(KEY_SENSIBILIDAD)
                               ? prefs.GetFloat(KEY_SENSIBILIDAD)
                               : ClavesPreferencias::SENSIBILIDAD_POR_DEFECTO;
    const float sensibilidad = SensibilidadValida(guardada);
    AplicarSensibilidad(sensibilidad);
    if (sliderSensibilidad) {
        sliderSensibilidad->minValue = sensibilidadMinima;
        sliderSensibilidad->maxValue = sensibilidadMaxima;
        sliderSensibilidad->SetValueWithoutNotify(sensibilidad);
    }

    // 2. The music mute.
    const bool silenciada = prefs.HasKey(KEY_MUTE) && prefs.GetInt(KEY_MUTE) == 1;
    if (toggleMusica) toggleMusica->SetIsOnWithoutNotify(silenciada);
    AplicarMuteMusica(silenciada);

    // 3. The captions: their display reads the store itself; the switch only shows it.
    const bool subtitulos = prefs.GetInt(KEY_SUBTITULOS, ClavesPreferencias::SUBTITULOS_POR_DEFECTO) == 1;
    if (toggleSubtitulos) toggleSubtitulos->SetIsOnWithoutNotify(subtitulos);
}

void ManejadorPausa::PausarJuego() {
    if (panelPausa) panelPausa->SetActive(true);
    Time::SetTimeScale(0);
    // The menu's own pause: the day change's pause is left as it is.
    AudioListener::SetMenuPause(true);
}

void ManejadorPausa::ReanudarJuego() {
    SoltarSensibilidad();
    if (panelPausa) panelPausa->SetActive(false);
    if (panelConfirmacion) panelConfirmacion->SetActive(false);
    Time::SetTimeScale(1);
    AudioListener::SetMenuPause(false);
}

float ManejadorPausa::SensibilidadValida(float valor) const {
    const float minima = std::min(sensibilidadMinima, sensibilidadMaxima);
    const float maxima = std::max(sensibilidadMinima, sensibilidadMaxima);
    if (!std::isfinite(valor)) valor = ClavesPreferencias::SENSIBILIDAD_POR_DEFECTO;
    return Mathf::Clamp(valor, minima, maxima);
}

void ManejadorPausa::CambiarSensibilidad(float valor) {
    valor = SensibilidadValida(valor);
    AplicarSensibilidad(valor);
    Preferences::Global().SetFloat(KEY_SENSIBILIDAD, valor);
    Preferences::Global().Save();
    sensibilidadSinGuardar = false;
}

void ManejadorPausa::AplicarSensibilidad(float valor) {
    valor = SensibilidadValida(valor);
    sensibilidadAplicada = valor;
    if (mouseLook) mouseLook->sensibilidad = valor;
    MostrarSensibilidad(valor);
}

void ManejadorPausa::MoverSensibilidad(float valor) {
    AplicarSensibilidad(valor);
    sensibilidadSinGuardar = true;
}

// The release of the slider, and every way off the panel: a drag never goes unsaved.
void ManejadorPausa::SoltarSensibilidad() {
    if (!sensibilidadSinGuardar) return;
    CambiarSensibilidad(sensibilidadAplicada);
}

void ManejadorPausa::MostrarSensibilidad(float valor) {
    if (textoSensibilidad) textoSensibilidad->text = std::to_string(static_cast<int>(std::lround(valor)));
}

void ManejadorPausa::ControlarMusica(bool quitarMusica) {
    Preferences::Global().SetInt(KEY_MUTE, quitarMusica ? 1 : 0);
    Preferences::Global().Save();
    AplicarMuteMusica(quitarMusica);
}

// The monster's two music sources and the run manager's background music; never an effect.
void ManejadorPausa::AplicarMuteMusica(bool quitarMusica) {
    if (monstruo) monstruo->SetMuteMusica(quitarMusica);
    if (GameManager* partida = GameManager::Instancia.Get(); partida && partida->musicaFondo)
        partida->musicaFondo->mute = quitarMusica;
}

void ManejadorPausa::CambiarSubtitulos(bool mostrar) {
    Preferences::Global().SetInt(KEY_SUBTITULOS, mostrar ? 1 : 0);
    Preferences::Global().Save();
}

void ManejadorPausa::BotonSalir() {
    SoltarSensibilidad();
    if (panelPausa) panelPausa->SetActive(false);
    if (panelConfirmacion) panelConfirmacion->SetActive(true);
}

void ManejadorPausa::CancelarSalida() {
    if (panelConfirmacion) panelConfirmacion->SetActive(false);
    if (panelPausa) panelPausa->SetActive(true);
}

// Neither a victory nor a game over: nothing is counted. The menu must not open frozen or silent, the
// day change's pause included.
void ManejadorPausa::ConfirmarSalida() {
    if (saliendo) return;
    saliendo = true;
    SoltarSensibilidad();
    Time::SetTimeScale(1);
    AudioListener::LiftAllPauses();
    Scenes::Load(kEscenaMenu);
}

bool ManejadorPausa::PanelPausaVisible() const {
    return panelPausa && panelPausa->ActiveSelf();
}

bool ManejadorPausa::PanelConfirmacionVisible() const {
    return panelConfirmacion && panelConfirmacion->ActiveSelf();
}

// Coming back changes nothing: the player resumes by hand.
void ManejadorPausa::OnApplicationPause(bool appMinimizada) {
    if (!appMinimizada) return;
    SoltarSensibilidad();  // the phone may end the game while it is away
    if (saliendo) return;
    if (!PanelPausaVisible() && !PanelConfirmacionVisible()) PausarJuego();
}

void ManejadorPausa::OnDestroy() {
    SoltarSensibilidad();
}

DESVELO_COMPONENT(ManejadorPausa);

}  // namespace desvelo
