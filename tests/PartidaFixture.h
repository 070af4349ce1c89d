#pragma once

// A small run built in code: the run manager with every reference it drives, a player on a floor with
// its capsule, movement and look, the joystick, the black screen and its title, the end screens, the
// music and effects sources, and a monster that stands still (no agent) with its controls to take.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClips.h"
#include "platform/core/Preferences.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "player/JugadorMovimiento.h"
#include "player/MouseLook.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"

namespace partida {

using namespace platform;
using namespace desvelo;

inline constexpr Vec3 kCama{3, 1.02f, -2};
inline constexpr float kRumboCama = 90;  // the bed point faces +X
inline constexpr Vec3 kReaparicionMonstruo{-6, 0, 12};
inline constexpr float kAlturaOjos = 0.6f;
// The menu a run returns to, bare as the real one is until the menu's issue.
inline constexpr const char* kMenu = "[Menu]\n";

inline bool Cerca(Quat a, Quat b, float grados = 0.01f) {
    return Quat::Angle(a, b) <= grados;
}

// The rotation the wake-up's formulas give (pitch p, roll r applied after `base`).
inline Quat Extra(float pitch, float roll) {
    return Quat::Euler(pitch, 0, roll);
}

class PartidaTest : public testsupport::WorldFixture {
  protected:
    explicit PartidaTest(double frameTime = testsupport::kFrameTime) : WorldFixture(frameTime) {}

    void SetUp() override {
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        AudioListener::LiftAllPauses();
        Time::SetTimeScale(1);
        AudioClips::Register({"intro", 2.0f});
        for (const char* pasto : {"pasto1", "pasto2"})
            AudioClips::Register({pasto, 0.25f});
        AudioClips::Register({"impacto", 0.5f});
        AudioClips::Register({"fin", 3.0f});
        world.AddSceneText("Menu_Principal", kMenu);
    }
    void TearDown() override {
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        AudioListener::LiftAllPauses();
    }

    // Everything of a run, waiting to go live at the next frame.
    GameManager& BuildRun(bool conMonstruo = true) {
        GameObject& suelo = world.CreateObject("Suelo");
        suelo.transform().SetPosition({0, -0.1f, 0});
        suelo.AddComponent<BoxCollider>().size = {60, 0.2f, 60};

        GameObject& sistemas = world.CreateObject("Sistemas");
        gm = &world.CreateObject("GameManager", &sistemas.transform()).AddComponent<GameManager>();
        efectos = &world.CreateObject("Efectos", &sistemas.transform()).AddComponent<AudioSource>();
        efectos->playOnAwake = false;
        musica = &world.CreateObject("Musica", &sistemas.transform()).AddComponent<AudioSource>();
        musica->playOnAwake = false;
        musica->loop = true;
        musica->clip = AudioClips::Find("fin");

        jugador = &world.CreateObject("Jugador");
        jugador->SetTag("Player");
        jugador->transform().SetPosition({0, 1.02f, 5});
        capsula = &jugador->AddComponent<CharacterController>();
        capsula->radius = 0.4f;
        GameObject& pies = world.CreateObject("Pies", &jugador->transform());
        pies.transform().SetLocalPosition({0, -1, 0});
        GameObject& cam = world.CreateObject("Camara", &jugador->transform());
        cam.transform().SetLocalPosition({0, kAlturaOjos, 0});
        camara = &cam.transform();
        movimiento = &jugador->AddComponent<JugadorMovimiento>();
        movimiento->controller = capsula;
        movimiento->checkSuelo = pies.transform();
        movimiento->mascaraSuelo = LayerMask::Everything();
        movimiento->camaraJugador = cam.AddComponent<Camera>();
        look = &cam.AddComponent<MouseLook>();
        look->cuerpoJugador = jugador->transform();
        mano = &world.CreateObject("Mano", camara);

        GameObject& cama = world.CreateObject("Cama");
        cama.transform().SetPositionAndRotation(kCama, Quat::Euler(0, kRumboCama, 0));
        GameObject& reaparicion = world.CreateObject("Reaparicion");
        reaparicion.transform().SetPosition(kReaparicionMonstruo);

        GameObject& interfaz = world.CreateObject("Interfaz");
        joystickUI = &world.CreateObject("Joystick", &interfaz.transform());
        joystick = &world.CreateObject("Marco", &joystickUI->transform()).AddComponent<VirtualJoystick>();
        movimiento->joystick = joystick;
        negra = &world.CreateObject("Negra", &interfaz.transform()).AddComponent<UiImage>();
        negra->color = Color(0, 0, 0, 0);
        negra->gameObject().SetActive(false);
        titulo = &world.CreateObject("Titulo", &negra->transform()).AddComponent<UiText>();
        titulo->gameObject().SetActive(false);
        victoria = &world.CreateObject("Victoria", &interfaz.transform());
        victoria->SetActive(false);
        tiempo = &world.CreateObject("Tiempo", &victoria->transform()).AddComponent<UiText>();
        gameOver = &world.CreateObject("GameOver", &interfaz.transform());
        gameOver->SetActive(false);
        contenido = &world.CreateObject("Contenido", &gameOver->transform());
        contenido->SetActive(false);

        gm->jugador = *jugador;
        gm->puntoReaparicionJugador = cama.transform();
        gm->scriptDeCamara = look;
        gm->camaraJugadorTrans = *camara;
        gm->joystickMapeadoUI = *joystickUI;
        gm->manoDelJugador = *mano;
        gm->pantallaNegraUI = negra->gameObject();
        gm->textoDiaUI = titulo;
        gm->pantallaVictoriaUI = *victoria;
        gm->pantallaGameOverUI = *gameOver;
        gm->elementosGameOverReal = *contenido;
        gm->textoTiempoFinalUI = tiempo;
        gm->musicaFondo = musica;
        gm->sourceEfectos = efectos;
        gm->sonidoIntroMisterio = AudioClips::Find("intro");
        gm->sonidosPasosPasto = {AudioClips::Find("pasto1"), AudioClips::Find("pasto2")};
        gm->sonidoImpacto = AudioClips::Find("impacto");
        gm->sonidoGameOver = AudioClips::Find("fin");

        if (conMonstruo) {
            // The monster's controls are the touch controls and the player's scripts, as in the game.
            GameObject& m = world.CreateObject("Monstruo");
            m.transform().SetPosition({10, 0, 20});
            m.transform().SetRotation(Quat::Euler(0, 200, 0));
            monstruo = &m.AddComponent<PatrullaMonstruo>();
            monstruo->ignorarJugador = true;  // these tests call the capture's end themselves
            monstruo->interfazUI = *joystickUI;
            monstruo->scriptsDelJugador = {Ref<Component>(movimiento), Ref<Component>(look)};
            monstruo->camaraJugador = *camara;
            gm->monstruo = m;
            gm->puntoReaparicionMonstruo = reaparicion.transform();
        }
        return *gm;
    }

    // Steps until the start sequence (or a day change) has handed the controls back; the frames it took.
    int Despertar(double limite = 60) {
        return StepUntil([&] { return gm->CronometroActivo(); }, limite);
    }
    // Steps until the day change in progress has ended (the timer runs through it); the frames it took.
    int TerminarDia(double limite = 60) {
        return StepUntil([&] { return !gm->CambioDeDiaEnCurso(); }, limite);
    }
    // The wake-up made instant: the player is up right after the black screen.
    void SinDespertar() {
        gm->tiempoMirandoTecho = 0;
        gm->tiempoTambaleo = 0;
        gm->duracionLevantarse = 0;
    }
    bool EnControl() const {
        return gm->CronometroActivo() && look->Enabled() && movimiento->Enabled() && joystickUI->ActiveSelf();
    }

    GameManager* gm = nullptr;
    AudioSource* efectos = nullptr;
    AudioSource* musica = nullptr;
    GameObject* jugador = nullptr;
    CharacterController* capsula = nullptr;
    Transform* camara = nullptr;
    JugadorMovimiento* movimiento = nullptr;
    MouseLook* look = nullptr;
    GameObject* mano = nullptr;
    GameObject* joystickUI = nullptr;
    VirtualJoystick* joystick = nullptr;
    UiImage* negra = nullptr;
    UiText* titulo = nullptr;
    GameObject* victoria = nullptr;
    UiText* tiempo = nullptr;
    GameObject* gameOver = nullptr;
    GameObject* contenido = nullptr;
    PatrullaMonstruo* monstruo = nullptr;
};

}  // namespace partida
