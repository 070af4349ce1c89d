// Drawers: the slide along each direction of the drawer's parent, a press on the way turning it round
// with the sound of the new direction, and the first opening showing what the placement hid inside;
// and the hand button reaching a drawer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <vector>

#include "interaction/DetectorObjetos.h"
#include "interaction/TiposInteractivos.h"
#include "platform/audio/Audio.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "world/Cajon.h"
#include "world/PuntoAparicion.h"

using namespace platform;
using namespace desvelo;

namespace {

// A chest turned a quarter round (so that the drawer's parent space is not the world's) with one
// drawer in it, its source, and a spawn point holding a hidden item.
class CajonTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Random::InitState(3);
        AudioClips::Register({"abrir", 1.0f});
        AudioClips::Register({"cerrar", 1.0f});
        GameObject& c = world.CreateObject("Comoda");
        c.transform().SetPosition({2, 0, 5});
        c.transform().SetEulerAngles({0, 90, 0});
        comoda = &c.transform();
        GameObject& d = world.CreateObject("Cajon", comoda);
        d.transform().SetLocalPosition({0, 0.4f, 0});
        fuente = &d.AddComponent<AudioSource>();
        fuente->playOnAwake = false;
        cajon = &d.AddComponent<Cajon>();
        cajon->source = *fuente;
        cajon->sonidoAbrir = AudioClips::Find("abrir");
        cajon->volumenAbrir = 0.7f;
        cajon->sonidoCerrar = AudioClips::Find("cerrar");
        cajon->volumenCerrar = 0.4f;
        punto = &Punto(d.transform());
        item = &Escondido(*punto);
        Step();
    }

    PuntoAparicion& Punto(Transform& padre) {
        GameObject& p = world.CreateObject("Punto", &padre);
        p.transform().SetLocalPosition({0, 0.08f, 0.05f});
        auto& nuevo = p.AddComponent<PuntoAparicion>();
        nuevo.tipo = PuntoAparicion::TipoPunto::DentroDeCaja;
        return nuevo;
    }
    // What the placement leaves in a drawer: an inactive item hung under the point.
    GameObject& Escondido(PuntoAparicion& en) {
        GameObject& o = world.CreateObject("Libro", &en.transform());
        o.SetActive(false);
        return o;
    }
    Vec3 Local() const { return cajon->transform().LocalPosition(); }
    // The volumes of the drawer's sounds still playing: 0.7 opening, 0.4 closing.
    std::vector<float> Sonidos() const { return fuente->OneShotVolumes(); }

    Transform* comoda = nullptr;
    AudioSource* fuente = nullptr;
    Cajon* cajon = nullptr;
    PuntoAparicion* punto = nullptr;
    GameObject* item = nullptr;
};

// With the defaults a drawer travels 0.5 m at 2 m/s: a quarter of a second, fifteen frames, each one
// 2/60 m along its direction in the parent's space, whatever way the parent is turned.
TEST_F(CajonTest, ADrawerSlidesItsDistanceAlongItsDirectionInItsParentsSpaceAndStops) {
    struct Case {
        Cajon::Eje eje;
        Vec3 vector;
    };
    const Case cases[] = {
        {Cajon::Eje::Adelante, {0, 0, 1}},  {Cajon::Eje::Atras, {0, 0, -1}},  {Cajon::Eje::Derecha, {1, 0, 0}},
        {Cajon::Eje::Izquierda, {-1, 0, 0}}, {Cajon::Eje::Arriba, {0, 1, 0}}, {Cajon::Eje::Abajo, {0, -1, 0}},
        {static_cast<Cajon::Eje>(9), {1, 0, 0}},  // a number of no direction opens to the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.eje));
        GameObject& o = world.CreateObject("Otro", comoda);
        const Vec3 cerrada{0.1f, 0.2f, 0.3f};
        o.transform().SetLocalPosition(cerrada);
        auto& otro = o.AddComponent<Cajon>();
        otro.direccion = c.eje;
        Step();
        const Vec3 mundoCerrada = o.transform().Position();

        otro.Interactuar();
        EXPECT_TRUE(otro.EstaAbierto()) << "open from the press on";
        Step(6);
        EXPECT_LT((o.transform().LocalPosition() - (cerrada + c.vector * 0.2f)).Magnitude(), 1e-4f);
        EXPECT_TRUE(otro.EnMovimiento());
        Step(9);
        EXPECT_LT((o.transform().LocalPosition() - (cerrada + c.vector * 0.5f)).Magnitude(), 1e-5f);
        EXPECT_FALSE(otro.EnMovimiento()) << "stopped on arrival, after fifteen frames";
        // Up in the parent's space is up in the world too; forward is the chest's forward, east.
        const Vec3 recorrido = o.transform().Position() - mundoCerrada;
        EXPECT_LT((recorrido - comoda->TransformDirection(c.vector) * 0.5f).Magnitude(), 1e-4f);

        otro.Interactuar();
        Step(15);
        EXPECT_LT((o.transform().LocalPosition() - cerrada).Magnitude(), 1e-5f) << "back where it was";
        EXPECT_FALSE(otro.EstaAbierto() || otro.EnMovimiento());
        world.DestroyImmediate(o);
    }
}

// A press half-way turns the drawer round from where it is, and sounds the new direction.
TEST_F(CajonTest, APressOnTheWayTurnsTheDrawerRoundFromWhereItIsWithTheSoundOfTheNewDirection) {
    const Vec3 cerrada = Local();
    cajon->Interactuar();
    EXPECT_EQ(Sonidos(), std::vector<float>{0.7f});
    Step(6);
    const Vec3 medio = Local();
    ASSERT_NEAR((medio - cerrada).Magnitude(), 0.2f, 1e-4f);

    cajon->Interactuar();
    EXPECT_FALSE(cajon->EstaAbierto());
    EXPECT_THAT(Sonidos(), ::testing::ElementsAre(0.7f, 0.4f)) << "the closing sound over the opening one";
    Step();
    EXPECT_NEAR((Local() - cerrada).Magnitude(), 0.2f - 2.0f / 60, 1e-4f) << "straight back from there";
    Step(5);
    EXPECT_LT((Local() - cerrada).Magnitude(), 1e-5f);
    EXPECT_FALSE(cajon->EnMovimiento());

    // Each sound's pitch varies around its base pitch.
    cajon->pitchAbrir = 2;
    for (int i = 0; i < 20; ++i) {
        cajon->Interactuar();
        const float base = cajon->EstaAbierto() ? 2.0f : 1.0f;
        EXPECT_GE(fuente->pitch, 0.9f * base - 1e-5f);
        EXPECT_LE(fuente->pitch, 1.1f * base + 1e-5f);
    }
}

// The first opening shows what lies at every point of the drawer; closing leaves it shown, and an item
// taken out is no longer the drawer's business. A drawer in the drawer keeps its own hidden.
TEST_F(CajonTest, OpeningShowsWhatEveryPointOfTheDrawerHoldsOnceAndForAll) {
    PuntoAparicion& segundo = Punto(cajon->transform());
    GameObject& otroItem = Escondido(segundo);
    GameObject& tomado = Escondido(segundo);
    GameObject& bolsillo = world.CreateObject("Bolsillo");
    tomado.transform().SetParent(&bolsillo.transform());
    GameObject& interior = world.CreateObject("Interior", &cajon->transform());
    interior.AddComponent<Cajon>();
    GameObject& delInterior = Escondido(Punto(interior.transform()));
    Step();
    ASSERT_FALSE(item->ActiveSelf() || otroItem.ActiveSelf());

    cajon->Interactuar();
    EXPECT_TRUE(item->ActiveInHierarchy()) << "shown at the press, before the drawer is out";
    EXPECT_TRUE(otroItem.ActiveInHierarchy()) << "every point, not only the first";
    EXPECT_FALSE(tomado.ActiveSelf()) << "taken away before: not touched";
    EXPECT_FALSE(delInterior.ActiveSelf()) << "the inner drawer shows its own when it opens";

    Step(15);
    EXPECT_LT((item->transform().Position() - (punto->transform().Position())).Magnitude(), 1e-5f);
    cajon->Interactuar();
    Step(15);
    EXPECT_TRUE(item->ActiveInHierarchy()) << "closing hides nothing again";
    cajon->Interactuar();
    Step(15);
    EXPECT_TRUE(item->ActiveInHierarchy() && otroItem.ActiveInHierarchy());
    EXPECT_FALSE(tomado.ActiveSelf() || delInterior.ActiveSelf()) << "opening again changes nothing more";
    EXPECT_EQ(item->transform().Parent(), &punto->transform()) << "it rides in the drawer";
}

// A drawer without a source, clips or spawn point still slides, silently.
TEST_F(CajonTest, ADrawerWithoutSoundsOrPointsSlidesSilently) {
    GameObject& o = world.CreateObject("Desnudo", comoda);
    auto& desnudo = o.AddComponent<Cajon>();
    Step();
    desnudo.Interactuar();
    Step(15);
    EXPECT_NEAR((o.transform().LocalPosition() - desnudo.PosicionCerrada()).Magnitude(), 0.5f, 1e-5f);
    desnudo.source = *fuente;
    desnudo.Interactuar();
    EXPECT_TRUE(Sonidos().empty()) << "a source but no clip";
}

// The hand button reaches a drawer as a drawer, and an item lying on it as an item.
TEST(CajonManoTest, TheHandsKindsFindADrawerAfterItemsAndBeforeEverythingElse) {
    World world;
    GameObject& d = world.CreateObject("Cajon");
    Cajon& cajon = d.AddComponent<Cajon>();
    const auto es = [](const TipoInteractivo& t) { return std::string_view(t.campo) == "cajonActual"; };
    const auto it = std::find_if(kTiposInteractivos.begin(), kTiposInteractivos.end(), es);
    ASSERT_NE(it, kTiposInteractivos.end());
    EXPECT_EQ(it - kTiposInteractivos.begin(), 2);
    ASSERT_NE(it->buscar, nullptr) << "drawers are real now";
    EXPECT_EQ(it->buscar(d), &cajon);
    world.Awaken();
    world.Step(testsupport::kFrameTime);
    it->interactuar(*it->buscar(d));
    EXPECT_TRUE(cajon.EstaAbierto());
}

}  // namespace

namespace {

// The game scene's drawers as a level designer must build them: heard when they slide, and each with
// one spawn point hung straight under the sliding part, so that what is put there rides along and is
// shown when it opens.
TEST(CajonEscenaTest, EveryDrawerOfTheGameSceneIsHeardAndHoldsOneSpawnPointOfItsOwn) {
    World mundo;
    mundo.SetSceneDirectory(DESVELO_SCENES_DIR);
    mundo.LoadSceneNow("Pruebas");
    const std::vector<Cajon*> cajones = mundo.FindObjectsOfType<Cajon>(true);
    EXPECT_GE(cajones.size(), 3u) << "the chest of drawers";
    for (Cajon* cajon : cajones) {
        SCOPED_TRACE(cajon->gameObject().Path());
        EXPECT_TRUE(cajon->source && cajon->sonidoAbrir && cajon->sonidoCerrar);
        const std::vector<PuntoAparicion*> puntos = cajon->gameObject().GetComponentsInChildren<PuntoAparicion>(true);
        ASSERT_EQ(puntos.size(), 1u);
        EXPECT_EQ(puntos[0]->transform().Parent(), &cajon->transform());
        EXPECT_EQ(puntos[0]->tipo, PuntoAparicion::TipoPunto::DentroDeCaja);
        EXPECT_LT((cajon->transform().LossyScale() - Vec3(1, 1, 1)).Magnitude(), 1e-5f)
            << "a scaled drawer would stretch what it holds";
    }
    for (PuntoAparicion* punto : mundo.FindObjectsOfType<PuntoAparicion>(true)) {
        SCOPED_TRACE(punto->gameObject().Path());
        EXPECT_TRUE(punto->gameObject().ActiveInHierarchy());
        EXPECT_LT((punto->transform().LossyScale() - Vec3(1, 1, 1)).Magnitude(), 1e-5f);
    }
}

}  // namespace
