#pragma once

#include <vector>

#include "platform/animation/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Sequence.h"
#include "platform/ui/Ui.h"

namespace desvelo {

using namespace platform;

// The monster's mind: senses, a four-state machine (patrol, pause at a waypoint, chase, search), the
// animation parameter, the music and the breathing. Its operations are grouped in files by concern.
class PatrullaMonstruo final : public Component {
  public:
    enum class EstadoIA { Caminando = 0, Pausado = 1, Persiguiendo = 2, Buscando = 3 };

    bool ignorarJugador = false;
    std::vector<Ref<Transform>> puntosDePatrulla;
    float tiempoDePausaEnPunto = 3;
    Ref<UiImage> pantallaNegra;
    float tiempoFadeNegro = 1.5f;
    Ref<GameObject> efectoEsquinasOscuras;
    EstadoIA estadoActual = EstadoIA::Caminando;
    Ref<Transform> objetivo;
    float rangoDeVision = 15;
    float rangoDeteccionCercana = 4;
    float anguloDeVision = 110;
    LayerMask capaObstaculos;
    float intervaloVision = 0.1f;
    float tiempoDeBusquedaEnLugar = 4;
    float tiempoInspeccion = 2.5f;
    float velocidadCaminando = 1.2f;
    float velocidadPersiguiendo = 3.5f;
    float radioEspacioPersonal = 2.5f;
    float intervaloProximidad = 0.2f;
    float rangoEscuchaBase = 6;
    float distanciaParaMatar = 1.5f;
    Ref<AudioSource> fuenteMusica;
    Ref<AudioSource> fuenteMusicaAmbiental;
    AudioClipRef musicaAmbientalLimpia;
    AudioClipRef musicaPersecucionFrita;
    float duracionFade = 1.2f;
    Ref<AudioSource> fuentePrincipal;
    Ref<AudioSource> fuenteAmbiental;
    AudioClipRef sonidoAgresion;
    AudioClipRef sonidoImpactoScreamer;
    AudioClipRef sonidoDeteccion;
    std::vector<AudioClipRef> sonidosAmbientales;
    float tiempoMinRuido = 10;
    float tiempoMaxRuido = 25;
    float retrasoMordisco = 0.35f;
    Ref<Transform> camaraJugador;
    float alturaBaseOjos = 1.7f;
    Vec3 offsetCaraManualmente;
    Ref<GameObject> interfazUI;
    std::vector<Ref<Component>> scriptsDelJugador;

    // Run-time state other parts read or write directly.
    bool viendoAlJugador = false;
    bool jugadorEscondido = false;

    void RecibirSonido(Vec3 origen, float intensidad);
    void RecibirSonidoPasos(Vec3 origen, float intensidad);
    bool TeEstaViendo() const;
    void PerderAlJugador();
    void AgregarWaypoints(const std::vector<Ref<Transform>>& nuevos);
    void SetMuteMusica(bool mutear);

    EstadoIA EstadoActual() const { return estadoActual; }

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

  private:
    void LogicaPatrullaje();
    void LogicaPausaEnPunto();
    void MoverASiguientePunto(bool esAlAzar);
    Transform* ObtenerWaypointMasCercanoA(Vec3 posicion) const;
    void ActualizarAnimacion();
    void FijarVelocidadAnimacion(float valor);
    void CheckNavMeshLink();
    float MultiplicadorVelocidad() const;

    // Senses.
    void ActualizarVision();
    void CheckProximidadTrasera();
    bool OyeElSonido(Vec3 origen, float intensidad);
    void EntrarEnBusquedaPorSonido(Vec3 origen);
    float DistanciaAlJugador() const;
    float AnguloHaciaElJugador() const;

    // Chase and search.
    void EntrarEnPersecucion();
    void LogicaPersecucion();
    void EntrarEnModoBusqueda();
    void LogicaBusqueda();
    void TirarDadoDeScreamer();

    void IniciarMusica();
    void CambiarMusica(const AudioClipRef& nuevoClip);
    Sequence FadeMusica(AudioClipRef nuevoClip);
    void LogicaAudioAmbiental();

    Ref<NavMeshAgent> agente;
    Ref<Animator> anim;
    int puntoActual = 0;
    float temporizadorPausa = 0;
    float timerVision = 0;
    static constexpr float tiempoGraciaVision = 1.5f;
    float temporizadorGracia = 0;
    bool yendoACasilleroParaMatar = false;
    Ref<Transform> casilleroTrampa;
    float temporizadorBusqueda = 0;
    Vec3 ultimaPosicionVista;
    bool faseInspeccionActiva = false;
    float temporizadorInspeccion = 0;
    static constexpr float tiempoActualizarDestino = 0.15f;
    float timerDestino = 0;
    static constexpr float distanciaMinRecalculo = 0.5f;
    Vec3 ultimoDestinoEstablecido;
    float timerProximidad = 0;
    bool cruzandoNavMeshLink = false;
    bool esTrampaDeCama = false;
    bool caminandoAEscondite = false;
    float volumenObjetivoMusica = 1;
    SequenceHandle coroutineFade;
    bool yaGritoAlerta = false;
    float timerRuido = 0;
    bool ejecutandoScreamer = false;
};

}  // namespace desvelo

template <>
struct platform::EnumNames<desvelo::PatrullaMonstruo::EstadoIA> {
    static inline const EnumInfo info{
        {{"Caminando", 0}, {"Pausado", 1}, {"Persiguiendo", 2}, {"Buscando", 3}}};
};
