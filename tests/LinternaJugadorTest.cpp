// The flashlight: dark at the start with a full battery, the button, the drain in game time, the
// five-step gauge and the batteries that recharge it.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "player/ItemBateria.h"
#include "player/LinternaJugador.h"

using namespace platform;
using namespace desvelo;
using testsupport::FieldValue;

namespace {

const std::vector<std::string> kIndicador = {"lleno", "tres", "dos", "uno", "vacio"};
constexpr float kVolumenPrender = 0.9f;
constexpr float kVolumenApagar = 0.6f;

// One click heard from the flashlight's source: its volume and the pitch it was given.
struct Clic {
    float volumen, pitch;
};

class LinternaJugadorTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Random::InitState(5);
        Time::SetTimeScale(1);
        AudioClips::Register({"prender", 0.05f});
        AudioClips::Register({"apagar", 0.05f});

        luz = &world.CreateObject("Luz");
        GameObject& objeto = world.CreateObject("Linterna");
        fuente = &objeto.AddComponent<AudioSource>();
        fuente->playOnAwake = false;
        indicador = &world.CreateObject("Indicador").AddComponent<UiImage>();
        linterna = &objeto.AddComponent<LinternaJugador>();
        linterna->luzLinterna = luz;
        linterna->source = fuente;
        linterna->sonidoPrender = AudioClips::Find("prender");
        linterna->volumenPrender = kVolumenPrender;
        linterna->sonidoApagar = AudioClips::Find("apagar");
        linterna->volumenApagar = kVolumenApagar;
        linterna->displayBateria = indicador;
        linterna->spritesBateria = kIndicador;
        Step();
    }
    void TearDown() override { Time::SetTimeScale(1); }

    // The charge as the run would have left it, without touching the gauge.
    void Carga(float valor) {
        WithField(*linterna, "bateriaActual", [valor](FieldRef ref, FieldRole) {
            *static_cast<float*>(ref.value) = valor;
            return true;
        });
    }
    // The clicks that start while `hacer` runs.
    template <class Hacer>
    std::vector<Clic> Escuchar(Hacer&& hacer) {
        const std::size_t antes = fuente->OneShotVolumes().size();
        hacer();
        std::vector<Clic> oidos;
        const std::vector<float> ahora = fuente->OneShotVolumes();
        for (std::size_t i = antes; i < ahora.size(); ++i)
            oidos.push_back({ahora[i], fuente->pitch});
        return oidos;
    }
    bool Prendida() { return FieldValue<bool>(*linterna, "estaPrendida"); }

    GameObject* luz = nullptr;
    AudioSource* fuente = nullptr;
    UiImage* indicador = nullptr;
    LinternaJugador* linterna = nullptr;
};

void EsperaPitch(const Clic& c, float base) {
    EXPECT_GE(c.pitch, base * 0.95f - 1e-5f);
    EXPECT_LE(c.pitch, base * 1.05f + 1e-5f);
}

// The beam was created lit: the start puts it out.
TEST_F(LinternaJugadorTest, TheRunStartsDarkWithAFullBatteryAndTheFullPicture) {
    EXPECT_FALSE(luz->ActiveSelf());
    EXPECT_FALSE(Prendida());
    EXPECT_EQ(linterna->BateriaActual(), 100.0f);
    EXPECT_EQ(indicador->picture, "lleno");
    EXPECT_EQ(FieldValue<int>(*linterna, "ultimoIndiceSprite"), 0);
    EXPECT_EQ(LinternaJugador::Instancia.Get(), linterna);
}

// The bands of the gauge: above 75 % full, above 50 %, above 25 %, above 5 %, then empty; a band's
// lower edge belongs to the band below.
TEST_F(LinternaJugadorTest, TheGaugeShowsTheBandOfTheChargeWithEachEdgeInTheBandBelow) {
    const struct {
        float carga;
        const char* dibujo;
    } casos[] = {{100, "lleno"}, {75.01f, "lleno"}, {75, "tres"}, {50.01f, "tres"}, {50, "dos"},
                 {25.01f, "dos"}, {25, "uno"},      {5.01f, "uno"}, {5, "vacio"},   {0, "vacio"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.carga);
        Carga(caso.carga);
        linterna->RecargarBateria(0);
        EXPECT_EQ(indicador->picture, caso.dibujo);
    }
    // The same bands on another full charge: they are shares of it.
    linterna->bateriaMax = 40;
    Carga(30);  // 75 %
    linterna->RecargarBateria(0);
    EXPECT_EQ(indicador->picture, "tres");
    Carga(2);  // 5 %
    linterna->RecargarBateria(0);
    EXPECT_EQ(indicador->picture, "vacio");
}

// The picture is set as the charge crosses into another band, not every frame: a picture put there by
// anyone else stays until the band changes.
TEST_F(LinternaJugadorTest, TheGaugePictureIsSetOnlyWhenTheBandChanges) {
    Carga(78);
    linterna->AlternarLinterna();
    indicador->picture = "otro";
    StepSeconds(2.5);  // 75.5 %: still the full band
    EXPECT_EQ(indicador->picture, "otro");
    StepSeconds(1.0);  // 74.5 %
    EXPECT_EQ(indicador->picture, "tres");
    EXPECT_EQ(FieldValue<int>(*linterna, "ultimoIndiceSprite"), 1);
}

TEST_F(LinternaJugadorTest, TheDrainRunsInGameTimeWhileLitAndStopsWithThePause) {
    StepSeconds(3);
    EXPECT_EQ(linterna->BateriaActual(), 100.0f) << "dark: no drain";
    linterna->AlternarLinterna();
    StepSeconds(10);
    EXPECT_NEAR(linterna->BateriaActual(), 90.0f, 0.02f);
    Time::SetTimeScale(0);
    StepSeconds(5);
    EXPECT_NEAR(linterna->BateriaActual(), 90.0f, 0.02f) << "paused";
    Time::SetTimeScale(1);
    linterna->velocidadDescarga = 4;
    StepSeconds(2);
    EXPECT_NEAR(linterna->BateriaActual(), 82.0f, 0.05f);
    EXPECT_TRUE(luz->ActiveSelf());
}

// The button lights and darkens with its own clicks; with the battery empty it refuses with a weaker,
// lower click and nothing changes.
TEST_F(LinternaJugadorTest, TheButtonSwitchesTheLightAndAnEmptyBatteryRefusesWithAWeakClick) {
    std::vector<Clic> oidos = Escuchar([&] { linterna->AlternarLinterna(); });
    EXPECT_TRUE(Prendida());
    EXPECT_TRUE(luz->ActiveSelf());
    ASSERT_EQ(oidos.size(), 1u);
    EXPECT_FLOAT_EQ(oidos[0].volumen, kVolumenPrender);
    EsperaPitch(oidos[0], 1);

    linterna->pitchApagar = 1.2f;
    oidos = Escuchar([&] { linterna->AlternarLinterna(); });
    EXPECT_FALSE(Prendida());
    EXPECT_FALSE(luz->ActiveSelf());
    ASSERT_EQ(oidos.size(), 1u);
    EXPECT_FLOAT_EQ(oidos[0].volumen, kVolumenApagar);
    EsperaPitch(oidos[0], 1.2f);

    Carga(0);
    oidos = Escuchar([&] { linterna->AlternarLinterna(); });
    EXPECT_FALSE(Prendida());
    EXPECT_FALSE(luz->ActiveSelf());
    ASSERT_EQ(oidos.size(), 1u);
    EXPECT_FLOAT_EQ(oidos[0].volumen, kVolumenApagar * 0.5f);
    EsperaPitch(oidos[0], 1.2f * 0.8f);
}

// Drained to nothing the light goes out by itself with a low, dying click, and stays out.
TEST_F(LinternaJugadorTest, DrainedToNothingTheLightGoesOutWithADyingClick) {
    Carga(0.5f);
    linterna->AlternarLinterna();
    const int frames = StepUntil([&] { return !Prendida(); }, 2);
    EXPECT_NEAR(frames * FrameTime(), 0.5, 2 * FrameTime());
    EXPECT_FALSE(luz->ActiveSelf());
    EXPECT_EQ(linterna->BateriaActual(), 0.0f);
    EXPECT_EQ(indicador->picture, "vacio");
    const std::vector<float> sonando = fuente->OneShotVolumes();
    ASSERT_FALSE(sonando.empty());
    EXPECT_FLOAT_EQ(sonando.back(), kVolumenApagar);
    EsperaPitch({sonando.back(), fuente->pitch}, 0.7f);
    // Out for good: no more clicks, no charge below 0.
    const std::vector<Clic> despues = Escuchar([&] { StepSeconds(1); });
    EXPECT_TRUE(despues.empty());
    EXPECT_EQ(linterna->BateriaActual(), 0.0f);
}

// The forced switch-on ignores the charge; an empty light lit so goes out in the very next frame.
TEST_F(LinternaJugadorTest, AForcedSwitchOnWithNothingLeftGoesDarkTheNextFrame) {
    Carga(0);
    std::vector<Clic> oidos = Escuchar([&] { linterna->EncendidoForzosoInicial(); });
    EXPECT_TRUE(Prendida());
    EXPECT_TRUE(luz->ActiveSelf());
    ASSERT_EQ(oidos.size(), 1u);
    EXPECT_FLOAT_EQ(oidos[0].volumen, kVolumenPrender);
    oidos = Escuchar([&] { Step(); });
    EXPECT_FALSE(Prendida());
    EXPECT_FALSE(luz->ActiveSelf());
    ASSERT_EQ(oidos.size(), 1u);
    EXPECT_FLOAT_EQ(oidos[0].volumen, kVolumenApagar);
    EsperaPitch(oidos[0], 0.7f);

    // With charge it simply stays lit.
    linterna->RecargarBateria(50);
    linterna->EncendidoForzosoInicial();
    Step(10);
    EXPECT_TRUE(Prendida());
}

// A battery adds its charge up to the full one, and leaves the light as it was: a dark one stays dark
// until the button.
TEST_F(LinternaJugadorTest, ABatteryAddsItsChargeClampedAndLeavesTheLightAsItWas) {
    ItemBateria& pila = world.CreateObject("Pila").AddComponent<ItemBateria>();
    Step();
    const struct {
        float antes, despues;
        const char* dibujo;
    } casos[] = {{10, 35, "dos"}, {90, 100, "lleno"}, {0, 25, "uno"}, {100, 100, "lleno"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.antes);
        Carga(caso.antes);
        pila.UsarPila();
        EXPECT_FLOAT_EQ(linterna->BateriaActual(), caso.despues);
        EXPECT_EQ(indicador->picture, caso.dibujo);
        EXPECT_FALSE(Prendida());
        EXPECT_FALSE(luz->ActiveSelf());
    }
    linterna->AlternarLinterna();
    EXPECT_TRUE(luz->ActiveSelf());
    Carga(10);
    pila.UsarPila();
    EXPECT_TRUE(Prendida()) << "a lit one stays lit";

    // A battery of another strength, and one that would take charge away: never below nothing.
    pila.energiaARecargar = 40;
    Carga(20);
    pila.UsarPila();
    EXPECT_FLOAT_EQ(linterna->BateriaActual(), 60.0f);
    linterna->RecargarBateria(-500);
    EXPECT_EQ(linterna->BateriaActual(), 0.0f);
}

TEST_F(LinternaJugadorTest, ASecondFlashlightRemovesItsOwnObjectAndTheFirstStays) {
    GameObject& segunda = world.CreateObject("Segunda");
    segunda.AddComponent<LinternaJugador>();
    Step(2);
    EXPECT_EQ(world.Find("Segunda"), nullptr);
    EXPECT_EQ(LinternaJugador::Instancia.Get(), linterna);
}

// Without the flashlight a battery does nothing; without a beam, a source or a full set of pictures
// the rest still works.
TEST_F(LinternaJugadorTest, MissingPiecesAreSkipped) {
    ItemBateria& pila = world.CreateObject("Pila").AddComponent<ItemBateria>();
    world.Destroy(linterna->gameObject());
    Step();
    EXPECT_FALSE(LinternaJugador::Instancia);
    pila.UsarPila();

    UiImage& imagen = world.CreateObject("Indicador2").AddComponent<UiImage>();
    imagen.picture = "antes";
    LinternaJugador& sola = world.CreateObject("Sola").AddComponent<LinternaJugador>();
    sola.displayBateria = imagen;
    sola.spritesBateria = {"a", "b", "c", "d"};  // one short
    Step();
    EXPECT_EQ(LinternaJugador::Instancia.Get(), &sola) << "the place was free";
    sola.AlternarLinterna();
    EXPECT_TRUE(sola.EstaPrendida());
    StepSeconds(1);
    EXPECT_NEAR(sola.BateriaActual(), 99.0f, 0.02f);
    pila.UsarPila();
    EXPECT_EQ(sola.BateriaActual(), 100.0f);
    sola.RecargarBateria(-99.5f);
    EXPECT_EQ(imagen.picture, "antes");
    StepSeconds(1);
    EXPECT_FALSE(sola.EstaPrendida());
}

}  // namespace
