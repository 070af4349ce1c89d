// The item locks: the padlock and the barricade on their door, the fuse box with the house's
// electricity (through a new day), the card reader and the door with the electronic lock it switches off.
// The fixture is scene text: a backpack, the message line, the run manager and one of each lock.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "localisation/ManejadorIdiomas.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiText.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"
#include "world/Barricada.h"
#include "world/CajaFusibles.h"
#include "world/Candado.h"
#include "world/LectorTarjeta.h"
#include "world/Puerta.h"

using namespace platform;
using namespace desvelo;

namespace {

// Loaded anew for each test by SetUp. The tests press locks directly through Interactuar and read
// the outcome from the message line, the backpack's list, the lock's flags and its AudioSource.
// They find objects by the paths written here and compare messages with the texts of the Idiomas
// table, so renaming an object or rewording a text means changing the tests too. Volumes such as
// 0.7 for the padlock and 0.8 for the fuse box are checked as well.
const char* const kEscena = R"(
[Idiomas]
[Idiomas:ManejadorIdiomas]
tablaTraducciones = [
    [MSG_FALTA_LLAVE, "falta la llave"],
    [MSG_NECESITA_HACHA, "falta el hacha"],
    [MSG_FALTA_FUSIBLE, "falta el fusible"],
    [MSG_FALTA_TARJETA, "falta la tarjeta"],
    [MSG_FALTA_ENERGIA, "no hay luz"],
    [MSG_PUERTA_ELECTRONICA, "cerradura electronica"]
]
[Interfaz]
[Interfaz/Mensaje]
[Interfaz/Mensaje:UiText]
[Interfaz/Mensaje:TextoMensaje]
[Sistemas]
[Sistemas:GameManager]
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

[Llave]
position = [-3, 0.5, -3]
[Llave:Interactuable]
idDelObjeto = Llave_Oro
[Hacha]
position = [-2, 0.5, -3]
[Hacha:Interactuable]
idDelObjeto = Hacha_Rompedora
[Fusible]
position = [-1, 0.5, -3]
[Fusible:Interactuable]
idDelObjeto = Fusible
[Tarjeta]
position = [1, 0.5, -3]
[Tarjeta:Interactuable]
idDelObjeto = Tarjeta_Final

# The front door: a padlock on the frame beside it and boards across it, each on an object of its own.
[Entrada]
[Entrada/Hoja]
[Entrada/Hoja:BoxCollider]
center = [0.45, 1.05, 0]
size = [0.9, 2.1, 0.05]
[Entrada/Hoja:Puerta]
candadosFisicos = [Entrada/Candado, Entrada/Tablones]
esPuertaDeSalida = true
[Entrada/Candado]
position = [0.85, 1, -0.08]
[Entrada/Candado:BoxCollider]
size = [0.1, 0.12, 0.05]
[Entrada/Candado:MeshRenderer]
[Entrada/Candado:AudioSource]
[Entrada/Candado:Candado]
sonidoAbrir = candado
volumenAbrir = 0.7
[Entrada/Tablones]
position = [0.45, 0, -0.1]
[Entrada/Tablones:BoxCollider]
center = [0, 1.2, 0]
size = [1.2, 1.5, 0.05]
[Entrada/Tablones:MeshRenderer]
[Entrada/Tablones/Clavos]
[Entrada/Tablones/Clavos:MeshRenderer]
[Entrada/Tablones:AudioSource]
[Entrada/Tablones:Barricada]
sonidosRomper = [romper_1, romper_2]
volumenRomper = 0.9

[Trastero]
position = [5, 0, 0]
[Trastero/Tablones]
[Trastero/Tablones:BoxCollider]
[Trastero/Tablones:AudioSource]
[Trastero/Tablones:Barricada]
sonidosRomper = [romper_2]

[Caja]
position = [-4, 1.2, 0]
[Caja:AudioSource]
[Caja:CajaFusibles]
fusibleOculto = Caja/Fusible
sonidoColocar = colocar
sonidoEncendido = encendido
volumen = 0.8
[Caja/Fusible]

[Lector]
position = [4, 1.2, 0]
[Lector:AudioSource]
[Lector:LectorTarjeta]
sonidoSinEnergia = sin_energia
sonidoDeslizar = deslizar
sonidoAceptado = aceptado

[Garaje]
position = [8, 0, 0]
[Garaje:BoxCollider]
center = [0.45, 1.05, 0]
size = [0.9, 2.1, 0.05]
[Garaje:BoxCollider zona]
isTrigger = true
center = [0.45, 1.05, 0]
size = [0.9, 2.1, 1.6]
[Garaje:Puerta]
requiereTarjeta = true

[Monstruo]
tag = Enemigo
position = [8.45, 0, -5]
[Monstruo:CapsuleCollider]
center = [0, 1, 0]
radius = 0.4
[Monstruo/Contacto]
tag = Enemigo
[Monstruo/Contacto:CapsuleCollider]
isTrigger = true
center = [0, 1, 0]
radius = 0.35
height = 1.8
[Monstruo/Contacto:Rigidbody]
isKinematic = true
useGravity = false
)";

// A sound known by its name and its length. Several tests time a lock by how long its sound lasts,
// so these lengths decide the frame counts they expect.
struct Clip {
    const char* nombre;
    float segundos;
};
// The names match the ones used in the scene text. The two breaking sounds differ widely in
// length, so a test can tell from the timing alone which of them was played.
constexpr Clip kClips[] = {{"candado", 0.5f},  {"romper_1", 0.3f},  {"romper_2", 0.7f},
                           {"colocar", 0.8f},  {"encendido", 1.0f}, {"sin_energia", 0.6f},
                           {"deslizar", 0.4f}, {"aceptado", 0.5f}};

class CerradurasTest : public testsupport::WorldFixture {
  protected:
    // The clips are registered before the scene that names them is loaded, and the singletons are
    // read only after the load and one frame. The fixed seed makes the random pitch and clip
    // choices repeatable, and deleting the difficulty key keeps a value left by an earlier test
    // out of this one. If either singleton is missing, the fatal assertion keeps the test body
    // from running.
    void SetUp() override {
        Random::InitState(3);
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        for (const Clip& c : kClips)
            AudioClips::Register({c.nombre, c.segundos});
        world.AddSceneText("Cerraduras", Escena());
        world.LoadSceneNow("Cerraduras");
        Step();
        ManejadorIdiomas::Instancia->idiomaActual = 0;
        mochila = MenuMochila::Instancia.Get();
        partida = GameManager::Instancia.Get();
        ASSERT_TRUE(mochila && partida);
    }

    // Virtual so that a derived fixture can load a changed scene. SetUp calls it once the object
    // is fully constructed, so the override is the one that runs.
    virtual std::string Escena() const { return kEscena; }

    template <class T>
    T& En(const char* path) {
        // A wrong path throws instead of returning null: the helper hands out a reference, and the
        // exception fails the test with the path in its message.
        GameObject* o = world.Find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o->GetComponent<T>();
    }
    // An item by name, wherever it hangs now (in the hand, or put away).
    Interactuable& Item(const std::string& nombre) {
        // Searches by component and name, not by path, because picking an item up moves it away
        // from the place the scene gave it.
        for (Interactuable* item : world.FindObjectsOfType<Interactuable>(true))
            if (item->gameObject().Name() == nombre) return *item;
        throw std::runtime_error("no item " + nombre);
    }
    // Picks the item up: it goes into the backpack and into the hand.
    void Recoger(const char* item) {
        // A later pickup takes over the hand and the earlier item stays stored, so the order of
        // calls decides what a lock sees. The assertion below ends only this helper when it fails,
        // not the test that called it.
        Item(item).Interactuar();
        ASSERT_EQ(mochila->ItemSeleccionado(), &Item(item));
    }
    std::vector<std::string> Mochila() {
        std::vector<std::string> nombres;
        // Empty slots are skipped, so an empty result means nothing is carried, however many slots
        // the backpack has.
        for (const Ref<Interactuable>& item : mochila->Inventario())
            if (item) nombres.push_back(item->gameObject().Name());
        return nombres;
    }
    // What the message line says since it was last wiped.
    std::string Mensaje() { return En<UiText>("Interfaz/Mensaje").text; }
    // Called just before a press, so that an empty line afterwards proves the press said nothing,
    // and a text proves that this press wrote it.
    void BorrarMensaje() { En<UiText>("Interfaz/Mensaje").text.clear(); }
    static AudioSource& Fuente(Component& c) { return *c.GetComponent<AudioSource>(); }
    // How long a one-shot just started on `fuente` lasts at the pitch it was given.
    static double Dura(const char* clip, const AudioSource& fuente) {
        // A higher pitch plays faster: 0.5 s at pitch 0.95 lasts about 0.53 s, at 1.05 about 0.48
        // s. The source must still exist, so callers work this out before they wait for the lock
        // to disappear.
        for (const Clip& c : kClips)
            if (std::string(c.nombre) == clip) return c.segundos / fuente.pitch;
        return 0;
    }
    // Frames until the object is gone.
    int HastaQueDesaparezca(Ref<GameObject> objeto) {
        // A Ref turns false once its object is destroyed, where a plain reference would dangle.
        // The limit ends the wait if the object never goes.
        return StepUntil([&] { return !objeto; }, 5);
    }

    MenuMochila* mochila = nullptr;
    GameManager* partida = nullptr;
};

TEST_F(CerradurasTest, ThePadlockTakesOnlyTheGoldenKeyInTheHand) {
    Candado& candado = En<Candado>("Entrada/Candado");
    struct Caso {
        const char* que;
        std::vector<const char*> recoger;  // in order: the last is in the hand
    };
    // Both cases press the same padlock in the same world, which works because a refused press
    // changes nothing. The second case shows that carrying the key is not enough: it has to be the
    // item in the hand.
    const Caso casos[] = {
        {"an empty hand", {}},
        {"the key stored, the axe in the hand", {"Llave", "Hacha"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        for (const char* item : c.recoger)
            Recoger(item);
        // Taken after the pickups, so the same comparison serves the empty backpack and the one
        // with two items.
        const std::vector<std::string> antes = Mochila();
        BorrarMensaje();
        candado.Interactuar();
        EXPECT_EQ(Mensaje(), "falta la llave");
        EXPECT_EQ(Mochila(), antes) << "nothing is used up";
        EXPECT_FALSE(candado.YaAbierto());
        EXPECT_TRUE(Fuente(candado).OneShotVolumes().empty());
    }
}

// With the key in the hand: the key is used up, the padlock vanishes at once but holds its door until
// its sound has played and it is gone; the next press opens the door.
TEST_F(CerradurasTest, APadlockHoldsItsDoorUntilItsSoundHasPlayedAndItIsGone) {
    // The door lists both the padlock and the boards in candadosFisicos. Switching the boards'
    // object off is enough to stop them holding it, though they stay in the list.
    En<Barricada>("Entrada/Tablones").gameObject().SetActive(false);  // only the padlock holds the door
    Candado& candado = En<Candado>("Entrada/Candado");
    Puerta& puerta = En<Puerta>("Entrada/Hoja");
    // Kept apart from the component reference because the padlock destroys its own object. After
    // the loop below, only this Ref may still be asked about it.
    Ref<GameObject> objeto = candado.gameObject();
    Recoger("Llave");

    BorrarMensaje();
    candado.Interactuar();
    EXPECT_TRUE(candado.YaAbierto());
    EXPECT_EQ(Mensaje(), "");
    EXPECT_TRUE(Mochila().empty()) << "the key is used up";
    const AudioSource& fuente = Fuente(candado);
    EXPECT_EQ(fuente.OneShotVolumes(), std::vector<float>{0.7f});
    EXPECT_GE(fuente.pitch, 0.95f);
    EXPECT_LE(fuente.pitch, 1.05f);
    EXPECT_FALSE(candado.GetComponent<MeshRenderer>()->Enabled()) << "out of sight at once";
    EXPECT_FALSE(candado.GetComponent<BoxCollider>()->Enabled()) << "and out of every ray";
    // Worked out now, while the source and its random pitch can still be read; both are gone when
    // the loop ends.
    const double duracion = Dura("candado", fuente);

    // The key is already used up, yet the press neither asks for it again nor restarts the sound:
    // the opened state is what stops it.
    candado.Interactuar();
    EXPECT_EQ(Fuente(candado).OneShotVolumes().size(), 1u) << "a second press does nothing";

    // A press on the door each frame until the padlock is gone: refused all along.
    int frames = 0;
    // Each round presses before it steps, so the door is also refused in the frame at whose end
    // the padlock goes. The cap of 120 frames ends the loop if the padlock never disappears.
    while (objeto && frames < 120) {
        puerta.Interactuar();
        ASSERT_FALSE(puerta.estaAbierta) << "opened while the padlock still sounded, frame " << frames;
        Step();
        ++frames;
    }
    EXPECT_FALSE(objeto);
    EXPECT_NEAR(frames, FramesIn(duracion), 1) << "gone when its sound ends";
    puerta.Interactuar();
    EXPECT_TRUE(puerta.estaAbierta) << "the first press after it opens the door";
}

TEST_F(CerradurasTest, ALockWithoutASoundIsGoneATenthOfASecondAfterTheItem) {
    struct Caso {
        const char* que;
        const char* path;
        std::vector<const char*> sonidos;  // the barricade's list ("" for an empty entry)
    };
    const Caso casos[] = {
        {"a padlock with no clip", "Entrada/Candado", {}},
        {"a barricade with no clips", "Entrada/Tablones", {}},
        {"a barricade whose only clip is an empty entry", "Trastero/Tablones", {""}},
    };
    // Picked up once for both barricade cases, since breaking boards does not use the axe up.
    Recoger("Hacha");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        GameObject& objeto = *world.Find(c.path);
        // The lookup gives null on a barricade, and that decides which branch prepares and presses
        // the lock.
        if (auto* candado = objeto.GetComponent<Candado>()) {
            // Takes away the clip the scene gave this padlock, so that it falls back to the fixed
            // delay.
            candado->sonidoAbrir = nullptr;
            Recoger("Llave");
            candado->Interactuar();
        } else {
            Barricada& barricada = *objeto.GetComponent<Barricada>();
            barricada.sonidosRomper.clear();
            // An empty name becomes a null clip, so the list has one entry but nothing to play.
            // That must end like an empty list: silence and the short delay.
            for (const char* s : c.sonidos)
                barricada.sonidosRomper.push_back(*s ? AudioClips::Find(s) : nullptr);
            // The padlock case left the key's pickup as the last change to the hand, so the axe
            // has to be chosen again before the blow.
            mochila->SeleccionarItem(&Item("Hacha"));
            barricada.Interactuar();
        }
        // Fuente needs some component of the object to reach its AudioSource, and the last one
        // serves for padlock and barricade alike.
        EXPECT_TRUE(Fuente(*objeto.Components().back()).OneShotVolumes().empty()) << "silent";
        EXPECT_NEAR(HastaQueDesaparezca(objeto), FramesIn(0.1), 1);
    }
}

TEST_F(CerradurasTest, TheAxeBreaksEveryBarricadeInTurnAndStaysInTheHand) {
    Barricada& entrada = En<Barricada>("Entrada/Tablones");
    Barricada& trastero = En<Barricada>("Trastero/Tablones");

    BorrarMensaje();
    // Nothing has been picked up yet, so this press must be refused and leave the boards whole for
    // the loop below.
    entrada.Interactuar();
    EXPECT_EQ(Mensaje(), "falta el hacha");
    EXPECT_FALSE(entrada.YaDestruida());

    Recoger("Hacha");
    for (Barricada* barricada : {&entrada, &trastero}) {
        SCOPED_TRACE(barricada->gameObject().Path());
        Ref<GameObject> objeto = barricada->gameObject();
        barricada->Interactuar();
        EXPECT_TRUE(barricada->YaDestruida());
        EXPECT_EQ(mochila->ItemSeleccionado(), &Item("Hacha")) << "the axe is kept";
        // Boards and nails vanish at once.
        for (MeshRenderer* malla : barricada->gameObject().GetComponentsInChildren<MeshRenderer>())
            EXPECT_FALSE(malla->Enabled());
        const AudioSource& fuente = Fuente(*barricada);
        ASSERT_EQ(fuente.OneShotVolumes().size(), 1u);
        EXPECT_GE(fuente.pitch, 0.95f);
        EXPECT_LE(fuente.pitch, 1.05f);
        // Which one sounded is read from how long the object outlives the blow (the source goes with it).
        const double corto = Dura("romper_1", fuente), largo = Dura("romper_2", fuente);
        const int frames = HastaQueDesaparezca(objeto);
        const bool primero = std::abs(frames - FramesIn(corto)) <= 1;
        const bool segundo = std::abs(frames - FramesIn(largo)) <= 1;
        EXPECT_TRUE(primero || segundo) << frames << " frames";
    }
    EXPECT_EQ(Mochila(), std::vector<std::string>{"Hacha"});
}

TEST_F(CerradurasTest, TheBreakingSoundIsPickedAtRandomAmongTheBarricadesClips) {
    // Many barricades over one list: every clip gets its turn.
    std::vector<Barricada*> barricadas;
    // With a fair choice between two clips, the chance that a given one comes up five times or
    // fewer in 40 is below one in a million, so the limits at the end leave ample room.
    for (int i = 0; i < 40; ++i) {
        GameObject& o = world.CreateObject("B" + std::to_string(i));
        o.AddComponent<AudioSource>();
        Barricada& b = o.AddComponent<Barricada>();
        b.sonidosRomper = {AudioClips::Find("romper_1"), AudioClips::Find("romper_2")};
        barricadas.push_back(&b);
    }
    // Gives the barricades just created a frame of life before the first of them is hit.
    Step();
    Recoger("Hacha");
    int cortos = 0, largos = 0;
    for (Barricada* b : barricadas) {
        Ref<GameObject> objeto = b->gameObject();
        b->Interactuar();
        // With a pitch between 0.95 and 1.05 the short clip lasts 0.29 to 0.32 s and the long one
        // 0.67 to 0.74 s. Half a second lies between the two ranges, so it sorts them without
        // reading the pitch.
        const int frames = HastaQueDesaparezca(objeto);
        (frames < FramesIn(0.5) ? cortos : largos) += 1;
    }
    EXPECT_GT(cortos, 5);
    EXPECT_GT(largos, 5);
}

TEST_F(CerradurasTest, TheFusePowersTheHouseWhenItHasClickedHome) {
    CajaFusibles& caja = En<CajaFusibles>("Caja");
    GameObject& fusible = *world.Find("Caja/Fusible");
    EXPECT_FALSE(fusible.ActiveSelf()) << "the socket starts empty";

    BorrarMensaje();
    // Three presses follow: with nothing in the hand, with the wrong item and with the fuse. Only
    // the last may change the box.
    caja.Interactuar();
    EXPECT_EQ(Mensaje(), "falta el fusible");
    Recoger("Tarjeta");
    caja.Interactuar();
    EXPECT_FALSE(caja.FusibleColocado()) << "a card is not a fuse";

    Recoger("Fusible");
    caja.Interactuar();
    EXPECT_TRUE(caja.FusibleColocado());
    EXPECT_TRUE(fusible.ActiveSelf()) << "the fuse shows at once";
    EXPECT_EQ(Mochila(), std::vector<std::string>{"Tarjeta"}) << "the fuse is used up";
    EXPECT_EQ(Fuente(caja).OneShotVolumes(), std::vector<float>{0.8f});
    caja.Interactuar();
    EXPECT_EQ(Fuente(caja).OneShotVolumes().size(), 1u) << "pressing again while it clicks does nothing";

    // This 0.8 is the length in seconds of the placing clip, not the volume of 0.8 checked above;
    // the two just happen to be equal.
    const int frames = StepUntil([&] { return partida->hayElectricidad; }, 3);
    EXPECT_NEAR(frames, FramesIn(0.8), 1) << "power when the placing sound ends, not at the press";
    // The list holds only the one-shots still playing. A count of one therefore means the placing
    // sound has dropped out and the power-up sound has taken its place.
    Step();
    EXPECT_EQ(Fuente(caja).OneShotVolumes().size(), 1u) << "the power-up sound, the placing one over";
}

// Runs the same setup on a scene in which the fuse box has its test switch on.
class CerradurasConLuzDePrueba : public CerradurasTest {
  protected:
    std::string Escena() const override {
        std::string escena = kEscena;
        // The setting is inserted right after this header so that it belongs to the fuse box
        // component. The header must match the scene text exactly, including the line break.
        const std::string caja = "[Caja:CajaFusibles]\n";
        return escena.insert(escena.find(caja) + caja.size(), "forzarElectricidadPrueba = true\n");
    }
};

TEST_F(CerradurasConLuzDePrueba, TheTestSwitchPowersTheHouseSilentlyFromTheStart) {
    CajaFusibles& caja = En<CajaFusibles>("Caja");
    EXPECT_TRUE(partida->hayElectricidad);
    EXPECT_TRUE(caja.FusibleColocado());
    EXPECT_TRUE(world.Find("Caja/Fusible")->ActiveSelf());
    EXPECT_TRUE(Fuente(caja).OneShotVolumes().empty());
    Recoger("Fusible");
    // The fuse is in the hand, so this would place it in an unpowered box. Here the box already
    // counts as filled and must leave the item alone.
    caja.Interactuar();
    EXPECT_EQ(Mochila(), std::vector<std::string>{"Fusible"}) << "a powered box takes no fuse";
}

TEST_F(CerradurasTest, TheCardReaderWantsPowerFirstThenTheCard) {
    LectorTarjeta& lector = En<LectorTarjeta>("Lector");
    // The card is in the hand from the start, so the refusal that follows can only come from the
    // missing power.
    Recoger("Tarjeta");

    // No power: the energy message and its sound, which does not start over while it plays.
    BorrarMensaje();
    lector.Interactuar();
    EXPECT_EQ(Mensaje(), "no hay luz");
    EXPECT_EQ(Mochila(), std::vector<std::string>{"Tarjeta"}) << "the card is not even looked at";
    EXPECT_EQ(Fuente(lector).OneShotVolumes().size(), 1u);
    // Ten frames are well short of the 0.6 s no-power clip, so it is still playing at the next
    // press. Had the reader started it again, the count would be two.
    Step(10);
    lector.Interactuar();
    EXPECT_EQ(Fuente(lector).OneShotVolumes().size(), 1u);
    EXPECT_FALSE(partida->cerraduraElectronicaDesactivada);

    // Power, and the wrong thing in the hand.
    partida->hayElectricidad = true;
    // Power is set directly on the run manager, which keeps the fuse box out of this test. Picking
    // up the fuse puts the card away, so the reader finds the wrong item in the hand.
    Recoger("Fusible");
    BorrarMensaje();
    lector.Interactuar();
    EXPECT_EQ(Mensaje(), "falta la tarjeta");
    EXPECT_FALSE(lector.YaActivado());

    // The card: the lock goes off at once; the swipe, then the accepting beep.
    mochila->SeleccionarItem(&Item("Tarjeta"));
    StepSeconds(1);  // the no-power sound is over
    lector.Interactuar();
    EXPECT_TRUE(lector.YaActivado());
    EXPECT_TRUE(partida->cerraduraElectronicaDesactivada);
    EXPECT_EQ(Mochila(), std::vector<std::string>{"Fusible"}) << "the card is used up";
    EXPECT_EQ(Fuente(lector).OneShotVolumes().size(), 1u);
    // The swipe lasts 0.4 s. At 0.3 s it is still the one sound; at 0.5 s it has ended and the
    // beep, 0.5 s long, has begun. One more second outlasts the beep and leaves the list empty.
    StepSeconds(0.3);
    EXPECT_EQ(Fuente(lector).OneShotVolumes().size(), 1u) << "still the swipe";
    StepSeconds(0.2);
    EXPECT_EQ(Fuente(lector).OneShotVolumes().size(), 1u) << "the beep, once the swipe is over";
    StepSeconds(1);
    BorrarMensaje();
    lector.Interactuar();
    EXPECT_TRUE(Fuente(lector).OneShotVolumes().empty()) << "accepted once and for good";
    EXPECT_EQ(Mensaje(), "");
}

// The door behind the reader: shut to the hand with its message until the card is accepted, then like
// any other; the monster walks through it all along.
TEST_F(CerradurasTest, TheCardDoorStaysShutSayingSoUntilTheCardIsAccepted) {
    Puerta& garaje = En<Puerta>("Garaje");
    BorrarMensaje();
    garaje.Interactuar();
    Step();
    EXPECT_EQ(Mensaje(), "cerradura electronica");
    EXPECT_FALSE(garaje.estaAbierta);

    // The monster walks in and out.
    GameObject& monstruo = *world.Find("Monstruo");
    // The door's trigger zone reaches 0.8 m to each side of the leaf, so to z = -0.8. With a
    // radius of 0.35, the monster's contact capsule at z = -1 reaches z = -0.65 and overlaps it;
    // at z = -5 it is far outside.
    monstruo.transform().SetPosition({8.45f, 0, -1});
    Step(4);
    EXPECT_TRUE(garaje.estaAbierta) << "the monster's touch is not held by the electronic lock";
    monstruo.transform().SetPosition({8.45f, 0, -5});
    StepSeconds(1);
    BorrarMensaje();
    // The monster has left and the door is still open, so this press would close an ordinary door.
    // The lock must refuse it with the same message it gives on a shut one.
    garaje.Interactuar();
    EXPECT_TRUE(garaje.estaAbierta) << "nor can the hand shut it";
    EXPECT_EQ(Mensaje(), "cerradura electronica");

    // Power and the card.
    partida->hayElectricidad = true;
    Recoger("Tarjeta");
    // The lock goes off at the press itself, so the door can be tried straight away, without
    // waiting for the swipe or the beep.
    En<LectorTarjeta>("Lector").Interactuar();
    BorrarMensaje();
    garaje.Interactuar();
    EXPECT_FALSE(garaje.estaAbierta) << "now it obeys the hand";
    EXPECT_EQ(Mensaje(), "");
    StepSeconds(1);
    garaje.Interactuar();
    EXPECT_TRUE(garaje.estaAbierta);
}

// The electricity, the electronic lock and every lock's state survive a capture's new day.
TEST_F(CerradurasTest, TheElectricityAndTheLocksLastThroughANewDay) {
    Recoger("Fusible");
    En<CajaFusibles>("Caja").Interactuar();
    // Outlasts the 0.8 s placing sound. The power comes on only when that ends, and the reader
    // would refuse the card without it.
    StepSeconds(1);
    ASSERT_TRUE(partida->hayElectricidad);
    Recoger("Tarjeta");
    En<LectorTarjeta>("Lector").Interactuar();
    ASSERT_TRUE(partida->cerraduraElectronicaDesactivada);

    partida->IniciarCambioDeDia();
    // The change of day runs over many frames, so the test waits until the manager reports it
    // finished; the limit ends the wait if it never does.
    StepUntil([&] { return !partida->CambioDeDiaEnCurso(); }, 20);
    ASSERT_EQ(partida->diaActual, 2);
    EXPECT_TRUE(partida->hayElectricidad);
    EXPECT_TRUE(partida->cerraduraElectronicaDesactivada);
    // From here each object is looked up again by its path, so the checks do not depend on
    // references taken before the new day.
    EXPECT_TRUE(En<CajaFusibles>("Caja").FusibleColocado());
    EXPECT_TRUE(world.Find("Caja/Fusible")->ActiveSelf());
    EXPECT_TRUE(En<LectorTarjeta>("Lector").YaActivado());
    En<Puerta>("Garaje").Interactuar();
    EXPECT_TRUE(En<Puerta>("Garaje").estaAbierta) << "the card door still obeys the hand";
}

}  // namespace
