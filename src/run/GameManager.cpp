#include "run/GameManager.h"

#include <cmath>

#include "localisation/ManejadorIdiomas.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "player/JugadorMovimiento.h"
#include "player/MouseLook.h"
#include "progress/ClavesPreferencias.h"
#include "progress/ManejadorDeLogros.h"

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
constexpr float kEsperaTrasIntro = 1.0f;
constexpr float kEsperaPantallaNegraDelDia = 2.0f;
constexpr float kPitchLevantado = -80.0f;  // lying in bed: the view on the ceiling
constexpr float kDuracionFundidoVictoria = 1.0f;
constexpr float kEsperaAntesDePasos = 0.2f;
constexpr float kEsperaSinPasos = 3.0f;
constexpr float kEsperaTrasPasos = 1.0f;
constexpr float kEsperaGameOver = 0.5f;
constexpr float kDuracionGameOver = 4.0f;
constexpr double kSegundosSpeedrun = 1800.0;
constexpr int kDificultadDificil = 2;
constexpr int kDificultadExtrema = 3;
constexpr const char* kEscenaMenu = "Menu_Principal";
constexpr const char* kClaveTituloDia = "LBL_DIA";
constexpr const char* kClaveTiempo = "LBL_TIEMPO";

// The wake-up's extra rotation: pitch p and roll r (roll first, as the Euler angles compose).
Quat RotacionExtra(float pitch, float roll) {
    return Quat::Euler(pitch, 0, roll);
}

}  // namespace

std::string FormatearTiempoFinal(double segundos) {
    const long long minutos = static_cast<long long>(std::floor(segundos / 60.0));
    const long long resto = static_cast<long long>(std::floor(std::fmod(segundos, 60.0)));
    return Text::FormatInt(minutos, "00") + ":" + Text::FormatInt(resto, "00");
}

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
    r.state("partidaTerminada", partidaTerminada);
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
    manejadorInicio = StartSequence(SecuenciaInicioJuego());
}

void GameManager::Update() {
    if (cronometroActivo) tiempoJugado += Time::DeltaTime();
}

void GameManager::MonstruoMeAtrapo() {
    cronometroActivo = false;
    if (joystickMapeadoUI) joystickMapeadoUI->SetActive(false);
    if (scriptDeCamara) scriptDeCamara->SetEnabled(false);
    if (JugadorMovimiento* movimiento = Movimiento()) movimiento->SetEnabled(false);
    if (manoDelJugador) manoDelJugador->SetActive(false);
}

void GameManager::IniciarCambioDeDia() {
    if (partidaTerminada) return;  // the run is over: no more days
    if (manejadorCambioDeDia.IsRunning()) {
        StopSequence(manejadorCambioDeDia);
        manejadorCambioDeDia.Clear();
    }
    manejadorCambioDeDia = StartSequence(SecuenciaCambioDeDia());
}

// The exit door is its caller, once, as it opens.
void GameManager::JugadorEscapo() {
    // Once only, and not while the monster holds the player (a capture, a day change) nor while the
    // player lies in bed: a sequence still to end would hand the controls and the timer back.
    if (partidaTerminada || CambioDeDiaEnCurso() || manejadorInicio.IsRunning()) return;
    if (PatrullaMonstruo* patrulla = Patrulla(); patrulla && patrulla->ejecutandoScreamer) return;
    partidaTerminada = true;
    StartSequence(SecuenciaVictoria());
}

void GameManager::BotonIrAlMenu() {
    AudioListener::SetPause(false);
    StartSequence(CargarMenuAsincrono());
}

// ---------------------------------------------------------------- the pieces of the sequences

PatrullaMonstruo* GameManager::Patrulla() const {
    return monstruo ? monstruo->GetComponent<PatrullaMonstruo>() : nullptr;
}

JugadorMovimiento* GameManager::Movimiento() const {
    return jugador ? jugador->GetComponent<JugadorMovimiento>() : nullptr;
}

CharacterController* GameManager::Capsula() const {
    return jugador ? jugador->GetComponent<CharacterController>() : nullptr;
}

void GameManager::LimpiarJoystick() {
    if (!joystickMapeadoUI) return;
    if (auto* joystick = joystickMapeadoUI->GetComponentInChildren<VirtualJoystick>(true))
        joystick->SoltarFuerzaBruta();
    joystickMapeadoUI->SetActive(false);
}

// The player back at the bed point, standing, looking straight ahead along the bed's heading, with no
// motion remembered and the joystick released. The capsule comes back with its collision off; the
// caller switches it on just before the wake-up. The movement is left off as well (a day change that
// no capture took it from would otherwise walk the player, collision off, out of the house); the end
// of the sequence gives it back.
CharacterController* GameManager::PonerJugadorEnCama() {
    if (!jugador || !puntoReaparicionJugador) return nullptr;
    CharacterController* capsula = Capsula();
    if (capsula) capsula->SetEnabled(false);
    jugador->transform().SetPositionAndRotation(puntoReaparicionJugador->Position(),
                                                puntoReaparicionJugador->Rotation());
    Physics::SyncTransforms();
    if (JugadorMovimiento* movimiento = Movimiento()) {
        movimiento->ReiniciarJugadorParaNuevoDia();
        movimiento->SetEnabled(false);
    }
    if (auto* look = dynamic_cast<MouseLook*>(scriptDeCamara.Get())) look->SincronizarRotacionInicial();
    // The footsteps forget their last position and stride while the movement is off, so the jump to
    // the bed is never taken for a stride; nothing to call from here.
    LimpiarJoystick();
    return capsula;
}

void GameManager::CubrirPantalla() {
    if (!pantallaNegraUI) return;
    pantallaNegraUI->SetActive(true);
    if (auto* imagen = pantallaNegraUI->GetComponent<UiImage>()) imagen->color.a = 1;
}

void GameManager::QuitarPantallaYTitulo() {
    if (textoDiaUI) textoDiaUI->gameObject().SetActive(false);
    if (pantallaNegraUI) pantallaNegraUI->SetActive(false);
}

std::string GameManager::TextoTituloDelDia() const {
    const std::string dia = std::to_string(diaActual);
    if (ManejadorIdiomas* idiomas = ManejadorIdiomas::Instancia.Get())
        return Text::Format(idiomas->ObtenerTexto(kClaveTituloDia), dia);
    return "Día " + dia;
}

void GameManager::MostrarTituloDelDia() {
    if (!textoDiaUI) return;
    textoDiaUI->text = TextoTituloDelDia();
    textoDiaUI->gameObject().SetActive(true);
}

float GameManager::ReproducirIntroMisterio() {
    if (!sourceEfectos || !sonidoIntroMisterio) return kEsperaIntroSinClip;
    sourceEfectos->PlayOneShot(sonidoIntroMisterio);
    return sonidoIntroMisterio->length;
}

// ---------------------------------------------------------------- start and day change

Sequence GameManager::SecuenciaInicioJuego() {
    // 1. Everything off, the screen black, the player in bed, the day's title and the intro.
    cronometroActivo = false;
    AudioListener::SetPause(true);
    if (musicaFondo) musicaFondo->Stop();
    if (scriptDeCamara) scriptDeCamara->SetEnabled(false);
    if (JugadorMovimiento* movimiento = Movimiento()) movimiento->SetEnabled(false);
    if (joystickMapeadoUI) joystickMapeadoUI->SetActive(false);
    if (PatrullaMonstruo* patrulla = Patrulla()) {
        patrulla->DesactivarControles();
        patrulla->ejecutandoScreamer = true;  // blind while the player lies in bed
    }
    CubrirPantalla();
    const Ref<CharacterController> capsula(PonerJugadorEnCama());
    MostrarTituloDelDia();
    const float intro = ReproducirIntroMisterio();

    // 2-3.
    co_await WaitSeconds(intro);
    co_await WaitSeconds(kEsperaTrasIntro);

    // 4-5. The house comes back, the player wakes up and takes control.
    co_await StartSequence(DespertarYDevolverControl(capsula));
}

Sequence GameManager::SecuenciaCambioDeDia() {
    // The screen goes black at once: the capture has just lifted its own black, and the live house
    // must not flash through the two frames.
    CubrirPantalla();

    // 1-3.
    co_await NextFrame();
    co_await NextFrame();
    CubrirPantalla();
    co_await WaitRealSeconds(kEsperaPantallaNegraDelDia);

    // 4-5. The day counts; past the last one the run is lost. The pause menu holds an audio pause of
    // its own (AudioListener::SetMenuPause); this one is never it, so resuming from the menu under the
    // black screen leaves the house silent.
    AudioListener::SetPause(true);
    if (musicaFondo) musicaFondo->Stop();
    diaActual += 1;
    if (diaActual > diasMaximos) {
        AudioListener::SetPause(false);
        StartSequence(SecuenciaGameOver());
        manejadorCambioDeDia.Clear();
        co_return;
    }

    // 6. The new day's title; the player in bed.
    MostrarTituloDelDia();
    const Ref<CharacterController> capsula(PonerJugadorEnCama());

    // 7. The monster back at its restart point, its day forgotten, blind until the player is up.
    // A player caught under a bed is let out by the monster's reset (ForzarSalidaCompleta(false) on
    // the bed it records), after step 6 has put the player in bed: that exit leaves the player there.
    if (monstruo && puntoReaparicionMonstruo) {
        NavMeshAgent* agente = monstruo->GetComponent<NavMeshAgent>();
        if (agente) agente->SetEnabled(false);
        monstruo->transform().SetPosition(puntoReaparicionMonstruo->Position());
        if (agente) agente->SetEnabled(true);
        Physics::SyncTransforms();
        if (PatrullaMonstruo* patrulla = Patrulla()) {
            patrulla->ReiniciarMonstruoParaNuevoDia();
            patrulla->ejecutandoScreamer = true;
        }
    }

    // 8-10.
    const float intro = ReproducirIntroMisterio();
    co_await WaitRealSeconds(intro);
    co_await WaitRealSeconds(kEsperaTrasIntro);

    // 11-12.
    co_await StartSequence(DespertarYDevolverControl(capsula));
    manejadorCambioDeDia.Clear();
}

// The end of the start and of each new day: the house comes back, the player gets up, then has the
// controls and the clock again.
Sequence GameManager::DespertarYDevolverControl(Ref<CharacterController> capsula) {
    QuitarPantallaYTitulo();
    AudioListener::SetPause(false);
    if (musicaFondo) musicaFondo->Play();
    if (capsula) capsula->SetEnabled(true);
    co_await StartSequence(RutinaLevantarse());

    if (PatrullaMonstruo* patrulla = Patrulla()) patrulla->ReactivarControles();
    if (scriptDeCamara) scriptDeCamara->SetEnabled(true);
    if (JugadorMovimiento* movimiento = Movimiento()) movimiento->SetEnabled(true);
    if (joystickMapeadoUI) joystickMapeadoUI->SetActive(true);
    cronometroActivo = true;
}

// Looking at the ceiling, a dizzy sway, then up to level while the sway fades. The camera is looked up
// at each step: one destroyed half-way ends the routine there.
Sequence GameManager::RutinaLevantarse() {
    if (!camaraJugadorTrans) co_return;
    const Quat derecho = Quat::Identity();
    const Quat tumbado = Quat::Euler(kPitchLevantado, 0, 0);
    camaraJugadorTrans->SetLocalRotation(tumbado);

    co_await WaitSeconds(tiempoMirandoTecho);

    // The sway: its first step runs in the frame the wait ends.
    for (float t = 0; t < tiempoTambaleo;) {
        t += Time::DeltaTime();
        const float pitch = std::sin(2.5f * t) * 0.5f * intensidadTambaleo;
        const float roll = std::sin(4.0f * t) * intensidadTambaleo;
        if (!camaraJugadorTrans) co_return;
        camaraJugadorTrans->SetLocalRotation(tumbado * RotacionExtra(pitch, roll));
        co_await NextFrame();
    }

    // Getting up: from wherever the sway left the view to level, smoothly, the roll dying out.
    if (!camaraJugadorTrans) co_return;
    const Quat inicio = camaraJugadorTrans->LocalRotation();
    for (float t = 0; t < duracionLevantarse;) {
        t += Time::DeltaTime();
        const float p = Mathf::Clamp01(t / duracionLevantarse);
        const float s = 3 * p * p - 2 * p * p * p;
        const Quat base = Quat::Slerp(inicio, derecho, s);
        const float roll = std::sin((t + tiempoTambaleo) * 5.0f) * intensidadTambaleo * (1 - s);
        if (!camaraJugadorTrans) co_return;
        camaraJugadorTrans->SetLocalRotation(base * RotacionExtra(0, roll));
        co_await NextFrame();
    }

    if (camaraJugadorTrans) camaraJugadorTrans->SetLocalRotation(derecho);
}

// ---------------------------------------------------------------- the end of a run

// The first step of both end sequences, after the timer has stopped and the audio pause has lifted.
void GameManager::CongelarMundo(bool quitarPantallaNegra) {
    if (quitarPantallaNegra && pantallaNegraUI) pantallaNegraUI->SetActive(false);
    if (musicaFondo) musicaFondo->Stop();
    if (joystickMapeadoUI) joystickMapeadoUI->SetActive(false);
    if (scriptDeCamara) scriptDeCamara->SetEnabled(false);
    if (manoDelJugador) manoDelJugador->SetActive(false);
    if (JugadorMovimiento* movimiento = Movimiento()) movimiento->SetEnabled(false);
    if (CharacterController* capsula = Capsula()) capsula->SetEnabled(false);
    if (monstruo) monstruo->SetActive(false);
}

void GameManager::AplicarLogrosDeVictoria() {
    ManejadorDeLogros* logros = ManejadorDeLogros::Instancia.Get();
    if (!logros) return;
    using C = ClavesPreferencias;
    logros->DesbloquearLogro(std::string(C::LOGRO_CUALQUIERA));
    const int dificultad = Preferences::Global().GetInt(C::KEY_DIFICULTAD, C::DIFICULTAD_POR_DEFECTO);
    // Exactly 3: a stored 7 plays on the scene's own values, which are no extreme run.
    if (dificultad == kDificultadDificil)
        logros->DesbloquearLogro(std::string(C::LOGRO_DIFICIL));
    else if (dificultad == kDificultadExtrema)
        logros->DesbloquearLogro(std::string(C::LOGRO_EXTREMO));
    if (tiempoJugado < kSegundosSpeedrun) logros->DesbloquearLogro(std::string(C::LOGRO_SPEEDRUN));
    if (diaActual == 1) logros->DesbloquearLogro(std::string(C::LOGRO_SIN_MORIR));
}

std::string GameManager::TextoTiempoFinal() const {
    const std::string tiempo = FormatearTiempoFinal(tiempoJugado);
    if (ManejadorIdiomas* idiomas = ManejadorIdiomas::Instancia.Get())
        return idiomas->ObtenerTexto(kClaveTiempo) + ": " + tiempo;
    return "Tiempo: " + tiempo;
}

Sequence GameManager::SecuenciaVictoria() {
    // 1. The world stops; the win is recorded.
    partidaTerminada = true;
    cronometroActivo = false;
    AudioListener::SetPause(false);
    AplicarLogrosDeVictoria();
    CongelarMundo(false);

    // 2. Fade to black, its first step in this frame.
    if (pantallaNegraUI) {
        pantallaNegraUI->SetActive(true);
        if (UiImage* imagen = pantallaNegraUI->GetComponent<UiImage>()) {
            const Ref<UiImage> negra(imagen);
            Color color = imagen->color;
            for (float reloj = 0; reloj < kDuracionFundidoVictoria;) {
                reloj += Time::DeltaTime();
                color.a = Mathf::Clamp01(reloj / kDuracionFundidoVictoria);
                if (negra) negra->color = color;
                co_await NextFrame();
            }
            color.a = 1;
            if (negra) negra->color = color;
        }
    }

    // 3.
    co_await WaitSeconds(kEsperaAntesDePasos);

    // 4. Footsteps on the grass outside.
    if (sourceEfectos && !sonidosPasosPasto.empty()) {
        for (int paso = 0; paso < cantidadPasosEscape; ++paso) {
            const AudioClipRef& clip = sonidosPasosPasto[static_cast<std::size_t>(
                Random::Range(0, static_cast<int>(sonidosPasosPasto.size())))];
            if (clip && sourceEfectos) {
                sourceEfectos->pitch = Random::Range(0.9f, 1.1f);
                sourceEfectos->PlayOneShot(clip);
            }
            co_await WaitSeconds(ritmoPasosEscape);
        }
        if (sourceEfectos) sourceEfectos->pitch = 1;
        co_await WaitSeconds(kEsperaTrasPasos);
    } else {
        co_await WaitSeconds(kEsperaSinPasos);
        co_await WaitSeconds(kEsperaTrasPasos);
    }

    // 5. The play time, the impact, the victory screen. It stays up until its button.
    if (textoTiempoFinalUI) textoTiempoFinalUI->text = TextoTiempoFinal();
    if (sourceEfectos && sonidoImpacto) sourceEfectos->PlayOneShot(sonidoImpacto);
    if (pantallaVictoriaUI) pantallaVictoriaUI->SetActive(true);
}

Sequence GameManager::SecuenciaGameOver() {
    // 1. The world stops. The lost run is counted now, not at the end: a return to the menu before
    // the screen's time is up must still count it.
    partidaTerminada = true;
    cronometroActivo = false;
    AudioListener::SetPause(false);
    CongelarMundo(true);
    if (ManejadorDeLogros* logros = ManejadorDeLogros::Instancia.Get()) logros->RegistrarMuerte();

    // 2-3.
    co_await WaitRealSeconds(kEsperaGameOver);
    if (pantallaGameOverUI) pantallaGameOverUI->SetActive(true);
    if (elementosGameOverReal) elementosGameOverReal->SetActive(true);
    if (sourceEfectos && sonidoGameOver) sourceEfectos->PlayOneShot(sonidoGameOver);

    // 4. The lost run is counted at the first step (5 moved up to 1), so a quick return still counts it.
    co_await WaitRealSeconds(kDuracionGameOver);

    // 6.
    StartSequence(CargarMenuAsincrono());
}

// The menu replaces the game scene, run manager and all, in the frame its load completes. A game left
// paused must not freeze the menu, nor either audio pause silence it (the menu's controller makes
// sure of it again as it arrives).
Sequence GameManager::CargarMenuAsincrono() {
    if (cargandoMenu) co_return;
    cargandoMenu = true;
    Time::SetTimeScale(1);
    AudioListener::LiftAllPauses();
    const std::shared_ptr<AsyncSceneLoad> carga = Scenes::LoadAsync(kEscenaMenu);
    while (!carga->IsDone())
        co_await NextFrame();
}

DESVELO_COMPONENT(GameManager);

}  // namespace desvelo
