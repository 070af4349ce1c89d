// The message line: invisible until asked, then a 0.3 s fade-in, 2.5 s on screen and a 0.5 s fade-out
// in game time; a new message restarts the cycle at once; pausing freezes it.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include "localisation/ManejadorIdiomas.h"
#include "localisation/TextoMensaje.h"
#include "platform/core/Preferences.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiText.h"

using namespace platform;
using namespace desvelo;

namespace {

constexpr double kDt = 1.0 / 64;  // exact in binary, so frame counts below are exact too

constexpr const char* kEscena = R"(
[Sistemas]
[Sistemas/Idiomas]
[Sistemas/Idiomas:ManejadorIdiomas]
tablaTraducciones = [
    [MSG_FALTA_LLAVE, "Necesitas una llave.", "You need a key."],
    [MSG_FALTA_ENERGIA, "No hay electricidad.", "There is no power."]
]
[Interfaz]
[Interfaz/Mensaje]
[Interfaz/Mensaje:UiText]
text = "de la escena"
color = [0.9, 0.2, 0.1, 1]
[Interfaz/Mensaje:TextoMensaje]
)";

// One sample per frame: the game time it was taken at and what the line showed.
struct Muestra {
    double tiempo;
    float alfa;
    std::string texto;
};

class TextoMensajeTest : public testsupport::WorldFixture {
  protected:
    TextoMensajeTest() : WorldFixture(kDt) {}

    void SetUp() override {
        Preferences::OpenGlobal({});
        world.AddSceneText("Juego", kEscena);
    }
    void TearDown() override { Preferences::OpenGlobal({}); }

    void Cargar() {
        world.LoadSceneNow("Juego");
        Step();  // messages are asked for from inside a frame, with its frame time
        linea = world.Find("Interfaz/Mensaje")->GetComponent<UiText>();
    }
    std::vector<Muestra> Grabar(double segundos) {
        std::vector<Muestra> muestras;
        for (int i = 0, frames = FramesIn(segundos); i < frames; ++i) {
            Step();
            muestras.push_back({world.Clock().time, linea->color.a, linea->text});
        }
        return muestras;
    }

    UiText* linea = nullptr;
};

TEST_F(TextoMensajeTest, LineStartsTransparentInItsSceneColour) {
    Cargar();
    EXPECT_EQ(linea->color.a, 0.0f);
    EXPECT_FLOAT_EQ(linea->color.r, 0.9f);
    EXPECT_FLOAT_EQ(linea->color.g, 0.2f);
    EXPECT_FLOAT_EQ(linea->color.b, 0.1f);
    EXPECT_EQ(TextoMensaje::Instancia.Get(), world.Find("Interfaz/Mensaje")->GetComponent<TextoMensaje>());
}

TEST_F(TextoMensajeTest, MessageFadesInHoldsAndFadesOutInAboutThreePointThreeSeconds) {
    struct Caso {
        const char* clave;
        int idioma;
        const char* esperado;
    };
    for (const Caso& c :
         {Caso{"MSG_FALTA_LLAVE", 0, "Necesitas una llave."},
          Caso{"MSG_FALTA_ENERGIA", 1, "There is no power."}, Caso{"MSG_NO_EXISTE", 0, "MISSING_KEY"}}) {
        SCOPED_TRACE(c.clave);
        Cargar();
        ManejadorIdiomas::Instancia->idiomaActual = c.idioma;
        TextoMensaje::Instancia->MostrarMensajeLocalizado(c.clave);
        // The first fade step runs inside the call, with the frame time already added.
        EXPECT_EQ(linea->text, c.esperado);
        EXPECT_GT(linea->color.a, 0.0f);
        EXPECT_LT(linea->color.a, 0.1f);

        const double inicio = world.Clock().time;
        std::vector<Muestra> m = Grabar(4.0);
        for (const Muestra& s : m)
            EXPECT_EQ(s.texto, c.esperado);
        // Walk the samples through the three stages, noting when each one ends.
        std::size_t i = 0;
        for (; i < m.size() && m[i].alfa < 1; ++i)
            if (i > 0) {
                EXPECT_GT(m[i].alfa, m[i - 1].alfa) << "fade-in rises every frame";
            }
        ASSERT_LT(i, m.size());
        const double lleno = m[i].tiempo - inicio;
        for (; i < m.size() && m[i].alfa == 1; ++i) {
        }
        ASSERT_LT(i, m.size());
        const double desvanece = m[i].tiempo - inicio;
        for (; i < m.size() && m[i].alfa > 0; ++i)
            EXPECT_LT(m[i].alfa, m[i - 1].alfa) << "fade-out falls every frame";
        ASSERT_LT(i, m.size());
        const double invisible = m[i].tiempo - inicio;
        EXPECT_NEAR(lleno, 0.3, 3 * kDt);
        EXPECT_NEAR(desvanece, 0.3 + 2.5, 3 * kDt);
        EXPECT_NEAR(invisible, 3.3, 3 * kDt);
        for (; i < m.size(); ++i)
            EXPECT_EQ(m[i].alfa, 0.0f) << "stays invisible";
        EXPECT_FALSE(TextoMensaje::Instancia->CorrutinaActual().IsRunning());
        EXPECT_FLOAT_EQ(linea->color.r, 0.9f) << "only the alpha changes";
        EXPECT_FLOAT_EQ(linea->color.b, 0.1f);
    }
}

TEST_F(TextoMensajeTest, NewMessageReplacesTheOneOnScreenAndRunsItsFullCycle) {
    for (const char* segunda : {"MSG_FALTA_ENERGIA", "MSG_FALTA_LLAVE"}) {
        SCOPED_TRACE(segunda);
        Cargar();
        TextoMensaje::Instancia->MostrarMensajeLocalizado("MSG_FALTA_LLAVE");
        Grabar(1.0);
        ASSERT_EQ(linea->color.a, 1.0f);
        const SequenceHandle primera = TextoMensaje::Instancia->CorrutinaActual();

        TextoMensaje::Instancia->MostrarMensajeLocalizado(segunda);
        EXPECT_FALSE(primera.IsRunning());
        EXPECT_EQ(linea->text, ManejadorIdiomas::Instancia->ObtenerTexto(segunda));
        EXPECT_LT(linea->color.a, 0.1f) << "fades in again from near zero";

        std::vector<Muestra> m = Grabar(3.5);
        // The first message would have started fading at 2.8 s and gone at 3.3 s.
        for (const Muestra& s : m) {
            double desdeSegunda = s.tiempo - m.front().tiempo + kDt;
            if (desdeSegunda > 0.3 + kDt && desdeSegunda < 2.8 - kDt) {
                EXPECT_EQ(s.alfa, 1.0f) << s.tiempo;
            }
            if (desdeSegunda > 3.3 + 2 * kDt) {
                EXPECT_EQ(s.alfa, 0.0f) << s.tiempo;
            }
        }
        EXPECT_GT(m[static_cast<int>(3.0 / kDt) - 1].alfa, 0.0f) << "still fading out 3 s after the second";
    }
}

TEST_F(TextoMensajeTest, PausingFreezesTheLineWhereItIsUntilTheGameResumes) {
    Cargar();
    TextoMensaje::Instancia->MostrarMensajeLocalizado("MSG_FALTA_LLAVE");
    Grabar(0.15);
    const float aMitad = linea->color.a;
    ASSERT_GT(aMitad, 0.3f);
    ASSERT_LT(aMitad, 0.7f);

    world.SetTimeScale(0);
    Grabar(5.0);
    EXPECT_EQ(linea->color.a, aMitad) << "frozen half way through the fade-in";
    world.SetTimeScale(1);
    Grabar(1.0);
    EXPECT_EQ(linea->color.a, 1.0f);

    world.SetTimeScale(0);
    Grabar(10.0);
    EXPECT_EQ(linea->color.a, 1.0f) << "the 2.5 s hold is game time";
    EXPECT_TRUE(TextoMensaje::Instancia->CorrutinaActual().IsRunning());
    world.SetTimeScale(1);

    // 1.15 s of game time have passed; the rest of the 3.3 s cycle is still owed.
    std::vector<Muestra> m = Grabar(2.5);
    EXPECT_GT(m[static_cast<int>(2.0 / kDt) - 1].alfa, 0.0f);
    EXPECT_EQ(m.back().alfa, 0.0f);
    EXPECT_FALSE(TextoMensaje::Instancia->CorrutinaActual().IsRunning());
}

TEST_F(TextoMensajeTest, WithoutALanguageManagerNothingIsShown) {
    Cargar();
    Destroy(*world.Find("Idiomas"));  // the manager stands at the root once alive
    Step();
    ASSERT_FALSE(ManejadorIdiomas::Instancia);
    TextoMensaje::Instancia->MostrarMensajeLocalizado("MSG_FALTA_LLAVE");
    Grabar(1.0);
    EXPECT_EQ(linea->text, "de la escena");
    EXPECT_EQ(linea->color.a, 0.0f);
    EXPECT_FALSE(TextoMensaje::Instancia->CorrutinaActual());
}

TEST_F(TextoMensajeTest, FirstLineKeepsTheInstanceAndALaterOneStaysUnused) {
    Cargar();
    TextoMensaje* primera = TextoMensaje::Instancia.Get();
    GameObject& otra = world.CreateObject("OtraLinea");
    otra.AddComponent<UiText>();
    otra.AddComponent<TextoMensaje>();
    Ref<GameObject> otraRef(otra);
    Step();
    EXPECT_EQ(TextoMensaje::Instancia.Get(), primera);
    EXPECT_TRUE(otraRef) << "not destroyed";
    EXPECT_EQ(otra.GetComponent<UiText>()->color.a, 0.0f) << "but still starts invisible";

    // The next game scene's line takes the place of the one that went with the old scene.
    world.LoadSceneNow("Juego");
    EXPECT_NE(TextoMensaje::Instancia.Get(), nullptr);
    EXPECT_EQ(TextoMensaje::Instancia.Get(), world.Find("Interfaz/Mensaje")->GetComponent<TextoMensaje>());
}

}  // namespace
