// The backpack: places per difficulty, the item in the hand, the slot rows, dropping, consuming and
// unequipping, and what the locks ask of it. The fixture is scene text, laid out the way the game
// scene wires its panel, rows and buttons.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "interaction/SlotInventario.h"
#include "localisation/ManejadorIdiomas.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"

using namespace platform;
using namespace desvelo;

namespace {

// A backpack built from this scene text is driven through item pick-ups, row presses, buttons and
// direct calls, then checked by its list, its rows, the hand and the sound source. SetUp loads the
// scene, Empezar runs the first step and finds the backpack, and only then can a test act on it. A
// pick-up changes the list and the held item together and rebuilds the rows, so the helpers read
// them afresh at every call. Two items share the identifier Fusible on purpose, and only the panel
// starts inactive.
const char* const kEscena = R"(
[Idiomas]
[Idiomas:ManejadorIdiomas]
tablaTraducciones = [
    [ITEM_LLAVE_ORO, "Llave dorada"],
    [ITEM_FUSIBLE, "Fusible"],
    [ITEM_HACHA, "Hacha"]
]
[Camara]
position = [0, 1.6, 0]
[Camara/Mano]
position = [0.3, -0.3, 0.4]
[HUD]
[HUD/BotonMochila]
[HUD/BotonMochila:UiButton]
onClick = [Sistemas:MenuMochila.AbrirInventario]
[HUD/BotonSoltar]
[HUD/BotonSoltar:UiButton]
[HUD/Panel]
active = false
[HUD/Panel/Cerrar]
[HUD/Panel/Cerrar:UiButton]
onClick = [Sistemas:MenuMochila.CerrarInventario]
[HUD/Panel/Contenido]
[@FilaSlot]
[@FilaSlot:UiImage]
[@FilaSlot:UiButton]
[@FilaSlot/Icono]
[@FilaSlot/Icono:UiImage]
[@FilaSlot/Nombre]
[@FilaSlot/Nombre:UiText]
[@FilaSlot:SlotInventario]
textoNombre = @FilaSlot/Nombre
botonDelSlot = @FilaSlot
imagenIcono = @FilaSlot/Icono
fondoMarco = @FilaSlot
[Sistemas]
[Sistemas:AudioSource]
playOnAwake = false
[Sistemas:MenuMochila]
panelInventario = HUD/Panel
botonMochila = HUD/BotonMochila
contenedorSlots = HUD/Panel/Contenido
prefabSlot = @FilaSlot
botonSoltarGlobal = HUD/BotonSoltar
camaraJugador = Camara
posicionMano = Camara/Mano
sourceUI = Sistemas
sonidoAbrirMochila = abrir
volumenAbrir = 0.7
pitchAbrir = 1.2
sonidoCerrarMochila = cerrar
volumenCerrar = 0.3
[Llave]
position = [1, 0.5, 2]
[Llave:Interactuable]
idDelObjeto = Llave_Oro
nombreItem = ITEM_LLAVE_ORO
iconoItem = Llave
posicionEnMano = [0.05, 0, 0.1]
rotacionEnMano = [0, 90, 0]
[Fusible]
position = [2, 0.5, 2]
[Fusible:Interactuable]
idDelObjeto = Fusible
nombreItem = ITEM_FUSIBLE
[Hacha]
position = [3, 0.5, 2]
[Hacha:Interactuable]
idDelObjeto = Hacha_Rompedora
nombreItem = ITEM_HACHA
iconoItem = Hacha
[Otro_Fusible]
position = [4, 0.5, 2]
[Otro_Fusible:Interactuable]
idDelObjeto = Fusible
nombreItem = ITEM_FUSIBLE
)";

class MenuMochilaTest : public testsupport::WorldFixture {
  protected:
    // Runs before each test and leaves the scene loaded but not yet stepped, so a test can still
    // add a run manager through Empezar. The saved difficulty is cleared because the preferences
    // are global and outlive the world.
    void SetUp() override {
        // The opening and closing pitches vary within a band, so a fixed seed makes every run draw
        // the same values.
        Random::InitState(5);
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        // The clip names must match sonidoAbrirMochila and sonidoCerrarMochila in the scene text.
        AudioClips::Register({"abrir", 30});
        AudioClips::Register({"cerrar", 30});
        world.AddSceneText("Mochila", kEscena);
        world.LoadSceneNow("Mochila");
    }
    void TearDown() override { Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD); }

    // Everything goes live and starts; a run manager, when asked for, reads this difficulty first.
    void Empezar(int dificultad = -1) {
        // A negative value creates no run manager at all, which leaves the backpack at its default
        // of ten places. From 0 up, the preference is written before the manager exists, so that
        // it finds the value when it starts.
        if (dificultad >= 0) {
            Preferences::Global().SetInt(ClavesPreferencias::KEY_DIFICULTAD, dificultad);
            world.CreateObject("GM").AddComponent<GameManager>();
        }
        // The step comes before the two lookups below: the language manager's instance is
        // dereferenced without a check, so it must be live by then. Language 0 selects the single
        // column of texts the scene's table has.
        Step();
        ManejadorIdiomas::Instancia->idiomaActual = 0;
        mochila = world.Find("Sistemas")->GetComponent<MenuMochila>();
    }
    // By name, wherever it hangs now (the hand, or put away and inactive).
    Interactuable& Item(const std::string& nombre) {
        // The true argument takes in inactive objects, without which an item put away in the
        // backpack would not be found.
        for (Interactuable* item : world.FindObjectsOfType<Interactuable>(true))
            if (item->gameObject().Name() == nombre) return *item;
        // A reference can't be empty, so a misspelt name ends the test here instead of passing on
        // a null pointer.
        throw std::runtime_error("no item " + nombre);
    }
    GameObject& Objeto(const char* path) { return *world.Find(path); }
    // The rows as they will be drawn: those not on their way out.
    std::vector<SlotInventario*> Filas() {
        // A rebuild leaves the old rows under the container until the step that destroys them, so
        // for a while both sets are its children. Without the filter, two items could count as
        // four rows.
        std::vector<SlotInventario*> filas;
        for (Transform* t : Objeto("HUD/Panel/Contenido").transform().Children())
            if (!t->gameObject().MarkedForDestroy())
                filas.push_back(t->gameObject().GetComponent<SlotInventario>());
        return filas;
    }
    static std::string Nombre(SlotInventario* fila) { return fila->textoNombre->text; }
    static Color Fondo(SlotInventario* fila) { return fila->fondoMarco->color; }
    // Plain pointers in backpack order, so comparing with an expected vector checks which objects
    // are stored and in what order, not just their identifiers.
    std::vector<Interactuable*> Lista() {
        std::vector<Interactuable*> lista;
        for (const Ref<Interactuable>& item : mochila->Inventario())
            lista.push_back(item.Get());
        return lista;
    }
    bool BotonSoltarVisible() { return Objeto("HUD/BotonSoltar").ActiveSelf(); }

    // Null until Empezar has run; a test that skips it can't use the backpack or Lista.
    MenuMochila* mochila = nullptr;
};

// Row backgrounds: white for an item that is only stored, blue for the one in the hand.
const Color kBlanco{1, 1, 1, 1};
const Color kAzul{0, 0, 1, 1};

TEST_F(MenuMochilaTest, TheDifficultyFixesTheNumberOfPlaces) {
    struct Caso {
        int dificultad;
        int lugares;
    };
    // The first case, -1, has no run manager and keeps ten places. Difficulties 1 and 2 both give
    // two, so the number of places alone doesn't tell them apart.
    const Caso casos[] = {{-1, 10}, {0, 3}, {1, 2}, {2, 2}, {3, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dificultad);
        // A new world for each case, so that no manager or backpack from the previous difficulty
        // is left in it. The fixture's own world stays unstepped here.
        World w;
        w.AddSceneText("Mochila", kEscena);
        w.LoadSceneNow("Mochila");
        if (c.dificultad >= 0) {
            Preferences::Global().SetInt(ClavesPreferencias::KEY_DIFICULTAD, c.dificultad);
            w.CreateObject("GM").AddComponent<GameManager>();
        }
        testsupport::StepFrames(w);
        EXPECT_EQ(w.Find("Sistemas")->GetComponent<MenuMochila>()->capacidad, c.lugares);
    }
}

TEST_F(MenuMochilaTest, WithThreePlacesTheFourthPickUpFails) {
    Empezar(0);
    Item("Llave").Interactuar();
    Item("Fusible").Interactuar();
    Item("Hacha").Interactuar();
    Interactuable& cuarto = Item("Otro_Fusible");
    cuarto.Interactuar();
    // The refusal comes from lack of room, not from the repeated identifier: a backpack with space
    // takes both Fusible items, as the consuming test shows.
    EXPECT_EQ(Lista(), (std::vector<Interactuable*>{&Item("Llave"), &Item("Fusible"), &Item("Hacha")}));
    // A refused item is left as it was: no parent, and still at the position the scene gave it.
    EXPECT_EQ(cuarto.transform().Parent(), nullptr);
    EXPECT_EQ(cuarto.transform().Position(), Vec3(4, 0.5f, 2));
    EXPECT_EQ(Filas().size(), 3u);
}

TEST_F(MenuMochilaTest, WithOnePlaceTheHandMustBeEmptiedBeforeTheNextPickUp) {
    Empezar(3);
    Interactuable& llave = Item("Llave");
    Interactuable& fusible = Item("Fusible");
    Interactuable& hacha = Item("Hacha");
    llave.Interactuar();
    fusible.Interactuar();
    EXPECT_EQ(Lista(), std::vector<Interactuable*>{&llave});

    // Dropping frees the single place, and so does consuming further down; both remove the item
    // from the list.
    mochila->TirarItemSeleccionado();
    fusible.Interactuar();
    EXPECT_EQ(Lista(), std::vector<Interactuable*>{&fusible});
    hacha.Interactuar();
    EXPECT_EQ(Lista(), std::vector<Interactuable*>{&fusible});

    mochila->ConsumirItemSeleccionado();
    hacha.Interactuar();
    EXPECT_EQ(Lista(), std::vector<Interactuable*>{&hacha});

    // Taken out of the hand by a capture, it still fills the place.
    mochila->DesequiparItemActual();
    llave.Interactuar();
    EXPECT_EQ(Lista(), std::vector<Interactuable*>{&hacha});
}

TEST_F(MenuMochilaTest, ASecondPickUpPutsTheFirstItemAwayAndTheRowsShowWhichIsHeld) {
    Empezar();
    Interactuable& llave = Item("Llave");
    Interactuable& fusible = Item("Fusible");
    Transform& mano = Objeto("Camara/Mano").transform();

    llave.Interactuar();
    EXPECT_EQ(llave.transform().Parent(), &mano);
    EXPECT_TRUE(llave.gameObject().ActiveSelf());
    // The local pose comes from the item's own posicionEnMano and rotacionEnMano, here 0.05 and
    // 0.1 along x and z and a quarter turn about y, not from where it lay in the room.
    const Vec3 pose = llave.transform().LocalPosition();
    EXPECT_NEAR(pose.x, 0.05f, 1e-5f);
    EXPECT_NEAR(pose.z, 0.1f, 1e-5f);
    EXPECT_NEAR(llave.transform().LocalEulerAngles().y, 90, 1e-3f);
    EXPECT_TRUE(BotonSoltarVisible());

    fusible.Interactuar();
    EXPECT_EQ(mochila->ItemSeleccionado(), &fusible);
    EXPECT_EQ(fusible.transform().Parent(), &mano);
    EXPECT_FALSE(llave.gameObject().ActiveSelf()) << "put away, out of sight";
    EXPECT_EQ(llave.transform().Parent(), &mano) << "stays under the hand";
    EXPECT_EQ(Lista(), (std::vector<Interactuable*>{&llave, &fusible}));

    // Taken after both pick-ups, because the second one replaces the rows that the first had
    // built.
    const std::vector<SlotInventario*> filas = Filas();
    ASSERT_EQ(filas.size(), 2u) << "rows are rebuilt while the panel is closed too";
    EXPECT_EQ(filas[0]->MiItem(), &llave);
    EXPECT_EQ(Nombre(filas[0]), "Llave dorada");
    EXPECT_EQ(Fondo(filas[0]), kBlanco);
    EXPECT_TRUE(filas[0]->imagenIcono->Enabled());
    EXPECT_EQ(filas[0]->imagenIcono->picture, "Llave");
    EXPECT_EQ(filas[1]->MiItem(), &fusible);
    EXPECT_EQ(Nombre(filas[1]), "Fusible");
    EXPECT_EQ(Fondo(filas[1]), kAzul);
    EXPECT_FALSE(filas[1]->imagenIcono->Enabled()) << "an item without an icon hides the picture";
    // Rows are copies of the @FilaSlot template: they hang under the container and must not count
    // as templates themselves.
    EXPECT_NE(filas[0]->gameObject().transform().Parent(), nullptr);
    EXPECT_FALSE(filas[0]->gameObject().IsTemplate());
}

TEST_F(MenuMochilaTest, PressingARowPutsItsItemInTheHand) {
    Empezar();
    Interactuable& llave = Item("Llave");
    Interactuable& fusible = Item("Fusible");
    llave.Interactuar();
    fusible.Interactuar();
    mochila->AbrirInventario();

    // The press rebuilds the rows, so each later check calls Filas() again; a row pointer kept
    // from before would refer to one on its way out.
    Filas()[0]->botonDelSlot->Press();
    EXPECT_EQ(mochila->ItemSeleccionado(), &llave);
    EXPECT_TRUE(llave.gameObject().ActiveSelf());
    EXPECT_FALSE(fusible.gameObject().ActiveSelf());
    EXPECT_EQ(Fondo(Filas()[0]), kAzul);
    EXPECT_EQ(Fondo(Filas()[1]), kBlanco);
    // Only after a step does the plain child count equal the number of rows, since it also counts
    // those marked for destruction.
    Step();
    EXPECT_EQ(Filas().size(), 2u) << "the old rows are gone, the new ones stay";
    EXPECT_EQ(Objeto("HUD/Panel/Contenido").transform().ChildCount(), 2);

    // The held item's own row: it stays in the hand, back in its hand pose.
    llave.transform().SetLocalPosition({1, 1, 1});
    Filas()[0]->botonDelSlot->Press();
    EXPECT_EQ(mochila->ItemSeleccionado(), &llave);
    EXPECT_TRUE(llave.gameObject().ActiveSelf());
    EXPECT_NEAR(llave.transform().LocalPosition().x, 0.05f, 1e-5f);
    EXPECT_NEAR(llave.transform().LocalPosition().y, 0, 1e-5f);
}

TEST_F(MenuMochilaTest, DroppingTakesTheItemOutOfTheListAndAPickUpPutsItBackAtTheEnd) {
    Empezar();
    Interactuable& llave = Item("Llave");
    Interactuable& fusible = Item("Fusible");
    Interactuable& hacha = Item("Hacha");
    llave.Interactuar();
    fusible.Interactuar();
    hacha.Interactuar();
    mochila->AbrirInventario();  // rows answer only while the panel is open
    // The axe was picked up last and is in the hand, so this brings the key back into it. The drop
    // then removes the first item of the list, not the last.
    Filas()[0]->botonDelSlot->Press();

    // The scene text gives this button no onClick, unlike the open and close buttons, so the press
    // works only if the backpack has attached its own handler.
    Objeto("HUD/BotonSoltar").GetComponent<UiButton>()->Press();
    EXPECT_EQ(mochila->ItemSeleccionado(), nullptr);
    EXPECT_FALSE(BotonSoltarVisible());
    EXPECT_EQ(Lista(), (std::vector<Interactuable*>{&fusible, &hacha}));
    ASSERT_EQ(Filas().size(), 2u);
    EXPECT_EQ(Filas()[0]->MiItem(), &fusible);
    EXPECT_EQ(llave.transform().Parent(), nullptr);
    EXPECT_TRUE(llave.gameObject().ActiveSelf());
    EXPECT_FALSE(fusible.gameObject().ActiveSelf()) << "the others stay put away";
    // In front of the camera, nothing in the way.
    EXPECT_NEAR(llave.transform().Position().z, 0.6f, 1e-4f);

    mochila->TirarItemSeleccionado();  // with nothing held: nothing happens
    EXPECT_EQ(Lista().size(), 2u);

    llave.Interactuar();
    EXPECT_EQ(Lista(), (std::vector<Interactuable*>{&fusible, &hacha, &llave}));
    EXPECT_EQ(Filas().back()->MiItem(), &llave);
    EXPECT_EQ(Fondo(Filas().back()), kAzul);
}

TEST_F(MenuMochilaTest, ConsumingDestroysOnlyTheHeldItemEvenWhenAnotherHasTheSameIdentifier) {
    Empezar();
    Interactuable& fusible = Item("Fusible");
    Interactuable& otro = Item("Otro_Fusible");
    fusible.Interactuar();
    otro.Interactuar();
    // Taken before the item is consumed: this reference turns false once the object is destroyed,
    // whereas the plain one, otro, must not be used after that.
    Ref<GameObject> consumido(otro.gameObject());

    mochila->ConsumirItemSeleccionado();
    EXPECT_EQ(Lista(), std::vector<Interactuable*>{&fusible});
    EXPECT_EQ(mochila->ItemSeleccionado(), nullptr);
    EXPECT_FALSE(BotonSoltarVisible());
    // The first fuse is still stored, so the backpack has the identifier, but the hand is empty,
    // so it is not equipped.
    EXPECT_TRUE(mochila->TieneItem("Fusible"));
    EXPECT_FALSE(mochila->ItemEstaEquipado("Fusible"));
    Step();
    EXPECT_FALSE(consumido);
    ASSERT_EQ(Filas().size(), 1u);
    EXPECT_EQ(Filas()[0]->MiItem(), &fusible);

    mochila->ConsumirItemSeleccionado();  // nothing held: nothing to use up
    EXPECT_EQ(Lista(), std::vector<Interactuable*>{&fusible});
}

TEST_F(MenuMochilaTest, ACaptureEmptiesTheHandButNotTheBackpack) {
    Empezar();
    Interactuable& llave = Item("Llave");
    llave.Interactuar();
    mochila->DesequiparItemActual();
    EXPECT_EQ(mochila->ItemSeleccionado(), nullptr);
    EXPECT_FALSE(BotonSoltarVisible());
    EXPECT_FALSE(llave.gameObject().ActiveSelf());
    EXPECT_EQ(Lista(), std::vector<Interactuable*>{&llave});
    ASSERT_EQ(Filas().size(), 1u);
    EXPECT_EQ(Fondo(Filas()[0]), kBlanco);

    mochila->AbrirInventario();  // rows answer only while the panel is open
    Filas()[0]->botonDelSlot->Press();
    EXPECT_EQ(mochila->ItemSeleccionado(), &llave);
    EXPECT_TRUE(llave.gameObject().ActiveSelf());
    EXPECT_TRUE(BotonSoltarVisible());
}

TEST_F(MenuMochilaTest, LocksAskForTheHeldItemAndOnTheSpotObjectsForAnyStoredOne) {
    Empezar();
    Item("Llave").Interactuar();
    Item("Hacha").Interactuar();
    struct Caso {
        const char* id;
        bool tiene, equipado;
    };
    // The axe was picked up last, so it alone is equipped. Identifiers match exactly: another case
    // or a trailing space fails, and an empty one matches nothing. Fusible lies in the scene but
    // was not picked up.
    const Caso casos[] = {
        {"Llave_Oro", true, false},  {"Hacha_Rompedora", true, true},
        {"llave_oro", false, false}, {"Llave_Oro ", false, false},
        {"", false, false},          {"Fusible", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(mochila->TieneItem(c.id), c.tiene);
        EXPECT_EQ(mochila->ItemEstaEquipado(c.id), c.equipado);
    }
    // The golden key's row: now the padlock's question is answered.
    mochila->AbrirInventario();  // rows answer only while the panel is open
    Filas()[0]->botonDelSlot->Press();
    EXPECT_TRUE(mochila->ItemEstaEquipado("Llave_Oro"));
    EXPECT_FALSE(mochila->ItemEstaEquipado("Hacha_Rompedora"));
}

TEST_F(MenuMochilaTest, OpeningAndClosingThePanelSwapsItWithTheBackpackButtonAndSounds) {
    Empezar();
    AudioSource& fuente = *Objeto("Sistemas").GetComponent<AudioSource>();
    // The scene text doesn't mark this button inactive, so it is the backpack that hides it when
    // it starts.
    EXPECT_FALSE(BotonSoltarVisible()) << "hidden from the start";

    Objeto("HUD/BotonMochila").GetComponent<UiButton>()->Press();
    EXPECT_TRUE(Objeto("HUD/Panel").ActiveSelf());
    EXPECT_FALSE(Objeto("HUD/BotonMochila").ActiveSelf());
    // The source keeps the volume of every one-shot, so the closing check further down expects
    // both, 0.7 and then 0.3.
    EXPECT_EQ(fuente.OneShotVolumes(), std::vector<float>{0.7f});
    // The pitch varies by up to five per cent around pitchAbrir: from 1.14 to 1.26 for 1.2.
    EXPECT_GE(fuente.pitch, 1.2f * 0.95f);
    EXPECT_LE(fuente.pitch, 1.2f * 1.05f);

    Objeto("HUD/Panel/Cerrar").GetComponent<UiButton>()->Press();
    EXPECT_FALSE(Objeto("HUD/Panel").ActiveSelf());
    EXPECT_TRUE(Objeto("HUD/BotonMochila").ActiveSelf());
    EXPECT_EQ(fuente.OneShotVolumes(), (std::vector<float>{0.7f, 0.3f}));
    // The scene sets no closing pitch, so the band lies around 1. It doesn't overlap the opening
    // one, which proves the pitch was set again.
    EXPECT_GE(fuente.pitch, 0.95f);
    EXPECT_LE(fuente.pitch, 1.05f);
}

TEST_F(MenuMochilaTest, WithoutALanguageManagerRowsShowTheNameKeys) {
    Empezar();
    // Removed only after Empezar, which needs the manager to set the language, and at once, so the
    // row built by the next pick-up already finds none.
    world.DestroyImmediate(ManejadorIdiomas::Instancia->gameObject());
    Item("Llave").Interactuar();
    ASSERT_EQ(Filas().size(), 1u);
    EXPECT_EQ(Nombre(Filas()[0]), "ITEM_LLAVE_ORO");
}

TEST_F(MenuMochilaTest, ASecondBackpackNeitherTakesThePlaceNorGoesAway) {
    Empezar();
    GameObject& otra = world.CreateObject("OtraMochila");
    otra.AddComponent<MenuMochila>();
    // Gives the second backpack time to start before the shared instance is checked.
    Step(2);
    EXPECT_EQ(MenuMochila::Instancia.Get(), mochila);
    EXPECT_NE(world.Find("OtraMochila"), nullptr);
    Item("Llave").Interactuar();
    // The pick-up still reaches the first backpack, the one Lista reads.
    EXPECT_EQ(Lista().size(), 1u);
}

}  // namespace
