// The gamepad's reach over the interface: the focus moves to the nearest shown, interactable control
// in the pressed direction on the topmost canvas that has any, A presses it, a focused slider moves
// with left/right, the focus follows a panel change, the left stick stays the walking stick while a
// joystick is shown, a finger puts the focus away, and the focus is drawn.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestSupport.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiFocus.h"

using namespace platform;

namespace {

std::string Boton(const std::string& ruta, int x, int y, int w = 200, int h = 100) {
    return "[" + ruta + "]\n[:UiRect]\nanchoredPosition = [" + std::to_string(x) + ", " + std::to_string(y) +
           "]\nsizeDelta = [" + std::to_string(w) + ", " + std::to_string(h) + "]\n[:UiImage]\n[:UiButton]\n";
}

//   A         B
//   C         D
//      E
const std::string kRejilla = "[Lienzo]\n[:UiCanvas]\n" + Boton("Lienzo/A", -300, 200) + Boton("Lienzo/B", 300, 200) +
                             Boton("Lienzo/C", -300, 0) + Boton("Lienzo/D", 300, 0) + Boton("Lienzo/E", -100, -200);

class UiFocusTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize(1920, 1080);
    }
    void TearDown() override { Input::Reset(); }

    void Cargar(const std::string& texto) {
        world.AddSceneText("Escena", texto);
        world.LoadSceneNow("Escena");
        Step();
        for (const char* nombre : {"A", "B", "C", "D", "E", "Arriba/X", "Arriba/Y"})
            if (GameObject* o = world.Find(std::string("Lienzo/") + nombre))
                if (UiButton* b = o->GetComponent<UiButton>()) b->AddListener([this, nombre] { ++pulsado[nombre]; });
    }
    void Tecla(const char* tecla) {
        Input::PressKey(tecla);
        Step();
        Input::EndFrame();
    }
    UiFocus& Foco() { return world.System<UiSystem>().Focus(); }
    std::string Enfocado() {
        UiSelectable* s = Foco().Focused();
        return s ? s->gameObject().Name() : "";
    }
    std::map<std::string, int> pulsado;
};

// From each control, each direction: the nearest one that way, or the same at the edge.
TEST_F(UiFocusTest, TheFocusMovesToTheNearestControlInThePressedDirection) {
    Cargar(kRejilla);
    Tecla("PadDown");
    EXPECT_EQ(Enfocado(), "A") << "the first press lands top left";
    struct Paso {
        const char* tecla;
        const char* despues;
    };
    const Paso pasos[] = {{"PadRight", "B"}, {"PadRight", "B"}, {"PadDown", "D"}, {"PadLeft", "C"},
                          {"PadUp", "A"},    {"PadUp", "A"},    {"PadDown", "C"}, {"PadDown", "E"},
                          {"PadDown", "E"},  {"PadUp", "C"},    {"PadRight", "D"}, {"PadDown", "E"}};
    for (const Paso& p : pasos) {
        Tecla(p.tecla);
        EXPECT_EQ(Enfocado(), p.despues) << p.tecla;
    }
    Tecla("PadA");
    EXPECT_EQ(pulsado["E"], 1);
    EXPECT_EQ(pulsado.size(), 1u) << "only the focused one";
}

// A first A shows the focus and presses nothing; then A presses.
TEST_F(UiFocusTest, AFirstAShowsTheFocusAndTheNextPresses) {
    Cargar(kRejilla);
    Tecla("PadA");
    EXPECT_EQ(Enfocado(), "A");
    EXPECT_TRUE(pulsado.empty());
    Tecla("PadA");
    EXPECT_EQ(pulsado["A"], 1);
}

// Hidden, non-interactable and covered controls are passed over; a canvas above with controls of its
// own is the only one reached.
TEST_F(UiFocusTest, OnlyShownInteractableUncoveredControlsOfTheTopCanvasAreReached) {
    Cargar(kRejilla);
    world.Find("Lienzo/B")->SetActive(false);
    world.Find("Lienzo/D")->GetComponent<UiButton>()->interactable = false;
    Tecla("PadRight");
    EXPECT_EQ(Enfocado(), "A");
    Tecla("PadRight");
    EXPECT_EQ(Enfocado(), "E") << "B hidden, D switched off: the only one to the right, off the line";

    // A sheet drawn over C catches its fingers: the pad cannot reach it either.
    Cargar(kRejilla + "[Lienzo/Tapa]\n[:UiRect]\nanchoredPosition = [-300, 0]\nsizeDelta = [260, 140]\n[:UiImage]\n");
    Tecla("PadUp");
    Tecla("PadDown");
    EXPECT_EQ(Enfocado(), "E") << "from A straight past the covered C";

    // A canvas on top with controls: the pad moves among those alone.
    Cargar(kRejilla + "[Arriba]\n[:UiCanvas]\nsortOrder = 5\n" + Boton("Arriba/X", 0, 300) +
           Boton("Arriba/Y", 0, -300));
    Tecla("PadLeft");
    EXPECT_EQ(Enfocado(), "X");
    Tecla("PadDown");
    EXPECT_EQ(Enfocado(), "Y");
    Tecla("PadLeft");
    EXPECT_EQ(Enfocado(), "Y");
}

// The focused control's panel closes and another opens: the focus goes to the nearest one shown, so
// A keeps working without a press of the D-pad first.
TEST_F(UiFocusTest, TheFocusFollowsAPanelChange) {
    Cargar("[Lienzo]\n[:UiCanvas]\n[Lienzo/Uno]\n" + Boton("Lienzo/Uno/A", -300, 200) + "[Lienzo/Dos]\nactive = false\n" +
           Boton("Lienzo/Dos/B", 0, 100) + Boton("Lienzo/Dos/C", 0, -300));
    int b = 0;
    world.Find("Lienzo/Dos/B")->GetComponent<UiButton>()->AddListener([&] { ++b; });
    world.Find("Lienzo/Uno/A")->GetComponent<UiButton>()->AddListener([&] {
        world.Find("Lienzo/Uno")->SetActive(false);
        world.Find("Lienzo/Dos")->SetActive(true);
    });
    Tecla("PadDown");
    EXPECT_EQ(Enfocado(), "A");
    Tecla("PadA");
    EXPECT_EQ(Enfocado(), "B");
    Tecla("PadA");
    EXPECT_EQ(b, 1);
}

// Left and right move a focused slider a twentieth of its range (one step with whole numbers); up and
// down leave it.
TEST_F(UiFocusTest, LeftAndRightMoveAFocusedSlider) {
    Cargar("[Lienzo]\n[:UiCanvas]\n[Lienzo/S]\n[:UiRect]\nanchoredPosition = [0, 200]\nsizeDelta = [600, 60]\n"
           "[:UiImage]\n[:UiSlider]\nminValue = 30\nmaxValue = 430\nvalue = 150\n" +
           Boton("Lienzo/A", 0, -100));
    UiSlider* s = world.Find("Lienzo/S")->GetComponent<UiSlider>();
    float oido = 0;
    s->AddListener([&](float v) { oido = v; });
    Tecla("PadUp");
    ASSERT_EQ(Enfocado(), "S");
    Tecla("PadRight");
    EXPECT_FLOAT_EQ(s->value, 170);
    EXPECT_FLOAT_EQ(oido, 170) << "told, as a finger's drag would";
    Tecla("PadLeft");
    Tecla("PadLeft");
    EXPECT_FLOAT_EQ(s->value, 130);
    for (int i = 0; i < 10; ++i)
        Tecla("PadLeft");
    EXPECT_FLOAT_EQ(s->value, 30) << "kept in its range";
    Tecla("PadDown");
    EXPECT_EQ(Enfocado(), "A");
}

// While an on-screen joystick is shown the left stick walks and does not move the focus; the D-pad
// still does. Without one the stick moves it too.
TEST_F(UiFocusTest, TheLeftStickMovesTheFocusOnlyWithNoJoystickShown) {
    const std::string joystick =
        "[Lienzo/Joystick]\n[:UiRect]\nanchorMin = [0, 0]\nanchorMax = [0, 0]\nanchoredPosition = [300, 300]\n"
        "sizeDelta = [300, 300]\n[:UiImage]\n[:VirtualJoystick]\n";
    Cargar(kRejilla + joystick);
    Tecla("StickDown");
    EXPECT_EQ(Enfocado(), "");
    Tecla("PadDown");
    Tecla("StickRight");
    EXPECT_EQ(Enfocado(), "A");
    Tecla("PadRight");
    EXPECT_EQ(Enfocado(), "B");

    Cargar(kRejilla + joystick);
    world.Find("Lienzo/Joystick")->SetActive(false);
    Tecla("StickDown");
    Tecla("StickRight");
    EXPECT_EQ(Enfocado(), "B");
}

// A finger on the screen puts the focus away (and its highlight), until the pad is used again.
TEST_F(UiFocusTest, AFingerPutsTheFocusAwayAndTheHighlightIsDrawnOnlyWhileFocused) {
    Cargar(kRejilla);
    UiSystem& ui = world.System<UiSystem>();
    auto resaltes = [&] {
        DrawList2D out;
        ui.PaintOverlay(1920, 1080, out);
        int n = 0;
        for (const Vertex2D& v : out.vertices)
            n += v.color == ui.Focus().highlight;
        return n;
    };
    EXPECT_EQ(resaltes(), 0);
    Tecla("PadDown");
    EXPECT_EQ(resaltes(), 16) << "four edges round A";
    Touch t;
    t.fingerId = 0;
    t.position = Vec2(1500, 100);
    t.phase = TouchPhase::Began;
    Input::AddTouch(t);
    Step();
    Input::EndFrame();
    EXPECT_EQ(Enfocado(), "");
    EXPECT_EQ(resaltes(), 0);
    Tecla("PadA");
    EXPECT_TRUE(pulsado.empty()) << "the first A after a touch only shows the focus again";
    EXPECT_EQ(Enfocado(), "A");
}

}  // namespace
