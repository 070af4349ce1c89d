// The pause in the real game scene, driven through the command line as a player would: the keys that
// open and close it, the trip to the background, the way out to the menu, and the stored settings
// (a sensitivity of 300 turns the view twice as far; a store with rubbish in it plays on the defaults).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "HeadlessSupport.h"
#include "TestSupport.h"

namespace {

using headless::Despierto;
using headless::json;
using headless::kDespierto;
using testsupport::DumpComponent;
using testsupport::DumpObject;

// These paths go to the command line as --watch arguments and are compared with the "path" of each
// traced object, so they must match the scene's hierarchy letter for letter.
constexpr const char* kPanel = "Pausa/PanelPausa";
constexpr const char* kConfirmacion = "Pausa/PanelConfirmacion";
constexpr const char* kMochila = "Interfaz/Controles/PanelMochila";

class PausaHeadlessTest : public headless::HeadlessTest {
  protected:
    // Runs the game scene `frames` frames past the wake-up with `script` shifted to start there,
    // tracing the two panels and the backpack every frame; the trace by frame (1 = after frame 0).
    std::vector<json> Jugar(const std::string& script, int frames, const std::string& extra = "") {
        Write("in.jsonl", Despierto(script));
        // With one trace line per frame, a run of `frames` = 10 ends at frame kDespierto + 9,
        // which makes n = 9 the last value Visible and Tiempo can read.
        const headless::RunResult r = Run("--scene Pruebas --seed 5 --frames " + std::to_string(kDespierto + frames) +
                                          " --input in.jsonl --dump dump.json --trace traza.jsonl --watch " +
                                          kPanel + " --watch " + kConfirmacion + " --watch " + kMochila + " " +
                                          extra);
        // A failed run prints its error output here, but the check is not fatal, so the trace is
        // still read afterwards.
        EXPECT_EQ(r.code, 0) << r.err;
        // One empty entry takes index 0, which shifts the line of frame 0 to index 1.
        std::vector<json> traza(1);
        std::istringstream lines(headless::ReadText(dir / "traza.jsonl"));
        for (std::string line; std::getline(lines, line);)
            traza.push_back(json::parse(line));
        return traza;
    }
    // Whether `path` is shown after frame kDespierto + `n` of the trace.
    static bool Visible(const std::vector<json>& traza, int n, const char* path) {
        // n counts from the script's first frame: n = 0 reads index kDespierto + 1, and n = -1
        // reads the last frame before any key arrives. at() throws when n lies beyond the trace.
        const json& linea = traza.at(static_cast<std::size_t>(kDespierto + n + 1));
        for (const json& o : linea.at("objects"))
            if (o.at("path") == path) return o.at("active").get<bool>();
        // A path the trace does not hold fails the test by itself. Without this a misspelled path
        // would return false and satisfy every EXPECT_FALSE.
        ADD_FAILURE() << path << " is not in the trace";
        return false;
    }
    static double Tiempo(const std::vector<json>& traza, int n) {
        return traza.at(static_cast<std::size_t>(kDespierto + n + 1)).at("time").get<double>();
    }
};

// P arrives at frame 0 and Escape at frame 20. Equal times at frames 1 and 19, both with the panel
// up, show that the clock stood still; frames 20 and 30 show it running again.
TEST_F(PausaHeadlessTest, PPausesEscapeResumesAndTheGameTimeStandsBetween) {
    const auto traza = Jugar(R"({"frame":0,"key":"P"})"
                             "\n"
                             R"({"frame":20,"key":"Escape"})",
                             40);
    EXPECT_FALSE(Visible(traza, -1, kPanel));
    EXPECT_TRUE(Visible(traza, 0, kPanel));
    EXPECT_TRUE(Visible(traza, 19, kPanel));
    EXPECT_DOUBLE_EQ(Tiempo(traza, 19), Tiempo(traza, 1)) << "game time stands while paused";
    EXPECT_FALSE(Visible(traza, 20, kPanel));
    EXPECT_GT(Tiempo(traza, 30), Tiempo(traza, 20));
}

TEST_F(PausaHeadlessTest, EscapeIsTheBackKeyWhateverIsUp) {
    struct Caso {
        const char* que;
        std::string guion;
        bool panel, confirmacion, mochila;
    };
    // Each case is a run of its own. The three flags are what must be shown at frame 8, three
    // frames after the last key of the longer scripts, so a key's effect has had time to settle.
    const Caso casos[] = {
        {"playing: it pauses", R"({"frame":0,"key":"Escape"})", true, false, false},
        {"paused: it resumes", R"({"frame":0,"key":"P"})" "\n" R"({"frame":5,"key":"Escape"})", false, false,
         false},
        {"asked to leave: it cancels",
         R"({"frame":0,"key":"P"})" "\n" R"({"frame":3,"call":"Pausa:ManejadorPausa.BotonSalir"})" "\n"
         R"({"frame":5,"key":"Escape"})",
         true, false, false},
        {"the backpack open: it closes it, no pause",
         R"({"frame":0,"key":"Tab"})" "\n" R"({"frame":5,"key":"Escape"})", false, false, false},
        {"paused: the backpack's key reaches nothing under the panel",
         R"({"frame":0,"key":"P"})" "\n" R"({"frame":5,"key":"Tab"})", true, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const auto traza = Jugar(c.guion, 10);
        // Frame 2 lies between the two keys. In the backpack case Tab came at frame 0, so the
        // backpack must be open by now; in the paused case just P has arrived, and its Tab of
        // frame 5 is judged by the check at frame 8.
        if (c.guion.find("Tab") != std::string::npos) {
            EXPECT_EQ(Visible(traza, 2, kMochila), !c.panel) << "Tab opens the backpack only while playing";
        }
        EXPECT_EQ(Visible(traza, 8, kPanel), c.panel);
        EXPECT_EQ(Visible(traza, 8, kConfirmacion), c.confirmacion);
        EXPECT_EQ(Visible(traza, 8, kMochila), c.mochila);
    }
}

// The return to the foreground comes at frame 10. Fifteen frames later the panel is still up and
// the clock still reads what it read at frame 1, so coming back does not resume the game by
// itself.
TEST_F(PausaHeadlessTest, TheBackgroundPausesAndTheForegroundLeavesThePanelUp) {
    const auto traza = Jugar(R"({"frame":0,"app":"background"})"
                             "\n"
                             R"({"frame":10,"app":"foreground"})",
                             30);
    EXPECT_TRUE(Visible(traza, 0, kPanel));
    EXPECT_TRUE(Visible(traza, 25, kPanel));
    EXPECT_DOUBLE_EQ(Tiempo(traza, 25), Tiempo(traza, 1));
}

// The trace is not used here; the verdict comes from the state dumped at the end of the run, after
// the scene has changed. The death counter must be absent from the store, not merely zero.
TEST_F(PausaHeadlessTest, LeavingThroughTheConfirmationOpensTheMenuAndCountsNoLostRun) {
    Jugar(R"({"frame":0,"key":"P"})"
          "\n"
          R"({"frame":2,"call":"Pausa:ManejadorPausa.BotonSalir"})"
          "\n"
          R"({"frame":4,"call":"Pausa:ManejadorPausa.ConfirmarSalida"})",
          10);
    const json dump = ReadJson("dump.json");
    EXPECT_EQ(dump.at("scene"), "Menu_Principal");
    EXPECT_FALSE(dump.at("prefs").contains("TotalMuertesJugador"));
}


TEST_F(PausaHeadlessTest, AStoredSensitivityOf300TurnsTheViewTwiceAsFarPerPixel) {
    const std::string arrastre = R"({"frame":0,"touch":{"finger":0,"phase":"moved","x":1000,"y":500,"dx":10,"dy":0}})";
    // Returns two angles about the vertical axis: the one MouseLook aims for and the one the body
    // has reached. The 60 frames give the body time to catch up, so the second is compared with a
    // wider tolerance.
    auto giro = [&](const std::string& extra) {
        Jugar(arrastre, 60, extra);
        const json dump = ReadJson("dump.json");
        const json* camara = DumpObject(dump, "Jugador/Camara");
        EXPECT_NE(camara, nullptr);
        // ASSERT macros cannot be used in a lambda that returns a value, so a missing object is
        // reported by the EXPECT lines and then read as 0 instead of being dereferenced.
        const json* look = camara ? DumpComponent(*camara, "MouseLook") : nullptr;
        EXPECT_NE(look, nullptr);
        const json* cuerpo = DumpObject(dump, "Jugador");
        return std::pair<double, double>(look ? look->at("fields").at("rotObjetivoCuerpo")[1].get<double>() : 0,
                                         cuerpo ? cuerpo->at("rotation")[1].get<double>() : 0);
    };
    const auto normal = giro("");
    const auto doble = giro("--pref sensibilidadCamara=300.0");
    EXPECT_NEAR(normal.first, 3.0, 1e-3) << "10 px × 150 × 0.002";
    EXPECT_NEAR(doble.first, 6.0, 1e-3);
    EXPECT_NEAR(doble.second, 2 * normal.second, 0.05) << "the body itself turned twice as far";
    // Without this lower bound a body that did not turn at all would pass the line above, since
    // twice 0 is 0.
    EXPECT_GT(normal.second, 2.9);
}

// A finger on the panel, on a 1280 × 720 screen: the sensitivity slider spans x 180..587 at y 507,
// the music switch's row is at y 353.
TEST_F(PausaHeadlessTest, AFingerDragsTheSliderTheViewFollowsAndTheStoreWaitsForTheRelease) {
    // The finger starts on the slider at x 200, then ends at (700, 300), past the slider's right
    // end at 587 and off its row. The drag must go on following it there.
    const std::string arrastre = R"({"frame":0,"key":"P"})"
                                 "\n"
                                 R"({"frame":2,"touch":{"finger":0,"phase":"began","x":200,"y":507}})"
                                 "\n"
                                 R"({"frame":3,"touch":{"finger":0,"phase":"moved","x":400,"y":507,"dx":200}})"
                                 "\n"
                                 R"({"frame":4,"touch":{"finger":0,"phase":"moved","x":700,"y":300,"dx":300}})";
    auto sensibilidad = [&](const json& dump) {
        return DumpComponent(*DumpObject(dump, "Jugador/Camara"), "MouseLook")->at("fields").at("sensibilidad");
    };
    // The run ends with the finger still down: its last event is at frame 4 and no "ended"
    // follows.
    Jugar(arrastre, 8);
    json dump = ReadJson("dump.json");
    EXPECT_DOUBLE_EQ(sensibilidad(dump).get<double>(), 400) << "dragged past the end: the top of the range";
    EXPECT_FALSE(dump.at("prefs").contains("sensibilidadCamara")) << "held: nothing written yet";

    // The same drag again in a second run, now released at frame 5. A different finger then taps
    // the music row, so both settings have to be in the store at the end.
    Jugar(arrastre + "\n" + R"({"frame":5,"touch":{"finger":0,"phase":"ended","x":700,"y":300}})" + "\n" +
              R"({"frame":6,"touch":{"finger":1,"phase":"began","x":400,"y":353}})" + "\n" +
              R"({"frame":7,"touch":{"finger":1,"phase":"ended","x":400,"y":353}})",
          10);
    dump = ReadJson("dump.json");
    EXPECT_DOUBLE_EQ(dump.at("prefs").at("sensibilidadCamara").get<double>(), 400);
    EXPECT_EQ(dump.at("prefs").at("musicaMute"), 1) << "a tap on the music row mutes it";
    EXPECT_TRUE(DumpComponent(*DumpObject(dump, "Sistemas/Musica"), "AudioSource")
                    ->at("fields")
                    .at("mute")
                    .get<bool>());
}

TEST_F(PausaHeadlessTest, AStoreWithRubbishInItPlaysOnTheDefaults) {
    // Two kinds of rubbish: text where a number belongs in the first two entries, and numbers of
    // the right type but outside the useful values in the last two. The file has to be in place
    // before the run starts.
    Write("datos/prefs.json", R"({"version": 1, "values": {
        "sensibilidadCamara": {"float": "rápido"},
        "musicaMute": {"int": "sí"},
        "efectosReducidos": {"int": 7},
        "brilloPantalla": {"float": -5.0}
    }})");
    Jugar("", 5);
    const json dump = ReadJson("dump.json");
    const json* camara = DumpObject(dump, "Jugador/Camara");
    ASSERT_NE(camara, nullptr);
    EXPECT_DOUBLE_EQ(DumpComponent(*camara, "MouseLook")->at("fields").at("sensibilidad").get<double>(), 150);
    const json* volumen = DumpObject(dump, "Sistemas/Volumen");
    ASSERT_NE(volumen, nullptr);
    const json& campos = DumpComponent(*volumen, "PostProcessVolume")->at("fields");
    EXPECT_TRUE(campos.at("pixelationActive").get<bool>()) << "only exactly 1 reduces the effects";
    // The stored -5 must not darken the picture: the lift ends at 0.
    EXPECT_DOUBLE_EQ(campos.at("brightnessLift").get<double>(), 0);
    const json* musica = DumpObject(dump, "Sistemas/Musica");
    ASSERT_NE(musica, nullptr);
    EXPECT_FALSE(DumpComponent(*musica, "AudioSource")->at("fields").at("mute").get<bool>());
}

}  // namespace
