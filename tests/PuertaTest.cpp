// Doors: the swing and its timing for each opener, presses during a swing, the open pose, what the panel
// lets through, the monster walking into a door (through its locks), the patrol points of a first
// opening, the doorway carved out of the monster's map, the exit of the house and the puzzles' way in.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <string>
#include <vector>

#include "localisation/ManejadorIdiomas.h"
#include "localisation/ManejadorSubtitulos.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiText.h"
#include "run/GameManager.h"
#include "world/Puerta.h"

using namespace platform;
using namespace desvelo;

namespace {

constexpr int kCapaPuertas = 11;
constexpr float kVolumenAbrir = 0.8f;
constexpr float kVolumenCerrar = 0.6f;
constexpr float kPitchAbrir = 1.2f;

// Writes a reflected bool, for state the class keeps to itself.
void Poner(Component& c, std::string_view campo, bool valor) {
    ASSERT_TRUE(WithField(c, campo, [&](FieldRef ref, FieldRole) {
        *static_cast<bool*>(ref.value) = valor;
        return true;
    }));
}

class PuertaTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Random::InitState(11);
        AudioClips::Register({"abrir", 0.5f});
        AudioClips::Register({"cerrar", 0.4f});
    }

    // A 0.9 m door hinged at its origin `x` metres east of the world's, the panel along +X, with a
    // trigger reaching 0.8 m to each side of it (none on furniture, which has a solid handle instead).
    Puerta& HacerPuerta(float x, bool mueble = false) {
        GameObject& hoja = world.CreateObject("Puerta" + std::to_string(static_cast<int>(x)));
        hoja.SetLayer(kCapaPuertas);
        hoja.transform().SetPosition({x, 0, 0});
        if (mueble) {
            auto& asa = hoja.AddComponent<BoxCollider>();
            asa.center = {0.8f, 1, -0.05f};
            asa.size = {0.1f, 0.2f, 0.06f};
        }
        auto& panel = hoja.AddComponent<BoxCollider>();
        panel.center = {0.45f, 1.05f, 0};
        panel.size = {0.9f, 2.1f, 0.05f};
        if (!mueble) {
            auto& zona = hoja.AddComponent<BoxCollider>();
            zona.isTrigger = true;
            zona.center = {0.45f, 1.05f, 0};
            zona.size = {0.9f, 2.1f, 1.6f};
        }
        auto& fuente = hoja.AddComponent<AudioSource>();
        fuente.playOnAwake = false;
        Puerta& puerta = hoja.AddComponent<Puerta>();
        puerta.source = fuente;
        puerta.sonidoAbrir = AudioClips::Find("abrir");
        puerta.volumenAbrir = kVolumenAbrir;
        puerta.pitchAbrir = kPitchAbrir;
        puerta.sonidoCerrar = AudioClips::Find("cerrar");
        puerta.volumenCerrar = kVolumenCerrar;
        puerta.esMueble = mueble;
        return puerta;
    }
    // The monster as the game scene has it, standing well south of door `x`: its plain capsule, and
    // inside it the trigger capsule on a kinematic body that triggers notice, carrying the tag.
    GameObject& HacerMonstruo(float x, const std::string& tag = "Enemigo") {
        GameObject& m = world.CreateObject("Monstruo" + std::to_string(static_cast<int>(x)));
        m.SetTag(tag);
        m.transform().SetPosition({x + 0.45f, 0, -4});
        auto& capsula = m.AddComponent<CapsuleCollider>();
        capsula.center = {0, 1, 0};
        capsula.radius = 0.4f;
        GameObject& contacto = world.CreateObject("Contacto", &m.transform());
        contacto.SetTag(tag);
        auto& sensor = contacto.AddComponent<CapsuleCollider>();
        sensor.isTrigger = true;
        sensor.center = {0, 1, 0};
        sensor.radius = 0.35f;
        sensor.height = 1.8f;
        auto& cuerpo = contacto.AddComponent<Rigidbody>();
        cuerpo.isKinematic = true;
        cuerpo.useGravity = false;
        return m;
    }
    // Walks it up to the door until the capsule is inside the trigger.
    static void Acercar(GameObject& monstruo) {
        Vec3 p = monstruo.transform().Position();
        monstruo.transform().SetPosition({p.x, 0, -1});
    }
    static AudioSource& Fuente(Puerta& p) { return *p.GetComponent<AudioSource>(); }
    static float Girado(Puerta& p) {
        return Quat::Angle(p.transform().LocalRotation(),
                           testsupport::FieldValue<Quat>(p, "rotacionCerrada"));
    }
    // Frames until the swing under way ends.
    int TerminarGiro(Puerta& p) {
        return StepUntil([&] { return !p.EnMovimiento(); }, 5);
    }
};

TEST_F(PuertaTest, EachOpenerSwingsTheDoorAtItsOwnConstantSpeed) {
    struct Caso {
        const char* quien;
        float velocidad;  // degrees per second
        float segundos;   // for the default 90 degrees
    };
    const Caso casos[] = {
        {"the player's hand", 150, 0.6f},
        {"the monster walking into it", 450, 0.2f},
        {"the monster's locker hunt", 600, 0.15f},
        {"a puzzle", 150, 0.6f},
    };
    float x = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quien);
        Puerta& puerta = HacerPuerta(x);
        GameObject& monstruo = HacerMonstruo(x);
        x += 10;
        Step();

        const std::string quien = c.quien;
        int frames = 0;
        if (quien == "the player's hand") {
            puerta.Interactuar();
        } else if (quien == "a puzzle") {
            puerta.AbrirSiCerrada();
        } else if (quien == "the monster's locker hunt") {
            puerta.ForzarAperturaPorMonstruo();
        } else {
            Acercar(monstruo);
            frames = StepUntil([&] { return puerta.estaAbierta; }, 1);
            ASSERT_TRUE(puerta.estaAbierta);
        }
        EXPECT_TRUE(puerta.estaAbierta) << "open from the start of the swing";
        EXPECT_TRUE(puerta.EnMovimiento());
        // The touch came in the physics step of a frame that went on to turn the door once.
        const int yaGirados = frames > 0 ? 1 : 0;
        EXPECT_NEAR(Girado(puerta), c.velocidad * testsupport::kFrameTime * yaGirados, 0.01);
        Step(3);
        EXPECT_NEAR(Girado(puerta), c.velocidad * testsupport::kFrameTime * (yaGirados + 3), 0.01)
            << "a constant speed";

        const int total = yaGirados + 3 + TerminarGiro(puerta);
        EXPECT_NEAR(total, FramesIn(c.segundos), 1);
        EXPECT_LT(Quat::Angle(puerta.transform().LocalRotation(), Quat::AngleAxis(90, Vec3::Up())), 1e-3f)
            << "exactly on the open pose";
    }
}

TEST_F(PuertaTest, PressesDuringASwingAreIgnoredAndThePressAfterItReverses) {
    Puerta& puerta = HacerPuerta(0);
    Step();
    puerta.Interactuar();
    ASSERT_EQ(Fuente(puerta).OneShotVolumes(), std::vector<float>{kVolumenAbrir});
    const float pitch = Fuente(puerta).pitch;
    EXPECT_GE(pitch, 0.9f * kPitchAbrir);
    EXPECT_LE(pitch, 1.1f * kPitchAbrir);

    Step(12);
    puerta.Interactuar();
    EXPECT_TRUE(puerta.estaAbierta) << "still on its way open";
    EXPECT_EQ(Fuente(puerta).OneShotVolumes().size(), 1u) << "and nothing sounded";
    TerminarGiro(puerta);
    EXPECT_NEAR(Girado(puerta), 90, 1e-3);

    puerta.Interactuar();
    EXPECT_FALSE(puerta.estaAbierta) << "closed from the press on";
    EXPECT_EQ(Fuente(puerta).OneShotVolumes().back(), kVolumenCerrar);
    EXPECT_NEAR(TerminarGiro(puerta), FramesIn(0.6), 1);
    EXPECT_LT(Girado(puerta), 1e-3f) << "back on the closed pose";
}

TEST_F(PuertaTest, TheOpenPoseIsTheClosedOneTurnedAboutTheHinge) {
    struct Caso {
        Puerta::Eje eje;
        float angulo;
        Vec3 ejeVector;
    };
    const Caso casos[] = {
        {Puerta::Eje::Y, 90, Vec3::Up()},    {Puerta::Eje::Y, -90, Vec3::Up()},
        {Puerta::Eje::X, 70, Vec3::Right()}, {Puerta::Eje::Z, -120, Vec3::Forward()},
        {Puerta::Eje::Y, 0, Vec3::Up()},
    };
    const Quat inicial = Quat::Euler(0, 30, 0);
    float x = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message()
                     << "axis " << static_cast<int>(c.eje) << ", " << c.angulo << " degrees");
        Puerta& puerta = HacerPuerta(x);
        x += 10;
        puerta.transform().SetLocalRotation(inicial);
        puerta.ejeDeBisagra = c.eje;
        puerta.anguloDeApertura = c.angulo;
        Step();
        puerta.Interactuar();
        TerminarGiro(puerta);
        EXPECT_LT(
            Quat::Angle(puerta.transform().LocalRotation(), inicial * Quat::AngleAxis(c.angulo, c.ejeVector)),
            1e-3f);
    }

    // The sign picks the side: about Y, +90 swings the free edge to -Z and -90 to +Z.
    for (float angulo : {90.0f, -90.0f}) {
        Puerta& puerta = HacerPuerta(x);
        x += 10;
        puerta.anguloDeApertura = angulo;
        Step();
        puerta.Interactuar();
        TerminarGiro(puerta);
        const Vec3 borde = puerta.transform().TransformPoint({0.9f, 0, 0}) - puerta.transform().Position();
        EXPECT_NEAR(borde.z, angulo > 0 ? -0.9f : 0.9f, 1e-3f) << angulo;
    }
}

// What the ray of the hand (and any body) meets of the door: the panel while it stands still, nothing of
// it while it swings, and of an open piece of furniture only its handle.
TEST_F(PuertaTest, ThePanelLetsBodiesThroughWhileItSwingsAndWhileFurnitureStandsOpen) {
    // A ray from the south at the panel's middle, and one at the furniture's handle, when closed.
    auto alPanel = [&](Puerta& p) {
        const Vec3 o = p.transform().Position();
        RaycastHit golpe;
        return Physics::Raycast(o + Vec3{0.45f, 1, -2}, Vec3::Forward(), golpe, 4) &&
               &golpe.collider->gameObject() == &p.gameObject();
    };
    struct Fase {
        const char* que;
        bool pared;  // the panel stops the ray
    };
    for (bool mueble : {false, true}) {
        SCOPED_TRACE(mueble ? "furniture" : "a room door");
        Puerta& puerta = HacerPuerta(mueble ? 10 : 0, mueble);
        puerta.anguloDeApertura = -90;  // into the north: out of the way of the ray when open
        Step(2);
        EXPECT_TRUE(alPanel(puerta)) << "closed";
        puerta.Interactuar();
        Step(2);
        EXPECT_FALSE(alPanel(puerta)) << "opening";
        TerminarGiro(puerta);
        Step(2);
        // Turned out of the ray's way: the panel now stands along the ray, at x = 0.
        const Vec3 o = puerta.transform().Position();
        RaycastHit golpe;
        const bool panelAbierto = Physics::Raycast(o + Vec3{-1, 1, 0.45f}, Vec3::Right(), golpe, 2) &&
                                  &golpe.collider->gameObject() == &puerta.gameObject();
        EXPECT_EQ(panelAbierto, !mueble) << "standing open";
        if (mueble) {
            // The handle, now 0.8 m north of the hinge, can still be aimed at to close the door.
            const bool asa = Physics::Raycast(o + Vec3{-1, 1, 0.8f}, Vec3::Right(), golpe, 2) &&
                             &golpe.collider->gameObject() == &puerta.gameObject();
            EXPECT_TRUE(asa);
        }
        puerta.Interactuar();
        Step(2);
        EXPECT_FALSE(alPanel(puerta)) << "closing";
        TerminarGiro(puerta);
        Step(2);
        EXPECT_TRUE(alPanel(puerta)) << "closed again";
    }
}

TEST_F(PuertaTest, TheMonsterThrowsOpenAClosedDoorItWalksIntoLockOrNoLock) {
    struct Caso {
        const char* que;
        bool candado = false;   // an active lock object listed on the door
        bool abierta = false;   // the door stands open when it comes
        bool cerrando = false;  // the player has just pressed it shut
        bool mueble = false;
        const char* tag = "Enemigo";
        bool seAbre = true;
    };
    const Caso casos[] = {
        {"a closed door"},
        {"a padlocked door", true},
        {"an open door", false, true, false, false, "Enemigo", false},
        {"a door swinging shut is turned back", false, true, true},
        {"a piece of furniture", false, false, false, true, "Enemigo", false},
        {"the player walking into it", false, false, false, false, "Player", false},
    };
    float x = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Puerta& puerta = HacerPuerta(x, c.mueble);
        if (c.mueble) {
            // Furniture has no trigger: give it one, to be sure it is not the trigger that keeps it shut.
            auto& zona = puerta.gameObject().AddComponent<BoxCollider>();
            zona.isTrigger = true;
            zona.center = {0.45f, 1.05f, 0};
            zona.size = {0.9f, 2.1f, 1.6f};
        }
        GameObject& candado = world.CreateObject("Candado");
        candado.SetActive(c.candado);
        puerta.candadosFisicos = {candado};
        GameObject& monstruo = HacerMonstruo(x, c.tag);
        x += 10;
        Step();
        if (c.abierta) {
            puerta.Interactuar();
            TerminarGiro(puerta);
        }
        if (c.cerrando) {
            puerta.Interactuar();
            Step(6);
            ASSERT_FALSE(puerta.estaAbierta);
        }
        const std::size_t sonidos = Fuente(puerta).OneShotVolumes().size();
        const float girado = Girado(puerta);

        Acercar(monstruo);
        Step(4);
        EXPECT_EQ(puerta.estaAbierta, c.seAbre || (c.abierta && !c.cerrando));
        if (c.seAbre) {
            EXPECT_EQ(testsupport::FieldValue<float>(puerta, "velocidadActual"), 450.0f);
            EXPECT_EQ(Fuente(puerta).OneShotVolumes().back(), kVolumenAbrir);
            EXPECT_GT(Girado(puerta), girado) << "on its way open";
        } else {
            EXPECT_EQ(Fuente(puerta).OneShotVolumes().size(), sonidos) << "nothing sounds";
            if (!c.cerrando) {
                EXPECT_NEAR(Girado(puerta), girado, 1e-3) << "nothing moves";
            }
        }
        EXPECT_EQ(candado.ActiveSelf(), c.candado) << "the lock is left as it was";
    }
}

TEST_F(PuertaTest, ALockObjectHoldsTheDoorShutSilentlyUntilItIsGone) {
    Puerta& puerta = HacerPuerta(0);
    GameObject& candado = world.CreateObject("Candado");
    GameObject& barricada = world.CreateObject("Barricada");
    puerta.candadosFisicos = {candado, barricada, Ref<GameObject>()};
    Step();

    puerta.Interactuar();
    Step();
    EXPECT_FALSE(puerta.estaAbierta);
    EXPECT_FALSE(puerta.EnMovimiento());
    EXPECT_TRUE(Fuente(puerta).OneShotVolumes().empty()) << "no sound";

    world.Destroy(candado);
    Step();
    puerta.Interactuar();
    EXPECT_FALSE(puerta.estaAbierta) << "the barricade still holds it";

    barricada.SetActive(false);
    puerta.Interactuar();
    EXPECT_TRUE(puerta.estaAbierta) << "an inactive lock object holds nothing";
}

TEST_F(PuertaTest, TheFirstOpeningHandsItsPatrolPointsToTheMonsterOnce) {
    GameObject& cuerpo = world.CreateObject("Patrulla");
    PatrullaMonstruo& patrulla = cuerpo.AddComponent<PatrullaMonstruo>();
    patrulla.SetEnabled(false);  // only its list of points is looked at
    GameObject& viejo = world.CreateObject("P0");
    GameObject& a = world.CreateObject("A");
    GameObject& b = world.CreateObject("B");
    patrulla.puntosDePatrulla = {viejo.transform()};
    auto cuantos = [&] { return patrulla.puntosDePatrulla.size(); };

    struct Caso {
        const char* quien;
        std::size_t despues;  // points the monster has after the first opening
    };
    const Caso casos[] = {
        {"the player's hand", 2},
        {"the monster walking into it", 2},
        {"a puzzle", 2},
        {"the locker hunt", 0},
    };
    float x = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quien);
        Puerta& puerta = HacerPuerta(x);
        GameObject& monstruo = HacerMonstruo(x);
        x += 10;
        GameObject& perdido = world.CreateObject("Perdido");
        puerta.monstruo = patrulla;
        puerta.waypointsNuevos = {a.transform(), perdido.transform(), b.transform()};
        world.Destroy(perdido);
        Step();
        const std::size_t antes = cuantos();
        const std::string quien = c.quien;
        if (quien == "the player's hand") puerta.Interactuar();
        if (quien == "a puzzle") puerta.AbrirSiCerrada();
        if (quien == "the locker hunt") puerta.ForzarAperturaPorMonstruo();
        if (quien == "the monster walking into it") Acercar(monstruo);
        Step(4);
        ASSERT_TRUE(puerta.estaAbierta);
        EXPECT_EQ(cuantos(), antes + c.despues) << "a point that is gone is not handed over";
        if (c.despues) {
            EXPECT_EQ(patrulla.puntosDePatrulla.back(), Ref<Transform>(b.transform()));
        }

        // Shut and opened again, by hand: nothing more.
        world.DestroyImmediate(monstruo);
        TerminarGiro(puerta);
        const std::size_t tras = cuantos();
        puerta.Interactuar();
        TerminarGiro(puerta);
        puerta.Interactuar();
        TerminarGiro(puerta);
        EXPECT_EQ(cuantos(), c.despues ? tras : tras + 2) << "handed over on the first opening only";
    }

    // A door with no monster set hands nothing to anyone.
    Puerta& suelta = HacerPuerta(x);
    suelta.waypointsNuevos = {a.transform()};
    Step();
    const std::size_t antes = cuantos();
    suelta.Interactuar();
    EXPECT_EQ(cuantos(), antes);
}

// Two rooms with one doorway, and the door in it carving it out of the monster's map while it has never
// been opened.
TEST_F(PuertaTest, ADoorOpenedOnceStaysOffTheMonstersMapAlsoWhenShutAgain) {
    auto caja = [&](Vec3 centro, Vec3 tam) {
        GameObject& g = world.CreateObject("Caja");
        g.transform().SetPosition(centro);
        g.AddComponent<BoxCollider>().size = tam;
    };
    caja({0, -0.1f, 0}, {12, 0.2f, 12});      // floor
    caja({-3.6f, 1.5f, 0}, {5.2f, 3, 0.2f});  // wall west of the doorway (x -6..-1)
    caja({3.6f, 1.5f, 0}, {5.2f, 3, 0.2f});   // and east of it (x 1..6)
    Puerta& puerta = HacerPuerta(-1);         // hinged at the doorway's west post
    puerta.transform().SetLocalScale({2.0f / 0.9f, 1, 1});
    auto& obstaculo = puerta.gameObject().AddComponent<NavMeshObstacle>();
    obstaculo.center = {0.45f, 1, 0};
    obstaculo.size = {0.9f, 2, 0.5f};  // scaled with the door to the doorway's 2 m
    world.CreateObject("Nav").AddComponent<NavMeshSettings>().layers = LayerMask{1u};
    Step();

    auto paso = [&] {
        NavMeshPath camino;
        EXPECT_TRUE(NavMesh::CalculatePath({0, 0, -4}, {0, 0, 4}, camino));
        return camino.status;
    };
    EXPECT_EQ(paso(), NavMeshPathStatus::PathPartial) << "never opened: no way through";
    puerta.Interactuar();
    Step();
    EXPECT_EQ(paso(), NavMeshPathStatus::PathComplete);
    TerminarGiro(puerta);
    puerta.Interactuar();
    TerminarGiro(puerta);
    Step();
    EXPECT_EQ(paso(), NavMeshPathStatus::PathComplete) << "shut again, still a way through";
    EXPECT_FALSE(obstaculo.Enabled());

    // The locker hunt frees its doorway too.
    Puerta& otra = HacerPuerta(20);
    auto& suyo = otra.gameObject().AddComponent<NavMeshObstacle>();
    Step();
    otra.ForzarAperturaPorMonstruo();
    EXPECT_FALSE(suyo.Enabled());
}

TEST_F(PuertaTest, TheExitDoorEndsTheRunOnceOnThePressThatOpensIt) {
    GameManager& partida = world.CreateObject("Sistemas").AddComponent<GameManager>();
    partida.tiempoMirandoTecho = partida.tiempoTambaleo = partida.duracionLevantarse = 0;
    Puerta& salida = HacerPuerta(0);
    salida.esPuertaDeSalida = true;
    Puerta& cerrada = HacerPuerta(10);
    cerrada.esPuertaDeSalida = true;
    GameObject& candado = world.CreateObject("Candado");
    cerrada.candadosFisicos = {candado};
    // An escape is ignored while the run is starting.
    StepUntil([&] { return partida.CronometroActivo(); }, 10);
    ASSERT_TRUE(partida.CronometroActivo()) << "the run is under way";

    // A padlocked exit calls nothing.
    cerrada.Interactuar();
    EXPECT_TRUE(partida.CronometroActivo());

    // The escape stops the play timer: that is how its call is seen here.
    salida.Interactuar();
    EXPECT_FALSE(partida.CronometroActivo()) << "the escape, at the press";
    EXPECT_TRUE(salida.EnMovimiento()) << "and the door swings open";
    Poner(partida, "cronometroActivo", true);
    TerminarGiro(salida);
    salida.Interactuar();
    TerminarGiro(salida);
    salida.Interactuar();
    TerminarGiro(salida);
    EXPECT_TRUE(partida.CronometroActivo()) << "shut and opened again, it says nothing more";
    EXPECT_TRUE(partida.PartidaTerminada());
}

// The developer's shortcut ignores the padlock and escapes as the press would.
TEST_F(PuertaTest, TheDevelopersShortcutOpensAPadlockedExitAndEscapes) {
    GameManager& partida = world.CreateObject("Sistemas").AddComponent<GameManager>();
    partida.tiempoMirandoTecho = partida.tiempoTambaleo = partida.duracionLevantarse = 0;
    Puerta& cerrada = HacerPuerta(0);
    cerrada.esPuertaDeSalida = true;
    GameObject& candado = world.CreateObject("Candado");
    cerrada.candadosFisicos = {candado};
    StepUntil([&] { return partida.CronometroActivo(); }, 10);
    ASSERT_TRUE(partida.CronometroActivo());

    cerrada.TrampaDeDesarrollador();
    EXPECT_FALSE(partida.CronometroActivo());
    EXPECT_TRUE(partida.PartidaTerminada());
    EXPECT_TRUE(cerrada.estaAbierta);
}

TEST_F(PuertaTest, APuzzleOpensItsDoorWhateverHoldsItButNeverShutsIt) {
    Puerta& caja = HacerPuerta(0);
    GameObject& candado = world.CreateObject("Candado");
    caja.candadosFisicos = {candado};
    Step();

    caja.AbrirSiCerrada();
    EXPECT_TRUE(caja.estaAbierta) << "locks do not hold it";
    TerminarGiro(caja);
    const std::size_t sonidos = Fuente(caja).OneShotVolumes().size();
    caja.AbrirSiCerrada();
    EXPECT_TRUE(caja.estaAbierta) << "an open door stays open";
    EXPECT_FALSE(caja.EnMovimiento());
    EXPECT_EQ(Fuente(caja).OneShotVolumes().size(), sonidos);

    // Shutting (here by the developer's shortcut, which checks nothing): turned back open at once.
    world.DestroyImmediate(candado);
    caja.Interactuar();
    Step(6);
    ASSERT_FALSE(caja.estaAbierta);
    caja.AbrirSiCerrada();
    EXPECT_TRUE(caja.estaAbierta);
    EXPECT_TRUE(caja.EnMovimiento());
    TerminarGiro(caja);
    EXPECT_NEAR(Girado(caja), 90, 1e-3);
}

TEST_F(PuertaTest, TheLockerHuntFlingsTheDoorOpenLouderAndLeavesAnOpenOneAlone) {
    Puerta& taquilla = HacerPuerta(0, true);
    Step();
    taquilla.ForzarAperturaPorMonstruo();
    ASSERT_EQ(Fuente(taquilla).OneShotVolumes().size(), 1u);
    EXPECT_NEAR(Fuente(taquilla).OneShotVolumes()[0], 1.2f * kVolumenAbrir, 1e-5);
    TerminarGiro(taquilla);
    taquilla.ForzarAperturaPorMonstruo();
    EXPECT_FALSE(taquilla.EnMovimiento());
    EXPECT_EQ(Fuente(taquilla).OneShotVolumes().size(), 1u);
}

// A door the scene leaves open stands open from the start, and the first press shuts it.
TEST_F(PuertaTest, ADoorLeftOpenInTheSceneStartsOpen) {
    Puerta& puerta = HacerPuerta(0);
    auto& obstaculo = puerta.gameObject().AddComponent<NavMeshObstacle>();
    puerta.estaAbierta = true;
    Step();
    EXPECT_NEAR(Girado(puerta), 90, 1e-3);
    EXPECT_FALSE(obstaculo.Enabled());
    puerta.Interactuar();
    EXPECT_FALSE(puerta.estaAbierta);
    EXPECT_EQ(Fuente(puerta).OneShotVolumes(), std::vector<float>{kVolumenCerrar});
    TerminarGiro(puerta);
    EXPECT_LT(Girado(puerta), 1e-3f);
}

// The electronic lock is the run's: with no run manager in the scene there is none to hold the door.
TEST_F(PuertaTest, WithoutARunManagerACardDoorIsAnyDoor) {
    Puerta& garaje = HacerPuerta(0);
    garaje.requiereTarjeta = true;
    Step();
    garaje.Interactuar();
    EXPECT_TRUE(garaje.estaAbierta);
}

// A door given no speed, or a negative one, would stay on the move for good and ignore every press;
// it lands on its pose at once instead.
TEST_F(PuertaTest, ADoorWithoutASpeedLandsAtOnce) {
    for (float velocidad : {0.0f, -150.0f}) {
        SCOPED_TRACE(velocidad);
        Puerta& puerta = HacerPuerta(velocidad == 0 ? 0 : 10);
        puerta.velocidadJugador = velocidad;
        Step();
        puerta.Interactuar();
        Step();
        EXPECT_FALSE(puerta.EnMovimiento());
        EXPECT_NEAR(Girado(puerta), 90, 1e-3);
        puerta.Interactuar();
        Step();
        EXPECT_LT(Girado(puerta), 1e-3f) << "and the next press shuts it";
    }
}

// With captions on, a door the monster opens (walking into it or flinging a locker open) is captioned
// with its side; one the player opens is not: the player knows.
TEST_F(PuertaTest, ADoorTheMonsterOpensIsCaptionedAndOneThePlayerOpensIsNot) {
    Preferences::OpenGlobal({});
    Preferences::Global().SetInt(ClavesPreferencias::KEY_SUBTITULOS, 1);
    world.CreateObject("Idiomas").AddComponent<ManejadorIdiomas>().tablaTraducciones = {
        {"SUB_FORMATO", {"[{0}, {1}]"}},
        {"SUB_PUERTA", {"Se abre una puerta"}},
        {"SUB_DELANTE", {"delante"}},
        {"SUB_IZQUIERDA", {"a la izquierda"}},
    };
    GameObject& oidos = world.CreateObject("Camara");
    oidos.transform().SetPosition({10, 1.7f, -3});
    oidos.AddComponent<AudioListener>();
    GameObject& franja = world.CreateObject("Subtitulos");
    franja.AddComponent<UiText>();
    const auto& subtitulos = franja.AddComponent<ManejadorSubtitulos>();
    Puerta& delJugador = HacerPuerta(0);
    Puerta& delante = HacerPuerta(10);
    Puerta& taquilla = HacerPuerta(-20);
    GameObject& monstruo = HacerMonstruo(10);
    Step();

    delJugador.Interactuar();
    Step();
    ASSERT_TRUE(delJugador.estaAbierta);
    EXPECT_TRUE(subtitulos.Lineas().empty());

    Acercar(monstruo);
    Step(4);
    ASSERT_TRUE(delante.estaAbierta);
    EXPECT_EQ(subtitulos.Lineas(), std::vector<std::string>{"[Se abre una puerta, delante]"});

    taquilla.ForzarAperturaPorMonstruo();
    EXPECT_EQ(subtitulos.Lineas(), std::vector<std::string>{"[Se abre una puerta, a la izquierda]"})
        << "the same sound: its line refreshed, with the new side";
    Preferences::OpenGlobal({});
}

}  // namespace
