// The look-at detector and the hand button: reach, the layers that block the view, which kind a press
// reaches when an object carries several, and when the offer is withdrawn.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <string>
#include <vector>

#include "interaction/DetectorObjetos.h"
#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "platform/physics/Physics.h"
#include "platform/render/Outline.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;
using namespace desvelo;

namespace {

// Places boxes at known distances and angles in front of a camera, runs frames, and checks what
// the look-at detector offers to the hand button. A test sets up objects or turns the camera,
// calls Step so the detector looks again, then reads the button, the outline and the detector's
// current components. ClickEnBotonMano acts at once, without a Step, on whatever the last frame
// offered. The layer masks, the table of kinds and the backpack are shared fixture state that
// SetUp fills in and single tests overwrite before stepping.
constexpr int kItems = 8;
constexpr int kMuebles = 9;
constexpr int kParedes = 10;
constexpr int kOtra = 11;  // in no mask: the ray goes through it

// Stand-ins for the mechanisms that come with later rooms: each counts its presses.
class DetectorFixturePuerta final : public Component {
  public:
    // A count rather than a flag, so that a press delivered twice shows up as 2.
    int veces = 0;
    void Interactuar() { ++veces; }
};
// A separate class although the body is the same: the tables tell kinds apart by component type,
// so one shared class would make door, drawer and bed indistinguishable.
class DetectorFixtureCajon final : public Component {
  public:
    int veces = 0;
    void Interactuar() { ++veces; }
};
class DetectorFixtureCama final : public Component {
  public:
    int veces = 0;
    void Interactuar() { ++veces; }
};

// The camera at eye height looking along +Z, the hand button hidden, a backpack with its panel closed.
class DetectorObjetosTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        GameObject& cam = world.CreateObject("Camara");
        cam.transform().SetPosition({0, 1.5f, 0});
        camara = &cam.transform();
        detector = &cam.AddComponent<DetectorObjetos>();
        // The constants are layer indices while the masks hold bits: layer 8 becomes 1u << 8, that
        // is 256.
        detector->capaItems.bits = 1u << kItems;
        detector->capaMuebles.bits = 1u << kMuebles;
        detector->capaDefault.bits = 1u << kParedes;
        boton = &world.CreateObject("BotonMano");
        // Hidden from the start, so a visible button in a test can only be an offer made since.
        boton->SetActive(false);
        detector->botonMano = *boton;

        GameObject& sistemas = world.CreateObject("Mochila");
        mochila = &sistemas.AddComponent<MenuMochila>();
        panel = &world.CreateObject("Panel");
        panel->SetActive(false);
        mochila->panelInventario = *panel;
        // A child of the camera, so the hand turns with the look. At 0.4 m to the side, a box
        // reaching 0.1 m from its centre still leaves 0.3 m to the view axis; a hand on the axis
        // would put the held item back in front of the ray.
        GameObject& mano = world.CreateObject("Mano", camara);
        mano.transform().SetLocalPosition({0.4f, -0.4f, 0.3f});  // off the line of sight
        mochila->posicionMano = mano.transform();
        mochila->camaraJugador = *camara;
        // Comes after the wiring, so that components wake with their references already set.
        world.Awaken();
    }

    // A 0.2 m box whose near face is `distancia` ahead of the camera, `lado` metres to its right.
    GameObject& Cosa(const std::string& nombre, float distancia, int capa, float lado = 0) {
        GameObject& o = world.CreateObject(nombre);
        o.SetLayer(capa);
        // The position is the box's centre, so half its depth is added: a distance of 2.9 puts the
        // centre at 3.0 and the near face at 2.9. The height equals the camera's, which lets a
        // level ray hit the middle.
        o.transform().SetPosition({lado, 1.5f, distancia + 0.1f});
        o.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
        return o;
    }
    GameObject& Item(const std::string& nombre, float distancia, float lado = 0) {
        GameObject& o = Cosa(nombre, distancia, kItems, lado);
        o.AddComponent<Outline>();
        o.AddComponent<Interactuable>();
        return o;
    }
    // Positive yaw turns towards +X. The detector notices at the next Step, not here.
    void Mirar(float yaw) { camara->SetEulerAngles({0, yaw, 0}); }
    bool Ofrece() const { return boton->ActiveSelf(); }
    // The object must carry an Outline, as those from Item do; on one from Cosa alone this would
    // dereference null.
    static bool Iluminado(GameObject& o) { return o.GetComponent<Outline>()->Enabled(); }

    // These point into objects the world holds; SetUp fills them in again for each test.
    Transform* camara = nullptr;
    DetectorObjetos* detector = nullptr;
    GameObject* boton = nullptr;
    MenuMochila* mochila = nullptr;
    GameObject* panel = nullptr;
};

TEST_F(DetectorObjetosTest, AnItemIsOfferedWithinReachAndBehindNothingThatBlocks) {
    struct Caso {
        const char* que;
        float distancia;
        int paredCapa;  // -1: no wall; otherwise a wall 1 m ahead on this layer
        // Set per case because one case needs the wall's layer in the furniture mask and the
        // blocking mask together.
        LayerMask muebles;
        bool ofrecido;
    };
    const LayerMask soloMuebles{1u << kMuebles};
    const LayerMask mueblesYParedes{(1u << kMuebles) | (1u << kParedes)};
    // The first two cases bracket the reach from both sides, measured to the near face: 2.9 m is
    // offered and 3.1 m is not.
    const Caso casos[] = {
        {"2.9 m away", 2.9f, -1, soloMuebles, true},
        {"3.1 m away", 3.1f, -1, soloMuebles, false},
        {"behind a wall", 2, kParedes, soloMuebles, false},
        {"behind a wall whose layer is both furniture and blocking", 2, kParedes, mueblesYParedes, false},
        {"behind furniture", 2, kMuebles, soloMuebles, false},
        {"behind something on a layer the ray ignores", 2, kOtra, soloMuebles, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        detector->capaMuebles = c.muebles;
        GameObject& item = Item("Item", c.distancia);
        GameObject* pared = c.paredCapa >= 0 ? &Cosa("Pared", 1, c.paredCapa) : nullptr;
        // Widened across the view but still 0.2 m deep, so it fills 1.0 to 1.2 m ahead and stands
        // wholly before the item at 2 m.
        if (pared) pared->GetComponent<BoxCollider>()->size = {2, 2, 0.2f};
        Step();
        EXPECT_EQ(Ofrece(), c.ofrecido);
        EXPECT_EQ(Iluminado(item), c.ofrecido);
        EXPECT_EQ(detector->ItemActual(), c.ofrecido ? item.GetComponent<Interactuable>() : nullptr);
        // Both boxes go before the next case reuses their places. The Step that follows also
        // proves that an offer ends when its object disappears.
        world.DestroyImmediate(item);
        if (pared) world.DestroyImmediate(*pared);
        Step();
        EXPECT_FALSE(Ofrece());
    }

    // A blocking layer wins over the others even on an interactive object.
    detector->capaMuebles = mueblesYParedes;
    GameObject& empotrado = Item("Empotrado", 1);
    empotrado.SetLayer(kParedes);
    Step();
    EXPECT_FALSE(Ofrece());
    // Nothing moves here: layer 10 merely leaves the blocking mask and stays in the furniture
    // mask, so the same box goes from blocked to offered.
    detector->capaDefault = LayerMask{};
    Step();
    EXPECT_TRUE(Ofrece());
}

TEST_F(DetectorObjetosTest, PlainFurnitureOffersNothingAndTurningToAnItemOffersItAtOnce) {
    GameObject& mesa = Cosa("Mesa", 1.5f, kMuebles);
    // Switched off by hand, so the check below fails if the detector lights plain furniture.
    mesa.AddComponent<Outline>().SetEnabled(false);
    // The 45° ray has equal x and z, so it enters the near face at (1.5, 1.5), about 2.12 m away
    // and within reach.
    GameObject& vela = Item("Vela", 1.5f, 1.5f);  // 45° to the right
    // The item component sits on the parent of the collider that the ray meets: not this object's own.
    GameObject& estante = world.CreateObject("Estante");
    estante.AddComponent<Interactuable>();
    GameObject& tabla = world.CreateObject("Tabla", &estante.transform());
    tabla.SetLayer(kMuebles);
    tabla.transform().SetPosition({-1.5f, 1.5f, 1.6f});
    tabla.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
    world.Awaken();

    Step();
    EXPECT_FALSE(Ofrece());
    EXPECT_EQ(detector->UltimoObjetoMirado(), &mesa) << "remembered, so the next frames do nothing";
    EXPECT_FALSE(mesa.GetComponent<Outline>()->Enabled()) << "only interactive objects are lit";

    Mirar(45);
    Step();
    EXPECT_TRUE(Ofrece());
    EXPECT_TRUE(Iluminado(vela));

    Mirar(0);
    Step();
    EXPECT_FALSE(Ofrece());
    EXPECT_FALSE(Iluminado(vela)) << "the outline goes off when the look moves on";

    Mirar(-45);
    Step();
    EXPECT_EQ(detector->UltimoObjetoMirado(), &tabla);
    EXPECT_FALSE(Ofrece());

    // An interactive object without an outline is offered all the same.
    Mirar(0);
    // The cup takes exactly the table's place, so the table has to go first or the two boxes would
    // coincide. The mesa reference is dead from here on.
    world.DestroyImmediate(mesa);
    Cosa("Taza", 1.5f, kItems).AddComponent<Interactuable>();
    Step();
    EXPECT_TRUE(Ofrece());
}

TEST_F(DetectorObjetosTest, APressReachesOnlyTheFirstKindInTheFixedOrder) {
    // A kind's position here is both its priority and its index in Actual(). PorVenir fills slot 2
    // without a component type, which is why the checks below go from Actual(1) to Actual(3).
    const TipoInteractivo tipos[] = {
        Tipo<Interactuable>("itemActual"),
        Tipo<DetectorFixturePuerta>("puertaActual"),
        PorVenir("barricadaActual"),
        Tipo<DetectorFixtureCajon>("cajonActual"),
        Tipo<DetectorFixtureCama>("camaActual"),
    };
    detector->tipos = tipos;
    struct Caso {
        const char* que;
        bool item, puerta, cajon, cama;
        const char* responde;
    };
    const Caso casos[] = {
        {"an item that is also a door acts as an item", true, true, false, false, "item"},
        {"door, drawer and bed: the door", false, true, true, true, "puerta"},
        {"drawer and bed: the drawer", false, false, true, true, "cajon"},
        {"the bed alone", false, false, false, true, "cama"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        GameObject& cosa = Cosa("Cosa", 1, kMuebles);
        // Null marks a kind the object lacks and doubles as the value expected from Actual() for
        // that slot.
        auto* item = c.item ? &cosa.AddComponent<Interactuable>() : nullptr;
        auto* puerta = c.puerta ? &cosa.AddComponent<DetectorFixturePuerta>() : nullptr;
        auto* cajon = c.cajon ? &cosa.AddComponent<DetectorFixtureCajon>() : nullptr;
        auto* cama = c.cama ? &cosa.AddComponent<DetectorFixtureCama>() : nullptr;
        Step();
        ASSERT_TRUE(Ofrece());
        // Each kind present is recorded, not just the one that will answer: with door, drawer and
        // bed, slots 1, 3 and 4 are filled, yet the press goes to slot 1.
        EXPECT_EQ(detector->Actual(0), item);
        EXPECT_EQ(detector->Actual(1), puerta);
        EXPECT_EQ(detector->Actual(3), cajon);
        EXPECT_EQ(detector->Actual(4), cama);

        detector->ClickEnBotonMano();
        // The null test on item matters: with no item and nothing selected, comparing null with
        // null would wrongly answer "item".
        const std::string respondio = item && mochila->ItemSeleccionado() == item ? "item"
                                      : puerta && puerta->veces                   ? "puerta"
                                      : cajon && cajon->veces                     ? "cajon"
                                      : cama && cama->veces                       ? "cama"
                                                                                  : "nadie";
        EXPECT_EQ(respondio, c.responde);
        // The chain above stops at the first match and would hide a second reaction; the sum
        // exposes it. An item counts 0 because its press shows in the backpack instead.
        EXPECT_EQ((puerta ? puerta->veces : 0) + (cajon ? cajon->veces : 0) + (cama ? cama->veces : 0),
                  c.item ? 0 : 1)
            << "one press, one reaction";
        if (item) {
            // The press put this item in the hand, so it is dropped before its object is destroyed
            // and the next case starts with nothing selected.
            mochila->TirarItemSeleccionado();
            Step();
        }
        world.DestroyImmediate(cosa);
        Step();
    }
}

TEST_F(DetectorObjetosTest, TheGameOrderPutsItemsFirstAndNamesEveryKindForTheDump) {
    std::vector<std::string> nombres;
    // Returning false lets the visit go on to the next field. Names are gathered in visiting
    // order, so the comparison checks their order as well as their presence.
    ForEachField(*detector, [&](std::string_view nombre, FieldRef, FieldRole rol) {
        if (rol == FieldRole::State && nombre.ends_with("Actual")) nombres.emplace_back(nombre);
        return false;
    });
    EXPECT_EQ(nombres, (std::vector<std::string>{"itemActual", "puertaActual", "cajonActual",
                                                 "barricadaActual", "tuboActual", "cajaFusiblesActual",
                                                 "puzleLibroActual", "microondasActual", "relojActual",
                                                 "lectorActual", "candadoActual", "camaActual"}));

    // With the game's own order a press on an item picks it up.
    GameObject& llave = Item("Llave", 1);
    Step();
    ASSERT_TRUE(Ofrece());
    detector->ClickEnBotonMano();
    EXPECT_EQ(mochila->ItemSeleccionado(), llave.GetComponent<Interactuable>());
    EXPECT_FALSE(Iluminado(llave)) << "no outline in the hand";
    // Checked before and after a Step: first that the press itself clears the offer, then that a
    // new look does not find the held key.
    EXPECT_FALSE(Ofrece());
    Step();
    EXPECT_FALSE(Ofrece()) << "held out of the line of sight, nothing is left to offer";
}

TEST_F(DetectorObjetosTest, TheOpenBackpackWithdrawsTheOfferUntilItCloses) {
    GameObject& vela = Item("Vela", 1);
    Step();
    ASSERT_TRUE(Ofrece());

    mochila->AbrirInventario();
    Step();
    EXPECT_FALSE(Ofrece());
    EXPECT_FALSE(Iluminado(vela));
    // The remembered object must be forgotten too. An object already remembered is not handled
    // again, so otherwise the candle, still straight ahead, would not be offered anew when the
    // backpack closes.
    EXPECT_EQ(detector->UltimoObjetoMirado(), nullptr);
    // Further frames with the candle still in view, to catch an offer that creeps back while the
    // panel is open.
    Step(5);
    EXPECT_FALSE(Ofrece());

    mochila->CerrarInventario();
    Step();
    EXPECT_TRUE(Ofrece());
    EXPECT_TRUE(Iluminado(vela));
}

TEST_F(DetectorObjetosTest, AfterAPressOnADoorTheButtonComesBackOnTheNextFrame) {
    GameObject& puerta = Cosa("Puerta", 1, kMuebles);
    auto& bisagra = puerta.AddComponent<DetectorFixturePuerta>();
    puerta.AddComponent<Outline>();
    const TipoInteractivo tipos[] = {Tipo<Interactuable>("itemActual"),
                                     Tipo<DetectorFixturePuerta>("puertaActual")};
    detector->tipos = tipos;
    Step();
    ASSERT_TRUE(Ofrece());

    detector->ClickEnBotonMano();
    EXPECT_EQ(bisagra.veces, 1);
    EXPECT_FALSE(Ofrece()) << "every press clears the offer";
    EXPECT_FALSE(Iluminado(puerta));
    // No Step lies between the two presses, so the second finds the offer already cleared and the
    // count stays at 1.
    detector->ClickEnBotonMano();
    EXPECT_EQ(bisagra.veces, 1) << "a press with nothing offered does nothing";

    // Neither camera nor door has moved, so the offer returns only if the press also made the
    // detector treat the door as newly seen.
    Step();
    EXPECT_TRUE(Ofrece());
    EXPECT_TRUE(Iluminado(puerta));
    detector->ClickEnBotonMano();
    EXPECT_EQ(bisagra.veces, 2);
}

}  // namespace
