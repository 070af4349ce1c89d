#include "run/GameManager.h"

#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "player/JugadorMovimiento.h"
#include "progress/ClavesPreferencias.h"

using namespace platform;

namespace desvelo {

namespace {

struct FilaDificultad {
    int diasMaximos;
    int espaciosInventario;
    float multiplicadorVelocidad;
    float multiplicadorOido;
};

// Indexed by "dificultadJuego": easy, normal, hard, extreme.
constexpr FilaDificultad kTablaDificultad[] = {
    {5, 3, 0.7f, 0.6f},
    {4, 2, 0.85f, 1.0f},
    {3, 2, 1.0f, 1.25f},
    {1, 1, 1.35f, 1.5f},
};

constexpr float kEsperaIntroSinClip = 2.5f;

}  // namespace

void GameManager::Reflect(Reflector& r) {
    r.field("hayElectricidad", hayElectricidad);
    r.field("cerraduraElectronicaDesactivada", cerraduraElectronicaDesactivada);
    r.field("codigoCajaFuerte", codigoCajaFuerte);
    r.field("espaciosInventario", espaciosInventario);
    r.field("multiplicadorVelocidad", multiplicadorVelocidad);
    r.field("multiplicadorOido", multiplicadorOido);
    r.field("diaActual", diaActual);
    r.field("diasMaximos", diasMaximos);
    r.field("textoTiempoFinalUI", textoTiempoFinalUI);
    r.property<float>(
        "tiempoJugado", [this] { return static_cast<float>(tiempoJugado); },
        [this](float segundos) { tiempoJugado = segundos; });
    r.state("cronometroActivo", cronometroActivo);
    r.field("jugador", jugador);
    r.field("puntoReaparicionJugador", puntoReaparicionJugador);
    r.field("monstruo", monstruo);
    r.field("puntoReaparicionMonstruo", puntoReaparicionMonstruo);
    r.field("joystickMapeadoUI", joystickMapeadoUI);
    r.field("manoDelJugador", manoDelJugador);
    r.field("pantallaNegraUI", pantallaNegraUI);
    r.field("textoDiaUI", textoDiaUI);
    r.field("pantallaVictoriaUI", pantallaVictoriaUI);
    r.field("pantallaGameOverUI", pantallaGameOverUI);
    r.field("elementosGameOverReal", elementosGameOverReal);
    r.field("musicaFondo", musicaFondo);
    r.field("sourceEfectos", sourceEfectos);
    r.field("sonidosPasosPasto", sonidosPasosPasto);
    r.field("sonidoImpacto", sonidoImpacto);
    r.field("sonidoGameOver", sonidoGameOver);
    r.field("sonidoIntroMisterio", sonidoIntroMisterio);
    r.field("cantidadPasosEscape", cantidadPasosEscape);
    r.field("ritmoPasosEscape", ritmoPasosEscape);
    r.field("scriptDeCamara", scriptDeCamara);
    r.field("camaraJugadorTrans", camaraJugadorTrans);
    r.field("tiempoMirandoTecho", tiempoMirandoTecho);
    r.field("tiempoTambaleo", tiempoTambaleo);
    r.field("duracionLevantarse", duracionLevantarse);
    r.field("intensidadTambaleo", intensidadTambaleo);
    r.operation("MonstruoMeAtrapo", &GameManager::MonstruoMeAtrapo);
    r.operation("IniciarCambioDeDia", &GameManager::IniciarCambioDeDia);
    r.operation("JugadorEscapo", &GameManager::JugadorEscapo);
    r.operation("BotonIrAlMenu", &GameManager::BotonIrAlMenu);
}

void GameManager::Awake() {
    if (Instancia && Instancia.Get() != this) {
        Destroy(gameObject());
        return;
    }
    Instancia = this;
    GenerarCodigoCajaFuerte();
    AudioListener::SetPause(false);
    if (sourceEfectos) sourceEfectos->ignoreListenerPause = true;
    AplicarDificultad(Preferences::Global().GetInt(ClavesPreferencias::KEY_DIFICULTAD,
                                                   ClavesPreferencias::DIFICULTAD_POR_DEFECTO));
}

void GameManager::GenerarCodigoCajaFuerte() {
    codigoCajaFuerte = std::to_string(Random::Range(1000, 10000));
}

void GameManager::AplicarDificultad(int dificultad) {
    if (dificultad < 0 || dificultad > 3) return;  // out of range: the scene's own values stay
    const FilaDificultad& fila = kTablaDificultad[dificultad];
    diasMaximos = fila.diasMaximos;
    espaciosInventario = fila.espaciosInventario;
    multiplicadorVelocidad = fila.multiplicadorVelocidad;
    multiplicadorOido = fila.multiplicadorOido;
}

void GameManager::Start() {
    StartSequence(SecuenciaInicioJuego());
}

void GameManager::Update() {
    if (cronometroActivo) tiempoJugado += Time::DeltaTime();
}

void GameManager::MonstruoMeAtrapo() {
    cronometroActivo = false;
    if (joystickMapeadoUI) joystickMapeadoUI->SetActive(false);
    if (scriptDeCamara) scriptDeCamara->SetEnabled(false);
    if (jugador)
        if (auto* movimiento = jugador->GetComponent<JugadorMovimiento>()) movimiento->SetEnabled(false);
    if (manoDelJugador) manoDelJugador->SetActive(false);
}

void GameManager::IniciarCambioDeDia() {
    if (manejadorCambioDeDia.IsRunning()) {
        StopSequence(manejadorCambioDeDia);
        manejadorCambioDeDia.Clear();
    }
    manejadorCambioDeDia = StartSequence(SecuenciaCambioDeDia());
}

void GameManager::JugadorEscapo() {
    StartSequence(SecuenciaVictoria());
}

void GameManager::BotonIrAlMenu() {
    AudioListener::SetPause(false);
    StartSequence(CargarMenuAsincrono());
}

void GameManager::LimpiarJoystick() {
    if (!joystickMapeadoUI) return;
    if (auto* joystick = joystickMapeadoUI->GetComponentInChildren<VirtualJoystick>(true))
        joystick->SoltarFuerzaBruta();
    joystickMapeadoUI->SetActive(false);
}

void GameManager::PonerJugadorEnCama() {
    if (!jugador || !puntoReaparicionJugador) return;
    jugador->transform().SetPositionAndRotation(puntoReaparicionJugador->Position(),
                                                puntoReaparicionJugador->Rotation());
    LimpiarJoystick();
}

void GameManager::DevolverControl() {
    if (scriptDeCamara) scriptDeCamara->SetEnabled(true);
    if (jugador)
        if (auto* movimiento = jugador->GetComponent<JugadorMovimiento>()) movimiento->SetEnabled(true);
    if (joystickMapeadoUI) joystickMapeadoUI->SetActive(true);
    cronometroActivo = true;
}

void GameManager::CubrirPantalla() {
    if (!pantallaNegraUI) return;
    pantallaNegraUI->SetActive(true);
    if (auto* imagen = pantallaNegraUI->GetComponent<UiImage>()) imagen->color.a = 1;
}

void GameManager::MostrarTituloDelDia() {
    if (!textoDiaUI) return;
    textoDiaUI->text = "Día " + std::to_string(diaActual);
    textoDiaUI->gameObject().SetActive(true);
}

float GameManager::ReproducirIntroMisterio() {
    if (!sourceEfectos || !sonidoIntroMisterio) return kEsperaIntroSinClip;
    sourceEfectos->PlayOneShot(sonidoIntroMisterio);
    return sonidoIntroMisterio->length;
}

Sequence GameManager::SecuenciaInicioJuego() {
    cronometroActivo = false;
    // The black screen, the title and the wake-up in bed come with the player and the monster.
    DevolverControl();
    co_return;
}

Sequence GameManager::SecuenciaCambioDeDia() {
    co_await NextFrame();
    co_await NextFrame();
    CubrirPantalla();
    co_await WaitRealSeconds(2.0f);
    AudioListener::SetPause(true);
    if (musicaFondo) musicaFondo->Stop();
    diaActual += 1;
    if (diaActual > diasMaximos) {
        AudioListener::SetPause(false);
        StartSequence(SecuenciaGameOver());
        manejadorCambioDeDia.Clear();
        co_return;
    }
    MostrarTituloDelDia();
    PonerJugadorEnCama();
    // Resetting the capsule, the look and the monster come with them.
    co_await WaitRealSeconds(ReproducirIntroMisterio());
    co_await WaitRealSeconds(1.0f);
    if (textoDiaUI) textoDiaUI->gameObject().SetActive(false);
    if (pantallaNegraUI) pantallaNegraUI->SetActive(false);
    AudioListener::SetPause(false);
    if (musicaFondo) musicaFondo->Play();
    DevolverControl();
    manejadorCambioDeDia.Clear();
}

Sequence GameManager::SecuenciaVictoria() {
    cronometroActivo = false;
    AudioListener::SetPause(false);
    co_return;
}

Sequence GameManager::SecuenciaGameOver() {
    cronometroActivo = false;
    AudioListener::SetPause(false);
    co_return;
}

Sequence GameManager::CargarMenuAsincrono() {
    auto carga = Scenes::LoadAsync("Menu_Principal");
    while (!carga->IsDone())
        co_await NextFrame();
}

DESVELO_COMPONENT(GameManager);

}  // namespace desvelo
