#pragma once

#include <optional>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Sequence.h"
#include "platform/ui/Ui.h"

namespace desvelo {

class EsconditeCama;
class Puerta;

// The monster's mind: senses, a four-state machine (patrol, pause at a waypoint, chase, search), the
// capture, the animation parameter, the music and the breathing. Its operations are grouped in files
// by concern.
class PatrullaMonstruo final : public platform::Component {
  public:
    enum class EstadoIA { Caminando = 0, Pausado = 1, Persiguiendo = 2, Buscando = 3 };

    bool ignorarJugador = false;
    std::vector<platform::Ref<platform::Transform>> puntosDePatrulla;
    float tiempoDePausaEnPunto = 3;
    platform::Ref<platform::UiImage> pantallaNegra;
    float tiempoFadeNegro = 1.5f;
    platform::Ref<platform::GameObject> efectoEsquinasOscuras;
    EstadoIA estadoActual = EstadoIA::Caminando;
    platform::Ref<platform::Transform> objetivo;
    float rangoDeVision = 15;
    float rangoDeteccionCercana = 4;
    float anguloDeVision = 110;
    platform::LayerMask capaObstaculos;
    float intervaloVision = 0.1f;
    float tiempoDeBusquedaEnLugar = 4;
    float tiempoInspeccion = 2.5f;
    float velocidadCaminando = 1.2f;
    float velocidadPersiguiendo = 3.5f;
    float radioEspacioPersonal = 2.5f;
    float intervaloProximidad = 0.2f;
    float rangoEscuchaBase = 6;
    float distanciaParaMatar = 1.5f;
    float tiempoMaximoSinAlcance = 3;  // a chase getting no closer to a player out of reach gives up
    platform::Ref<platform::AudioSource> fuenteMusica;
    platform::Ref<platform::AudioSource> fuenteMusicaAmbiental;
    platform::AudioClipRef musicaAmbientalLimpia;
    platform::AudioClipRef musicaPersecucionFrita;
    float duracionFade = 1.2f;
    platform::Ref<platform::AudioSource> fuentePrincipal;
    platform::Ref<platform::AudioSource> fuenteAmbiental;
    platform::AudioClipRef sonidoAgresion;
    platform::AudioClipRef sonidoImpactoScreamer;
    platform::AudioClipRef sonidoDeteccion;
    std::vector<platform::AudioClipRef> sonidosAmbientales;
    float tiempoMinRuido = 10;
    float tiempoMaxRuido = 25;
    float retrasoMordisco = 0.35f;
    platform::Ref<platform::Transform> camaraJugador;
    float alturaBaseOjos = 1.7f;
    platform::Vec3 offsetCaraManualmente;
    platform::Ref<platform::GameObject> interfazUI;
    std::vector<platform::Ref<platform::Component>> scriptsDelJugador;
    platform::Ref<platform::MeshRenderer> mallaJugador;

    // Run-time state other parts read or write directly.
    bool viendoAlJugador = false;
    bool jugadorEscondido = false;
    // A capture or a scare is running: the senses, the breathing and the chase are off. The run manager
    // also sets it while the player lies in bed at the start of a day.
    bool ejecutandoScreamer = false;

    void RecibirSonido(platform::Vec3 origen, float intensidad);
    void RecibirSonidoPasos(platform::Vec3 origen, float intensidad);
    bool TeEstaViendo() const;
    void PerderAlJugador();
    void AgregarWaypoints(const std::vector<platform::Ref<platform::Transform>>& nuevos);
    void SetMuteMusica(bool mutear);
    void DesactivarControles();
    void ReactivarControles();
    void ReiniciarMonstruoParaNuevoDia();

    // Hiding places and the hunts at them.
    void AvisarQueEstaEscondido(bool estado);
    void OcultarJugador();
    void DejarDeEsconderse();
    void CazarEnEscondite(platform::Transform* puntoDeParada, Puerta* puerta, bool esCama,
                          EsconditeCama* escondite);
    void CancelarCazaEnEscondite();
    // The bed the player lies under, hunted or not: the end of a capture and the new day let the player
    // out of it.
    void RecordarCama(EsconditeCama& cama);
    void OlvidarCama(const EsconditeCama& cama);

    EstadoIA EstadoActual() const { return estadoActual; }

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void Update() override;

  private:
    void LogicaPatrullaje();
    void LogicaPausaEnPunto();
    void MoverASiguientePunto(bool esAlAzar);
    platform::Transform* ObtenerWaypointMasCercanoA(platform::Vec3 posicion) const;
    void ActualizarAnimacion();
    void FijarVelocidadAnimacion(float valor);
    void CheckNavMeshLink();
    float MultiplicadorVelocidad() const;

    // Senses.
    void ActualizarVision();
    bool LineaAlCuerpoLibre(float altura) const;
    void CheckProximidadTrasera();
    bool OyeElSonido(platform::Vec3 origen, float intensidad);
    void EntrarEnBusquedaPorSonido(platform::Vec3 origen);
    float DistanciaAlJugador() const;
    float AnguloHaciaElJugador() const;

    // Chase and search.
    void EntrarEnPersecucion();
    void LogicaPersecucion();
    void EntrarEnModoBusqueda();
    void LogicaBusqueda();
    void VigilarAlcance();
    bool AlcanzaDesde(platform::Vec3 fin) const;
    bool JugadorAlcanzable() const;

    // The capture.
    void TirarDadoDeScreamer();
    platform::Sequence SecuenciaMuerteCinematica();
    platform::Sequence SecuenciaPreMordisco();
    platform::Sequence SecuenciaMuerteEstatica();
    std::optional<platform::Quat> RotacionHaciaElJugador() const;
    platform::Vec3 PuntoCara() const;
    void RecordarCamara();
    void RestaurarCamara();
    void SoltarCamaRecordada();

    // Hunts at hiding places.
    void VerificarLlegadaAEscondite();
    void LogicaCazaEnEscondite();
    std::optional<float> DistanciaRestanteAlEscondite() const;
    platform::Sequence SecuenciaScreamerCasillero();

    void IniciarMusica();
    void CambiarMusica(const platform::AudioClipRef& nuevoClip);
    platform::Sequence FadeMusica(platform::AudioClipRef nuevoClip);
    void LogicaAudioAmbiental();

    platform::Ref<platform::NavMeshAgent> agente;
    platform::Ref<platform::Animator> anim;
    int puntoActual = 0;
    float temporizadorPausa = 0;
    float timerVision = 0;
    static constexpr float tiempoGraciaVision = 1.5f;
    float temporizadorGracia = 0;
    bool yendoACasilleroParaMatar = false;
    platform::Ref<platform::Transform> casilleroTrampa;
    platform::Ref<Puerta> puertaTrampa;
    float temporizadorBusqueda = 0;
    platform::Vec3 ultimaPosicionVista;
    bool faseInspeccionActiva = false;
    float temporizadorInspeccion = 0;
    static constexpr float tiempoActualizarDestino = 0.15f;
    float timerDestino = 0;
    static constexpr float distanciaMinRecalculo = 0.5f;
    platform::Vec3 ultimoDestinoEstablecido;
    float temporizadorSinAlcance = 0;
    float distanciaSinAlcance = 0;     // the nearest it has come since the player went out of reach
    bool jugadorInalcanzable = false;  // the last chase gave up: the player could not be reached
    float paradaFueraDePersecucion = -1;  // the agent's stopping distance before the chase; -1: none kept
    float timerProximidad = 0;
    bool sentidoTraseroGastado = false;  // the rear sense has had its say on this stay close by
    bool cruzandoNavMeshLink = false;
    bool esTrampaDeCama = false;
    bool caminandoAEscondite = false;
    platform::Ref<EsconditeCama> esconditeCamaActiva;
    float volumenObjetivoMusica = 1;
    platform::SequenceHandle coroutineFade;
    platform::AudioClipRef clipMusicaDestino;  // what the change in progress leads to
    bool yaGritoAlerta = false;
    float timerRuido = 0;
    // Where the camera was before a capture took it: recorded once per capture, put back at its end or
    // by the reset, so that a cinematic stopped or started over never leaves it on the monster.
    bool camaraTomada = false;
    platform::Ref<platform::Transform> padreOriginalCamara;
    platform::Vec3 posLocalOriginalCamara;
    platform::Quat rotLocalOriginalCamara;
};

}  // namespace desvelo

template <>
struct platform::EnumNames<desvelo::PatrullaMonstruo::EstadoIA> {
    static inline const platform::EnumInfo info{
        {{"Caminando", 0}, {"Pausado", 1}, {"Persiguiendo", 2}, {"Buscando", 3}}};
};
