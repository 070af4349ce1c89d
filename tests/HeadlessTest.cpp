// The headless command line, run as a separate process: options, exit codes, input scripts, dumps,
// traces, saved preferences and stats.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HeadlessSupport.h"
#include "TestSupport.h"

using nlohmann::json;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

using headless::Despierto;
using headless::HeadlessTest;
using headless::kDespierto;
using headless::ReadText;
using headless::RunResult;

using testsupport::DumpComponent;
using testsupport::DumpComponentAnywhere;
using testsupport::DumpFields;
using testsupport::DumpObject;

TEST_F(HeadlessTest, DifficultyPrefSetsTheRunOfTheGameScene) {
    struct Case {
        const char* pref;  // empty: none given
        int dias, espacios;
        float velocidad, oido;
    };
    const Case cases[] = {
        {"dificultadJuego=3", 1, 1, 1.35f, 1.5f},
        {"", 4, 2, 0.85f, 1.0f},
        {"dificultadJuego=7", 5, 2, 1.0f, 1.0f},  // out of range: the scene's own values
        {"dificultadJuego=-1", 5, 2, 1.0f, 1.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.pref ? c.pref : "no pref");
        const std::string data = "datos" + std::to_string(n++);  // a fresh store each: prefs persist
        std::string args = "--scene Pruebas --frames 10 --dump d.json";
        if (*c.pref) args += std::string(" --pref ") + c.pref;
        RunResult r = Run(args, data);
        ASSERT_EQ(r.code, 0) << r.err;
        const json gm = DumpFields(ReadJson("d.json"), "GameManager");
        EXPECT_EQ(gm.at("diasMaximos"), c.dias);
        EXPECT_EQ(gm.at("espaciosInventario"), c.espacios);
        EXPECT_FLOAT_EQ(gm.at("multiplicadorVelocidad").get<float>(), c.velocidad);
        EXPECT_FLOAT_EQ(gm.at("multiplicadorOido").get<float>(), c.oido);
        const std::string code = gm.at("codigoCajaFuerte").get<std::string>();
        ASSERT_EQ(code.size(), 4u) << code;
        EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
        EXPECT_GE(std::stoi(code), 1000);
        EXPECT_LE(std::stoi(code), 9999);
    }
}

TEST_F(HeadlessTest, SameSeedInputAndFrameTimeGiveTheSameDump) {
    Write(
        "in.jsonl",
        "{\"frame\":2,\"axes\":{\"Horizontal\":0.5,\"Vertical\":1}}\n"
        "{\"frame\":4,\"touch\":{\"finger\":0,\"phase\":\"moved\",\"x\":900,\"y\":300,\"dx\":12,\"dy\":0}}\n"
        "{\"frame\":6,\"set\":\"Monstruo:Transform.position\",\"value\":[1,0,4]}\n");
    const std::string args = "--scene Pruebas --seed 42 --input in.jsonl --dt 0.02 --frames 30 --dump ";
    ASSERT_EQ(Run(args + "a.json").code, 0);
    ASSERT_EQ(Run(args + "b.json").code, 0);
    const std::string a = ReadText(dir / "a.json");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadText(dir / "b.json"));

    // The seed feeds the safe code: a handful of seeds cannot all give the same one.
    std::set<std::string> codes;
    for (int seed = 1; seed <= 5; ++seed) {
        ASSERT_EQ(Run("--scene Pruebas --frames 1 --dump s.json --seed " + std::to_string(seed)).code, 0);
        codes.insert(DumpFields(ReadJson("s.json"), "GameManager").at("codigoCajaFuerte").get<std::string>());
    }
    EXPECT_GT(codes.size(), 1u);
}

TEST_F(HeadlessTest, FramesRunsExactlyThatManyFramesOfTheGivenTime) {
    struct Case {
        int frames;
        const char* dt;  // empty: the default 1/60 s
        double seconds;
    };
    const Case cases[] = {
        {0, "", 0.0}, {1, "", 1.0 / 60}, {10, "", 10.0 / 60}, {20, "0.05", 1.0}, {7, "1", 7.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, dt '" + c.dt + "'");
        std::string args = "--scene Pruebas --dump d.json --frames " + std::to_string(c.frames);
        if (*c.dt) args += std::string(" --dt ") + c.dt;
        RunResult r = Run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        json dump = ReadJson("d.json");
        EXPECT_EQ(dump.at("frame"), c.frames);
        EXPECT_NEAR(dump.at("time").get<double>(), c.seconds, 1e-9);
        EXPECT_EQ(dump.at("scene"), "Pruebas");
    }
}

TEST_F(HeadlessTest, BadUsageAndUnknownScenesGiveTheirExitCodes) {
    struct Case {
        const char* args;
        int code;
        const char* named;  // what stderr must mention
    };
    const Case cases[] = {
        {"--scene NoExiste --frames 1", 3, "NoExiste"},
        {"--scene ../scenes/Juego --frames 1", 3, "../scenes/Juego"},
        {"--frames 1 --bogus", 2, "--bogus"},
        {"--frames -1", 2, "--frames"},
        {"--frames", 2, "--frames"},
        {"--frames 1 --pref x=abc", 2, "abc"},
        {"--frames 1 --pref =3", 2, "--pref"},
        {"--frames 1 --dt 0", 2, "--dt"},
        {"--frames 1 --trace t.jsonl", 2, "--watch"},
        {"--frames 1 --trace t.jsonl --watch Jugador --trace-every 0", 2, "--trace-every"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.named));
    }
}

// The game's quit ends the run once its frame is over: exit 0, the dump written for that frame.
TEST_F(HeadlessTest, QuittingEndsTheRunAfterItsFrameWithItsDump) {
    Write("in.jsonl", "{\"frame\":4,\"quit\":true}\n");
    RunResult r = Run("--scene Pruebas --frames 100 --input in.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    EXPECT_EQ(dump.at("frame"), 5) << "frames 0 to 4 ran";
    EXPECT_EQ(dump.at("scene"), "Pruebas");

    Write("tarde.jsonl", "{\"frame\":50,\"quit\":true}\n");
    r = Run("--scene Pruebas --frames 10 --input tarde.jsonl --dump t.json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadJson("t.json").at("frame"), 10);

    Write("malo.jsonl", "{\"frame\":1,\"quit\":1}\n");
    r = Run("--scene Pruebas --frames 10 --input malo.jsonl");
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("malo.jsonl:1"));
}

// A timed sequence that meets bad data (here the run manager's way back to a menu scene that this
// install does not have) ends the run as bad scene data, naming what is missing, instead of leaving it
// running on a black screen.
TEST_F(HeadlessTest, ASequenceThatLoadsAMissingSceneEndsTheRunWithExitCode3) {
    const std::string bin =
        PrivateInstall({{"SinMenu", "[Sistemas]\n[Sistemas/GameManager]\n[:GameManager]\n"}});
    Write("in.jsonl", "{\"frame\":3,\"call\":\"Sistemas/GameManager:GameManager.BotonIrAlMenu\"}\n");
    RunResult r = Run("--scene SinMenu --frames 30 --input in.jsonl --dump d.json", "datos", bin);
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_THAT(r.err, HasSubstr("Menu_Principal"));
}

TEST_F(HeadlessTest, BadInputLineExitsWith2NamingItsLine) {
    // The bad line is the third: a good line and an empty one come first, and empty lines still count.
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    const std::string cases[] = {
        R"({"frame":1,)",
        R"({"timescale":0})",
        R"({"frame":-1,"timescale":0})",
        R"({"frame":1,"timescale":0,"key":"Escape"})",
        R"({"frame":1,"timescale":0,"volumen":1})",
        R"({"frame":1,"call":"Nadie:GameManager.MonstruoMeAtrapo"})",
        R"({"frame":1,"call":"Jugador:GameManager.MonstruoMeAtrapo"})",
        R"({"frame":1,"call":"Sistemas/GameManager:GameManager.NoExiste"})",
        R"({"frame":1,"set":"Jugador:Transform.position","value":"arriba"})",
        R"({"frame":1,"set":"Jugador:Transform.position","value":[1,2]})",
        R"({"frame":1,"set":"Sistemas/GameManager:GameManager.diasMaximos","value":2.5})",
        R"({"frame":1,"set":"Sistemas/GameManager:GameManager.nada","value":1})",
        R"({"frame":1,"call":"Sistemas/GameManager:GameManager.IniciarCambioDeDia","arg":)" + deep + "}",
        R"({"frame":1,"set":"Jugador:Transform.position","value":)" + deep + "}",
        R"({"frame":1,"timescale":1e400})",
        "{\"frame\":1,\"key\":\"\xff\"}",
        // Numbers a float or an int cannot hold.
        R"({"frame":1,"timescale":1e39})",
        // A clock so fast that a fall tunnels through the floor.
        R"({"frame":1,"timescale":101})",
        R"({"frame":1,"timescale":1e30})",
        R"({"frame":1,"axes":{"Horizontal":0,"Vertical":-1e39}})",
        R"({"frame":1,"touch":{"finger":0,"x":1e39,"y":300}})",
        R"({"frame":1,"touch":{"finger":0,"phase":"moved","x":900,"y":300,"dx":12,"dy":-1e39}})",
        R"({"frame":1,"touch":{"finger":1e20,"x":900,"y":300}})",
        R"({"frame":1,"touch":{"finger":0.5,"x":900,"y":300}})",
        R"({"frame":1,"set":"Jugador:Transform.position","value":[1e39,0,0]})",
        R"({"frame":1,"set":"Jugador:Transform.rotation","value":[0,-1e39,0]})",
        R"({"frame":1,"set":"Monstruo:NavMeshAgent.speed","value":1e39})",
        R"({"frame":1,"set":"Monstruo:NavMeshAgent.velocity","value":[0,0,1e300]})",
        R"({"frame":1,"set":"Sistemas/GameManager:GameManager.diasMaximos","value":18446744073709551615})",
        R"({"frame":1,"call":"Idiomas:ManejadorIdiomas.CambiarIdioma","arg":3000000000})",
    };
    for (const std::string& line : cases) {
        SCOPED_TRACE(line.substr(0, 100));
        Write("in.jsonl", std::string("{\"frame\":0,\"axes\":{\"Horizontal\":0}}\n\n") + line + "\n");
        RunResult r = Run("--scene Pruebas --frames 5 --input in.jsonl");
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_THAT(r.err, HasSubstr("in.jsonl:3"));
    }
}

// A one-storey plan whose grid rows are `rows`, each on its own line from line 7 of the file.
std::string Plan(const std::string& rows) {
    return "[Casa]\n[!plan Casa/Baja]\nfloor = S\nwall = P\nceiling = T\ngrid = [\n" + rows +
           "]\ncell # = wall\ncell . = floor Sala\ncell D = door\ncell ^ = stairs up=north\n";
}

TEST_F(HeadlessTest, BadSceneDataExitsWith3NamingWhereItIs) {
    const std::string bin = PrivateInstall({
        {"Juego",
         "[Sistemas]\n[Sistemas/GameManager]\n[Sistemas/GameManager:GameManager]\ndiasMaximos = muchos\n"},
        {"Rota", "[Sistemas]\n[Sistemas:GameManager]\njugador = Nadie\n"},
        // Storey plans: the storey above is in a file of its own, which must not hide where a fault is.
        {"Ragged", Plan("\"####\",\n\"#..#\",\n\"#...#\",\n\"####\",\n")},
        {"Unknown", Plan("\"####\",\n\"#.x#\",\n\"####\",\n")},
        {"NoWall", Plan("\"#####\",\n\"#...#\",\n\"#.D.#\",\n\"#...#\",\n\"#####\",\n")},
        {"NoStorey", Plan("\"####\",\n\"#.^#\",\n\"####\",\n")},
        {"Upper",
         "[!plan Casa/Alta]\nstorey = 1\nposition = [0, 3, 0]\nfloor = S\nwall = P\nceiling = T\n"
         "grid = [\"###\", \"#.#\", \"###\"]\ncell # = wall\ncell . = floor Rellano\n"},
        {"NoStairwell", Plan("\"####\",\n\"#^.#\",\n\"####\",\n") + "[!include Upper]\n"},
        // Text the JSON library would throw on, in a message or in an animator's file.
        {"NoUtf8", "[Sistemas]\n[Sistemas/Caja]\nlayer = \xff\n"},
        {"Anim", "[Bicho]\n[Bicho:Animator]\ncontroller = Roto\n"},
        // A wall moved far out: the walkable mesh is refused when the agent first needs it.
        {"Lejana",
         "[Suelo]\nscale = [10, 0.2, 10]\n[:BoxCollider]\n[Lejos]\nposition = [0, 0, 1e9]\n[:BoxCollider]\n"
         "[Monstruo]\n[:NavMeshAgent]\n"},
    });
    Write("instalado/scenes/animations/Roto.json",
          R"({"parameters": [{"name": "V", "type": "float", "default": 1e400}]})");
    struct Case {
        const char* scene;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"Juego", {"Juego.scene:4", "'Sistemas/GameManager'", "'GameManager'", "'diasMaximos'"}},
        {"Rota", {"Rota.scene:3", "'Sistemas'", "'GameManager'", "'jugador'", "Nadie"}},
        {"Ragged", {"Ragged.scene:9:", "'Casa/Baja'", "row 3 has 5 characters"}},
        {"Unknown", {"Unknown.scene:8:", "row 2, column 3 ('x')", "not in the legend"}},
        {"NoWall", {"NoWall.scene:9:", "row 3, column 3 ('D')", "on no wall"}},
        {"NoStorey", {"NoStorey.scene:8:", "row 2, column 3 ('^')", "no storey above"}},
        {"NoStairwell", {"NoStairwell.scene:8:", "row 2, column 2 ('^')", "no stairwell", "'Casa/Alta'"}},
        {"NoUtf8", {"NoUtf8.scene:3:", "'Sistemas/Caja'", "'layer'", "UTF-8"}},
        {"Anim", {"Anim.scene:3:", "'Bicho'", "'Animator'", "'controller'", "Roto.json", "1e400"}},
        {"Lejana", {"'Lejana'", "'Lejos'", "'BoxCollider'", "z = 1e+09", "1000 m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        RunResult r = Run(std::string("--frames 1 --scene ") + c.scene, "datos", bin);
        EXPECT_EQ(r.code, 3) << r.err;
        for (const std::string& part : c.named)
            EXPECT_THAT(r.err, HasSubstr(part));
    }
}

TEST_F(HeadlessTest, NamedComponentsAreSetCalledAndDumpedByName) {
    const std::string bin = PrivateInstall({
        {"Voces",
         "[Radio]\n[:AudioSource]\nplayOnAwake = false\nclip = intro\n"
         "[:AudioSource voz]\nplayOnAwake = false\nclip = intro\n"},
    });
    Write("in.jsonl",
          "{\"frame\":1,\"set\":\"Radio:AudioSource voz.volume\",\"value\":0.25}\n"
          "{\"frame\":1,\"call\":\"Radio:AudioSource voz.Play\"}\n");
    RunResult r = Run("--scene Voces --frames 3 --input in.jsonl --dump d.json", "datos", bin);
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    const json* radio = DumpObject(dump, "Radio");
    ASSERT_NE(radio, nullptr);
    const json& sources = radio->at("components");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_FALSE(sources[0].contains("name"));
    EXPECT_EQ(sources[0].at("fields").at("volume"), 1.0);
    EXPECT_EQ(sources[1].at("name"), "voz");
    EXPECT_EQ(sources[1].at("fields").at("volume"), 0.25);
    EXPECT_EQ(sources[1].at("fields").at("isPlaying"), true);
    EXPECT_EQ(sources[0].at("fields").at("isPlaying"), false);

    Write("mal.jsonl", "{\"frame\":1,\"set\":\"Radio:AudioSource eco.volume\",\"value\":0.5}\n");
    r = Run("--scene Voces --frames 3 --input mal.jsonl", "datos", bin);
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("mal.jsonl:1:"));
    EXPECT_THAT(r.err, HasSubstr("'AudioSource eco'"));
}

// An operation that takes a number gets one a float can hold, written as a number or as a text.
TEST_F(HeadlessTest, CallArgumentsAreNumbersTheOperationCanTake) {
    const std::string bin = PrivateInstall({{"Deslizador", "[Barra]\n[:UiSlider]\nmaxValue = 10\n"}});
    const std::string call = R"({"frame":1,"call":"Barra:UiSlider.SetValue","arg":)";
    Write("in.jsonl", call + "\"7.5\"}\n");
    RunResult r = Run("--scene Deslizador --frames 3 --input in.jsonl --dump d.json", "datos", bin);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(DumpFields(ReadJson("d.json"), "UiSlider").at("value"), 7.5);

    const char* bad[] = {"1e39", "-1e39", "\"nan\"", "\"inf\"", "\"1e39\"", "\"2 metros\"", "\"\""};
    for (const char* arg : bad) {
        SCOPED_TRACE(arg);
        Write("in.jsonl", R"({"frame":0,"axes":{"Horizontal":0}})"
                          "\n" +
                              call + arg + "}\n");
        r = Run("--scene Deslizador --frames 3 --input in.jsonl", "datos", bin);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_THAT(r.err, HasSubstr("in.jsonl:2"));
    }
}

TEST_F(HeadlessTest, TimeScaleZeroStopsGameTimeButNotTheFrames) {
    Write("despierto.jsonl", Despierto(""));
    ASSERT_EQ(Run("--scene Pruebas --frames " + std::to_string(kDespierto + 30) +
                  " --input despierto.jsonl --dump normal.json")
                  .code,
              0);
    Write("in.jsonl", "{\"frame\":0,\"timescale\":0}\n");
    RunResult r = Run("--scene Pruebas --frames 30 --input in.jsonl --dump parado.json");
    ASSERT_EQ(r.code, 0) << r.err;

    EXPECT_GT(DumpFields(ReadJson("normal.json"), "GameManager").at("tiempoJugado").get<double>(), 0);
    json parado = ReadJson("parado.json");
    EXPECT_EQ(parado.at("frame"), 30);
    EXPECT_EQ(DumpFields(parado, "GameManager").at("tiempoJugado").get<double>(), 0);
    EXPECT_EQ(parado.at("time").get<double>(), 0);
}

// The fastest clock a script may ask for still leaves every object somewhere in the house.
TEST_F(HeadlessTest, TheFastestTimeScaleKeepsEveryTransformFinite) {
    Write("in.jsonl", "{\"frame\":1,\"timescale\":100}\n");
    RunResult r = Run("--scene Pruebas --frames 600 --input in.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    // Held in a local: a loop over a member of the temporary would read freed memory.
    const json dump = ReadJson("d.json");
    for (const json& object : dump.at("objects")) {
        for (const char* key : {"position", "rotation"}) {
            for (const json& v : object.at(key)) {
                ASSERT_TRUE(v.is_number()) << object.at("path") << " " << key << ": " << v;
                EXPECT_GT(v.get<double>(), -1000) << object.at("path") << " " << key;
                EXPECT_LT(v.get<double>(), 1000) << object.at("path") << " " << key;
            }
        }
    }
}

TEST_F(HeadlessTest, SetMovesTheObject) {
    // Paused, so that nothing but the set moves the player.
    Write("in.jsonl",
          "{\"frame\":0,\"timescale\":0}\n"
          "{\"frame\":2,\"set\":\"Jugador:Transform.position\",\"value\":[1,2,3]}\n");
    RunResult r = Run("--scene Pruebas --frames 5 --input in.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    json dump = ReadJson("d.json");
    const json* jugador = DumpObject(dump, "Jugador");
    const json* camara = DumpObject(dump, "Jugador/Camara");
    ASSERT_TRUE(jugador && camara);
    EXPECT_EQ(jugador->at("position"), json::array({1.0, 2.0, 3.0}));
    // The camera rides 0.6 above the player's centre.
    EXPECT_NEAR(camara->at("position")[0].get<double>(), 1.0, 1e-5);
    EXPECT_NEAR(camara->at("position")[1].get<double>(), 2.6, 1e-5);
    EXPECT_NEAR(camara->at("position")[2].get<double>(), 3.0, 1e-5);
}

TEST_F(HeadlessTest, CaptureCallStopsTheTimerAndTakesTheControlsAway) {
    Write("despierto.jsonl", Despierto(""));
    const std::string antes = std::to_string(kDespierto + 5), despues = std::to_string(kDespierto + 10);
    ASSERT_EQ(Run("--scene Pruebas --frames " + antes + " --input despierto.jsonl --dump antes.json").code, 0);
    Write("in.jsonl",
          Despierto("{\"frame\":5,\"call\":\"Sistemas/GameManager:GameManager.MonstruoMeAtrapo\"}\n"));
    RunResult r = Run("--scene Pruebas --frames " + despues + " --input in.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    json dump = ReadJson("d.json");

    const json gm = DumpFields(dump, "GameManager");
    EXPECT_EQ(gm.at("cronometroActivo"), false);
    const double before = DumpFields(ReadJson("antes.json"), "GameManager").at("tiempoJugado").get<double>();
    EXPECT_GT(before, 0);
    EXPECT_EQ(gm.at("tiempoJugado").get<double>(), before) << "the timer stops at the capture";

    const json* camara = DumpObject(dump, "Jugador/Camara");
    ASSERT_NE(camara, nullptr);
    const json* look = DumpComponent(*camara, "MouseLook");
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->at("enabled"), false);
    const json* joystick = DumpObject(dump, "Interfaz/Controles/Joystick");
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(joystick->at("activeInHierarchy"), false);
}

TEST_F(HeadlessTest, TraceWritesTheWatchedObjectsEveryKFrames) {
    RunResult r =
        Run("--scene Pruebas --frames 20 --trace t.jsonl --watch Jugador --trace-every 5 --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    // The player and everything under it, as the dump lists them, and nothing else.
    std::set<std::string> expected;
    const json dump = ReadJson("d.json");
    for (const json& o : dump.at("objects")) {
        const std::string path = o.at("path").get<std::string>();
        if (path == "Jugador" || path.starts_with("Jugador/")) expected.insert(path);
    }
    ASSERT_GE(expected.size(), 3u);
    std::istringstream lines(ReadText(dir / "t.jsonl"));
    std::string line;
    std::vector<long long> frames;
    while (std::getline(lines, line)) {
        json j = json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        frames.push_back(j.at("frame").get<long long>());
        std::set<std::string> paths;
        for (const json& o : j.at("objects"))
            paths.insert(o.at("path").get<std::string>());
        EXPECT_EQ(paths, expected);
    }
    EXPECT_EQ(frames, (std::vector<long long>{5, 10, 15, 20}));
}

TEST_F(HeadlessTest, WatchTakesWholePathsOnly) {
    const std::string bin = PrivateInstall(
        {{"Rastro", "[Jugador]\n[Jugador/Camara]\n[JugadorFantasma]\n[Otro]\n[Otro/Jugador]\n[Monstruo]\n"}});
    RunResult r =
        Run("--scene Rastro --frames 2 --trace t.jsonl --watch Jugador --watch Monstruo", "datos", bin);
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(ReadText(dir / "t.jsonl"));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        const json j = json::parse(line);
        std::vector<std::string> paths;
        for (const json& o : j.at("objects"))
            paths.push_back(o.at("path").get<std::string>());
        EXPECT_EQ(paths, (std::vector<std::string>{"Jugador", "Jugador/Camara", "Monstruo"}));
    }
    EXPECT_EQ(count, 2) << "every frame by default";
}

TEST_F(HeadlessTest, PrefsAreSavedIntoTheDataFolder) {
    RunResult first =
        Run("--scene Pruebas --frames 1 --pref dificultadJuego=3 --pref brillo=0.75 --pref volumen=1.0");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_TRUE(fs::exists(dir / "datos" / "prefs.json"));
    EXPECT_FALSE(fs::exists(dir / "xdg")) << "nothing is written to the default data folder";
    EXPECT_FALSE(fs::exists(dir / "home"));

    RunResult second = Run("--scene Pruebas --frames 1 --dump d.json");
    ASSERT_EQ(second.code, 0) << second.err;
    json dump = ReadJson("d.json");
    EXPECT_EQ(DumpFields(dump, "GameManager").at("diasMaximos"), 1) << "the saved difficulty";
    const json& prefs = dump.at("prefs");
    ASSERT_TRUE(prefs.contains("dificultadJuego"));
    EXPECT_TRUE(prefs.at("dificultadJuego").is_number_integer());
    EXPECT_EQ(prefs.at("dificultadJuego"), 3);
    ASSERT_TRUE(prefs.contains("brillo"));
    EXPECT_TRUE(prefs.at("brillo").is_number_float());
    EXPECT_FLOAT_EQ(prefs.at("brillo").get<float>(), 0.75f);
    ASSERT_TRUE(prefs.contains("volumen"));
    EXPECT_TRUE(prefs.at("volumen").is_number_float()) << "a decimal point makes a float, even for 1.0";
    EXPECT_FLOAT_EQ(prefs.at("volumen").get<float>(), 1.0f);
}

TEST_F(HeadlessTest, StatsPrintsOneJsonLine) {
    RunResult r = Run("--scene Pruebas --frames 12 --stats");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "exactly one line: " << r.out;
    json stats = json::parse(r.out, nullptr, false);
    ASSERT_FALSE(stats.is_discarded()) << r.out;
    EXPECT_EQ(stats.at("frames"), 12);
    const json& sim = stats.at("simulation_ms");
    for (const char* key : {"p50", "p90", "p99", "max"})
        EXPECT_TRUE(sim.at(key).is_number()) << key;
    EXPECT_LE(sim.at("p50").get<double>(), sim.at("p90").get<double>());
    EXPECT_LE(sim.at("p90").get<double>(), sim.at("p99").get<double>());
    EXPECT_LE(sim.at("p99").get<double>(), sim.at("max").get<double>());
    EXPECT_GT(stats.at("peak_rss_kib").get<double>(), 0);
}

}  // namespace

namespace {

TEST_F(HeadlessTest, WalkingScriptMovesThePlayerAsTheSmoothingAndSpeedPredict) {
    // The walk starts once the player is up: the 300 frames of walking come after kDespierto.
    Write("walk.jsonl", Despierto(ReadText(fs::path(DESVELO_SOURCE_DIR) / "tests/data/walk.jsonl")));
    RunResult r = Run("--scene Pruebas --input walk.jsonl --frames " + std::to_string(kDespierto + 300) +
                      " --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    const json* jugador = DumpObject(dump, "Jugador");
    ASSERT_TRUE(jugador);
    // Smoothed input 1 - (5/6)^n after n frames, at 5 m/s, one frame of 1/60 s each.
    double predicted = 0, smoothed = 0;
    for (int n = 0; n < 300; ++n) {
        smoothed += (1 - smoothed) / 6;
        predicted += smoothed * 5 / 60;
    }
    const double startZ = -8;
    EXPECT_NEAR(jugador->at("position")[2].get<double>() - startZ, predicted, 0.03);
    EXPECT_NEAR(jugador->at("position")[0].get<double>(), 0, 0.01) << "straight through the doorway";
    EXPECT_NEAR(jugador->at("position")[1].get<double>(), 1.02, 0.03);
}

}  // namespace

namespace {

TEST_F(HeadlessTest, MonsterPatrolsEveryWaypointOfTheTestLevelForTenMinutes) {
    // The player stands still where it starts; the test switch keeps the monster from noticing it.
    Write("in.jsonl", "{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n");
    RunResult r =
        Run("--scene Pruebas --seed 3 --frames 36000 --input in.jsonl --trace t.jsonl --watch Monstruo "
            "--trace-every 30");
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream trace(dir / "t.jsonl");
    std::set<int> paused;
    int lines = 0;
    for (std::string line; std::getline(trace, line); ++lines) {
        const json record = json::parse(line);
        for (const json& object : record.at("objects")) {
            if (object.at("path") != "Monstruo") continue;
            for (const json& c : object.at("components"))
                if (c.at("type") == "PatrullaMonstruo" && c.at("fields").at("estadoActual") == "Pausado")
                    paused.insert(c.at("fields").at("puntoActual").get<int>());
        }
    }
    EXPECT_EQ(lines, 1200);
    EXPECT_EQ(paused, (std::set<int>{0, 1, 2, 3, 4})) << "every waypoint reached, none skipped forever";
}

}  // namespace

// Walking up to the key on the partition and pressing the hand button (E on a keyboard) puts it in
// the backpack and in the hand. The key's group is held to the nail on the partition, before the
// placement runs at the first frame.
TEST_F(HeadlessTest, PressingTheHandAtAnItemPutsItInTheBackpackAndTheHand) {
    Write("pick.jsonl",
          "{\"frame\":0,\"set\":\"Sistemas/Azar/LlaveOro:GrupoAparicion.puntosPosibles\","
          "\"value\":[\"Apariciones/Clavo\"]}\n" +
          Despierto("{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n"
                    "{\"frame\":1,\"set\":\"Jugador:Transform.position\",\"value\":[-2,1.02,-1.5]}\n"
                    "{\"frame\":2,\"axes\":{\"Horizontal\":0,\"Vertical\":1}}\n"
                    "{\"frame\":50,\"axes\":{\"Horizontal\":0,\"Vertical\":0}}\n"
                    "{\"frame\":100,\"key\":\"E\"}\n"));
    RunResult r = Run("--scene Pruebas --frames " + std::to_string(kDespierto + 110) +
                      " --seed 2 --input pick.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    json dump = ReadJson("d.json");
    const json* mochila = DumpComponentAnywhere(dump, "MenuMochila");
    ASSERT_NE(mochila, nullptr);
    EXPECT_EQ(mochila->at("fields").at("inventario"), json::array({"Jugador/Camara/Mano/LlaveOro"}));
    EXPECT_EQ(mochila->at("fields").at("itemSeleccionado"), "Jugador/Camara/Mano/LlaveOro");
    EXPECT_EQ(DumpObject(dump, "Apariciones/Clavo/LlaveOro"), nullptr) << "the key left its nail";
    const json* soltar = DumpObject(dump, "Interfaz/Controles/BotonSoltar");
    ASSERT_NE(soltar, nullptr);
    EXPECT_TRUE(soltar->at("active").get<bool>()) << "something is held, so it can be dropped";
}

namespace {

// The fields of the component of `type` on the object at `path` in one trace record (or dump); empty
// when the object is gone.
json FieldsAt(const json& record, const std::string& path, const std::string& type) {
    const json* object = DumpObject(record, path);
    if (!object) return json::object();
    const json* c = DumpComponent(*object, type);
    return c ? c->at("fields") : json::object();
}

}  // namespace

// The monster told to look away; the golden key taken from behind the partition, then up the hall to
// the padlocked door, looking down at the padlock and pressing the hand twice (padlock, then door).
const char* const kLlaveYCandado =
    "{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n"
    "{\"frame\":1,\"set\":\"Jugador:Transform.position\",\"value\":[-2,1.02,-1.5]}\n"
    "{\"frame\":2,\"axes\":{\"Horizontal\":0,\"Vertical\":1}}\n"
    "{\"frame\":50,\"axes\":{\"Horizontal\":0,\"Vertical\":0}}\n"
    "{\"frame\":100,\"key\":\"E\"}\n"
    // Past the partition, in line with the padlock, and on up the hall.
    "{\"frame\":110,\"set\":\"Jugador:Transform.position\",\"value\":[-2.54,1.02,31]}\n"
    "{\"frame\":111,\"axes\":{\"Horizontal\":0,\"Vertical\":1}}\n"
    "{\"frame\":260,\"axes\":{\"Horizontal\":0,\"Vertical\":0}}\n"
    "{\"frame\":270,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":36}\n"
    "{\"frame\":300,\"key\":\"E\"}\n"
    "{\"frame\":360,\"key\":\"E\"}\n";

// With the golden key from the partition in the hand, the player walks up the hall to the padlocked
// door (which stops it), looks down at the padlock and presses the hand: the padlock opens and is gone
// once its sound has played, and the next press opens the door, which lets the monster patrol the
// room behind it.
TEST_F(HeadlessTest, AKeyInTheHandOpensThePadlockedDoorThroughTheHandButton) {
    Write("candado.jsonl",
          headless::ObjetosEnSuSitio() + Despierto(
          std::string(kLlaveYCandado)));
    const std::string hoja = "Nivel/Planta/PuertaCandado/Puerta/Hoja";
    const std::string candado = "Nivel/Planta/PuertaCandado/Candado";
    RunResult r =
        Run("--scene Pruebas --frames " + std::to_string(kDespierto + 400) +
            " --seed 2 --input candado.jsonl --dump d.json --trace t.jsonl "
            "--watch Nivel/Planta/PuertaCandado --watch Jugador --trace-every 10");
    ASSERT_EQ(r.code, 0) << r.err;

    std::map<long long, json> rastro;
    std::istringstream lines(ReadText(dir / "t.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        json record = json::parse(line);
        // Frames counted from when the player is up.
        const long long frame = record.at("frame").get<long long>() - kDespierto;
        rastro[frame] = std::move(record);
    }
    ASSERT_TRUE(rastro.count(290) && rastro.count(310) && rastro.count(350) && rastro.count(400));
    const double z = DumpObject(rastro.at(290), "Jugador")->at("position")[2].get<double>();
    EXPECT_GT(z, 35) << "walked up to the door";
    EXPECT_LT(z, 35.6) << "and was stopped by it";
    EXPECT_EQ(FieldsAt(rastro.at(290), hoja, "Puerta").at("estaAbierta"), false);
    EXPECT_EQ(FieldsAt(rastro.at(310), candado, "Candado").at("yaAbierto"), true) << "the key opened it";
    EXPECT_EQ(FieldsAt(rastro.at(310), hoja, "Puerta").at("estaAbierta"), false);
    EXPECT_EQ(DumpObject(rastro.at(350), candado), nullptr) << "gone once its sound has played";
    EXPECT_EQ(FieldsAt(rastro.at(350), hoja, "Puerta").at("estaAbierta"), false);

    const json dump = ReadJson("d.json");
    const json puerta = FieldsAt(dump, hoja, "Puerta");
    EXPECT_EQ(puerta.at("estaAbierta"), true) << "the press after it opened the door";
    EXPECT_EQ(puerta.at("yaAgrego"), true);
    EXPECT_EQ(DumpFields(dump, "MenuMochila").at("inventario"), json::array()) << "the key is used up";
    const json puntos = DumpFields(dump, "PatrullaMonstruo").at("puntosDePatrulla");
    ASSERT_FALSE(puntos.empty());
    EXPECT_EQ(puntos.back(), "Nivel/Puntos/Lavadero") << "the monster now patrols the room behind it";
}

// The test level's whole way out, pressed through the hand button in order: key and padlock, fuse and
// fuse box, the garage door refusing before the card, card and reader, the garage door, axe and boards,
// and the exit. Between the steps the player is carried to where each thing lies, facing it.
TEST_F(HeadlessTest, TheTestLevelIsEscapedLockByLockThroughTheHandButton) {
    Write("escape.jsonl",
          headless::ObjetosEnSuSitio() + Despierto(
          // The golden key, then up the hall to the padlock and the door.
          std::string(kLlaveYCandado) +
          // The fuse from the hall's floor into the box on the utility room's west wall.
          "{\"frame\":400,\"set\":\"Jugador:Transform.position\",\"value\":[1.6,1.02,-3.2]}\n"
          "{\"frame\":400,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":53}\n"
          "{\"frame\":440,\"key\":\"E\"}\n"
          "{\"frame\":450,\"set\":\"Jugador:Transform.position\",\"value\":[-5.0,1.02,39.5]}\n"
          "{\"frame\":450,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":0}\n"
          "{\"frame\":450,\"set\":\"Jugador/Camara:MouseLook.rotObjetivoCuerpo\",\"value\":[0,-90,0]}\n"
          "{\"frame\":500,\"key\":\"E\"}\n"
          // The garage door, before the card.
          "{\"frame\":570,\"set\":\"Jugador:Transform.position\",\"value\":[-1.6,1.02,39]}\n"
          "{\"frame\":570,\"set\":\"Jugador/Camara:MouseLook.rotObjetivoCuerpo\",\"value\":[0,90,0]}\n"
          "{\"frame\":590,\"key\":\"E\"}\n"
          // The card from the hall into the reader beside the garage door, and the door.
          "{\"frame\":600,\"set\":\"Jugador:Transform.position\",\"value\":[-1.2,1.02,-0.2]}\n"
          "{\"frame\":600,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":52}\n"
          "{\"frame\":600,\"set\":\"Jugador/Camara:MouseLook.rotObjetivoCuerpo\",\"value\":[0,0,0]}\n"
          "{\"frame\":650,\"key\":\"E\"}\n"
          "{\"frame\":660,\"set\":\"Jugador:Transform.position\",\"value\":[-1.6,1.02,38.18]}\n"
          "{\"frame\":660,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":17}\n"
          "{\"frame\":660,\"set\":\"Jugador/Camara:MouseLook.rotObjetivoCuerpo\",\"value\":[0,90,0]}\n"
          "{\"frame\":710,\"key\":\"E\"}\n"
          "{\"frame\":760,\"set\":\"Jugador:Transform.position\",\"value\":[-1.6,1.02,39]}\n"
          "{\"frame\":760,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":0}\n"
          "{\"frame\":800,\"key\":\"E\"}\n"
          // The axe, the boards across the way out, and the door.
          "{\"frame\":850,\"set\":\"Jugador:Transform.position\",\"value\":[-4.6,1.02,-3.2]}\n"
          "{\"frame\":850,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":53}\n"
          "{\"frame\":850,\"set\":\"Jugador/Camara:MouseLook.rotObjetivoCuerpo\",\"value\":[0,0,0]}\n"
          "{\"frame\":900,\"key\":\"E\"}\n"
          "{\"frame\":910,\"set\":\"Jugador:Transform.position\",\"value\":[3,1.02,40.8]}\n"
          "{\"frame\":910,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":0}\n"
          "{\"frame\":950,\"key\":\"E\"}\n"
          "{\"frame\":1100,\"key\":\"E\"}\n"));
    RunResult r =
        Run("--scene Pruebas --frames " + std::to_string(kDespierto + 1110) +
            " --seed 4 --pref idiomaJuego=0 --input escape.jsonl --dump d.json "
            "--trace t.jsonl "
            "--watch Sistemas/GameManager --watch Nivel/Planta --watch Interfaz/Mensaje --trace-every 10");
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<long long, json> rastro;
    std::istringstream lines(ReadText(dir / "t.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        json record = json::parse(line);
        const long long frame = record.at("frame").get<long long>() - kDespierto;
        rastro[frame] = std::move(record);
    }
    auto partida = [&](long long frame) {
        return FieldsAt(rastro.at(frame), "Sistemas/GameManager", "GameManager");
    };
    auto abierta = [&](long long frame, const std::string& puerta) {
        return FieldsAt(rastro.at(frame), "Nivel/Planta/" + puerta + "/Puerta/Hoja", "Puerta")
            .at("estaAbierta");
    };
    struct Paso {
        long long frame;
        const char* que;
        bool luz, tarjeta, candado, garaje, salida, enJuego;
    };
    const Paso pasos[] = {
        {290, "the key in the hand at the padlocked door", false, false, false, false, false, true},
        {400, "the utility room open", false, false, true, false, false, true},
        {510, "the fuse placed, the power still to come", false, false, true, false, false, true},
        {600, "the power on, the garage still locked", true, false, true, false, false, true},
        {750, "the card accepted", true, true, true, false, false, true},
        {850, "the garage open", true, true, true, true, false, true},
        {1090, "the boards gone", true, true, true, true, false, true},
        {1110, "out", true, true, true, true, true, false},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.que);
        ASSERT_TRUE(rastro.count(p.frame));
        EXPECT_EQ(partida(p.frame).at("hayElectricidad"), p.luz);
        EXPECT_EQ(partida(p.frame).at("cerraduraElectronicaDesactivada"), p.tarjeta);
        EXPECT_EQ(partida(p.frame).at("cronometroActivo"), p.enJuego);
        EXPECT_EQ(abierta(p.frame, "PuertaCandado"), p.candado);
        EXPECT_EQ(abierta(p.frame, "PuertaTarjeta"), p.garaje);
        EXPECT_EQ(abierta(p.frame, "PuertaSalida"), p.salida);
    }
    const json mensaje = FieldsAt(rastro.at(600), "Interfaz/Mensaje", "UiText");
    EXPECT_EQ(mensaje.at("text"), "La puerta tiene una cerradura electrónica.");
}

// The way out: with the axe in the hand the player breaks the boards across the garage's door to the
// yard; a press on the door before they are gone does nothing, the one after them ends the run.
TEST_F(HeadlessTest, TheExitDoorOnceItsBoardsAreGoneEndsTheRun) {
    Write("salida.jsonl",
          headless::ObjetosEnSuSitio() + Despierto(
          "{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n"
          "{\"frame\":1,\"set\":\"Jugador:Transform.position\",\"value\":[-4.6,1.02,-3.2]}\n"
          "{\"frame\":1,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":53}\n"
          "{\"frame\":40,\"key\":\"E\"}\n"
          "{\"frame\":50,\"set\":\"Jugador:Transform.position\",\"value\":[3,1.02,40.8]}\n"
          "{\"frame\":50,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":0}\n"
          "{\"frame\":80,\"call\":\"Nivel/Planta/PuertaSalida/Puerta/Hoja:Puerta.Interactuar\"}\n"
          "{\"frame\":90,\"key\":\"E\"}\n"
          "{\"frame\":100,\"call\":\"Nivel/Planta/PuertaSalida/Puerta/Hoja:Puerta.Interactuar\"}\n"
          "{\"frame\":260,\"key\":\"E\"}\n"));
    RunResult r =
        Run("--scene Pruebas --frames " + std::to_string(kDespierto + 270) +
            " --seed 2 --input salida.jsonl --dump d.json --trace t.jsonl "
            "--watch Sistemas/GameManager --watch Nivel/Planta/PuertaSalida --trace-every 10");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string hoja = "Nivel/Planta/PuertaSalida/Puerta/Hoja";
    std::istringstream lines(ReadText(dir / "t.jsonl"));
    long long ultimoEnJuego = -1;
    for (std::string line; std::getline(lines, line);) {
        const json record = json::parse(line);
        // Frames counted from when the player is up; the start before it is not the door's business.
        const long long frame = record.at("frame").get<long long>() - kDespierto;
        if (frame < 0) continue;
        if (frame < 260) {
            SCOPED_TRACE(frame);
            EXPECT_EQ(FieldsAt(record, "Sistemas/GameManager", "GameManager").at("cronometroActivo"), true);
            EXPECT_EQ(FieldsAt(record, hoja, "Puerta").at("estaAbierta"), false) << "held by the boards";
            ultimoEnJuego = frame;
        }
        if (frame == 100) {
            EXPECT_EQ(FieldsAt(record, "Nivel/Planta/PuertaSalida/Tablones", "Barricada").at("yaDestruida"),
                      true);
        }
    }
    EXPECT_EQ(ultimoEnJuego, 250);

    const json dump = ReadJson("d.json");
    EXPECT_EQ(DumpFields(dump, "GameManager").at("cronometroActivo"), false)
        << "the escape stopped the clock";
    const json puerta = FieldsAt(dump, hoja, "Puerta");
    EXPECT_EQ(puerta.at("escapeAvisado"), true);
    EXPECT_EQ(puerta.at("estaAbierta"), true);
    EXPECT_EQ(DumpObject(dump, "Nivel/Planta/PuertaSalida/Tablones"), nullptr);
    EXPECT_EQ(DumpFields(dump, "MenuMochila").at("itemSeleccionado"), "Jugador/Camara/Mano/Hacha")
        << "the axe is still in the hand";
}

namespace {

// The player's record in a trace line: the capsule's height, the crouch flag, the camera's height in
// the world and the picture on the crouch button.
struct Postura {
    double altura = 0, camaraY = 0;
    bool agachado = false;
    std::string icono;
};

std::map<long long, Postura> PosturasDelRastro(const std::string& text) {
    std::map<long long, Postura> posturas;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const json record = json::parse(line);
        Postura& p = posturas[record.at("frame").get<long long>()];
        if (const json* jugador = DumpObject(record, "Jugador")) {
            p.altura =
                DumpComponent(*jugador, "CharacterController")->at("fields").at("height").get<double>();
            p.agachado =
                DumpComponent(*jugador, "JugadorMovimiento")->at("fields").at("estaAgachado").get<bool>();
        }
        if (const json* camara = DumpObject(record, "Jugador/Camara"))
            p.camaraY = camara->at("position")[1].get<double>();
        if (const json* boton = DumpObject(record, "Interfaz/Controles/BotonAgacharse"))
            p.icono = DumpComponent(*boton, "UiImage")->at("fields").at("picture").get<std::string>();
    }
    return posturas;
}

// C crouches and left Ctrl stands up again, as the crouch button would; both keys in one frame are one
// press. Crouched, the capsule is 1.2 m tall and the eyes 0.4 m lower; the button shows what a press
// would do next.
TEST_F(HeadlessTest, TheCrouchKeysCrouchAndStandThePlayerThroughTheCrouchButton) {
    Write("agacharse.jsonl",
          Despierto("{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n"
                    "{\"frame\":30,\"key\":\"C\"}\n"
                    "{\"frame\":150,\"key\":\"LeftCtrl\"}\n"
                    "{\"frame\":270,\"key\":\"C\"}\n"
                    "{\"frame\":270,\"key\":\"LeftCtrl\"}\n"));
    RunResult r = Run("--scene Pruebas --frames " + std::to_string(kDespierto + 390) +
                      " --input agacharse.jsonl --trace t.jsonl --watch Jugador "
                      "--watch Interfaz/Controles/BotonAgacharse --trace-every 30");
    ASSERT_EQ(r.code, 0) << r.err;
    // The trace's frames, counted from the moment the player is up.
    std::map<long long, Postura> posturas;
    for (const auto& [frame, postura] : PosturasDelRastro(ReadText(dir / "t.jsonl")))
        posturas[frame - kDespierto] = postura;
    ASSERT_TRUE(posturas.count(30) && posturas.count(120) && posturas.count(240) && posturas.count(390));
    const Postura& depie = posturas.at(30);
    ASSERT_FALSE(depie.agachado);
    ASSERT_NEAR(depie.altura, 2.0, 1e-3);
    EXPECT_EQ(depie.icono, "ui_agachar");

    struct Case {
        long long frame;
        const char* after;
        bool agachado;
        double altura;
        const char* icono;
    };
    const Case cases[] = {
        {120, "C", true, 1.2, "ui_levantarse"},
        {240, "left Ctrl", false, 2.0, "ui_agachar"},
        {390, "C and left Ctrl together", true, 1.2, "ui_levantarse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        const Postura& p = posturas.at(c.frame);
        EXPECT_EQ(p.agachado, c.agachado);
        EXPECT_NEAR(p.altura, c.altura, 0.01);
        EXPECT_NEAR(p.camaraY, depie.camaraY - (2.0 - c.altura) / 2, 0.03) << "the eyes follow the capsule";
        EXPECT_EQ(p.icono, c.icono);
    }
}

// Every item says what it is the first time it is picked up, in the player's language.
TEST_F(HeadlessTest, PickingUpAnItemShowsItsLineOnTheMessageStrip) {
    // Standing over the axe on the floor, looking down at it: its group is held to the point at
    // (-4.6, -2) before the placement runs.
    Write("hacha.jsonl",
          "{\"frame\":0,\"set\":\"Sistemas/Azar/Hacha:GrupoAparicion.puntosPosibles\","
          "\"value\":[\"Apariciones/S4\"]}\n" +
          Despierto("{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n"
                    "{\"frame\":1,\"set\":\"Jugador:Transform.position\",\"value\":[-4.6,1.02,-3.2]}\n"
                    "{\"frame\":1,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":53}\n"
                    "{\"frame\":40,\"key\":\"E\"}\n"));
    struct Case {
        int idioma;
        const char* linea;
    };
    const Case cases[] = {{0, "Un hacha."}, {1, "An axe."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linea);
        const std::string data = "datos" + std::to_string(c.idioma);
        RunResult r =
            Run("--scene Pruebas --frames " + std::to_string(kDespierto + 70) +
                    " --input hacha.jsonl --dump d.json --pref idiomaJuego=" + std::to_string(c.idioma),
                data);
        ASSERT_EQ(r.code, 0) << r.err;
        const json dump = ReadJson("d.json");
        const json* mochila = DumpComponentAnywhere(dump, "MenuMochila");
        ASSERT_NE(mochila, nullptr);
        ASSERT_EQ(mochila->at("fields").at("inventario"), json::array({"Jugador/Camara/Mano/Hacha"}));
        const json* linea = DumpObject(dump, "Interfaz/Mensaje");
        ASSERT_NE(linea, nullptr);
        const json& texto = DumpComponent(*linea, "UiText")->at("fields");
        EXPECT_THAT(texto.at("text").get<std::string>(), HasSubstr(c.linea));
        EXPECT_GT(texto.at("color")[3].get<double>(), 0.9) << "half a second in, the line is fully shown";
    }
}

// The words scrawled on the partition are read in the player's language, and follow a change of it.
TEST_F(HeadlessTest, TheWallTextIsWrittenInThePlayersLanguage) {
    Write("idioma.jsonl",
          "{\"frame\":10,\"call\":\"Idiomas:ManejadorIdiomas.CambiarIdioma\",\"arg\":\"1\"}\n");
    struct Case {
        const char* what;
        std::string args;
        const char* palabra;
    };
    const Case cases[] = {
        {"Spanish", "--pref idiomaJuego=0", "ESCONDAS"},
        {"English", "--pref idiomaJuego=1", "HIDE"},
        {"Spanish, then English", "--pref idiomaJuego=0 --input idioma.jsonl", "HIDE"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = Run("--scene Pruebas --frames 20 --dump d.json " + c.args, "datos" + std::to_string(n++));
        ASSERT_EQ(r.code, 0) << r.err;
        const json dump = ReadJson("d.json");
        const json* pintada = DumpObject(dump, "Nivel/Tabique/Pintada");
        ASSERT_NE(pintada, nullptr);
        const std::string texto =
            DumpComponent(*pintada, "TextMesh")->at("fields").at("text").get<std::string>();
        EXPECT_THAT(texto, HasSubstr(c.palabra));
        EXPECT_EQ(texto.find("MISSING"), std::string::npos) << texto;
    }
}

}  // namespace
