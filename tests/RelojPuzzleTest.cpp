// The clock: the gear from the hand, the wait for the gear's sound, the door, the crash and then the
// ticking. The fixture is scene text: a backpack, the message line, the run manager, two items and the
// clock with its door and its two sources. The monster's hearing of the crash is tried on the test
// level (RelojPiscinaHeadlessTest).
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <stdexcept>
#include <string>

#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "localisation/ManejadorIdiomas.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiText.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"
#include "world/Puerta.h"
#include "world/RelojPuzzle.h"

using namespace platform;
using namespace desvelo;

namespace {

// Each field sits on a line of its own as "name = value", the form Cargar searches for when it
// takes one out. The gear on the clock starts inactive, so seeing it active later proves that it
// was fitted. The clock's two sources are given no settings here, so the values the ticking test
// reads from them at the start come from code, not from this text.
const char* const kEscena = R"(
[Idiomas]
[Idiomas:ManejadorIdiomas]
tablaTraducciones = [[MSG_FALTA_PIEZA_RELOJ, "falta una pieza"]]
[Interfaz]
[Interfaz/Mensaje]
[Interfaz/Mensaje:UiText]
[Interfaz/Mensaje:TextoMensaje]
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
position = [0, 1.6, -3]
[Camara/Mano]
position = [0.3, -0.3, 0.4]

[Engranaje]
position = [-1, 0.5, -3]
[Engranaje:Interactuable]
idDelObjeto = EngranajeReloj
[Otro]
position = [1, 0.5, -3]
[Otro:Interactuable]
idDelObjeto = Fusible

[Reloj]
position = [0, 0, 2]
[Reloj:RelojPuzzle]
engranajeVisual = Reloj/Engranaje
puertaReloj = Reloj/Puerta:Puerta
sonidoEngranaje = engranaje
sonidoFuerteLargo = estruendo
sonidoTicTac = tictac
volumenTotal = 0.7
fuenteNormalRange = Reloj/Cerca:AudioSource
fuenteLargeRange = Reloj/Lejos:AudioSource
[Reloj/Engranaje]
active = false
[Reloj/Puerta]
[Reloj/Puerta:BoxCollider]
size = [0.4, 1, 0.02]
[Reloj/Puerta:Puerta]
esMueble = true
[Reloj/Cerca]
[Reloj/Cerca:AudioSource]
[Reloj/Lejos]
[Reloj/Lejos:AudioSource]
)";

// Seconds. The gear's 1.7 differs from the one second waited without its sound, so a measured wait
// tells which path the clock took.
constexpr float kEngranaje = 1.7f, kEstruendo = 2.5f, kTicTac = 1.0f;

class RelojPuzzleTest : public testsupport::WorldFixture {
  protected:
    // The fixed seed and the deleted difficulty keep a test from depending on what an earlier one
    // left behind. The clips are registered under the names the scene text uses, before Cargar
    // loads it.
    void SetUp() override {
        Random::InitState(5);
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        AudioClips::Register({"engranaje", kEngranaje});
        AudioClips::Register({"estruendo", kEstruendo});
        AudioClips::Register({"tictac", kTicTac});
    }

    // Loads the clock without the line of its field `sinCampo` (a missing clip or source).
    void Cargar(const std::string& sinCampo = "") {
        std::string texto = kEscena;
        if (!sinCampo.empty()) {
            // The newline in front and the " = " behind tie the match to a whole field name at the
            // start of a line. Only the first match goes, so the name should occur once in the
            // scene.
            const std::size_t linea = texto.find("\n" + sinCampo + " = ");
            // A misspelt name stops the test here; otherwise the case would run on the complete
            // clock and prove nothing.
            if (linea == std::string::npos) throw std::runtime_error("no field " + sinCampo);
            // Removes the field up to and including its own line end, and keeps the newline before
            // it. With newlines at 10 and 40 it erases 30 characters, 11 to 40, so the
            // neighbouring lines stay whole.
            texto.erase(linea + 1, texto.find('\n', linea + 1) - linea);
        }
        world.AddSceneText("Reloj", texto);
        world.LoadSceneNow("Reloj");
        Step();
        ManejadorIdiomas::Instancia->idiomaActual = 0;
        mochila = MenuMochila::Instancia.Get();
        ASSERT_TRUE(mochila && GameManager::Instancia);
        StepUntil([&] { return GameManager::Instancia->CronometroActivo(); }, 10);
        // Looked up again on every load, because a test that calls Cargar for several cases must
        // not keep pointers into the previous scene.
        reloj = &En<RelojPuzzle>("Reloj");
        puerta = &En<Puerta>("Reloj/Puerta");
    }

    // The object must exist and carry a T: a wrong path throws, which gtest reports as a failure,
    // but the component itself is not checked.
    template <class T>
    T& En(const char* path) {
        GameObject* o = world.Find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o->GetComponent<T>();
    }
    void Recoger(const char* item) {
        GameObject* o = world.Find(item);
        ASSERT_TRUE(o);
        o->GetComponent<Interactuable>()->Interactuar();
    }
    // True from the first frame of the swing and still true once the door stands open, so it marks
    // when the door starts, not when it finishes.
    bool PuertaAbriendose() const { return puerta->estaAbierta || puerta->EnMovimiento(); }
    AudioSource& Cerca() { return En<AudioSource>("Reloj/Cerca"); }
    AudioSource& Lejos() { return En<AudioSource>("Reloj/Lejos"); }

    MenuMochila* mochila = nullptr;
    RelojPuzzle* reloj = nullptr;
    Puerta* puerta = nullptr;
};

TEST_F(RelojPuzzleTest, TheDoorWaitsForTheGearSoundOrOneSecondWithoutIt) {
    struct Caso {
        const char* que;
        // The field to leave out, or empty for the complete clock.
        std::string cambios;
        double espera;
    };
    const Caso casos[] = {
        {"the gear sound, 1.7 s", "", kEngranaje},
        {"no gear sound", "sonidoEngranaje", 1.0},
        {"a gear sound but no short-range source", "fuenteNormalRange", 1.0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Cargar(c.cambios);
        Recoger("Engranaje");
        reloj->Interactuar();
        EXPECT_TRUE(reloj->puzleResuelto);
        EXPECT_TRUE(world.Find("Reloj/Engranaje")->ActiveSelf()) << "the gear shows on the clock at once";
        EXPECT_EQ(mochila->ItemSeleccionado(), nullptr) << "the gear is used up";
        const int frames = StepUntil([&] { return PuertaAbriendose(); }, 5);
        // The tolerance is counted in frames. The two possible waits lie 0.7 s apart, so one could
        // pass for the other only if a frame lasted 0.28 s or more.
        EXPECT_NEAR(frames * FrameTime(), c.espera, 2.5 * FrameTime());
    }
}

TEST_F(RelojPuzzleTest, TheTickingStartsOnlyOnceTheCrashHasPlayed) {
    Cargar();
    EXPECT_EQ(Cerca().spatialBlend, 1.0f);
    EXPECT_EQ(Lejos().spatialBlend, 1.0f);
    EXPECT_FALSE(Cerca().playOnAwake);
    EXPECT_FALSE(Lejos().playOnAwake);

    Recoger("Engranaje");
    reloj->Interactuar();
    ASSERT_TRUE(Cerca().IsPlaying()) << "the gear's sound";
    StepUntil([&] { return PuertaAbriendose(); }, 5);
    ASSERT_TRUE(Lejos().IsPlaying()) << "the crash comes with the door";
    // One entry for each one-shot still sounding; its volume is the scene's volumenTotal.
    ASSERT_EQ(Lejos().OneShotVolumes().size(), 1u);
    EXPECT_FLOAT_EQ(Lejos().OneShotVolumes()[0], 0.7f);

    // Counted from the door: 2.3 s is still inside the 2.5 s crash, and the 0.3 s added below ends
    // at 2.6 s, just past it.
    StepSeconds(kEstruendo - 0.2);
    // The gear's sound uses this same source, so only looping and playing together count as
    // ticking.
    EXPECT_FALSE(Cerca().loop && Cerca().IsPlaying()) << "no ticking while the crash still sounds";
    StepSeconds(0.3);
    EXPECT_EQ(Cerca().clip ? Cerca().clip->name : "", "tictac");
    EXPECT_TRUE(Cerca().loop);
    EXPECT_TRUE(Cerca().IsPlaying());
    EXPECT_FLOAT_EQ(Cerca().volume, 0.7f);
    // Ten times the length of the one-second clip, so only a loop can still be playing.
    StepSeconds(10);
    EXPECT_TRUE(Cerca().IsPlaying()) << "it ticks for the rest of the run";
}

TEST_F(RelojPuzzleTest, WithoutTheCrashSoundTheTickingFollowsTheDoorAtOnce) {
    Cargar("sonidoFuerteLargo");
    Recoger("Engranaje");
    reloj->Interactuar();
    StepUntil([&] { return PuertaAbriendose(); }, 5);
    EXPECT_FALSE(Lejos().IsPlaying());
    // Checked with no further step after the door starts, so even a short pause before the ticking
    // would fail.
    EXPECT_TRUE(Cerca().loop && Cerca().IsPlaying());
}

TEST_F(RelojPuzzleTest, WithoutTheGearInTheHandItSaysSoAndKeepsEverything) {
    // Loaded once for both cases: the second starts from what the first left, which holds only
    // because a refused press changes nothing.
    Cargar();
    struct Caso {
        const char* que;
        std::vector<const char*> recoger;  // the last one is in the hand
    };
    const Caso casos[] = {
        {"an empty hand", {}},
        {"the gear stored, another item in the hand", {"Engranaje", "Otro"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        for (const char* item : c.recoger)
            Recoger(item);
        const std::size_t antes = mochila->Inventario().size();
        // Emptied so that the message from the previous case cannot satisfy the check.
        En<UiText>("Interfaz/Mensaje").text.clear();
        reloj->Interactuar();
        EXPECT_EQ(En<UiText>("Interfaz/Mensaje").text, "falta una pieza");
        EXPECT_FALSE(reloj->puzleResuelto);
        EXPECT_EQ(mochila->Inventario().size(), antes);
        // Longer than either wait, 1.7 s or 1.0 s, so a door set going by mistake would have moved
        // by now.
        StepSeconds(3);
        EXPECT_FALSE(PuertaAbriendose());
        EXPECT_FALSE(world.Find("Reloj/Engranaje")->ActiveSelf());
    }
}

TEST_F(RelojPuzzleTest, ASecondPressWhileTheDoorIsComingDoesNothing) {
    Cargar();
    Recoger("Engranaje");
    reloj->Interactuar();
    // Ten frames fall well inside the 1.7 s wait, so the second press comes before the door moves.
    Step(10);
    // Puts something in the hand that a second press could wrongly use up.
    Recoger("Otro");
    En<UiText>("Interfaz/Mensaje").text.clear();
    reloj->Interactuar();
    EXPECT_EQ(En<UiText>("Interfaz/Mensaje").text, "") << "solved: no message";
    ASSERT_NE(mochila->ItemSeleccionado(), nullptr) << "nothing else is used up";
    StepUntil([&] { return PuertaAbriendose(); }, 5);
    // Outlasts the 2.5 s crash that began with the door, so its one-shot has left the list by the
    // last check.
    StepSeconds(3);
    EXPECT_TRUE(puerta->estaAbierta);
    EXPECT_EQ(Lejos().OneShotVolumes().size(), 0u) << "one crash, over";
}

}  // namespace
