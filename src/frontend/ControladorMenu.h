#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Sequence.h"
#include "platform/scene/World.h"
#include "platform/ui/UiText.h"
#include "progress/ClavesPreferencias.h"

namespace desvelo {

// The main menu: which panel is shown, the description of the chosen difficulty, and the way into the
// game: the difficulty saved, the game scene loaded behind the loading panel, entered on the continue
// button. The back key goes back a panel, and quits from the main one.
class ControladorMenu final : public platform::Component {
  public:
    static constexpr std::string_view KEY_DIFICULTAD = ClavesPreferencias::KEY_DIFICULTAD;
    static constexpr int kNivelMaximo = 3;  // extreme
    static constexpr std::string_view kEscenaJuego = "Juego";

    platform::Ref<platform::GameObject> fondoCasa;
    platform::Ref<platform::GameObject> panelPrincipal;
    platform::Ref<platform::GameObject> panelDificultad;
    platform::Ref<platform::GameObject> panelIdiomas;
    platform::Ref<platform::GameObject> panelCreditos;
    platform::Ref<platform::GameObject> panelLogros;
    platform::Ref<platform::GameObject> panelColores;
    platform::Ref<platform::UiText> textoInformacion;
    std::vector<std::string> clavesDificultad;
    platform::Ref<platform::GameObject> panelCargaUI;
    platform::Ref<platform::UiText> textoCargando;
    platform::Ref<platform::GameObject> botonContinuarNivel;
    int dificultadSeleccionada = 0;
    // The level buttons, in level order, and the tint that marks the chosen one, so a player sees
    // which level the start button plays.
    std::vector<platform::Ref<platform::GameObject>> botonesDificultad;
    platform::Color colorNivelElegido{0.55f, 0.16f, 0.12f, 1};

    void MostrarPanelDificultad();
    void SeleccionarDificultad(int nivel);
    void Jugar();
    void BotonEntrarAlNivel();
    void AbrirIdiomas();
    void AbrirLogros();
    void AbrirCreditos();
    void AbrirColores();
    void VolverAlPrincipal();
    void CerrarAplicacion();

    platform::Sequence SecuenciaCargaAsincrona();

    // From Jugar until the game scene replaces the menu.
    bool Cargando() const { return cargando; }
    const std::shared_ptr<platform::AsyncSceneLoad>& OperacionCarga() const { return operacionCarga; }

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    static void Mostrar(const platform::Ref<platform::GameObject>& objeto, bool visible);
    static bool Visible(const platform::Ref<platform::GameObject>& objeto);
    void OcultarPaneles();
    void MarcarNivelElegido();

    std::shared_ptr<platform::AsyncSceneLoad> operacionCarga;
    bool cargando = false;
    std::vector<platform::Color> coloresBotones;  // each level button's own tint, taken on first use
};

}  // namespace desvelo
