/*
 * Runs the menu as a main panel with others opened from it, and hands over to the game scene. The
 * operations registered in Reflect show and hide panels. The chosen level passes from
 * SeleccionarDificultad to Jugar, which stores it and starts the loading sequence. From then on
 * cargando turns away panel changes and a second start; nothing here clears it. The sequence holds
 * the load in operacionCarga, and BotonEntrarAlNivel releases it.
 */
#include "frontend/ControladorMenu.h"

#include <algorithm>

#include "localisation/ManejadorIdiomas.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Preferences.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiImage.h"

using namespace platform;

namespace desvelo {

void ControladorMenu::Reflect(Reflector& r) {
    r.field("fondoCasa", fondoCasa);
    r.field("panelPrincipal", panelPrincipal);
    r.field("panelDificultad", panelDificultad);
    r.field("panelIdiomas", panelIdiomas);
    r.field("panelCreditos", panelCreditos);
    r.field("panelLogros", panelLogros);
    r.field("panelColores", panelColores);
    r.field("textoInformacion", textoInformacion);
    r.field("clavesDificultad", clavesDificultad);
    r.field("panelCargaUI", panelCargaUI);
    r.field("textoCargando", textoCargando);
    r.field("botonContinuarNivel", botonContinuarNivel);
    r.field("botonesDificultad", botonesDificultad);
    r.field("colorNivelElegido", colorNivelElegido);
    r.state("dificultadSeleccionada", dificultadSeleccionada);
    r.state("cargando", cargando);
    // Readable only: the setter drops what it is given. It reads 0 until the sequence has created
    // the load.
    r.property<float>(
        "progresoCarga", [this] { return operacionCarga ? operacionCarga->Progress() : 0.0f; },
        [](float) {});
    r.operation("MostrarPanelDificultad", &ControladorMenu::MostrarPanelDificultad);
    r.operation("SeleccionarDificultad", &ControladorMenu::SeleccionarDificultad);
    r.operation("Jugar", &ControladorMenu::Jugar);
    r.operation("BotonEntrarAlNivel", &ControladorMenu::BotonEntrarAlNivel);
    r.operation("AbrirIdiomas", &ControladorMenu::AbrirIdiomas);
    r.operation("AbrirLogros", &ControladorMenu::AbrirLogros);
    r.operation("AbrirCreditos", &ControladorMenu::AbrirCreditos);
    r.operation("AbrirColores", &ControladorMenu::AbrirColores);
    r.operation("VolverAlPrincipal", &ControladorMenu::VolverAlPrincipal);
    r.operation("CerrarAplicacion", &ControladorMenu::CerrarAplicacion);
}

void ControladorMenu::Awake() {
    // A run left paused (or in the middle of a day change) must not freeze or silence the menu.
    Time::SetTimeScale(1);
    AudioListener::LiftAllPauses();
}

void ControladorMenu::Start() {
    // The menu always opens on its main panel, whatever the scene left shown.
    Mostrar(panelCargaUI, false);
    // OcultarPaneles leaves the loading panel out, so that one has to be hidden separately, just
    // above.
    VolverAlPrincipal();
}

// An unset reference is passed over, so callers need no check for a panel the scene lacks.
void ControladorMenu::Mostrar(const Ref<GameObject>& objeto, bool visible) {
    if (objeto) objeto->SetActive(visible);
}

bool ControladorMenu::Visible(const Ref<GameObject>& objeto) {
    return objeto && objeto->ActiveInHierarchy();
}

void ControladorMenu::OcultarPaneles() {
    Mostrar(panelPrincipal, false);
    Mostrar(panelDificultad, false);
    Mostrar(panelIdiomas, false);
    Mostrar(panelCreditos, false);
    Mostrar(panelLogros, false);
    Mostrar(panelColores, false);
}

void ControladorMenu::MostrarPanelDificultad() {
    if (cargando) return;
    Mostrar(panelPrincipal, false);
    Mostrar(panelDificultad, true);
    // Each opening starts again from level 0, which also fills in the description and the button
    // tints.
    SeleccionarDificultad(0);
}

void ControladorMenu::SeleccionarDificultad(int nivel) {
    // Kept before the range check, so a level without a description can still be chosen. With four
    // buttons and four keys, 7 tints no button and leaves the previous text, and Jugar then stores
    // 3.
    dificultadSeleccionada = nivel;
    MarcarNivelElegido();
    if (nivel < 0 || nivel >= static_cast<int>(clavesDificultad.size())) return;
    if (!ManejadorIdiomas::Instancia || !textoInformacion) return;
    textoInformacion->text = ManejadorIdiomas::Instancia->ObtenerTexto(clavesDificultad[static_cast<std::size_t>(nivel)]);
}

void ControladorMenu::MarcarNivelElegido() {
    // The buttons' own tints must be taken before the loop below first paints one, or the chosen
    // colour would be remembered as a button's own. A missing button or image still adds a white
    // entry, so that index i means the same button in both lists.
    if (coloresBotones.size() != botonesDificultad.size()) {
        coloresBotones.clear();
        for (const auto& boton : botonesDificultad) {
            const UiImage* imagen = boton ? boton->GetComponent<UiImage>() : nullptr;
            coloresBotones.push_back(imagen ? imagen->color : Color::White());
        }
    }
    // Every button is repainted, not just the chosen one: this is how the button chosen before
    // gets its own tint back.
    for (std::size_t i = 0; i < botonesDificultad.size(); ++i) {
        if (!botonesDificultad[i]) continue;
        if (auto* imagen = botonesDificultad[i]->GetComponent<UiImage>())
            imagen->color = static_cast<int>(i) == dificultadSeleccionada ? colorNivelElegido : coloresBotones[i];
    }
}

void ControladorMenu::Jugar() {
    if (cargando) return;  // one load at a time: a second press would start a second one
    // A level outside easy..extreme (a scene binding gone wrong) plays the nearest one: the run reads
    // any other stored value as the built-in defaults, which no button offers.
    const int nivel = std::clamp(dificultadSeleccionada, 0, kNivelMaximo);
    Preferences::Global().SetInt(KEY_DIFICULTAD, nivel);
    Preferences::Global().Save();
    // Raised before the sequence starts, so the guards already hold during its opening half
    // second, when there is no load yet.
    cargando = true;
    StartSequence(SecuenciaCargaAsincrona());
}

Sequence ControladorMenu::SecuenciaCargaAsincrona() {
    // 1.
    Mostrar(fondoCasa, false);
    Mostrar(panelPrincipal, false);
    Mostrar(panelDificultad, false);
    Mostrar(panelColores, false);
    Mostrar(panelCargaUI, true);
    Mostrar(botonContinuarNivel, false);
    if (textoCargando) textoCargando->gameObject().SetActive(true);

    // 2-3. Held from the call that starts it: no frame may activate it before the continue button.
    co_await WaitSeconds(0.5f);
    operacionCarga = Scenes::LoadAsync(kEscenaJuego);
    operacionCarga->SetAllowSceneActivation(false);

    // 4. A held load stops at 0.9; without a continue button to press, it goes on by itself.
    while (!operacionCarga->IsDone()) {
        // While the load is held this branch runs again each frame and sets the same state, until
        // the button lets the load finish and IsDone ends the loop.
        if (operacionCarga->Progress() >= 0.9f) {
            if (botonContinuarNivel) {
                if (textoCargando) textoCargando->gameObject().SetActive(false);
                Mostrar(botonContinuarNivel, true);
            } else {
                operacionCarga->SetAllowSceneActivation(true);
            }
        }
        // Gives the frame back between checks; without it the loop would spin inside one frame,
        // and no press could be handled.
        co_await NextFrame();
    }
}

void ControladorMenu::BotonEntrarAlNivel() {
    // Only lifts the hold; the sequence sees the load finish by itself. Before the load exists a
    // call does nothing.
    if (operacionCarga) operacionCarga->SetAllowSceneActivation(true);
}

void ControladorMenu::AbrirIdiomas() {
    if (cargando) return;
    Mostrar(panelPrincipal, false);
    Mostrar(panelIdiomas, true);
}

void ControladorMenu::AbrirLogros() {
    if (cargando) return;
    Mostrar(panelPrincipal, false);
    Mostrar(panelLogros, true);
}

void ControladorMenu::AbrirCreditos() {
    if (cargando) return;
    Mostrar(panelPrincipal, false);
    Mostrar(panelCreditos, true);
}

void ControladorMenu::AbrirColores() {
    // Without a colour panel the main one stays up, instead of being hidden with nothing to
    // replace it.
    if (cargando || !panelColores) return;
    Mostrar(panelPrincipal, false);
    Mostrar(panelColores, true);
}

void ControladorMenu::VolverAlPrincipal() {
    // During a load this would bring the main panel back alongside the loading panel.
    if (cargando) return;
    OcultarPaneles();
    Mostrar(panelPrincipal, true);
}

void ControladorMenu::CerrarAplicacion() {
    Application::Quit();
}

// If the scene has no main panel, Visible is false for it, so the key returns to the main panel
// and never quits.
void ControladorMenu::Update() {
    if (!Input::GetKeyDown("Escape")) return;
    // 1. Nothing goes back from the loading panel, nor while a load is under way without one.
    if (cargando || Visible(panelCargaUI)) return;
    // 2-3.
    if (Visible(panelPrincipal))
        CerrarAplicacion();
    else
        VolverAlPrincipal();
}

DESVELO_COMPONENT(ControladorMenu);

}  // namespace desvelo
