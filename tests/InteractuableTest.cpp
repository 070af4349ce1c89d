// Loose objects: picking up into the backpack, the pick-up sound and message, impacts the monster hears,
// drops in front of the camera, the rescue of key objects and objects used where they lie; and the game
// scene's items, each drawn as itself.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "localisation/ManejadorIdiomas.h"
#include "localisation/TextoMensaje.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/audio/Audio.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/OperationBinding.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "world/GrupoAparicion.h"

using namespace platform;
using namespace desvelo;

namespace {

// Checks how loose objects behave when they are picked up, dropped, struck or used where they lie.
// The fixture builds the camera, backpack, message line and monster; a test adds objects with
// Item, steps frames so that they wake, calls Interactuar or drops the selected object, and reads
// the outcome through the shared pointers. Blows are either handed straight to OnCollisionEnter by
// OyeDesde or left to the physics. Two later tests build worlds of their own: one for objects used
// on the spot, one that loads a scene and compares names. This constant is the layer of walls that
// a drop must respect.
constexpr int kParedes = 9;

// Notes its name when a scene binding calls it.
class InteractuableFixtureAccion final : public Component {
  public:
    std::vector<std::string>* registro = nullptr;
    void Anotar() {
        if (registro) registro->push_back(gameObject().Name());
    }
    // The binding finds the method by this text, so it must match the "Anotar" that the test puts
    // into its OperationBinding.
    void Reflect(Reflector& r) override { r.operation("Anotar", &InteractuableFixtureAccion::Anotar); }
};
DESVELO_COMPONENT(InteractuableFixtureAccion);

// A camera at eye height looking along +Z with the hand anchor on it, the backpack with its interface
// source and drop button, the message line with a small term table, and a monster far away.
class InteractuableTest : public testsupport::WorldFixture {
  protected:
    // The order matters: the hand needs the camera as its parent, the backpack needs both, and the
    // frame near the end wakes the components before a test touches them. Objects that a test adds
    // later need a Step or Awaken of their own.
    void SetUp() override {
        Random::InitState(11);
        AudioClips::Register({"recoger", 30});
        AudioClips::Register({"caida", 30});

        GameObject& idiomas = world.CreateObject("Idiomas");
        auto& manejador = idiomas.AddComponent<ManejadorIdiomas>();
        manejador.tablaTraducciones = {{"MSG_NOTA", {"Una nota vieja."}},
                                       {"MSG_NECESITA_LLAVE", {"Necesitas la llave maestra."}}};
        GameObject& linea = world.CreateObject("Mensaje");
        mensaje = &linea.AddComponent<UiText>();
        linea.AddComponent<TextoMensaje>();

        GameObject& cam = world.CreateObject("Camara");
        cam.transform().SetPosition({0, 1.6f, 0});
        camara = &cam.transform();
        // The hand has no offset from the camera, so an object's place in the hand is also its
        // place relative to the eye: {0, 0, 0.3} hangs 0.3 m ahead.
        mano = &world.CreateObject("Mano", camara).transform();

        GameObject& sistemas = world.CreateObject("Mochila");
        mochila = &sistemas.AddComponent<MenuMochila>();
        fuenteUI = &sistemas.AddComponent<AudioSource>();
        fuenteUI->playOnAwake = false;
        mochila->sourceUI = *fuenteUI;
        mochila->camaraJugador = *camara;
        mochila->posicionMano = *mano;
        mochila->capacidad = 3;

        GameObject& m = world.CreateObject("Monstruo");
        monstruo = &m.AddComponent<PatrullaMonstruo>();
        monstruo->rangoEscuchaBase = 10;  // hears a blow of intensity i within 10 i metres
        // The loudest blow has intensity 1 and carries 10 m, so at 200 m the monster hears nothing
        // until a test brings it closer.
        m.transform().SetPosition({0, 0, -200});
        Step();
        // Set after the first frame, so that the choice holds whatever that frame made of it. The
        // table has one text per key, at index 0.
        manejador.idiomaActual = 0;
    }

    // Returns the component before it has been through a frame: tests change its fields first and
    // then Step. The 0.2 m cube puts the centre of a resting object 0.1 m above the floor, which
    // the fall test counts on.
    Interactuable& Item(const std::string& nombre, Vec3 en, const std::string& id = "Item_Generico") {
        GameObject& o = world.CreateObject(nombre);
        o.transform().SetPosition(en);
        o.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
        o.AddComponent<Rigidbody>().isKinematic = true;  // lies still until it is dropped
        o.AddComponent<AudioSource>().playOnAwake = false;
        auto& item = o.AddComponent<Interactuable>();
        item.idDelObjeto = id;
        item.sonidoRecoger = AudioClips::Find("recoger");
        item.sonidoCaida = AudioClips::Find("caida");
        item.posicionEnMano = {0, 0, 0.3f};  // right in front of the camera, in the way of a drop
        return item;
    }
    static AudioSource& Fuente(Interactuable& item) { return *item.GetComponent<AudioSource>(); }
    static Rigidbody& Cuerpo(Interactuable& item) { return *item.GetComponent<Rigidbody>(); }

    // Awaken brings the collider to life without running a frame, so a held object stays as it
    // was. The name is fixed because the drop test looks the wall up by it.
    void Pared(Vec3 centro, Vec3 tamano, Vec3 giro = {}, int capa = kParedes) {
        GameObject& pared = world.CreateObject("Pared");
        pared.SetLayer(capa);
        pared.transform().SetPosition(centro);
        pared.transform().SetEulerAngles(giro);
        pared.AddComponent<BoxCollider>().size = tamano;
        world.Awaken();
    }
    // One metre thick and centred at -0.5, so the top face is at y = 0.
    void Suelo() {
        GameObject& suelo = world.CreateObject("Suelo");
        suelo.transform().SetPosition({0, -0.5f, 0});
        suelo.AddComponent<BoxCollider>().size = {40, 1, 40};
        world.Awaken();
    }
    // Whether the monster, standing `distancia` from the item, hears what the item tells it now.
    bool OyeDesde(Interactuable& item, float distancia, float m) {
        // Walking is the neutral state, set again before each blow so that a change afterwards
        // comes from this blow and not an earlier one.
        monstruo->estadoActual = PatrullaMonstruo::EstadoIA::Caminando;
        monstruo->transform().SetPosition(item.transform().Position() + Vec3(distancia, 0, 0));
        Collision choque;
        choque.relativeVelocity = {0, m, 0};
        // Called directly with nothing but a relative speed, so no frame passes and the monster
        // must react within the call. A blow that sounds also adds to the volumes noted by the
        // object's source.
        item.OnCollisionEnter(choque);
        return monstruo->EstadoActual() != PatrullaMonstruo::EstadoIA::Caminando;
    }

    UiText* mensaje = nullptr;
    Transform* camara = nullptr;
    Transform* mano = nullptr;
    MenuMochila* mochila = nullptr;
    AudioSource* fuenteUI = nullptr;
    PatrullaMonstruo* monstruo = nullptr;
};

TEST_F(InteractuableTest, PickingUpWithAFullBackpackLeavesTheObjectWhereItLiesAndSaysNothing) {
    mochila->capacidad = 1;
    Interactuable& primero = Item("Llave", {0, 1, 1});
    Interactuable& segundo = Item("Fusible", {2, 0.5f, 3});
    segundo.mostrarMensajeAlRecoger = true;
    segundo.claveMensajeRecoger = "MSG_NOTA";
    Step();
    primero.Interactuar();
    ASSERT_EQ(mochila->ItemSeleccionado(), &primero);
    // Counted after the first pick-up, which made its own sound, so the comparison below concerns
    // the refused one alone.
    const std::size_t sonidos = fuenteUI->OneShotVolumes().size();

    segundo.Interactuar();
    EXPECT_EQ(mochila->Inventario().size(), 1u);
    EXPECT_EQ(mochila->ItemSeleccionado(), &primero);
    EXPECT_EQ(segundo.transform().Parent(), nullptr);
    EXPECT_EQ(segundo.transform().Position(), Vec3(2, 0.5f, 3));
    EXPECT_TRUE(Cuerpo(segundo).isKinematic) << "as the scene left it";
    EXPECT_EQ(fuenteUI->OneShotVolumes().size(), sonidos);
    EXPECT_EQ(mensaje->text, "");
    // A refused pick-up must not use up the first hearing, or the sound would be missing once
    // there is room.
    EXPECT_FALSE(segundo.YaSeEscucho());

    // Without a backpack in the scene, nothing happens either.
    mochila->gameObject().world().DestroyImmediate(mochila->gameObject());
    // The mochila pointer is dead from here on; the rest of the test reads the object and the
    // message line.
    segundo.Interactuar();
    EXPECT_EQ(segundo.transform().Parent(), nullptr);
    EXPECT_EQ(mensaje->text, "");
}

TEST_F(InteractuableTest, ThePickUpSoundPlaysOnTheInterfaceSourceOncePerPickUpFromTheFloor) {
    Interactuable& llave = Item("Llave", {0, 1, 1});
    Interactuable& otra = Item("Otra", {1, 1, 1});
    llave.volumenRecoger = 0.4f;
    llave.pitchRecoger = 2;
    Step();

    llave.Interactuar();
    ASSERT_EQ(fuenteUI->OneShotVolumes(), std::vector<float>{0.4f});
    EXPECT_GE(fuenteUI->pitch, 2 * 0.95f);
    EXPECT_LE(fuenteUI->pitch, 2 * 1.05f);
    EXPECT_FALSE(Fuente(llave).IsPlaying()) << "not positional: the item's own source stays quiet";

    // Held, put away and taken out again: no new sound.
    otra.Interactuar();
    mochila->SeleccionarItem(&llave);
    EXPECT_EQ(fuenteUI->OneShotVolumes().size(), 2u) << "one for each item's first pick-up";

    // Dropped and picked up anew: heard again.
    mochila->TirarItemSeleccionado();
    // The drop clears the mark, which is what lets the next pick-up sound.
    EXPECT_FALSE(llave.YaSeEscucho());
    llave.Interactuar();
    EXPECT_EQ(fuenteUI->OneShotVolumes().size(), 3u);
    EXPECT_FLOAT_EQ(fuenteUI->OneShotVolumes().back(), 0.4f);

    // No clip: silent, the pick-up itself still happens.
    otra.sonidoRecoger = nullptr;
    // The key is in the hand after its last pick-up, so Otra has to be selected before it can be
    // dropped.
    mochila->SeleccionarItem(&otra);
    mochila->TirarItemSeleccionado();
    otra.Interactuar();
    EXPECT_EQ(fuenteUI->OneShotVolumes().size(), 3u);
    EXPECT_EQ(mochila->ItemSeleccionado(), &otra);
}

TEST_F(InteractuableTest, ThePickUpMessageIsShownOnlyTheFirstTimeInTheWholeRun) {
    Interactuable& nota = Item("Nota", {0, 1, 1});
    nota.mostrarMensajeAlRecoger = true;
    nota.claveMensajeRecoger = "MSG_NOTA";
    Interactuable& muda = Item("Muda", {1, 1, 1});
    muda.claveMensajeRecoger = "MSG_NOTA";  // but it does not show it
    Step();

    muda.Interactuar();
    EXPECT_EQ(mensaje->text, "");
    nota.Interactuar();
    EXPECT_EQ(mensaje->text, "Una nota vieja.");

    mensaje->text.clear();
    mochila->TirarItemSeleccionado();
    // Half a second on the floor. The drop rearms the sound but not the message: the two are
    // remembered separately.
    Step(30);
    nota.Interactuar();
    EXPECT_EQ(mochila->ItemSeleccionado(), &nota);
    EXPECT_EQ(mensaje->text, "") << "never again for this object, even after a drop";
}

TEST_F(InteractuableTest, ImpactsSoundAboveTheThresholdAndTellTheMonsterHowHardTheBlowWas) {
    struct Caso {
        const char* que;
        float umbral, volumenMaximo, m;
        bool suena;
        float volumen, intensidad;
    };
    // The rows agree with an intensity of min(m / 10, 1) and a volume that is the same figure held
    // between 0.1 and the object's maximum. At 0.6 m/s the intensity is 0.06 but the volume is
    // lifted to 0.1; at 8 m/s with a maximum of 0.5 the volume stops at 0.5 while the monster
    // still gets 0.8 and hears it up to 8 m away. A speed equal to the threshold stays silent.
    const Caso casos[] = {
        {"exactly at the threshold", 1.5f, 1, 1.5f, false, 0, 0},
        {"just above it", 1.5f, 1, 1.6f, true, 0.16f, 0.16f},
        {"a hard blow", 1.5f, 1, 25, true, 1, 1},
        {"weak, over a low threshold: quiet but not inaudible", 0.5f, 1, 0.6f, true, 0.1f, 0.06f},
        {"a low maximum volume does not shorten the hearing", 1.5f, 0.5f, 8, true, 0.5f, 0.8f},
    };
    Interactuable& vaso = Item("Vaso", {0, 1, 5});
    Step(70);  // past the first second
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        vaso.umbralFuerzaCaida = c.umbral;
        vaso.volumenCaidaMaximo = c.volumenMaximo;
        // Stop must also empty the noted volumes: a sounding row leaves two behind, and the next
        // one expects exactly one.
        Fuente(vaso).Stop();

        const float alcance = monstruo->rangoEscuchaBase * c.intensidad;
        // Both sides of the limit are tried, 3 % within it here and 3 % beyond it below: at
        // intensity 0.16 the limit is 1.6 m and the monster stands at about 1.55 m, then 1.65 m.
        // The extra millimetre keeps it off the object in the silent row, where the reach is 0.
        EXPECT_EQ(OyeDesde(vaso, alcance * 0.97f + 0.001f, c.m), c.suena);
        const std::vector<float> volumenes = Fuente(vaso).OneShotVolumes();
        if (!c.suena) {
            EXPECT_TRUE(volumenes.empty());
            continue;
        }
        ASSERT_EQ(volumenes.size(), 1u);
        EXPECT_NEAR(volumenes[0], c.volumen, 1e-5f);
        EXPECT_GE(Fuente(vaso).pitch, 0.9f);
        EXPECT_LE(Fuente(vaso).pitch, 1.1f);
        EXPECT_FALSE(OyeDesde(vaso, alcance * 1.03f, c.m)) << "the intensity is m / 10, at most 1";
    }
}

TEST_F(InteractuableTest, ImpactsInTheFirstSecondAreSilentUnlessThePlayerDroppedTheObject) {
    Interactuable& quieto = Item("Quieto", {0, 1, 5});
    Interactuable& soltado = Item("Soltado", {3, 1, 5});
    // 58 frames are 0.97 s, or 0.98 s with the one in SetUp, so either count is still inside the
    // first second. The four frames further down take both past it.
    Step(58);
    EXPECT_FALSE(OyeDesde(quieto, 1, 5));
    EXPECT_TRUE(Fuente(quieto).OneShotVolumes().empty());

    soltado.Interactuar();
    mochila->TirarItemSeleccionado();
    EXPECT_TRUE(OyeDesde(soltado, 1, 5));
    EXPECT_EQ(Fuente(soltado).OneShotVolumes().size(), 1u);

    Step(4);
    EXPECT_TRUE(quieto.FisicaActiva());
    EXPECT_TRUE(OyeDesde(quieto, 1, 5));

    // Without a clip or a source of its own there is no sound, and nobody is told.
    quieto.sonidoCaida = nullptr;
    EXPECT_FALSE(OyeDesde(quieto, 1, 5));
}

TEST_F(InteractuableTest, ADroppedObjectFallsToTheFloorAndTheBlowIsHeard) {
    Suelo();
    Interactuable& botella = Item("Botella", {2, 0.1f, 2});
    Step(70);
    botella.Interactuar();
    monstruo->transform().SetPosition({0, 0, 5});  // 5 m from where the bottle lands

    mochila->TirarItemSeleccionado();
    Rigidbody& rb = Cuerpo(botella);
    EXPECT_FALSE(rb.isKinematic);
    EXPECT_TRUE(rb.useGravity);
    EXPECT_EQ(rb.collisionDetection, CollisionDetectionMode::Continuous);
    // It falls 1.5 m: about 5.4 m/s on landing, so volume and intensity 0.54 and heard within 5.4 m.
    Step(60);
    // The fall takes about 0.55 s, sqrt(2 · 1.5 / 9.81), so 60 frames cover the landing. Entry 0
    // is the first blow; bounces may add weaker ones, so the number of entries is not checked.
    const std::vector<float> volumenes = Fuente(botella).OneShotVolumes();
    ASSERT_FALSE(volumenes.empty());
    EXPECT_NEAR(volumenes[0], 0.54f, 0.05f);
    EXPECT_NE(monstruo->EstadoActual(), PatrullaMonstruo::EstadoIA::Caminando);
    EXPECT_NEAR(botella.transform().Position().y, 0.1f, 0.02f) << "resting on the floor";

    // With the 60 frames before, 121 frames or 2.02 s have passed since the drop, just beyond the
    // limit.
    Step(61);
    EXPECT_EQ(rb.collisionDetection, CollisionDetectionMode::Discrete) << "two seconds after the drop";
}

TEST_F(InteractuableTest, ADropLandsOffTheWallInFrontOrAStepAheadInTheOpen) {
    // A drop lands 0.6 m ahead, or 0.15 m short of a wall's face if one is in reach. The second
    // row's wall is 0.2 m thick and centred at 0.5, so its face is at 0.4 and the object lands at
    // 0.25; a face at 0.8 is out of reach. For the slanted wall the 0.15 m are measured square to
    // the face, which makes 0.15 · √2 = 0.212 m along the view: 0.4 - 0.212 = 0.188.
    struct Caso {
        const char* que;
        Vec3 paredCentro, paredTamano, paredGiro;
        int capa;
        Vec3 esperado;
    };
    // The camera stands at (0, 1.6, 0) looking along +Z; the held object hangs 0.3 m in front of it.
    const Caso casos[] = {
        {"nothing in front", {0, 0, 50}, {1, 1, 1}, {}, kParedes, {0, 1.6f, 0.6f}},
        {"a wall 0.4 m ahead", {0, 1.5f, 0.5f}, {4, 3, 0.2f}, {}, kParedes, {0, 1.6f, 0.25f}},
        {"a wall beyond the reach", {0, 1.5f, 0.9f}, {4, 3, 0.2f}, {}, kParedes, {0, 1.6f, 0.6f}},
        {"a wall on a layer that does not count", {0, 1.5f, 0.5f}, {4, 3, 0.2f}, {}, 2, {0, 1.6f, 0.6f}},
        // Turned 45°, its face through (0, 1.6, 0.4): 0.15 m off it along its normal is back on the axis.
        {"a slanted wall",
         {0.0707f, 1.6f, 0.4707f},
         {4, 3, 0.2f},
         {0, 45, 0},
         kParedes,
         {0, 1.6f, 0.4f - 0.15f * std::sqrt(2.0f)}},
    };
    Interactuable& jarra = Item("Jarra", {3, 1, 3});
    Step();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        jarra.Interactuar();
        ASSERT_EQ(jarra.transform().Parent(), mano);
        Pared(c.paredCentro, c.paredTamano, c.paredGiro, c.capa);
        GameObject* pared = world.Find("Pared");

        mochila->TirarItemSeleccionado();
        // Read before any frame runs, so gravity has not yet moved the object from where the drop
        // put it.
        const Vec3 en = jarra.transform().Position();
        EXPECT_NEAR(en.x, c.esperado.x, 0.01f);
        EXPECT_NEAR(en.y, c.esperado.y, 0.01f);
        EXPECT_NEAR(en.z, c.esperado.z, 0.01f);
        EXPECT_EQ(jarra.transform().Parent(), nullptr);
        EXPECT_TRUE(mochila->Inventario().empty());
        EXPECT_TRUE(jarra.LanzadoPorJugador());
        EXPECT_EQ(Cuerpo(jarra).velocity, Vec3::Zero()) << "no push: it just falls from there";
        // Removed at once, or the next row would have two walls in front of the camera and Find
        // could return this one.
        world.DestroyImmediate(*pared);
    }
}

TEST_F(InteractuableTest, AKeyObjectBelowTheMapComesBackToWhereItWasFirstRevealed) {
    testsupport::LogCapture log;
    // Hidden in a drawer at first: its safe place is where it is when it first shows.
    Interactuable& llave = Item("LlaveDorada", {0, 5, 0});
    llave.esObjetoClave = true;
    llave.gameObject().SetActive(false);
    Step(3);
    // Moved while inactive: a safe place noted at creation would be (0, 5, 0), and the check below
    // asks for this one.
    llave.transform().SetPosition({1, 0.5f, 2});
    llave.gameObject().SetActive(true);
    Interactuable& taza = Item("Taza", {-1, 0.5f, 2});
    Step();
    EXPECT_EQ(llave.PosicionSeguraInicial(), Vec3(1, 0.5f, 2));
    Cuerpo(llave).isKinematic = false;  // no floor under either: both fall
    Cuerpo(taza).isKinematic = false;

    bool rescatada = false;
    // Falling 10.5 m takes about 1.46 s or 88 frames, so 150 leave a margin and still end the loop
    // if the rescue fails.
    for (int frame = 0; frame < 150 && !rescatada; ++frame) {
        Step();
        const Vec3 en = llave.transform().Position();
        ASSERT_GE(en.y, -10) << "put back in the very frame it went below the limit";
        // The key also starts at this point, so the first frame does not count as a rescue.
        rescatada = en == Vec3(1, 0.5f, 2) && frame > 0;
    }
    ASSERT_TRUE(rescatada);
    EXPECT_EQ(Cuerpo(llave).velocity, Vec3::Zero());
    EXPECT_EQ(Cuerpo(llave).angularVelocity, Vec3::Zero());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "¡Salvavidas activado! El objeto LlaveDorada se cayó del mapa y fue rescatado.");
    EXPECT_LT(taza.transform().Position().y, -10) << "not a key object: it keeps falling";
}

// Each case builds its own small scene: whether a backpack exists at all is part of the case.
TEST(InteractuableUsoTest, AnObjectUsedOnTheSpotRunsItsActionsAndGoesAShortMomentLater) {
    struct Caso {
        const char* que;
        bool necesitaLlave, llaveEnMochila, conMochila;
        bool usado;
    };
    const Caso casos[] = {
        {"needs nothing", false, false, true, true},
        {"needs the master key, which is stored but not held", true, true, true, true},
        {"needs the master key, which is missing", true, false, true, false},
        {"no backpack in the scene: nothing to check", true, false, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        World w;
        Random::InitState(3);
        auto& manejador = w.CreateObject("Idiomas").AddComponent<ManejadorIdiomas>();
        manejador.tablaTraducciones = {{"MSG_SIN_LLAVE", {"Está cerrado con llave."}}};
        GameObject& linea = w.CreateObject("Mensaje");
        UiText& texto = linea.AddComponent<UiText>();
        linea.AddComponent<TextoMensaje>();
        // Stays null in the row without a backpack. The uses below are guarded by llaveEnMochila,
        // which is true just where conMochila is too.
        MenuMochila* bolsa = nullptr;
        if (c.conMochila) {
            bolsa = &w.CreateObject("Mochila").AddComponent<MenuMochila>();
            bolsa->posicionMano = w.CreateObject("Mano").transform();
        }
        std::vector<std::string> registro;
        auto accion = [&](const char* nombre) {
            auto& a = w.CreateObject(nombre).AddComponent<InteractuableFixtureAccion>();
            a.registro = &registro;
            return OperationBinding{Ref<Component>(&a), "Anotar"};
        };
        GameObject& mesa = w.CreateObject("Mesa");
        // Hung under a parent, so that the later check for no parent shows that using the object
        // detached it.
        GameObject& cuadro = w.CreateObject("Cuadro", &mesa.transform());
        auto& usable = cuadro.AddComponent<Interactuable>();
        usable.seGuardaEnMochila = false;
        usable.necesitaItemEspecial = c.necesitaLlave;
        usable.claveMensajeError = "MSG_SIN_LLAVE";
        usable.accionEspecial = {accion("Primera"), accion("Segunda")};
        auto& llave = w.CreateObject("Llave").AddComponent<Interactuable>();
        llave.idDelObjeto = "Llave_Maestra";
        auto& vela = w.CreateObject("Vela").AddComponent<Interactuable>();
        testsupport::StepFrames(w);
        manejador.idiomaActual = 0;
        if (c.llaveEnMochila) {
            llave.Interactuar();
            vela.Interactuar();  // the key goes out of the hand
            ASSERT_EQ(bolsa->ItemSeleccionado(), &vela);
        }

        // Turns false once the object is destroyed, so it can still be asked when the plain
        // reference cuadro is no longer valid.
        Ref<GameObject> objeto(cuadro);
        usable.Interactuar();
        if (!c.usado) {
            EXPECT_TRUE(registro.empty());
            EXPECT_EQ(texto.text, "Está cerrado con llave.");
            testsupport::StepFrames(w, 10);
            EXPECT_TRUE(objeto) << "it stays";
            continue;
        }
        // The bindings run within the call and in the order of the list.
        EXPECT_EQ(registro, (std::vector<std::string>{"Primera", "Segunda"}));
        EXPECT_EQ(texto.text, "");
        EXPECT_EQ(cuadro.transform().Parent(), nullptr);
        // Frames last 1/60 s. Present after two and gone after four, the object must be removed
        // between 0.033 s and 0.067 s after its use.
        testsupport::StepFrames(w, 2);
        EXPECT_TRUE(objeto) << "still there 0.033 s later";
        testsupport::StepFrames(w, 2);
        EXPECT_FALSE(objeto) << "gone by 0.067 s";
        if (c.llaveEnMochila) {
            EXPECT_TRUE(bolsa->TieneItem("Llave_Maestra")) << "the key is not used up";
            EXPECT_EQ(bolsa->Inventario().size(), 2u);
        }
    }
}

}  // namespace

namespace {

// The game scene's items each look like what they are: the mesh and the backpack icon are named after
// the item's identifier ("Hacha_Rompedora" shows "hacha" and "icono_hacha"), or the mesh is one of the
// built-in shapes. Borrowing another thing's (the axe drawn as the crowbar) breaks the rule.
TEST(InteractuableEscenaTest, EveryItemOfTheGameSceneHasAMeshAndAnIconOfItsOwn) {
    World mundo;
    mundo.SetSceneDirectory(DESVELO_SCENES_DIR);
    mundo.LoadSceneNow("Pruebas");
    const std::set<std::string> formas = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
    // Identifiers have capitals and the asset names do not: "Hacha_Rompedora" becomes
    // "hacha_rompedora", which begins with "hacha". The cast is needed because tolower is
    // undefined for a negative char.
    auto minusculas = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // What lies in the scene, and the templates that the start of a run scatters.
    std::vector<GameObject*> raices = mundo.LiveRoots();
    // Groups without a template are skipped. Templates are added without looking for repeats, so
    // one shared by two groups is checked and counted twice.
    for (GrupoAparicion* grupo : mundo.FindObjectsOfType<GrupoAparicion>(true))
        if (grupo->prefabObjeto) raices.push_back(grupo->prefabObjeto.Get());
    int vistos = 0;
    for (GameObject* raiz : raices)
        for (Interactuable* item : raiz->GetComponentsInChildren<Interactuable>(true)) {
            if (!item->seGuardaEnMochila) continue;
            SCOPED_TRACE(item->gameObject().Path());
            ++vistos;
            const std::string id = minusculas(item->idDelObjeto);
            // Has to stop the test on failure: substr(6) below cuts off the six characters of
            // "icono_" and throws on a shorter text.
            ASSERT_TRUE(item->iconoItem.starts_with("icono_")) << item->iconoItem;
            EXPECT_TRUE(Textures::Find(item->iconoItem)) << item->iconoItem << " is not made";
            const std::string icono = item->iconoItem.substr(6);
            EXPECT_TRUE(id.starts_with(icono)) << item->idDelObjeto << " shows the icon of a " << icono;

            auto* renderer = item->GetComponent<MeshRenderer>();
            ASSERT_TRUE(renderer && renderer->mesh);
            const std::string& malla = renderer->mesh->name;
            EXPECT_TRUE(formas.count(malla) || id.starts_with(malla))
                << item->idDelObjeto << " is drawn as a " << malla;
        }
    // Without a minimum, a scene that yielded no items would pass, as the loop would have nothing
    // to check.
    EXPECT_GE(vistos, 8) << "every item the locks and puzzles ask for";
}

}  // namespace
