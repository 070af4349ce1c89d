#pragma once

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "platform/ui/Ui.h"

namespace desvelo {

using namespace platform;

// The run manager of the game scene: difficulty values, day counter, play timer, the safe code, the
// electricity flag, and the sequences that start a run, change the day and end it.
class GameManager final : public Component {
  public:
    static inline Ref<GameManager> Instancia;

    bool hayElectricidad = false;
    bool cerraduraElectronicaDesactivada = false;  // set by the card reader; nothing reads it yet
    std::string codigoCajaFuerte = "0000";
    int espaciosInventario = 2;
    float multiplicadorVelocidad = 1.0f;
    float multiplicadorOido = 1.0f;
    int diaActual = 1;
    int diasMaximos = 5;

    Ref<UiText> textoTiempoFinalUI;
    Ref<GameObject> jugador;
    Ref<Transform> puntoReaparicionJugador;
    Ref<GameObject> monstruo;
    Ref<Transform> puntoReaparicionMonstruo;
    Ref<GameObject> joystickMapeadoUI;
    Ref<GameObject> manoDelJugador;
    Ref<GameObject> pantallaNegraUI;
    Ref<UiText> textoDiaUI;
    Ref<GameObject> pantallaVictoriaUI;
    Ref<GameObject> pantallaGameOverUI;
    Ref<GameObject> elementosGameOverReal;
    Ref<AudioSource> musicaFondo;
    Ref<AudioSource> sourceEfectos;
    std::vector<AudioClipRef> sonidosPasosPasto;
    AudioClipRef sonidoImpacto;
    AudioClipRef sonidoGameOver;
    AudioClipRef sonidoIntroMisterio;
    int cantidadPasosEscape = 16;
    float ritmoPasosEscape = 0.32f;
    Ref<Component> scriptDeCamara;
    Ref<Transform> camaraJugadorTrans;
    float tiempoMirandoTecho = 3.0f;
    float tiempoTambaleo = 2.0f;
    float duracionLevantarse = 2.5f;
    float intensidadTambaleo = 5.0f;

    void MonstruoMeAtrapo();
    void IniciarCambioDeDia();
    void JugadorEscapo();
    void BotonIrAlMenu();

    float TiempoJugado() const { return tiempoJugado; }
    bool CronometroActivo() const { return cronometroActivo; }
    bool CambioDeDiaEnCurso() const { return manejadorCambioDeDia.IsRunning(); }

    void Reflect(Reflector& r) override;
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void GenerarCodigoCajaFuerte();
    void AplicarDificultad(int dificultad);
    void LimpiarJoystick();
    void PonerJugadorEnCama();
    void DevolverControl();
    void CubrirPantalla();
    void MostrarTituloDelDia();
    float ReproducirIntroMisterio();

    Sequence SecuenciaInicioJuego();
    Sequence SecuenciaCambioDeDia();
    Sequence SecuenciaVictoria();
    Sequence SecuenciaGameOver();
    Sequence CargarMenuAsincrono();

    float tiempoJugado = 0;
    bool cronometroActivo = false;
    SequenceHandle manejadorCambioDeDia;
};

}  // namespace desvelo
