// The pool: the red valve on the drain tube (power or not), the water sinking to its final height with
// the valve's looping sound stopping and the walls going, the ladder's input and steps, and the water's
// drifting texture. The fixture is scene text: a backpack, the message line, the run manager, two items,
// the tube with its valve, water and walls, a ladder's trigger with the player's capsule on a floor.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "localisation/ManejadorIdiomas.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiText.h"
#include "platform/ui/VirtualJoystick.h"
#include "player/JugadorMovimiento.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"
#include "world/AguaRetro.h"
#include "world/EscaleraPiscina.h"
#include "world/TuboPiscina.h"

using namespace platform;
using namespace desvelo;
using testsupport::FieldValue;

namespace {

// The tests' numbers come from here, so a value changed in this text must be changed in them too:
// volumes 0.6 and 2, the drift speeds, the 0.8 of the steps. The two items differ by id, so Otro
// serves as a wrong one. The tube and its drain have separate sources, which lets the valve's
// sound be checked apart from the water's. Tubo/Valvula starts inactive and appears when the valve
// is fitted.
const char* const kEscena = R"(
[!layers]
8 = Suelo
[Idiomas]
[Idiomas:ManejadorIdiomas]
tablaTraducciones = [[MSG_FALTA_VALVULA, "falta la valvula"], [MSG_FALTA_ENERGIA, "no hay luz"]]
[Interfaz]
[Interfaz/Mensaje]
[Interfaz/Mensaje:UiText]
[Interfaz/Mensaje:TextoMensaje]
[Interfaz/Joystick]
[Interfaz/Joystick:VirtualJoystick]
[Sistemas]
[Sistemas:GameManager]
tiempoMirandoTecho = 0
tiempoTambaleo = 0
duracionLevantarse = 0
[Sistemas/Mochila]
[Sistemas/Mochila:AudioSource]
playOnAwake = false
[Sistemas/Mochila:MenuMochila]
camaraJugador = Camara
posicionMano = Camara/Mano
sourceUI = Sistemas/Mochila
[Camara]
position = [0, 1.6, -30]
[Camara/Mano]
position = [0.3, -0.3, 0.4]

[Valvula]
position = [-1, 0.5, -30]
[Valvula:Interactuable]
idDelObjeto = ValvulaRoja
[Otro]
position = [1, 0.5, -30]
[Otro:Interactuable]
idDelObjeto = Fusible

[Tubo]
position = [0, 0, -20]
[Tubo:AudioSource]
[Tubo:TuboPiscina]
valvulaOculta = Tubo/Valvula
planoAgua = Agua
murosInvisibles = Muros
ejeRotacion = [0, 0, 1]
sonidoFaltaEnergia = sin_energia
sonidoGirarValvula = girar
sonidoDrenadoAgua = drenado
volumenValvula = 0.6
volumenAgua = 2
fuenteValvula = Tubo:AudioSource
fuenteAgua = Tubo/Desague:AudioSource
[Tubo/Valvula]
active = false
[Tubo/Desague]
[Tubo/Desague:AudioSource]
[Agua]
position = [0, 0, -15]
[Agua:MeshRenderer]
mesh = Cube
[Agua:AguaRetro]
velocidadX = 0.05
velocidadY = -0.1
[OtraAgua]
position = [5, 0, -15]
[OtraAgua:MeshRenderer]
mesh = Cube
[OtraAgua:AguaRetro]
velocidadX = 0.2
velocidadY = 0
[Muros]
position = [0, 1, -15]
[Muros:BoxCollider]
size = [3, 2, 0.1]

# The ladder: a tall trigger round the player, who stands on a floor with a wall in front.
[Suelo]
layer = Suelo
position = [0, -0.1, 0]
[Suelo:BoxCollider]
size = [20, 0.2, 20]
[Pared]
position = [0, 2, 0.6]
[Pared:BoxCollider]
size = [4, 4, 0.2]
[Escalera]
position = [0, 3, 0]
[Escalera:BoxCollider]
isTrigger = true
size = [2, 8, 1]
[Escalera:AudioSource]
[Escalera:EscaleraPiscina]
sonidosPasosMetal = [metal_1, metal_2]
volumenPasos = 0.8
fuenteEscalera = Escalera:AudioSource
[Jugador]
tag = Player
position = [0, 1.02, 0]
[Jugador:CharacterController]
radius = 0.4
[Jugador/Pies]
position = [0, -1, 0]
[Jugador:JugadorMovimiento]
checkSuelo = Jugador/Pies
mascaraSuelo = [Suelo]
joystick = Interfaz/Joystick:VirtualJoystick
)";

// Loads the scene above for each test and leaves it with the run under way. Input, the random
// state, the preferences and the registered clips are global, so set-up puts them in a known state
// before the scene can read them.
class PiscinaTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Input::Reset();
        Random::InitState(7);
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        for (const char* clip : {"sin_energia", "drenado", "metal_1", "metal_2"})
            AudioClips::Register({clip, 30.0f});  // long: every one-shot started is still there to count
        AudioClips::Register({"girar", 1.0f});
        world.AddSceneText("Piscina", kEscena);
        world.LoadSceneNow("Piscina");
        Step();
        ManejadorIdiomas::Instancia->idiomaActual = 0;
        mochila = MenuMochila::Instancia.Get();
        partida = GameManager::Instancia.Get();
        ASSERT_TRUE(mochila && partida);
        StepUntil([&] { return partida->CronometroActivo(); }, 10);
        tubo = &En<TuboPiscina>("Tubo");
    }
    // Leaves no held axis behind for the next test.
    void TearDown() override { Input::Reset(); }

    template <class T>
    T& En(const char* path) {
        // Throws where an ASSERT would not compile: fatal googletest assertions need a function
        // returning void, and this one returns a reference. The path in the message tells which
        // object is absent.
        GameObject* o = world.Find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o->GetComponent<T>();
    }
    void Recoger(const char* item) { world.Find(item)->GetComponent<Interactuable>()->Interactuar(); }
    std::string Mensaje() { return En<UiText>("Interfaz/Mensaje").text; }
    void BorrarMensaje() { En<UiText>("Interfaz/Mensaje").text.clear(); }
    AudioSource& FuenteValvula() { return En<AudioSource>("Tubo"); }
    AudioSource& FuenteAgua() { return En<AudioSource>("Tubo/Desague"); }
    // Reads the field by its name in text, so renaming it in the class means renaming it here.
    bool Drenando() { return FieldValue<bool>(*tubo, "estaDrenando"); }

    MenuMochila* mochila = nullptr;
    GameManager* partida = nullptr;
    TuboPiscina* tubo = nullptr;
};

TEST_F(PiscinaTest, WithoutPowerTheValveStaysInTheHandUntilTheFuseIsIn) {
    // A Ref turns empty once its object is destroyed, so it can be asked about the item after the
    // valve has been used.
    Ref<Interactuable> valvulaEnMano = world.Find("Valvula")->GetComponent<Interactuable>();
    Recoger("Valvula");
    // Two tries show that a refusal changes nothing: the valve stays in the hand and the tube
    // stays as it was.
    for (int intento = 1; intento <= 2; ++intento) {
        SCOPED_TRACE(intento);
        BorrarMensaje();
        tubo->Interactuar();
        EXPECT_EQ(Mensaje(), "no hay luz");
        // The clip lasts 30 s, so earlier one-shots are still listed: one entry at the first try,
        // two at the second.
        EXPECT_EQ(FuenteValvula().OneShotVolumes(), std::vector<float>(intento, 0.6f)) << "the sound, each time";
        EXPECT_EQ(mochila->ItemSeleccionado(), valvulaEnMano.Get());
        EXPECT_FALSE(tubo->ValvulaColocada());
        EXPECT_TRUE(world.Find("Muros")->ActiveSelf());
        EXPECT_FALSE(world.Find("Tubo/Valvula")->ActiveSelf());
        Step(5);
        EXPECT_NEAR(world.Find("Agua")->transform().Position().y, 0, 1e-6) << "the water stays";
    }

    partida->hayElectricidad = true;
    tubo->Interactuar();
    EXPECT_TRUE(tubo->ValvulaColocada());
    EXPECT_TRUE(Drenando());
    // The hand is empty at once, but a step runs before the check that the item itself is gone.
    EXPECT_EQ(mochila->ItemSeleccionado(), nullptr);
    Step();
    EXPECT_FALSE(valvulaEnMano) << "the item is used up";
    EXPECT_TRUE(world.Find("Tubo/Valvula")->ActiveSelf());
    EXPECT_FALSE(world.Find("Muros")->ActiveSelf()) << "the walls go as the draining starts";
    // The turning sound is the source's own looping clip, not a one-shot, so it plays on until it
    // is stopped along with the water.
    EXPECT_EQ(FuenteValvula().clip ? FuenteValvula().clip->name : "", "girar");
    EXPECT_TRUE(FuenteValvula().loop && FuenteValvula().IsPlaying());
    EXPECT_FLOAT_EQ(FuenteValvula().volume, 0.6f);
    EXPECT_EQ(FuenteAgua().OneShotVolumes(), std::vector<float>{2.0f});
}

TEST_F(PiscinaTest, AnEmptyOrWrongHandAsksForTheValvePowerOrNot) {
    struct Caso {
        const char* que;
        bool electricidad;
        const char* enMano;  // nullptr: empty
    };
    const Caso casos[] = {
        {"empty hand, no power", false, nullptr},
        {"empty hand, power", true, nullptr},
        {"another item, no power", false, "Otro"},
    };
    // The order of the cases matters: an item once picked up stays in the hand, so the
    // empty-handed ones come first.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        partida->hayElectricidad = c.electricidad;
        if (c.enMano && !mochila->ItemSeleccionado()) Recoger(c.enMano);
        BorrarMensaje();
        tubo->Interactuar();
        EXPECT_EQ(Mensaje(), "falta la valvula");
        // That sound belongs to the no-power answer; what is in the hand has to be judged before
        // the power is.
        EXPECT_TRUE(FuenteValvula().OneShotVolumes().empty()) << "no energy sound";
        EXPECT_FALSE(tubo->ValvulaColocada());
    }
}

TEST_F(PiscinaTest, TheWaterSinksToItsFinalHeightThenTheValveFallsSilent) {
    partida->hayElectricidad = true;
    Recoger("Valvula");
    tubo->Interactuar();
    // Both stay valid throughout: the water is switched off at the end, not destroyed, and its
    // height is read after that.
    Transform& agua = world.Find("Agua")->transform();
    Transform& valvula = world.Find("Tubo/Valvula")->transform();

    Step();
    EXPECT_NEAR(agua.Position().y, -0.5 * FrameTime(), 1e-4) << "0.5 m a second";
    const Quat antes = valvula.LocalRotation();
    Step();
    EXPECT_NEAR(Quat::Angle(antes, valvula.LocalRotation()), 150 * FrameTime(), 0.05) << "150 degrees a second";

    // Step by step to the frame the surface goes: the looping sound ends on that very frame.
    int frames = 2;
    // The frame limit ends the loop if the water never goes. The count starts at 2 for the two
    // steps already taken.
    while (world.Find("Agua")->ActiveSelf() && frames < 1000) {
        EXPECT_TRUE(FuenteValvula().IsPlaying()) << "frame " << frames;
        Step();
        ++frames;
    }
    // 3 m at 0.5 m/s takes 6 s; two frames of slack allow for rounding to whole frames.
    EXPECT_NEAR(frames * FrameTime(), 6.0, 2 * FrameTime()) << "3 m at 0.5 m/s";
    EXPECT_LE(agua.Position().y, -3.0f);
    EXPECT_FALSE(FuenteValvula().IsPlaying());
    EXPECT_FALSE(Drenando());

    const Quat parada = valvula.LocalRotation();
    StepSeconds(1);
    EXPECT_NEAR(Quat::Angle(parada, valvula.LocalRotation()), 0, 1e-3) << "the valve stops with the water";
    tubo->Interactuar();
    EXPECT_FALSE(Drenando()) << "never back";
}

TEST_F(PiscinaTest, TheLadderClimbsWithTheStickPastItsDeadZoneOrElseTheKeys) {
    auto& joystick = En<VirtualJoystick>("Interfaz/Joystick");
    auto& movimiento = En<JugadorMovimiento>("Jugador");
    auto& escalera = En<EscaleraPiscina>("Escalera");
    auto& fuente = En<AudioSource>("Escalera");
    Transform& jugador = world.Find("Jugador")->transform();
    StepSeconds(0.5);
    ASSERT_TRUE(movimiento.enEscalera) << "standing in the ladder's trigger";

    struct Caso {
        const char* que;
        Vec2 stick;
        float teclas;  // the "Vertical" axis
        float subida;  // metres a second
    };
    // Full input climbs at 4 m/s. A stick at 0.05 is in the dead zone, so the keys decide. At -0.5
    // the stick decides alone: 4 * -0.5 = -2, where adding the keys' 1 would have given 2.
    const Caso casos[] = {
        {"the stick at 0.05, no keys: nothing", {0, 0.05f}, 0, 0},
        {"the stick at 0.05 under the keys' full forward", {0, 0.05f}, 1, 4},
        {"the stick full up", {0, 1}, 0, 4},
        {"the stick half down, the keys forward", {0, -0.5f}, 1, -2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // From a height the climb cannot end at the floor or the trigger's top within the second.
        jugador.SetPosition({0, 3, 0});
        joystick.SetInput(c.stick);
        Input::SetAxis("Vertical", c.teclas);
        // One frame lets the new input and position take hold before the height is noted.
        Step();
        const std::size_t pasosAntes = fuente.OneShotVolumes().size();
        const float y0 = jugador.Position().y;
        StepSeconds(0.5);
        // Half a second at 4 m/s is 2 m, from 3 to about 5, still under the trigger's top at 3 + 4
        // = 7.
        EXPECT_NEAR(jugador.Position().y - y0, c.subida * 0.5f, 0.1f);
        if (c.subida == 0) {
            EXPECT_EQ(FieldValue<float>(escalera, "temporizadorPasos"), 0.0f);
            EXPECT_EQ(fuente.OneShotVolumes().size(), pasosAntes) << "no steps";
        }
        // Lets go of both inputs and runs a frame, so no case inherits the movement of the one
        // before.
        joystick.SetInput({0, 0});
        Input::SetAxis("Vertical", 0);
        Step();
    }
}

TEST_F(PiscinaTest, AFullClimbStepsAtOnceThenEveryFourTenthsAndLeavingClearsTheLadder) {
    auto& joystick = En<VirtualJoystick>("Interfaz/Joystick");
    auto& movimiento = En<JugadorMovimiento>("Jugador");
    auto& escalera = En<EscaleraPiscina>("Escalera");
    auto& fuente = En<AudioSource>("Escalera");
    Transform& jugador = world.Find("Jugador")->transform();
    StepSeconds(0.5);
    ASSERT_TRUE(movimiento.enEscalera);
    ASSERT_TRUE(fuente.OneShotVolumes().empty());

    joystick.SetInput({0, 1});
    // The first physics step with the stick up sounds a step.
    StepUntil([&] { return !fuente.OneShotVolumes().empty(); }, 0.1);
    ASSERT_EQ(fuente.OneShotVolumes().size(), 1u);
    EXPECT_FLOAT_EQ(fuente.OneShotVolumes()[0], 0.8f);
    EXPECT_FLOAT_EQ(fuente.pitch, 1.0f) << "no pitch change";
    // Just short of the 0.4 s between steps, so the count holds at one. The next 0.42 s brings the
    // time to 0.81 and takes in the steps at 0.4 and 0.8.
    StepSeconds(0.39);
    EXPECT_EQ(fuente.OneShotVolumes().size(), 1u);
    StepSeconds(0.42);
    EXPECT_EQ(fuente.OneShotVolumes().size(), 3u) << "at 0, 0.4 and 0.8 s";

    // Off the ladder: the flag and the timer go.
    joystick.SetInput({0, 0});
    // Well outside the trigger, which ends at x = 1, but still over the floor. The exit comes with
    // a physics step, hence the few frames that follow.
    jugador.SetPosition({8, 1.02f, -5});
    Step(3);
    EXPECT_FALSE(movimiento.enEscalera);
    EXPECT_EQ(FieldValue<float>(escalera, "temporizadorPasos"), 0.0f);
}

TEST_F(PiscinaTest, EachWaterSurfaceDriftsItsOwnTextureWithTime) {
    StepSeconds(2);
    // The set-up has used up time too, so the clock is read rather than taken as 2 s. The offset
    // is the speed times this time.
    const double t = Time::Elapsed();
    const Vec2 a = En<MeshRenderer>("Agua").material.GetTextureOffset("_BaseMap");
    // Both surfaces set the same texture property at different speeds; a shared material would
    // show one value for both.
    const Vec2 b = En<MeshRenderer>("OtraAgua").material.GetTextureOffset("_BaseMap");
    EXPECT_NEAR(a.x, t * 0.05, 1e-4);
    EXPECT_NEAR(a.y, t * -0.1, 1e-4);
    EXPECT_NEAR(b.x, t * 0.2, 1e-4);
    EXPECT_NEAR(b.y, 0, 1e-6);
}

}  // namespace
