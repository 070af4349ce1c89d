// The monster's capture: the dice, the death cinematic frame by frame, the static death, the player's
// controls, and the reset for a new day. The monster stands at the origin; the player steps up beside it.
// The dice are driven through the global generator: the roll a seed gives is read first, then the
// generator is put back to that seed just before the capture.
#include <gtest/gtest.h>

#include "MonstruoFixture.h"
#include "TestSupport.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "monster/PatrullaMonstruo.h"
#include "monster/ScreamerManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"

using namespace platform;
using namespace desvelo;
using Estado = PatrullaMonstruo::EstadoIA;
using testsupport::FieldValue;
using testsupport::kFrameTime;

namespace {

constexpr int kParedes = 10;
constexpr Vec3 kLejos{0, 0, -18};    // behind the monster, beyond every sense
constexpr Vec3 kAlLado{1, 0, 0.6f};  // within reach, off to its right: it has to turn
constexpr Vec3 kCamaraLocal{0, 1.6f, 0};
const Quat kCamaraRotacion = Quat::Euler(0, -120, 0);  // the player faces the monster
constexpr double kPaciencia = 30;

// The game's parameter, trigger and idle state; it starts out walking, so that standing still has to
// be asked for. The bone "Torso" tells the states apart.
constexpr const char* kControlador = R"({
  "parameters": [{"name": "Velocidad", "type": "float", "default": 0},
                 {"name": "t_AtaqueMixamo", "type": "trigger"}],
  "clips": {
    "Respirar": {"length": 2, "bones": {"Torso": {"rotation": [[0, 5, 0, 0], [1, 15, 0, 0], [2, 5, 0, 0]]}}},
    "Andar": {"length": 1, "bones": {"Torso": {"rotation": [[0, 0, 30, 0], [1, 0, 30, 0]]}}},
    "Atacar": {"length": 1.5, "bones": {"Torso": {"rotation": [[0, 60, 0, 0], [1.5, 60, 0, 0]]}}}
  },
  "layers": [{
    "defaultState": "Andar",
    "states": [{"name": "Holding Idle", "clip": "Respirar"}, {"name": "Andar", "clip": "Andar"},
               {"name": "Ataque", "clip": "Atacar", "loop": false}],
    "transitions": [
      {"from": "Any", "to": "Ataque", "conditions": ["t_AtaqueMixamo"], "duration": 0.2},
      {"from": "Holding Idle", "to": "Andar", "conditions": ["Velocidad > 0.5"], "duration": 0.3},
      {"from": "Andar", "to": "Holding Idle", "conditions": ["Velocidad < 0.5"], "duration": 0.3},
      {"from": "Ataque", "to": "Holding Idle", "exitTime": 1, "duration": 0.3}
    ]
  }]
})";

// Stands in for the player's movement and look, which a capture switches off.
class GuionDelJugador final : public Component {};

// Puts the global generator where its next roll of the dice is `valor`.
void ForzarTirada(int valor) {
    for (std::uint64_t semilla = 1;; ++semilla) {
        Random::InitState(semilla);
        if (Random::Range(1, 101) != valor) continue;
        Random::InitState(semilla);
        return;
    }
}

bool Cerca(Vec3 a, Vec3 b, float tolerancia = 1e-4f) {
    return Vec3::Distance(a, b) <= tolerancia;
}
bool Cerca(Quat a, Quat b, float grados = 0.01f) {
    return Quat::Angle(a, b) <= grados;
}

struct Opciones {
    bool conAgente = false;
    bool conGameManager = true;
    bool conScreamer = true;
    std::vector<Vec3> puntos;
};

// Everything a capture touches, built in one world.
class Escena {
  public:
    explicit Escena(Opciones opciones = {}, double dt = kFrameTime) : dt_(dt) {
        // The run manager first, through its start sequence, which holds the player in bed for a while:
        // the capture comes after, with everything else fresh.
        if (opciones.conGameManager) {
            gm = &world.CreateObject("GM").AddComponent<GameManager>();
            StepUntil([&] { return gm->CronometroActivo(); }, kPaciencia);
        }
        if (opciones.conAgente || !opciones.puntos.empty()) monstruofixture::SueloNavegable(world, 40);
        jugador = &world.CreateObject("Jugador");
        jugador->SetTag("Player");
        jugador->transform().SetPosition(kLejos);
        guion = &jugador->AddComponent<GuionDelJugador>();
        malla = &jugador->AddComponent<MeshRenderer>();
        GameObject& c = world.CreateObject("Camara", &jugador->transform());
        camara = &c.transform();
        camara->SetLocalPosition(kCamaraLocal);
        camara->SetLocalRotation(kCamaraRotacion);
        GameObject& mano = world.CreateObject("Mano", camara);

        interfaz = &world.CreateObject("Interfaz");
        negro = &world.CreateObject("PantallaNegra").AddComponent<UiImage>();
        negro->color = {0, 0, 0, 0};
        negro->gameObject().SetActive(false);
        esquinas = &world.CreateObject("Esquinas");
        esquinas->SetActive(false);

        GameObject& sistemas = world.CreateObject("Sistemas");
        musica = &world.CreateObject("Musica", &sistemas.transform()).AddComponent<AudioSource>();
        musica->volume = 0.8f;
        mochila = &sistemas.AddComponent<MenuMochila>();
        mochila->posicionMano = mano.transform();
        llave = &world.CreateObject("Llave").AddComponent<Interactuable>();
        if (opciones.conScreamer) {
            GameObject& s = world.CreateObject("Screamer");
            screamer = &s.AddComponent<ScreamerManager>();
            imagenScreamer = &world.CreateObject("ImagenScreamer", &s.transform());
            imagenScreamer->SetActive(false);
            grito = &s.AddComponent<AudioSource>();
            grito->playOnAwake = false;
            grito->clip = AudioClips::Find("grito");
            screamer->imagenScreamer = imagenScreamer;
            screamer->audioScreamer = grito;
        }

        GameObject& m = world.CreateObject("Monstruo");
        torso = &world.CreateObject("Torso", &m.transform()).transform();
        if (opciones.conAgente) {
            agente = &m.AddComponent<NavMeshAgent>();
            agente->acceleration = 20;
            agente->stoppingDistance = 0.2f;
        }
        anim = &m.AddComponent<Animator>();
        anim->controller = AnimatorControllers::Load("MonstruoPrueba");
        voz = &m.AddComponent<AudioSource>();
        voz->playOnAwake = false;
        respiracion = &m.AddComponent<AudioSource>();
        respiracion->playOnAwake = false;
        monstruo = &m.AddComponent<PatrullaMonstruo>();
        monstruo->capaObstaculos.bits = 1u << kParedes;
        monstruo->camaraJugador = camara;
        monstruo->pantallaNegra = negro;
        monstruo->efectoEsquinasOscuras = esquinas;
        monstruo->interfazUI = interfaz;
        monstruo->scriptsDelJugador = {Ref<Component>(guion)};
        monstruo->mallaJugador = malla;
        monstruo->fuenteMusica = musica;
        monstruo->musicaAmbientalLimpia = AudioClips::Find("calma");
        monstruo->musicaPersecucionFrita = AudioClips::Find("caza");
        monstruo->fuentePrincipal = voz;
        monstruo->fuenteAmbiental = respiracion;
        monstruo->sonidoImpactoScreamer = AudioClips::Find("golpe");
        monstruo->sonidoAgresion = AudioClips::Find("rugido");
        monstruofixture::PuntosDePatrulla(world, *monstruo, {});
        for (Vec3 p : opciones.puntos)
            monstruofixture::PuntosDePatrulla(world, *monstruo, {p});
        Step();
        mochila->AgregarObjeto(*llave);
    }

    void Step(int frames = 1) { testsupport::StepFrames(world, frames, dt_); }
    void StepSeconds(double s) { Step(static_cast<int>(s / dt_ + 0.5)); }
    template <class Done>
    int StepUntil(Done&& done, double limit) {
        int frames = 0;
        while (!done() && frames * dt_ < limit) {
            Step();
            ++frames;
        }
        return frames;
    }

    // The player steps up to the chasing monster; in this frame the capture rolls `tirada`.
    void Capturar(int tirada = 1, Vec3 donde = kAlLado) {
        jugador->transform().SetPosition(donde);
        monstruo->estadoActual = Estado::Persiguiendo;
        ForzarTirada(tirada);
        Step();
    }

    Vec3 Cara() const {
        return monstruo->transform().TransformPoint(
            {monstruo->offsetCaraManualmente.x, monstruo->alturaBaseOjos + monstruo->offsetCaraManualmente.y,
             0.35f + monstruo->offsetCaraManualmente.z});
    }
    bool CamaraEnSuSitio() const {
        return camara->Parent() == &jugador->transform() &&
               Cerca(camara->LocalPosition(), kCamaraLocal, 1e-5f) &&
               Cerca(camara->LocalRotation(), kCamaraRotacion);
    }
    bool Capturando() { return FieldValue<bool>(*monstruo, "ejecutandoScreamer"); }

    World world;
    GameObject* jugador = nullptr;
    Transform* camara = nullptr;
    GuionDelJugador* guion = nullptr;
    MeshRenderer* malla = nullptr;
    GameObject* interfaz = nullptr;
    UiImage* negro = nullptr;
    GameObject* esquinas = nullptr;
    AudioSource* musica = nullptr;
    MenuMochila* mochila = nullptr;
    Interactuable* llave = nullptr;
    GameManager* gm = nullptr;
    ScreamerManager* screamer = nullptr;
    GameObject* imagenScreamer = nullptr;
    AudioSource* grito = nullptr;
    Transform* torso = nullptr;
    NavMeshAgent* agente = nullptr;
    Animator* anim = nullptr;
    AudioSource* voz = nullptr;
    AudioSource* respiracion = nullptr;
    PatrullaMonstruo* monstruo = nullptr;

  private:
    double dt_;
};

class PatrullaMonstruoCapturaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Random::InitState(5);
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        AnimatorControllers::Clear();
        AnimatorControllers::Add("MonstruoPrueba", kControlador);
        for (const char* nombre : {"calma", "caza", "grito", "respiro"})
            AudioClips::Register({nombre, 10});
        AudioClips::Register({"golpe", 0.3f});
        AudioClips::Register({"rugido", 1});
    }
    void TearDown() override {
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        AnimatorControllers::Clear();
    }
};

TEST_F(PatrullaMonstruoCapturaTest, RollsUpTo95GiveTheCinematicAndTheRestTheStaticDeath) {
    Escena e({.conGameManager = false, .puntos = {}});
    for (int tirada = 1; tirada <= 100; ++tirada) {
        SCOPED_TRACE(tirada);
        e.monstruo->ReiniciarMonstruoParaNuevoDia();
        e.screamer->StopAllSequences();
        e.imagenScreamer->SetActive(false);
        e.monstruo->transform().SetRotation(Quat::Identity());
        e.Capturar(tirada);
        ASSERT_TRUE(e.Capturando());
        const Quat haciaElJugador = Quat::LookRotation(kAlLado);
        const bool estatica = tirada > 95;
        EXPECT_EQ(e.imagenScreamer->ActiveSelf(), estatica) << "the scare shows at once";
        // The static death faces the player at once; the cinematic turns over a tenth of a second.
        EXPECT_EQ(Cerca(e.monstruo->transform().Rotation(), haciaElJugador), estatica);
    }
}

// Frame by frame at frame times that do not divide the lunge: each phase's length, the camera held at
// the face point at the lunge's last frame, and everything put back at the end.
TEST_F(PatrullaMonstruoCapturaTest, TheCinematicRunsItsPhasesAndEndsWithTheCameraBackAndOneDayChange) {
    for (const double dt : {1.0 / 70, 1.0 / 45, 0.1}) {
        SCOPED_TRACE("frame time " + std::to_string(dt));
        Escena e({}, dt);
        e.Capturar();
        const Vec3 p0 = e.camara->Position();  // the turn leaves it on the player
        ASSERT_TRUE(e.Capturando());
        EXPECT_FALSE(e.interfaz->ActiveSelf()) << "the controls go at once";
        EXPECT_TRUE(e.esquinas->ActiveSelf());
        EXPECT_FALSE(e.musica->IsPlaying());

        struct Momento {
            std::optional<int> giro, embestida, pegada, rugido, fundido, negro, vuelta, cambioDeDia;
        } m;
        int frame = 0, golpes = 0, tomas = 0;
        std::size_t sonando = e.voz->OneShotVolumes().size();
        golpes += static_cast<int>(sonando);
        bool suelta = false;
        Vec3 ultimaDeLaEmbestida, caraEnLaEmbestida;
        Quat giroEnLaEmbestida;
        auto marcar = [&](std::optional<int>& en, bool ahora) {
            if (ahora && !en) en = frame;
        };
        while (frame * dt < 8 && !m.cambioDeDia) {
            e.Step();
            ++frame;
            marcar(m.giro, e.anim->speed == 0.6f);
            const bool libre = e.camara->Parent() == nullptr;
            tomas += libre && !suelta;
            suelta = libre;
            if (libre) {
                // Along the line from where it started to the face, never past the face.
                const Vec3 cara = e.Cara();
                const float s = Vec3::Dot(e.camara->Position() - p0, cara - p0) / (cara - p0).SqrMagnitude();
                EXPECT_LE(s, 1 + 1e-5f) << "frame " << frame;
                ultimaDeLaEmbestida = e.camara->Position();
                caraEnLaEmbestida = cara;
                giroEnLaEmbestida = e.camara->Rotation();
            }
            marcar(m.embestida, e.camara->Parent() == &e.monstruo->transform());
            const std::size_t ahora = e.voz->OneShotVolumes().size();
            if (ahora > sonando) {
                (m.embestida ? m.rugido : m.pegada).emplace(frame);
                golpes += !m.embestida;
            }
            sonando = ahora;
            marcar(m.fundido, e.negro->gameObject().ActiveSelf());
            marcar(m.negro, m.fundido && e.negro->color.a == 1.0f);
            marcar(m.vuelta, m.negro && e.CamaraEnSuSitio());
            marcar(m.cambioDeDia, e.gm->CambioDeDiaEnCurso());
        }
        ASSERT_TRUE(m.giro && m.embestida && m.rugido && m.fundido && m.negro && m.vuelta && m.cambioDeDia);
        EXPECT_EQ(golpes, 1) << "the player stays within reach: no second capture";
        EXPECT_EQ(tomas, 1);

        // Each phase lasts its time, give or take the frame it ends in and the one a loop takes to exit.
        auto dura = [&](int desde, int hasta, double segundos, const char* fase) {
            SCOPED_TRACE(fase);
            const double medido = (hasta - desde) * dt;
            EXPECT_GE(medido, segundos - 1e-4);
            EXPECT_LE(medido, segundos + 2 * dt + 1e-4);
        };
        dura(0, *m.giro, 0.1, "turn");
        dura(*m.giro, *m.embestida, 0.15, "lunge");
        dura(*m.embestida, *m.rugido, 0.5 + 0.35, "bite shake and pause");
        dura(*m.rugido, *m.fundido, 0.4, "shake");
        // The image comes in with the fade's first step and is black at its last.
        dura(*m.fundido - 1, *m.negro, 1.5, "fade");
        dura(*m.negro, *m.vuelta, 1.0, "wait");
        EXPECT_EQ(*m.cambioDeDia, *m.vuelta) << "the day change is asked for as the camera comes back";
        EXPECT_NEAR(*m.cambioDeDia * dt, 4.0, 8 * dt + 1e-4);

        // The ease overshoots on the last frame; the camera stays at the face, looking back along it.
        EXPECT_TRUE(Cerca(ultimaDeLaEmbestida, caraEnLaEmbestida, 1e-5f));
        EXPECT_TRUE(Cerca(giroEnLaEmbestida, Quat::LookRotation(-e.monstruo->transform().Forward())));

        EXPECT_TRUE(e.CamaraEnSuSitio());
        EXPECT_FALSE(e.negro->gameObject().ActiveSelf()) << "the day change has its own black screen";
        EXPECT_EQ(e.negro->color.a, 0.0f);
        EXPECT_FALSE(e.esquinas->ActiveSelf());
        EXPECT_EQ(e.anim->speed, 1.0f);
        EXPECT_FALSE(e.anim->GetTrigger("t_AtaqueMixamo"));
        EXPECT_TRUE(e.Capturando()) << "deaf and blind until the day change resets it";
        EXPECT_FALSE(e.interfaz->ActiveSelf()) << "and the player still has no controls";

        // One day change: the day goes up once, and stays.
        e.StepUntil([&] { return e.gm->diaActual != 1; }, 5);
        EXPECT_EQ(e.gm->diaActual, 2);
        e.StepSeconds(10);
        EXPECT_EQ(e.gm->diaActual, 2);
    }
}

// With an agent the monster brakes while the camera flies to it: what counts is where the camera sits
// on the monster once it holds it.
TEST_F(PatrullaMonstruoCapturaTest, WithAnAgentTheCameraHoldsAtTheFacePointOnceTheBiteShakeIsOver) {
    Escena e({.conAgente = true, .puntos = {}});
    e.monstruo->offsetCaraManualmente = {0.05f, -0.1f, 0.1f};
    e.jugador->transform().SetPosition({1, 0, 4});
    e.StepUntil([&] { return e.Capturando(); }, 5);
    ASSERT_TRUE(e.Capturando()) << "the chase caught the player";
    EXPECT_TRUE(e.agente->isStopped);
    EXPECT_GT(e.agente->velocity.Magnitude(), 1.0f) << "caught on the run";
    // Between the bite shake and the roar the shake has put the camera back.
    e.StepSeconds(0.9);
    ASSERT_EQ(e.camara->Parent(), &e.monstruo->transform());
    EXPECT_TRUE(Cerca(e.camara->LocalPosition(), {0.05f, 1.6f, 0.45f}, 1e-5f));
    EXPECT_LT(Quat::Angle(e.camara->LocalRotation(), Quat::Euler(0, 180, 0)), 10.0f) << "looking back at it";
    e.StepUntil([&] { return e.gm->CambioDeDiaEnCurso(); }, 5);
    EXPECT_TRUE(e.gm->CambioDeDiaEnCurso());
    EXPECT_TRUE(e.CamaraEnSuSitio());
}

// While a capture runs the monster keeps chasing a player within reach: every frame would catch again.
// None does: no second hit, no other death over the first, the running sequence is left alone.
TEST_F(PatrullaMonstruoCapturaTest, ASecondCaptureWhileOneRunsDoesNothing) {
    for (const int primera : {1, 96}) {
        SCOPED_TRACE(primera == 1 ? "during the cinematic" : "during the static death");
        Escena e({.conAgente = true, .puntos = {}});
        e.Capturar(primera);
        ASSERT_TRUE(e.Capturando());
        const std::size_t golpes = e.voz->OneShotVolumes().size();
        ASSERT_EQ(golpes, 1u);
        bool siempreTapada = true;
        int frames = 0;
        for (; !e.gm->CambioDeDiaEnCurso() && frames < 6 * 60; ++frames) {
            e.jugador->transform().SetPosition(kAlLado);
            e.monstruo->estadoActual = Estado::Persiguiendo;
            e.Step();
            if (primera == 96) {
                siempreTapada = siempreTapada && (e.imagenScreamer->ActiveSelf() || e.gm->CambioDeDiaEnCurso());
                EXPECT_TRUE(e.CamaraEnSuSitio()) << "no cinematic starts over the scare";
            } else {
                EXPECT_FALSE(e.imagenScreamer->ActiveSelf()) << "no scare starts over the cinematic";
            }
            // The hit is 0.3 s long: a second one would sound beside it or after it.
            if (frames < 60) {
                EXPECT_LE(e.voz->OneShotVolumes().size(), golpes) << "no second hit";
            }
        }
        if (primera == 96) {
            EXPECT_TRUE(siempreTapada);
            EXPECT_NEAR(frames * kFrameTime, 2.0, 1.5 * kFrameTime) << "the scare is not started over";
        } else {
            EXPECT_NEAR(frames * kFrameTime, 4.0, 10 * kFrameTime) << "the cinematic is not started over";
        }
        EXPECT_TRUE(e.gm->CambioDeDiaEnCurso());
    }
}

TEST_F(PatrullaMonstruoCapturaTest, NoCaptureDuringAHuntWhateverTheDistance) {
    for (const bool conPunto : {true, false}) {
        SCOPED_TRACE(conPunto ? "heading for the hiding place" : "a hunt without its spot");
        Escena e({.conAgente = true, .puntos = {}});
        GameObject& frente = e.world.CreateObject("FrenteCama");
        frente.transform().SetPosition({-6, 0, 6});
        monstruofixture::FijarEstado(*e.monstruo, "yendoACasilleroParaMatar", true);
        if (conPunto)
            monstruofixture::FijarEstado(*e.monstruo, "casilleroTrampa", Ref<Transform>(frente.transform()));
        e.jugador->transform().SetPosition({0.5f, 0, 0.5f});
        e.monstruo->estadoActual = Estado::Persiguiendo;
        e.StepSeconds(2);
        EXPECT_FALSE(e.Capturando());
        EXPECT_TRUE(e.interfaz->ActiveSelf());
        EXPECT_TRUE(e.CamaraEnSuSitio());
        EXPECT_TRUE(e.voz->OneShotVolumes().empty()) << "no hit";
        if (conPunto) {
            EXPECT_EQ(e.agente->destination, frente.transform().Position());
        }
    }
}

TEST_F(PatrullaMonstruoCapturaTest,
       ACaptureTakesTheControlsAndTheHeldItemAndTheRunManagerGivesTheControlsBack) {
    Escena e;
    ASSERT_EQ(e.mochila->ItemSeleccionado(), e.llave);
    e.Capturar();
    EXPECT_FALSE(e.interfaz->ActiveSelf());
    EXPECT_FALSE(e.guion->Enabled());
    EXPECT_FALSE(e.malla->Enabled()) << "the body must not block the view from the monster's face";
    EXPECT_EQ(e.mochila->ItemSeleccionado(), nullptr);
    EXPECT_FALSE(e.llave->gameObject().ActiveSelf());
    ASSERT_EQ(e.mochila->Inventario().size(), 1u) << "put away, not lost";

    e.StepUntil([&] { return e.gm->CambioDeDiaEnCurso(); }, 6);
    e.monstruo->ReiniciarMonstruoParaNuevoDia();
    e.monstruo->ReactivarControles();
    EXPECT_TRUE(e.interfaz->ActiveSelf());
    EXPECT_TRUE(e.guion->Enabled());
    EXPECT_TRUE(e.malla->Enabled());
    EXPECT_FALSE(e.Capturando());
    EXPECT_FALSE(FieldValue<bool>(*e.monstruo, "yaGritoAlerta"));
    EXPECT_EQ(e.mochila->ItemSeleccionado(), nullptr) << "the new day starts with an empty hand";
}

// The reset in the middle of the cinematic, the attack playing, a hunt's flags and a chase's music.
TEST_F(PatrullaMonstruoCapturaTest, TheResetClearsEveryFlagStopsTheCinematicAndStandsTheMonsterInIdleAtOnce) {
    Escena e({.conAgente = true, .puntos = {{-8, 0, -8}, {8, 0, -8}}});
    GameObject& frente = e.world.CreateObject("FrenteCama");
    e.Capturar();
    e.StepSeconds(0.5);
    ASSERT_EQ(e.anim->CurrentStateName(), "Ataque");
    ASSERT_EQ(e.camara->Parent(), &e.monstruo->transform());
    e.monstruo->jugadorEscondido = true;
    e.monstruo->viendoAlJugador = true;
    for (const char* bandera :
         {"yendoACasilleroParaMatar", "esTrampaDeCama", "caminandoAEscondite", "yaGritoAlerta"})
        monstruofixture::FijarEstado(*e.monstruo, bandera, true);
    monstruofixture::FijarEstado(*e.monstruo, "casilleroTrampa", Ref<Transform>(frente.transform()));
    e.musica->clip = AudioClips::Find("caza");
    e.musica->volume = 0.3f;
    e.musica->Play();
    e.respiracion->clip = AudioClips::Find("respiro");
    e.respiracion->Play();
    e.voz->PlayOneShot(AudioClips::Find("rugido"));
    e.agente->stoppingDistance = 0.3f;
    e.jugador->transform().SetPosition(kLejos);  // to bed, as the day change does

    e.monstruo->ReiniciarMonstruoParaNuevoDia();
    for (const char* bandera :
         {"ejecutandoScreamer", "jugadorEscondido", "yendoACasilleroParaMatar", "viendoAlJugador",
          "yaGritoAlerta", "esTrampaDeCama", "caminandoAEscondite", "camaraTomada"})
        EXPECT_FALSE(FieldValue<bool>(*e.monstruo, bandera)) << bandera;
    EXPECT_FALSE(FieldValue<Ref<Transform>>(*e.monstruo, "casilleroTrampa"));
    EXPECT_TRUE(e.CamaraEnSuSitio());
    EXPECT_FALSE(e.esquinas->ActiveSelf());
    EXPECT_EQ(e.musica->clip, AudioClips::Find("calma"));
    EXPECT_TRUE(e.musica->IsPlaying());
    EXPECT_EQ(e.musica->volume, 0.8f) << "the volume the music had at start";
    EXPECT_FALSE(e.respiracion->IsPlaying());
    EXPECT_FALSE(e.voz->IsPlaying());
    EXPECT_EQ(e.agente->stoppingDistance, 2.0f);
    EXPECT_FALSE(e.agente->isStopped);
    EXPECT_EQ(e.monstruo->EstadoActual(), Estado::Caminando);
    EXPECT_TRUE(e.agente->destination == Vec3(-8, 0, -8) || e.agente->destination == Vec3(8, 0, -8));
    EXPECT_FLOAT_EQ(e.agente->speed, e.monstruo->velocidadCaminando * e.gm->multiplicadorVelocidad);

    // Standing, at the start of the idle, posed now: no blend out of the attack.
    EXPECT_EQ(e.anim->CurrentStateName(), "Holding Idle");
    EXPECT_FALSE(e.anim->IsInTransition());
    EXPECT_EQ(e.anim->NormalizedTime(), 0.0f);
    EXPECT_FALSE(e.anim->GetTrigger("t_AtaqueMixamo"));
    EXPECT_EQ(e.anim->GetFloat("Velocidad"), 0.0f);
    EXPECT_EQ(e.anim->speed, 1.0f);
    EXPECT_TRUE(Cerca(e.torso->LocalRotation(), Quat::Euler(5, 0, 0)));

    // Nothing of the cinematic comes back.
    for (int i = 0; i < 6 * 60; ++i) {
        e.Step();
        ASSERT_FALSE(e.negro->gameObject().ActiveSelf()) << "at frame " << i;
        ASSERT_TRUE(e.CamaraEnSuSitio()) << "at frame " << i;
        ASSERT_FALSE(e.gm->CambioDeDiaEnCurso()) << "at frame " << i;
    }
}

// Whenever the day's reset cuts the cinematic short, the camera goes back to the player's head.
TEST_F(PatrullaMonstruoCapturaTest, ACinematicStoppedHalfWayLeavesTheCameraUnderItsFormerParent) {
    const struct {
        const char* fase;
        double segundos;
    } casos[] = {{"turn", 0.05}, {"lunge", 0.18}, {"bite shake", 0.5}, {"pause", 0.9},
                 {"shake", 1.3}, {"fade", 2.0},   {"wait", 3.5}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.fase);
        Escena e;
        e.Capturar();
        e.StepSeconds(caso.segundos);
        ASSERT_TRUE(e.Capturando());
        e.monstruo->ReiniciarMonstruoParaNuevoDia();
        EXPECT_TRUE(e.CamaraEnSuSitio());
        e.StepSeconds(5);
        EXPECT_TRUE(e.CamaraEnSuSitio());
    }
}

// The run manager blinds the monster again after its reset, while the player wakes up in bed.
TEST_F(PatrullaMonstruoCapturaTest, AMonsterBlindedAfterItsResetCatchesNobodyUntilTheControlsComeBack) {
    Escena e;
    e.Capturar();
    e.StepUntil([&] { return e.gm->CambioDeDiaEnCurso(); }, 6);
    e.monstruo->ReiniciarMonstruoParaNuevoDia();
    e.monstruo->ejecutandoScreamer = true;
    e.jugador->transform().SetPosition({0, 0, 1});
    e.StepSeconds(3);
    EXPECT_FALSE(e.monstruo->viendoAlJugador);
    EXPECT_EQ(e.monstruo->EstadoActual(), Estado::Caminando);
    EXPECT_TRUE(e.CamaraEnSuSitio());
    e.monstruo->ReactivarControles();
    e.StepSeconds(0.2);
    EXPECT_TRUE(e.Capturando()) << "awake again, it catches the player in front of it";
}

// In the game the player's origin is the middle of the capsule: a line 1.5 m above it passes over the
// head and a door's lintel cuts it. The line aims at the body, as sight does; a wall still blocks it.
TEST_F(PatrullaMonstruoCapturaTest, TheCaptureLineAimsAtThePlayersBody) {
    const struct {
        const char* que;
        Vec3 centro, tamano;
        bool atrapa;
    } casos[] = {{"a lintel above the doorway", {0, 2.3f, 0.75f}, {3, 0.6f, 0.1f}, true},
                 {"a wall", {0, 1.5f, 0.75f}, {3, 3, 0.1f}, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        Escena e;
        GameObject& obstaculo = e.world.CreateObject("Obstaculo");
        obstaculo.SetLayer(kParedes);
        obstaculo.transform().SetPosition(caso.centro);
        obstaculo.AddComponent<BoxCollider>().size = caso.tamano;
        auto& capsula = e.jugador->AddComponent<CharacterController>();
        capsula.height = 1.8f;
        capsula.center = Vec3::Zero();
        e.Capturar(1, {0, 0.9f, 1});
        EXPECT_EQ(e.Capturando(), caso.atrapa);
    }
}

TEST_F(PatrullaMonstruoCapturaTest, TheStaticDeathShowsTheScareForItsTimeOrGoesStraightToTheDayChange) {
    enum class Screamer { Listo, Ausente, Oculto, SinImagenNiGrito };
    const struct {
        const char* que;
        Screamer screamer;
        double cambioDeDia;  // seconds after the capture
    } casos[] = {{"the scare screen", Screamer::Listo, 2},
                 {"no scare screen", Screamer::Ausente, 0},
                 {"its object hidden", Screamer::Oculto, 0},
                 {"without image or scream", Screamer::SinImagenNiGrito, 2}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        Escena e({.conScreamer = caso.screamer != Screamer::Ausente, .puntos = {}});
        if (caso.screamer == Screamer::Oculto) e.screamer->gameObject().SetActive(false);
        if (caso.screamer == Screamer::SinImagenNiGrito) {
            e.screamer->imagenScreamer = nullptr;
            e.screamer->audioScreamer = nullptr;
        }
        const bool muestra = caso.screamer == Screamer::Listo;
        e.monstruo->transform().SetRotation(Quat::Identity());
        e.Capturar(96);
        ASSERT_TRUE(e.Capturando());
        EXPECT_TRUE(Cerca(e.monstruo->transform().Rotation(), Quat::LookRotation(kAlLado)))
            << "faces the player at once";
        EXPECT_FALSE(e.interfaz->ActiveSelf());
        EXPECT_TRUE(e.esquinas->ActiveSelf());
        if (e.screamer) {
            EXPECT_EQ(e.imagenScreamer->ActiveSelf(), muestra);
            EXPECT_EQ(e.grito->IsPlaying(), muestra);
        }
        const int frames =
            caso.cambioDeDia > 0 ? e.StepUntil([&] { return e.gm->CambioDeDiaEnCurso(); }, 5) : 0;
        EXPECT_TRUE(e.gm->CambioDeDiaEnCurso());
        EXPECT_NEAR(frames * kFrameTime, caso.cambioDeDia, 1.5 * kFrameTime);
        if (e.screamer) {
            EXPECT_FALSE(e.imagenScreamer->ActiveSelf());
            EXPECT_FALSE(e.grito->IsPlaying()) << "the scream stops when the black screen comes";
        }
        // No camera move, no fade, no flag reset: all of that waits for the day's reset.
        EXPECT_TRUE(e.CamaraEnSuSitio());
        EXPECT_FALSE(e.negro->gameObject().ActiveSelf());
        EXPECT_TRUE(e.Capturando());
        EXPECT_TRUE(e.esquinas->ActiveSelf());
        EXPECT_FALSE(e.musica->IsPlaying());
        e.StepUntil([&] { return e.gm->diaActual != 1; }, 5);
        e.StepSeconds(5);
        EXPECT_EQ(e.gm->diaActual, 2) << "one day change";
    }
}

}  // namespace
