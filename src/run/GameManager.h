#pragma once

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/Component.h"
#include "platform/ui/Ui.h"

namespace desvelo {

class JugadorMovimiento;
class PatrullaMonstruo;

// The final time of the victory screen, without its label: whole minutes (two digits at least, more
// when needed) and whole seconds, "12:34" for 754.3 s, "100:00" for 6000 s.
std::string FormatearTiempoFinal(double segundos);

// The run manager of the game scene: difficulty values, day counter, play timer, the safe code, the
// electricity flag, and the sequences that start a run, change the day and end it.
class GameManager final : public platform::Component {
  public:
    static inline platform::Ref<GameManager> Instancia;

    bool hayElectricidad = false;
    bool cerraduraElectronicaDesactivada = false;  // set by the card reader; nothing reads it yet
    std::string codigoCajaFuerte = "0000";
    int espaciosInventario = 2;
    float multiplicadorVelocidad = 1.0f;
    float multiplicadorOido = 1.0f;
    int diaActual = 1;
    int diasMaximos = 5;

    platform::Ref<platform::UiText> textoTiempoFinalUI;
    platform::Ref<platform::GameObject> jugador;
    platform::Ref<platform::Transform> puntoReaparicionJugador;
    platform::Ref<platform::GameObject> monstruo;
    platform::Ref<platform::Transform> puntoReaparicionMonstruo;
    platform::Ref<platform::GameObject> joystickMapeadoUI;
    platform::Ref<platform::GameObject> manoDelJugador;
    platform::Ref<platform::GameObject> pantallaNegraUI;
    platform::Ref<platform::UiText> textoDiaUI;
    platform::Ref<platform::GameObject> pantallaVictoriaUI;
    platform::Ref<platform::GameObject> pantallaGameOverUI;
    platform::Ref<platform::GameObject> elementosGameOverReal;
    platform::Ref<platform::AudioSource> musicaFondo;
    platform::Ref<platform::AudioSource> sourceEfectos;
    std::vector<platform::AudioClipRef> sonidosPasosPasto;
    platform::AudioClipRef sonidoImpacto;
    platform::AudioClipRef sonidoGameOver;
    platform::AudioClipRef sonidoIntroMisterio;
    int cantidadPasosEscape = 16;
    float ritmoPasosEscape = 0.32f;
    platform::Ref<platform::Component> scriptDeCamara;
    platform::Ref<platform::Transform> camaraJugadorTrans;
    float tiempoMirandoTecho = 3.0f;
    float tiempoTambaleo = 2.0f;
    float duracionLevantarse = 2.5f;
    float intensidadTambaleo = 5.0f;

    void MonstruoMeAtrapo();
    void IniciarCambioDeDia();
    void JugadorEscapo();
    void BotonIrAlMenu();

    double TiempoJugado() const { return tiempoJugado; }
    bool CronometroActivo() const { return cronometroActivo; }
    bool CambioDeDiaEnCurso() const { return manejadorCambioDeDia.IsRunning(); }
    // The victory or the game over has begun: nothing brings the run back.
    bool PartidaTerminada() const { return partidaTerminada; }

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void GenerarCodigoCajaFuerte();
    void AplicarDificultad(int dificultad);
    void LimpiarJoystick();
    PatrullaMonstruo* Patrulla() const;
    JugadorMovimiento* Movimiento() const;
    platform::CharacterController* Capsula() const;
    platform::CharacterController* PonerJugadorEnCama();
    void CubrirPantalla();
    void QuitarPantallaYTitulo();
    std::string TextoTituloDelDia() const;
    void MostrarTituloDelDia();
    float ReproducirIntroMisterio();
    void CongelarMundo(bool quitarPantallaNegra);
    void AplicarLogrosDeVictoria();
    std::string TextoTiempoFinal() const;

    platform::Sequence SecuenciaInicioJuego();
    platform::Sequence SecuenciaCambioDeDia();
    platform::Sequence RutinaLevantarse();
    platform::Sequence DespertarYDevolverControl(platform::Ref<platform::CharacterController> capsula);
    platform::Sequence SecuenciaVictoria();
    platform::Sequence SecuenciaGameOver();
    platform::Sequence CargarMenuAsincrono();

    // A float's 24 bits lose whole seconds over half an hour of frame-sized steps.
    double tiempoJugado = 0;
    bool cronometroActivo = false;
    platform::SequenceHandle manejadorCambioDeDia;
    platform::SequenceHandle manejadorInicio;  // the start sequence, while it runs
    bool partidaTerminada = false;             // set by the victory and the game over
    bool cargandoMenu = false;                 // the menu is on its way: a second press loads nothing more
};

}  // namespace desvelo
