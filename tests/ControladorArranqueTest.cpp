// The boot: both cards hidden from the first frame, each fading in, read and fading out on its
// timetable (about 14 s to the menu), every fade ending exactly at its end value whatever the frame
// time, a missing card keeping the rhythm, and nothing the player does hurrying it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "frontend/ControladorArranque.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

using namespace platform;
using namespace desvelo;

namespace {

// The boot scene as the game writes it, cards fully shown in the data (the controller must hide them).
std::string EscenaArranque(const std::string& extra = "", bool conAdvertencia = true) {
    return std::string("[Sistemas]\n[Sistemas/Arranque]\n[:ControladorArranque]\n") +
           (conAdvertencia ? "grupoAdvertencia = Tarjetas/Advertencia:UiGroup\n" : "") +
           "grupoAudifonos = Tarjetas/Audifonos:UiGroup\n" +
           extra +
           "[Tarjetas]\n[:UiCanvas]\n"
           "[Tarjetas/Advertencia]\n[:UiGroup]\nalpha = 1\n[:UiImage]\ncolor = [0, 0, 0, 1]\n"
           "[Tarjetas/Audifonos]\n[:UiGroup]\nalpha = 1\n[:UiImage]\ncolor = [0, 0, 0, 1]\n";
}

class ControladorArranqueTest : public testsupport::WorldFixture {
  protected:
    explicit ControladorArranqueTest(double frameTime = testsupport::kFrameTime) : WorldFixture(frameTime) {}
    void TearDown() override { Input::Reset(); }

    void Cargar(const std::string& texto) {
        world.AddSceneText("Arranque", texto);
        world.AddSceneText("Menu_Principal", "[MenuVacio]\n");
        world.LoadSceneNow("Arranque");
    }
    UiGroup* Grupo(const char* ruta) {
        GameObject* o = world.Find(ruta);
        return o ? o->GetComponent<UiGroup>() : nullptr;
    }
    float Advertencia() { return Grupo("Tarjetas/Advertencia")->alpha; }
    float Audifonos() { return Grupo("Tarjetas/Audifonos")->alpha; }
    bool EnMenu() const { return world.ActiveSceneName() == "Menu_Principal"; }
    double Ahora() const { return world.Clock().time; }
};

TEST_F(ControladorArranqueTest, BothCardsAreInvisibleOnTheFirstFrame) {
    Cargar(EscenaArranque());
    Step();
    EXPECT_EQ(Advertencia(), 0.0f);
    EXPECT_EQ(Audifonos(), 0.0f);
}

// Sampled along the way: the warning fades in from 0.5 s, is read from 2 s, fades out from 5 s; the
// headphones card does the same 4 s later; the menu comes about 14 s after launch.
TEST_F(ControladorArranqueTest, TheCardsFollowTheirTimetableAndTheMenuComesAfterAbout14Seconds) {
    Cargar(EscenaArranque());
    struct Muestra {
        double t;
        float advertencia, audifonos;  // -1: somewhere strictly between 0 and 1
    };
    const Muestra muestras[] = {
        {0.45, 0, 0}, {1.25, -1, 0}, {2.2, 1, 0},  {4.9, 1, 0},  {5.75, -1, 0}, {6.6, 0, 0},
        {7.0, 0, 0},  {7.8, 0, -1},  {8.7, 0, 1},  {11.3, 0, 1}, {12.2, 0, -1}, {13.2, 0, 0},
    };
    for (const Muestra& m : muestras) {
        StepUntil([&] { return Ahora() >= m.t; }, 20);
        SCOPED_TRACE("at " + std::to_string(Ahora()) + " s");
        ASSERT_FALSE(EnMenu());
        if (m.advertencia < 0) {
            EXPECT_GT(Advertencia(), 0.05f);
            EXPECT_LT(Advertencia(), 0.95f);
        } else {
            EXPECT_EQ(Advertencia(), m.advertencia);
        }
        if (m.audifonos < 0) {
            EXPECT_GT(Audifonos(), 0.05f);
            EXPECT_LT(Audifonos(), 0.95f);
        } else {
            EXPECT_EQ(Audifonos(), m.audifonos);
        }
    }
    StepUntil([&] { return EnMenu(); }, 20);
    EXPECT_TRUE(EnMenu());
    EXPECT_NEAR(Ahora(), 14.0, 0.2);
}

// A card missing from the scene skips its two fades (3 s) and keeps every pause and the reading time.
TEST_F(ControladorArranqueTest, AMissingCardSkipsItsFadesAndTheMenuStillLoads) {
    Cargar(EscenaArranque("", false));
    StepUntil([&] { return Ahora() >= 3.9; }, 10);
    EXPECT_EQ(Audifonos(), 0.0f);
    StepUntil([&] { return Ahora() >= 4.2; }, 10);
    EXPECT_GT(Audifonos(), 0.0f) << "the headphones card fades in from 4 s: 0.5 + 3 + 0.5";
    StepUntil([&] { return EnMenu(); }, 20);
    EXPECT_TRUE(EnMenu());
    EXPECT_NEAR(Ahora(), 11.0, 0.2);
}

// Fingers on the screen and the back key all through the boot change nothing: no quit, same timing.
TEST_F(ControladorArranqueTest, TouchesAndTheBackKeyDoNotHurryOrStopTheBoot) {
    Cargar(EscenaArranque());
    int frame = 0;
    while (!EnMenu() && frame < 2000) {
        Input::PressKey("Escape");
        Touch t;
        t.fingerId = 0;
        t.position = Vec2(640, 360);
        t.phase = frame % 2 == 0 ? TouchPhase::Began : TouchPhase::Ended;
        Input::AddTouch(t);
        Step();
        Input::EndFrame();
        ++frame;
        ASSERT_FALSE(world.QuitRequested());
    }
    EXPECT_TRUE(EnMenu());
    EXPECT_NEAR(Ahora(), 14.0, 0.2);
}

// A fade of zero length jumps to its end value (no division by zero) and the boot goes on.
TEST_F(ControladorArranqueTest, AZeroFadeTimeShowsEachCardAtOnce) {
    Cargar(EscenaArranque("tiempoFade = 0\n"));
    StepUntil([&] { return Ahora() >= 1.0; }, 5);
    EXPECT_EQ(Advertencia(), 1.0f);
    StepUntil([&] { return EnMenu(); }, 20);
    EXPECT_TRUE(EnMenu());
    EXPECT_NEAR(Ahora(), 8.0, 0.2) << "0.5 + 3 + 0.5 + 3 + 1";
}

// Frames longer than a clean fraction of the fade: each fade still stops at exactly its end value and
// never strays outside the two.
class FadeConFotogramasLargos : public ControladorArranqueTest, public ::testing::WithParamInterface<double> {
  protected:
    FadeConFotogramasLargos() : ControladorArranqueTest(GetParam()) {}
};

TEST_P(FadeConFotogramasLargos, EachFadeEndsExactlyAtItsEndValue) {
    Cargar(EscenaArranque());
    ControladorArranque* c = world.FindObjectOfType<ControladorArranque>();
    ASSERT_NE(c, nullptr);
    Step();  // started: its own boot is under way, and stopped here so the fades below run alone
    c->StopAllSequences();
    struct Caso {
        float desde, hasta;
    };
    for (const Caso caso : {Caso{0, 1}, Caso{1, 0}, Caso{0.2f, 0.9f}, Caso{0.9f, 0.3f}}) {
        SCOPED_TRACE(std::to_string(caso.desde) + " -> " + std::to_string(caso.hasta));
        UiGroup* g = Grupo("Tarjetas/Advertencia");
        g->alpha = caso.desde;
        SequenceHandle fade = c->StartSequence(c->FadeGrupo(Ref<UiGroup>(g), caso.desde, caso.hasta));
        const float lo = std::min(caso.desde, caso.hasta), hi = std::max(caso.desde, caso.hasta);
        int frames = 0;
        while (fade.IsRunning() && frames < 100) {
            EXPECT_GE(g->alpha, lo);
            EXPECT_LE(g->alpha, hi);
            Step();
            ++frames;
        }
        EXPECT_FALSE(fade.IsRunning());
        EXPECT_EQ(g->alpha, caso.hasta);
    }
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FadeConFotogramasLargos, ::testing::Values(0.4, 0.7, 1.0 / 60.0, 0.11));

}  // namespace
