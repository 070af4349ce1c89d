// Hiding places and the monster's hunts, on a small floor with its walkable mesh: a bed and a locker
// side by side, the player's controls, and a monster with its agent. What a player meets: hidden from
// a monster that is not after them, hunted when seen getting in, caught when coming out during the
// scare, let off when coming out before the monster gets there, and let out of the bed when a capture
// or a new day ends the hiding.
#include <gtest/gtest.h>

#include "MonstruoFixture.h"
#include "TestSupport.h"

#include <optional>
#include <string>

#include "hiding/EsconditeCama.h"
#include "hiding/ZonaEscondite.h"
#include "interaction/DetectorObjetos.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "player/MouseLook.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"
#include "world/Puerta.h"

using namespace platform;
using namespace desvelo;
using Estado = PatrullaMonstruo::EstadoIA;
using testsupport::FieldValue;
using testsupport::kFrameTime;

namespace {

constexpr int kMuebles = 11;
constexpr float kLinterna = 6;
constexpr Vec3 kCamaraLocal{0, 0.6f, 0};

// The bed lies east-west with its hall side to the south; the locker stands beside it, its door to
// the south too. The monster starts at the origin looking north, up the hall at both.
constexpr Vec3 kCama{0, 0, 10};
constexpr Vec3 kBajoCama{0, -0.44f, 10};
constexpr Vec3 kSalidaCama{0, 1, 8.8f};
constexpr Vec3 kFrenteCama{0, 0, 8.6f};
constexpr Vec3 kTaquilla{4, 0, 10};  // the middle of its floor
constexpr Vec3 kFrenteTaquilla{4, 0, 8.4f};
constexpr Vec3 kAntesDeEntrar{0, 1, 8.8f};  // where the player stands before hiding

// Stands in for the player's movement, which the bed switches off.
class MovimientoDePrueba final : public Component {};

class EsconditesTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Random::InitState(3);
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        AudioClips::Register({"cama", 1.5f});
        AudioClips::Register({"abrir", 0.5f});
        monstruofixture::SueloNavegable(world, 40);

        // The player: a capsule with a camera, the look on the camera, the flashlight under it.
        jugador = &world.CreateObject("Jugador");
        jugador->SetTag("Player");
        jugador->transform().SetPosition({-8, 1, -8});  // out of the monster's senses
        capsula = &jugador->AddComponent<CharacterController>();
        capsula->height = 2;
        capsula->radius = 0.4f;
        movimiento = &jugador->AddComponent<MovimientoDePrueba>();
        GameObject& c = world.CreateObject("Camara", &jugador->transform());
        camara = &c.transform();
        camara->SetLocalPosition(kCamaraLocal);
        c.AddComponent<Camera>();
        mirada = &c.AddComponent<MouseLook>();
        mirada->cuerpoJugador = jugador->transform();
        linterna = &world.CreateObject("Linterna", camara).AddComponent<Light>();
        linterna->intensity = kLinterna;

        // The touch controls, in their group.
        controles = &world.CreateObject("Controles");
        mochila = &world.CreateObject("BotonMochila", &controles->transform());
        agacharse = &world.CreateObject("BotonAgacharse", &controles->transform());
        joystick = &world.CreateObject("Joystick", &controles->transform());
        flecha = &world.CreateObject("FlechaSalida", &controles->transform());
        flecha->AddComponent<UiButton>();
        flecha->SetActive(false);

        gm = &world.CreateObject("GM").AddComponent<GameManager>();

        GameObject& m = world.CreateObject("Monstruo");
        agente = &m.AddComponent<NavMeshAgent>();
        agente->acceleration = 20;
        agente->stoppingDistance = 0.3f;
        monstruo = &m.AddComponent<PatrullaMonstruo>();
        monstruo->camaraJugador = camara;
        monstruo->interfazUI = controles;
        monstruo->scriptsDelJugador = {Ref<Component>(movimiento), Ref<Component>(mirada)};
        monstruofixture::PuntosDePatrulla(world, *monstruo, {{-12, 0, 0}, {12, 0, 20}});

        cama = &HacerCama("Cama", kCama);
        HacerTaquilla();
        Step();
        StepUntil([&] { return gm->CronometroActivo(); }, 30);
        Aparcar();
    }
    // The monster stands still at the origin, looking up the hall, until a test sets it going.
    void Aparcar(bool deEspaldas = false) {
        Colocar(monstruo->gameObject(), {0, 0, 0});
        monstruo->transform().SetRotation(Quat::Euler(0, deEspaldas ? 180.0f : 0.0f, 0));
        agente->ResetPath();
        monstruo->estadoActual = Estado::Pausado;
        FijarPausa(1000);
    }
    void TearDown() override { Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD); }

    EsconditeCama& HacerCama(const std::string& nombre, Vec3 en) {
        GameObject& objeto = world.CreateObject(nombre);
        objeto.SetLayer(kMuebles);
        objeto.transform().SetPosition(en);
        auto& caja = objeto.AddComponent<BoxCollider>();
        caja.center = {0, 0.49f, 0};
        caja.size = {2, 0.34f, 1};
        auto& fuente = objeto.AddComponent<AudioSource>();
        fuente.playOnAwake = false;
        auto Punto = [&](const char* que, Vec3 donde, float yaw) {
            GameObject& p = world.CreateObject(que, &objeto.transform());
            p.transform().SetPositionAndRotation(donde + (en - kCama), Quat::Euler(0, yaw, 0));
            return Ref<Transform>(p.transform());
        };
        EsconditeCama& c = objeto.AddComponent<EsconditeCama>();
        c.puntoBajoCama = Punto("Bajo", kBajoCama, 180);  // looking out to the hall, south
        c.puntoSalida = Punto("Salida", kSalidaCama, 180);
        c.puntoFrenteCama = Punto("Frente", kFrenteCama, 0);
        c.jugador = jugador;
        c.scriptDeMovimiento = Ref<Component>(movimiento);
        c.scriptDeCamara = Ref<Component>(mirada);
        c.monstruoIA = monstruo;
        c.botonMochila = mochila;
        c.botonAgacharse = agacharse;
        c.joystickMovimiento = joystick;
        c.flechaSalida = flecha;
        c.fuenteAudio = fuente;
        c.sonidoInteraccion = AudioClips::Find("cama");
        c.volumenSonido = 0.7f;
        c.luzJugador = linterna;
        return c;
    }

    // A furniture door across the locker's front, opening outwards, and its zone at the back.
    void HacerTaquilla() {
        GameObject& hoja = world.CreateObject("PuertaTaquilla");
        hoja.SetLayer(kMuebles);
        hoja.transform().SetPosition(kTaquilla + Vec3(-0.5f, 0, -0.55f));
        auto& canto = hoja.AddComponent<BoxCollider>();
        canto.center = {0.95f, 1, -0.03f};
        canto.size = {0.1f, 2, 0.1f};
        auto& panel = hoja.AddComponent<BoxCollider>();
        panel.center = {0.5f, 1, 0};
        panel.size = {1, 2, 0.03f};
        auto& fuente = hoja.AddComponent<AudioSource>();
        fuente.playOnAwake = false;
        puerta = &hoja.AddComponent<Puerta>();
        puerta->anguloDeApertura = 95;
        puerta->esMueble = true;
        puerta->source = fuente;
        puerta->sonidoAbrir = AudioClips::Find("abrir");
        puerta->estaAbierta = true;  // left open: the player steps in and pulls it shut

        GameObject& z = world.CreateObject("ZonaTaquilla");
        z.transform().SetPosition(kTaquilla + Vec3(0, 1, 0.4f));
        auto& volumen = z.AddComponent<BoxCollider>();
        volumen.isTrigger = true;
        volumen.size = {0.9f, 1.6f, 0.2f};
        zona = &z.AddComponent<ZonaEscondite>();
        zona->monstruo = monstruo;
        zona->puertaCasillero = puerta;
        GameObject& frente = world.CreateObject("FrenteTaquilla");
        frente.transform().SetPosition(kFrenteTaquilla);
        zona->puntoFrenteCasillero = frente.transform();
    }

    void Colocar(GameObject& objeto, Vec3 en) {
        objeto.transform().SetPosition(en);
        Physics::SyncTransforms();
    }
    void FijarPausa(float segundos) { monstruofixture::FijarEstado(*monstruo, "temporizadorPausa", segundos); }

    // The player stands in front of the bed, in plain view of the monster, which starts chasing.
    void PerseguidoYVisto(Vec3 donde = kAntesDeEntrar) {
        Colocar(*jugador, donde);
        StepUntil([&] { return monstruo->TeEstaViendo(); }, 1);
        ASSERT_TRUE(monstruo->TeEstaViendo());
    }
    void EnLaTaquilla() {
        Colocar(*jugador, kTaquilla + Vec3(0, 1, 0));
        Step(2);
        ASSERT_TRUE(FieldValue<bool>(*zona, "jugadorAdentroFisicamente"));
    }

    bool Capturando() { return monstruo->ejecutandoScreamer; }
    bool Cazando() { return FieldValue<bool>(*monstruo, "yendoACasilleroParaMatar"); }
    bool CamaraEnElJugador() const { return camara->Parent() == &jugador->transform(); }
    Ref<EsconditeCama> CamaRecordada() {
        return FieldValue<Ref<EsconditeCama>>(*monstruo, "esconditeCamaActiva");
    }
    // Seconds until `hecho`, or nothing within `limite`.
    template <class Hecho>
    std::optional<double> SegundosHasta(Hecho&& hecho, double limite) {
        const int frames = StepUntil(hecho, limite);
        if (!hecho()) return std::nullopt;
        return frames * kFrameTime;
    }
    bool ControlesNormales() const {
        return mochila->ActiveSelf() && agacharse->ActiveSelf() && joystick->ActiveSelf() && !flecha->ActiveSelf();
    }

    GameObject* jugador = nullptr;
    CharacterController* capsula = nullptr;
    MovimientoDePrueba* movimiento = nullptr;
    Transform* camara = nullptr;
    MouseLook* mirada = nullptr;
    Light* linterna = nullptr;
    GameObject* controles = nullptr;
    GameObject* mochila = nullptr;
    GameObject* agacharse = nullptr;
    GameObject* joystick = nullptr;
    GameObject* flecha = nullptr;
    GameManager* gm = nullptr;
    NavMeshAgent* agente = nullptr;
    PatrullaMonstruo* monstruo = nullptr;
    EsconditeCama* cama = nullptr;
    Puerta* puerta = nullptr;
    ZonaEscondite* zona = nullptr;
};

// ---------------------------------------------------------------- the bed itself

TEST_F(EsconditesTest, UnderTheBedThePlayerLiesStillWithTheExitArrowInsteadOfTheControls) {
    Colocar(*jugador, kAntesDeEntrar);
    camara->SetLocalRotation(Quat::Euler(30, 0, 0));  // looking down at the bed
    AudioSource& fuente = *cama->GetComponent<AudioSource>();
    cama->Interactuar();

    EXPECT_TRUE(cama->EstaEscondido());
    EXPECT_TRUE(monstruo->jugadorEscondido);
    EXPECT_FALSE(Cazando()) << "the monster was not after the player";
    EXPECT_EQ(Vec3::Distance(jugador->transform().Position(), kBajoCama), 0.0f);
    EXPECT_LE(Quat::Angle(jugador->transform().Rotation(), Quat::Euler(0, 180, 0)), 1e-3f);
    EXPECT_EQ(camara->LocalRotation(), Quat::Identity()) << "looking straight out from under it";
    EXPECT_FALSE(movimiento->Enabled());
    EXPECT_FALSE(mirada->Enabled());
    EXPECT_FALSE(mochila->ActiveSelf());
    EXPECT_FALSE(agacharse->ActiveSelf());
    EXPECT_FALSE(joystick->ActiveSelf());
    EXPECT_TRUE(flecha->ActiveSelf());
    EXPECT_TRUE(controles->ActiveSelf()) << "the arrow is one of the controls";
    EXPECT_EQ(linterna->intensity, 4.0f);
    ASSERT_EQ(fuente.OneShotVolumes().size(), 1u);
    EXPECT_FLOAT_EQ(fuente.OneShotVolumes()[0], 0.7f);
    EXPECT_GE(fuente.pitch, 0.9f * 0.95f);
    EXPECT_LE(fuente.pitch, 0.9f * 1.05f);
    Step();
    EXPECT_EQ(Vec3::Distance(jugador->transform().Position(), kBajoCama), 0.0f) << "nothing moves it";

    // The arrow: out beside the bed, silently, everything back, the look on the new heading.
    flecha->GetComponent<UiButton>()->Press();
    EXPECT_FALSE(cama->EstaEscondido());
    EXPECT_FALSE(monstruo->jugadorEscondido);
    EXPECT_EQ(Vec3::Distance(jugador->transform().Position(), kSalidaCama), 0.0f);
    EXPECT_TRUE(capsula->Enabled());
    EXPECT_TRUE(movimiento->Enabled());
    EXPECT_TRUE(mirada->Enabled());
    EXPECT_TRUE(ControlesNormales());
    EXPECT_EQ(linterna->intensity, kLinterna);
    EXPECT_EQ(fuente.OneShotVolumes().size(), 1u) << "leaving plays nothing";
    EXPECT_FALSE(CamaRecordada());
    Step(30);
    EXPECT_LE(Quat::Angle(jugador->transform().Rotation(), Quat::Euler(0, 180, 0)), 0.01f)
        << "the look does not turn the player back to where they faced before";

    // The hand on the bed toggles it.
    cama->Interactuar();
    EXPECT_TRUE(cama->EstaEscondido());
    cama->Interactuar();
    EXPECT_FALSE(cama->EstaEscondido());
}

TEST_F(EsconditesTest, TheExitArrowLeadsOutOfTheBedLastEntered) {
    EsconditeCama& otra = HacerCama("OtraCama", {-6, 0, 10});
    world.Awaken();
    Step();
    cama->Interactuar();
    flecha->GetComponent<UiButton>()->Press();
    otra.Interactuar();
    flecha->GetComponent<UiButton>()->Press();
    EXPECT_FALSE(otra.EstaEscondido());
    EXPECT_EQ(Vec3::Distance(jugador->transform().Position(), kSalidaCama + Vec3(-6, 0, 0)), 0.0f)
        << "out of the second bed, not put back beside the first";
}

// What a bed without some of its parts still does.
TEST_F(EsconditesTest, ABedWithoutItsMonsterOrExitPointStillHidesThePlayerUnderIt) {
    cama->monstruoIA = nullptr;
    cama->puntoSalida = nullptr;
    Colocar(*jugador, kAntesDeEntrar);
    cama->Interactuar();
    EXPECT_TRUE(cama->EstaEscondido());
    EXPECT_FALSE(monstruo->jugadorEscondido) << "no monster was told";
    cama->SalirEscondite();
    EXPECT_EQ(Vec3::Distance(jugador->transform().Position(), kBajoCama), 0.0f) << "left where it lay";
    EXPECT_TRUE(movimiento->Enabled());
    EXPECT_TRUE(ControlesNormales());
}

// The hand's list of kinds reaches the bed: looking at it and pressing the hand gets the player under.
TEST_F(EsconditesTest, TheHandButtonReachesTheBed) {
    GameObject& mano = world.CreateObject("BotonMano");
    auto& detector = camara->gameObject().AddComponent<DetectorObjetos>();
    detector.capaMuebles.bits = 1u << kMuebles;
    detector.botonMano = mano;
    world.Awaken();
    Colocar(*jugador, kAntesDeEntrar);
    camara->SetLocalRotation(Quat::Euler(40, 0, 0));
    mirada->SetEnabled(false);  // holds the camera where the test puts it
    Step();
    ASSERT_TRUE(mano.ActiveSelf());
    EXPECT_EQ(detector.UltimoObjetoMirado(), &cama->gameObject());
    detector.ClickEnBotonMano();
    EXPECT_TRUE(cama->EstaEscondido());
}

// ---------------------------------------------------------------- the outcomes of hiding

TEST_F(EsconditesTest, HiddenFromAMonsterNotAfterThePlayerItsSensesPassThePlayerBy) {
    const struct {
        const char* donde;
        bool enTaquilla;
    } casos[] = {{"under the bed", false}, {"in the locker", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.donde);
        Aparcar(true);
        if (caso.enTaquilla) {
            EnLaTaquilla();
            puerta->Interactuar();
            Step();
            ASSERT_TRUE(zona->EsconditeActivo());
        } else {
            Colocar(*jugador, kAntesDeEntrar);
            cama->Interactuar();
        }
        ASSERT_TRUE(monstruo->jugadorEscondido);
        // Right beside the hiding place, behind and in front of the monster, and loud.
        for (Vec3 monstruoEn : {kFrenteCama + Vec3(2, 0, 0), kFrenteCama + Vec3(2, 0, 2.5f)}) {
            Colocar(monstruo->gameObject(), monstruoEn);
            Step(30);
            monstruo->RecibirSonido(jugador->transform().Position(), 1);
            Step(30);
            EXPECT_NE(monstruo->EstadoActual(), Estado::Persiguiendo);
            EXPECT_NE(monstruo->EstadoActual(), Estado::Buscando);
            EXPECT_FALSE(monstruo->viendoAlJugador);
            EXPECT_FALSE(Capturando());
        }
        if (caso.enTaquilla) {
            puerta->Interactuar();
            StepUntil([&] { return !puerta->EnMovimiento(); }, 2);
        } else {
            cama->SalirEscondite();
        }
        Aparcar();
        Colocar(*jugador, {-8, 1, -8});
        Step(2);
        EXPECT_FALSE(monstruo->jugadorEscondido);
    }
}

TEST_F(EsconditesTest, SeenGettingUnderTheBedTheMonsterStopsInFrontWaitsAndCatchesThePlayer) {
    PerseguidoYVisto();
    cama->Interactuar();
    ASSERT_TRUE(Cazando());
    EXPECT_TRUE(monstruo->jugadorEscondido);
    EXPECT_EQ(CamaRecordada().Get(), cama);
    EXPECT_FLOAT_EQ(agente->stoppingDistance, 0.3f);
    EXPECT_EQ(agente->destination, kFrenteCama);
    const float velocidad = agente->speed;

    // It runs there, at its chase speed, never catching the hidden player on the way.
    const std::optional<double> susto = SegundosHasta([&] { return Capturando(); }, 5);
    ASSERT_TRUE(susto);
    EXPECT_FLOAT_EQ(agente->speed, velocidad);
    EXPECT_TRUE(CamaraEnElJugador());
    const float restante = Vec3::Distance(monstruo->transform().Position(), kFrenteCama);
    EXPECT_LE(restante, 1.5f + 0.1f) << "it stops when 1.5 m of its path remain";
    EXPECT_GT(restante, 1.5f - velocidad * kFrameTime - 0.1f);
    EXPECT_TRUE(agente->isStopped);

    // It stands there 4 s and 0.4 s more, then the cinematic takes the camera after its turn.
    const Vec3 quieto = monstruo->transform().Position();
    const std::optional<double> cinematica = SegundosHasta([&] { return !CamaraEnElJugador(); }, 6);
    ASSERT_TRUE(cinematica);
    EXPECT_NEAR(*cinematica, 4 + 0.4 + 0.1, 3 * kFrameTime);
    EXPECT_LE(Vec3::Distance(quieto, monstruo->transform().Position()), 1e-3f) << "it stood still";
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);

    // The end of the cinematic lets the player out from under the bed, the controls still off.
    ASSERT_TRUE(SegundosHasta([&] { return gm->CambioDeDiaEnCurso(); }, 6));
    EXPECT_FALSE(cama->EstaEscondido());
    EXPECT_FALSE(flecha->ActiveSelf());
    EXPECT_FALSE(controles->ActiveSelf());
    EXPECT_FALSE(CamaRecordada());
    EXPECT_FALSE(Cazando());
    EXPECT_FALSE(monstruo->jugadorEscondido);
}

// While the monster is on its way, out from under the bed ends the hunt and the chase goes on; out
// while it stands there is the end.
TEST_F(EsconditesTest, LeavingTheBedBeforeTheMonsterGetsThereEndsTheHuntAndDuringTheScareIsCaught) {
    {
        SCOPED_TRACE("on its way");
        PerseguidoYVisto();
        cama->Interactuar();
        Step(5);
        ASSERT_TRUE(Cazando());
        flecha->GetComponent<UiButton>()->Press();
        EXPECT_FALSE(Cazando());
        EXPECT_FALSE(monstruo->jugadorEscondido);
        EXPECT_FALSE(FieldValue<bool>(*monstruo, "caminandoAEscondite"));
        EXPECT_FALSE(FieldValue<Ref<Transform>>(*monstruo, "casilleroTrampa"));
        EXPECT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
        EXPECT_FLOAT_EQ(agente->stoppingDistance, 0.3f) << "closing in, to catch the player it is after";
        Step(10);
        EXPECT_LE(Vec3::Distance(agente->destination, jugador->transform().Position()), 0.01f)
            << "after the player again";
        // Lost from sight, the chase ends in a search, which stops 2 m short.
        Colocar(*jugador, {-8, 1, -8});
        monstruofixture::FijarEstado(*monstruo, "temporizadorGracia", 0.0f);
        ASSERT_TRUE(SegundosHasta([&] { return monstruo->EstadoActual() == Estado::Buscando; }, 1));
        EXPECT_FLOAT_EQ(agente->stoppingDistance, 2.0f);
    }
    {
        SCOPED_TRACE("during the scare");
        monstruo->ReiniciarMonstruoParaNuevoDia();
        Aparcar();
        PerseguidoYVisto();
        cama->Interactuar();
        ASSERT_TRUE(SegundosHasta([&] { return Capturando(); }, 5));
        Step(60);
        ASSERT_TRUE(CamaraEnElJugador());
        flecha->GetComponent<UiButton>()->Press();
        const std::optional<double> cinematica = SegundosHasta([&] { return !CamaraEnElJugador(); }, 1);
        ASSERT_TRUE(cinematica) << "caught at once";
        EXPECT_NEAR(*cinematica, 0.1, 2 * kFrameTime) << "only the monster's turn first";
    }
}

// Hidden, but not from a chase that did not see the player get in: the monster goes on to where the
// player is, with no grace running out, and an ordinary capture takes the player from under the bed.
TEST_F(EsconditesTest, HidingFromAChaseThatDoesNotSeeThePlayerLetsTheChaseGoOnToACapture) {
    // Seen, then lost from sight a moment (round a corner), with no grace left: then under the bed.
    PerseguidoYVisto();
    monstruo->viendoAlJugador = false;
    monstruofixture::FijarEstado(*monstruo, "temporizadorGracia", 0.0f);
    cama->Interactuar();
    ASSERT_FALSE(Cazando());
    ASSERT_TRUE(monstruo->jugadorEscondido);
    EXPECT_EQ(CamaRecordada().Get(), cama) << "every bed entered is recorded";

    ASSERT_TRUE(SegundosHasta([&] { return Capturando(); }, 8)) << "the chase never gave up";
    EXPECT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
    EXPECT_FALSE(controles->ActiveSelf()) << "the arrow goes with the rest";

    // The dice chose the cinematic or the static death; the cinematic's end lets the player out.
    bool cinematica = false;
    ASSERT_TRUE(SegundosHasta(
        [&] {
            cinematica = cinematica || !CamaraEnElJugador();
            return gm->CambioDeDiaEnCurso();
        },
        8));
    if (cinematica) {
        EXPECT_FALSE(cama->EstaEscondido());
        EXPECT_FALSE(flecha->ActiveSelf());
        EXPECT_FALSE(CamaRecordada());
    }
    monstruo->ReiniciarMonstruoParaNuevoDia();
    EXPECT_FALSE(cama->EstaEscondido());
    EXPECT_FALSE(CamaRecordada());
    monstruo->ReactivarControles();
    EXPECT_TRUE(controles->ActiveSelf());
    EXPECT_TRUE(ControlesNormales()) << "the new day starts with the normal controls";
}

// The day's reset on a player still under a bed (a capture that did not end its cinematic, or a day
// change of the run manager's own): out of the bed where they lie, the controls left to the run
// manager, the hunt's door and bed forgotten.
TEST_F(EsconditesTest, ANewDayLetsThePlayerOutOfTheBedWithoutMovingThem) {
    for (const bool cazado : {false, true}) {
        SCOPED_TRACE(cazado ? "hunted" : "hidden");
        if (cazado) PerseguidoYVisto();
        cama->Interactuar();
        ASSERT_EQ(Cazando(), cazado);
        Step(30);
        monstruo->DesactivarControles();
        const Vec3 enCama(-8, 1, -8);  // where the run manager puts the player
        Colocar(*jugador, enCama);

        monstruo->ReiniciarMonstruoParaNuevoDia();
        EXPECT_FALSE(cama->EstaEscondido());
        EXPECT_FALSE(CamaRecordada());
        EXPECT_FALSE(FieldValue<Ref<Puerta>>(*monstruo, "puertaTrampa"));
        EXPECT_FALSE(monstruo->jugadorEscondido);
        EXPECT_EQ(jugador->transform().Position(), enCama);
        EXPECT_FALSE(movimiento->Enabled()) << "the run manager gives the controls back";
        EXPECT_EQ(linterna->intensity, kLinterna);
        monstruo->ReactivarControles();
        EXPECT_TRUE(movimiento->Enabled());
        EXPECT_TRUE(controles->ActiveSelf());
        EXPECT_TRUE(ControlesNormales());
        Aparcar();
    }
}

// ---------------------------------------------------------------- the locker

TEST_F(EsconditesTest, ALockerHidesOnlyWithThePlayerInsideAndTheDoorShut) {
    Aparcar(true);
    EXPECT_FALSE(zona->EsconditeActivo());
    EnLaTaquilla();
    Step(5);
    EXPECT_FALSE(zona->EsconditeActivo()) << "the door stands open";
    EXPECT_FALSE(monstruo->jugadorEscondido);
    puerta->Interactuar();
    Step();
    EXPECT_TRUE(zona->EsconditeActivo()) << "shut from the moment it starts to swing";
    EXPECT_TRUE(monstruo->jugadorEscondido);
    EXPECT_FALSE(Cazando());
    StepUntil([&] { return !puerta->EnMovimiento(); }, 2);
    puerta->Interactuar();
    Step();
    EXPECT_FALSE(zona->EsconditeActivo());
    EXPECT_FALSE(monstruo->jugadorEscondido);
    StepUntil([&] { return !puerta->EnMovimiento(); }, 2);

    // Shut again, then out of the zone: that ends it too.
    puerta->Interactuar();
    Step();
    ASSERT_TRUE(zona->EsconditeActivo());
    Colocar(*jugador, kTaquilla + Vec3(0, 1, -3));
    Step(2);
    EXPECT_FALSE(zona->EsconditeActivo());
    EXPECT_FALSE(monstruo->jugadorEscondido);
}

TEST_F(EsconditesTest, SeenShuttingTheLockerTheMonsterFacesItsDoorThrowsItOpenAndCatchesThePlayer) {
    EnLaTaquilla();
    PerseguidoYVisto(jugador->transform().Position());
    puerta->Interactuar();
    Step();
    ASSERT_TRUE(Cazando());
    EXPECT_FALSE(FieldValue<bool>(*monstruo, "esTrampaDeCama"));
    EXPECT_EQ(FieldValue<Ref<Puerta>>(*monstruo, "puertaTrampa").Get(), puerta);
    EXPECT_FALSE(CamaRecordada());

    ASSERT_TRUE(SegundosHasta([&] { return Capturando(); }, 6));
    EXPECT_LE(Vec3::Distance(monstruo->transform().Position(), kFrenteTaquilla), 1.6f);
    // Facing the door, along the ground.
    const Vec3 haciaLaPuerta = puerta->transform().Position() - monstruo->transform().Position();
    EXPECT_LE(Vec3::Angle(monstruo->transform().Forward(), Vec3(haciaLaPuerta.x, 0, haciaLaPuerta.z)), 0.5f);

    // 4 s of silence, then the door flies open, and the cinematic comes at once: the open door lets
    // the player out of hiding, which cuts the 0.4 s short.
    const std::optional<double> abierta = SegundosHasta([&] { return puerta->estaAbierta; }, 6);
    ASSERT_TRUE(abierta);
    EXPECT_NEAR(*abierta, 4, 2 * kFrameTime);
    EXPECT_TRUE(puerta->EnMovimiento());
    EXPECT_FLOAT_EQ(FieldValue<float>(*puerta, "velocidadActual"), 600);
    const std::optional<double> cinematica = SegundosHasta([&] { return !CamaraEnElJugador(); }, 1);
    ASSERT_TRUE(cinematica);
    EXPECT_NEAR(*cinematica, kFrameTime + 0.1, 2 * kFrameTime);
    EXPECT_FALSE(zona->EsconditeActivo());

    ASSERT_TRUE(SegundosHasta([&] { return gm->CambioDeDiaEnCurso(); }, 6)) << "a capture in the locker";
    EXPECT_FALSE(FieldValue<Ref<Puerta>>(*monstruo, "puertaTrampa"));
}

TEST_F(EsconditesTest, OpeningTheLockerOrSteppingOutDuringTheScareIsCaughtAtOnce) {
    const struct {
        const char* como;
        bool abrir;
    } casos[] = {{"opening the door", true}, {"stepping out of the zone", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.como);
        EnLaTaquilla();
        PerseguidoYVisto(jugador->transform().Position());
        puerta->Interactuar();
        Step();
        ASSERT_TRUE(SegundosHasta([&] { return Capturando(); }, 6));
        StepUntil([&] { return !puerta->EnMovimiento(); }, 2);
        Step(30);
        if (caso.abrir)
            puerta->Interactuar();
        else
            Colocar(*jugador, kTaquilla + Vec3(0, 1, -0.2f));
        const std::optional<double> cinematica = SegundosHasta([&] { return !CamaraEnElJugador(); }, 1);
        ASSERT_TRUE(cinematica);
        EXPECT_LE(*cinematica, 0.1 + 3 * kFrameTime);
        // Back for the next case: the new day, the locker left open.
        StepUntil([&] { return gm->CambioDeDiaEnCurso(); }, 6);
        monstruo->ReiniciarMonstruoParaNuevoDia();
        monstruo->ReactivarControles();
        StepUntil([&] { return !puerta->EnMovimiento(); }, 2);
        if (!puerta->estaAbierta) puerta->Interactuar();
        StepUntil([&] { return !puerta->EnMovimiento(); }, 2);
        Aparcar();
    }
}

// Only heard, the monster searches the spot; a player shut in a locker there is simply hidden.
TEST_F(EsconditesTest, HidingFromASearchingMonsterStartsNoHunt) {
    EnLaTaquilla();
    monstruo->RecibirSonido(jugador->transform().Position(), 3);
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Buscando);
    puerta->Interactuar();
    Step();
    EXPECT_FALSE(Cazando());
    EXPECT_TRUE(monstruo->jugadorEscondido);
    EXPECT_TRUE(SegundosHasta([&] { return monstruo->EstadoActual() == Estado::Caminando; }, 20))
        << "it searches the spot and returns to its patrol";
    EXPECT_FALSE(Capturando());
}

// ---------------------------------------------------------------- the hunts' rules

// A hunt begun next to the spot: the first path already ends within 0.5 m, and the arrival wins. A bed
// goes straight to the cinematic, a locker to its scare.
TEST_F(EsconditesTest, AHuntThatBeginsAtTheSpotGoesStraightToTheBedsCinematicOrTheLockersScare) {
    Colocar(monstruo->gameObject(), kFrenteCama + Vec3(0.2f, 0, 0));
    monstruo->transform().SetRotation(Quat::Euler(0, 180, 0));
    PerseguidoYVisto({0, 1, 5.5f});
    Colocar(*jugador, kAntesDeEntrar);
    cama->Interactuar();
    ASSERT_TRUE(Cazando());
    Step(2);
    EXPECT_TRUE(Capturando());
    EXPECT_FALSE(FieldValue<bool>(*monstruo, "caminandoAEscondite"));
    const std::optional<double> cinematica = SegundosHasta([&] { return !CamaraEnElJugador(); }, 1);
    ASSERT_TRUE(cinematica) << "no 4 s wait";
    EXPECT_LE(*cinematica, 0.1 + 2 * kFrameTime);
}

TEST_F(EsconditesTest, NoHuntWhileACaptureRunsOrWithoutASpotToStopAt) {
    {
        SCOPED_TRACE("without a spot");
        cama->puntoFrenteCama = nullptr;
        PerseguidoYVisto();
        cama->Interactuar();
        EXPECT_FALSE(Cazando());
        EXPECT_EQ(CamaRecordada().Get(), cama) << "the bed is still recorded";
        cama->SalirEscondite();
    }
    {
        SCOPED_TRACE("a capture running");
        monstruo->ejecutandoScreamer = true;
        monstruo->CazarEnEscondite(zona->puntoFrenteCasillero.Get(), puerta, false, nullptr);
        EXPECT_FALSE(Cazando());
        EXPECT_FALSE(FieldValue<Ref<Puerta>>(*monstruo, "puertaTrampa"));
        EXPECT_TRUE(monstruo->ejecutandoScreamer);
    }
}

// Coming out of a locker while a capture that is no hunt's holds the player (the run manager moving the
// player to bed after it, or the monster blinded for the wake-up) catches nobody a second time.
TEST_F(EsconditesTest, SteppingOutOfALockerAfterAnOrdinaryCaptureStartsNoSecondCinematic) {
    EnLaTaquilla();
    puerta->Interactuar();
    Step();
    ASSERT_TRUE(zona->EsconditeActivo());
    // The chase never saw the player get in; it comes round and catches the hidden player.
    monstruo->estadoActual = Estado::Persiguiendo;
    Colocar(monstruo->gameObject(), kTaquilla + Vec3(0, 0, -1.7f));
    ASSERT_TRUE(SegundosHasta([&] { return Capturando(); }, 4));
    ASSERT_FALSE(Cazando());
    ASSERT_TRUE(SegundosHasta([&] { return gm->CambioDeDiaEnCurso(); }, 6));
    ASSERT_TRUE(CamaraEnElJugador());

    Colocar(*jugador, {-8, 1, -8});  // the day change's bed
    for (int i = 0; i < 5 * 60; ++i) {
        Step();
        ASSERT_TRUE(CamaraEnElJugador()) << "at frame " << i;
    }
    EXPECT_FALSE(zona->EsconditeActivo());
    EXPECT_FALSE(monstruo->jugadorEscondido);

    monstruo->ReiniciarMonstruoParaNuevoDia();
    monstruo->ejecutandoScreamer = true;  // blind while the player wakes up
    EnLaTaquilla();
    Colocar(*jugador, {-8, 1, -8});
    Step(60);
    EXPECT_TRUE(CamaraEnElJugador());
}

// The player's notices, for scene-bound actions.
TEST_F(EsconditesTest, TheNoticesOfHidingSetAndClearTheHiddenFlag) {
    monstruo->viendoAlJugador = true;
    monstruo->AvisarQueEstaEscondido(true);
    EXPECT_TRUE(monstruo->jugadorEscondido);
    EXPECT_FALSE(monstruo->viendoAlJugador);
    monstruo->viendoAlJugador = true;
    monstruo->AvisarQueEstaEscondido(false);
    EXPECT_FALSE(monstruo->jugadorEscondido);
    EXPECT_TRUE(monstruo->viendoAlJugador);
    monstruo->OcultarJugador();
    EXPECT_TRUE(monstruo->jugadorEscondido);
    monstruo->DejarDeEsconderse();
    EXPECT_FALSE(monstruo->jugadorEscondido);
    monstruo->CancelarCazaEnEscondite();  // no hunt: nothing
    EXPECT_FALSE(Capturando());
}

}  // namespace
