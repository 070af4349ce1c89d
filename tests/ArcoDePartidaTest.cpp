// A run's whole arc in the game scene, through the command line: the days lost one capture at a time
// to the game over and the way back to the menu; the next day's wake-up of a player caught crouched,
// turned and looking up; and the escape on extreme difficulty with the achievements it grants.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessSupport.h"
#include "TestSupport.h"

using nlohmann::json;
using testsupport::DumpComponent;
using testsupport::DumpObject;

namespace {

using headless::HeadlessTest;
using headless::ReadText;
using headless::RunResult;

// The monster's patrol made the bed alone, so that every day it walks from its restart point (far
// down the hall) to the player lying there. Its reach stays the scene's: a new day's reset leaves the
// agent stopping 2 m short, and the chase must still close in to catch a player standing still.
constexpr const char* kMonstruoALaCama =
    R"({"frame":0,"set":"Monstruo:PatrullaMonstruo.puntosDePatrulla","value":["Nivel/Cama"]})"
    "\n";

const json& Campos(const json& objeto, const char* tipo) {
    const json* c = DumpComponent(objeto, tipo);
    EXPECT_NE(c, nullptr) << tipo << " on " << objeto.at("path");
    static const json vacio = json::object();
    return c ? c->at("fields") : vacio;
}
bool Activo(const json& objeto, const char* tipo) {
    const json* c = DumpComponent(objeto, tipo);
    return c && c->at("enabled").get<bool>();
}

std::vector<json> Lineas(const std::string& texto) {
    std::vector<json> lineas;
    std::istringstream in(texto);
    for (std::string linea; std::getline(in, linea);)
        lineas.push_back(json::parse(linea));
    return lineas;
}

// On normal difficulty (4 days) an idle player whom the monster keeps finding is caught four times; the
// fourth capture is the game over, which counts the lost run and goes back to the menu by itself,
// leaving the game scene's objects behind. No title for a fifth day is ever shown.
TEST_F(HeadlessTest, AnIdlePlayerCaughtFourTimesOnNormalLosesTheRunAndIsBackInTheMenu) {
    Write("quieto.jsonl", kMonstruoALaCama);
    RunResult r = Run(
        "--scene Pruebas --seed 1 --frames 11000 --pref dificultadJuego=1 --pref TotalMuertesJugador=7 "
        "--input quieto.jsonl --trace t.jsonl --watch Sistemas/GameManager --watch Interfaz/PantallaNegra "
        "--watch Interfaz/PantallaGameOver --trace-every 10 --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;

    std::vector<int> dias;
    std::set<std::string> titulos;
    bool gameOverVisto = false;
    std::optional<long long> finDelJuego;
    for (const json& linea : Lineas(ReadText(dir / "t.jsonl"))) {
        const json* gm = DumpObject(linea, "Sistemas/GameManager");
        if (!gm) {
            if (!finDelJuego) finDelJuego = linea.at("frame").get<long long>();
            continue;
        }
        const int dia = Campos(*gm, "GameManager").at("diaActual").get<int>();
        if (dias.empty() || dias.back() != dia) dias.push_back(dia);
        if (const json* texto = DumpObject(linea, "Interfaz/PantallaNegra/TextoDia");
            texto && texto->at("active"))
            titulos.insert(Campos(*texto, "UiText").at("text").get<std::string>());
        if (const json* fin = DumpObject(linea, "Interfaz/PantallaGameOver"); fin && fin->at("active"))
            gameOverVisto = true;
    }
    EXPECT_EQ(dias, (std::vector<int>{1, 2, 3, 4, 5})) << "four captures, each a day";
    EXPECT_EQ(titulos, (std::set<std::string>{"Día 1", "Día 2", "Día 3", "Día 4"}));
    EXPECT_TRUE(gameOverVisto);
    ASSERT_TRUE(finDelJuego) << "the game scene never went";

    const json dump = ReadJson("d.json");
    EXPECT_EQ(dump.at("scene"), "Menu_Principal");
    EXPECT_EQ(dump.at("prefs").at("TotalMuertesJugador"), 8) << "one lost run more";
    for (const char* delJuego : {"Jugador", "Monstruo", "Sistemas/GameManager", "Interfaz"})
        EXPECT_EQ(DumpObject(dump, delJuego), nullptr) << delJuego << " was left behind";
    EXPECT_NE(DumpObject(dump, "Logros"), nullptr) << "the achievements manager lives on";
    EXPECT_NE(DumpObject(dump, "Idiomas"), nullptr);
    // The whole menu, on its main panel, and only one of each manager.
    const json* principal = DumpObject(dump, "Menu/Principal");
    ASSERT_NE(principal, nullptr);
    EXPECT_TRUE(principal->at("active").get<bool>());
    int idiomas = 0;
    for (const json& o : dump.at("objects"))
        idiomas += DumpComponent(o, "ManejadorIdiomas") != nullptr;
    EXPECT_EQ(idiomas, 1);
}

// A player caught crouched, turned 60° away from the bed and looking 60° up, with a finger on the
// joystick, wakes the next day standing in bed, facing the bed's heading, the view level, the joystick
// released and every control back.
TEST_F(HeadlessTest, ACaughtPlayerWakesTheNextDayStandingInBedFacingItsHeadingWithTheViewLevel) {
    std::string guion = kMonstruoALaCama;
    guion += R"({"frame":1100,"call":"Jugador:JugadorMovimiento.ToggleCrouch"})"
             "\n";
    for (int f = 1110; f < 1115; ++f)  // a drag on the right half: 12° to the right a frame
        guion += R"({"frame":)" + std::to_string(f) +
                 R"(,"touch":{"finger":1,"phase":"moved","x":1000,"y":300,"dx":40,"dy":0}})"
                 "\n";
    for (int f = 1120; f < 1124; ++f)  // and up, 15° a frame
        guion += R"({"frame":)" + std::to_string(f) +
                 R"(,"touch":{"finger":1,"phase":"moved","x":1000,"y":300,"dx":0,"dy":50}})"
                 "\n";
    guion += R"({"frame":1200,"touch":{"finger":0,"phase":"began","x":200,"y":200}})"
             "\n"
             R"({"frame":1201,"touch":{"finger":0,"phase":"moved","x":200,"y":280,"dx":0,"dy":80}})"
             "\n";
    Write("atrapado.jsonl", guion);
    RunResult r =
        Run("--scene Pruebas --seed 1 --frames 3600 --input atrapado.jsonl --trace t.jsonl --watch "
            "Sistemas/GameManager "
            "--watch Jugador --watch Interfaz/Controles --trace-every 10");
    ASSERT_EQ(r.code, 0) << r.err;

    std::optional<json> antes, despierto, despues;
    for (const json& linea : Lineas(ReadText(dir / "t.jsonl"))) {
        const json* gm = DumpObject(linea, "Sistemas/GameManager");
        const json* jugador = DumpObject(linea, "Jugador");
        const json* camara = DumpObject(linea, "Jugador/Camara");
        const json* joystick = DumpObject(linea, "Interfaz/Controles/Joystick");
        if (!gm || !jugador || !camara || !joystick) continue;  // the camera is on the monster's face
        const int dia = Campos(*gm, "GameManager").at("diaActual").get<int>();
        const bool control = Activo(*camara, "MouseLook") && Activo(*jugador, "JugadorMovimiento") &&
                             joystick->at("activeInHierarchy").get<bool>();
        if (dia == 1 && control && Campos(*jugador, "JugadorMovimiento").at("estaAgachado").get<bool>())
            antes = linea;
        if (dia == 2 && control && !despierto)
            despierto = linea;
        else if (despierto && !despues &&
                 linea.at("frame").get<long long>() >= despierto->at("frame").get<long long>() + 60)
            despues = linea;
    }
    ASSERT_TRUE(antes) << "never crouched with the controls on day 1";
    ASSERT_TRUE(despierto) << "never up on day 2";
    ASSERT_TRUE(despues);

    // How the capture found the player.
    {
        const json& jugador = *DumpObject(*antes, "Jugador");
        EXPECT_NEAR(jugador.at("rotation")[1].get<double>(), 60, 1);
        EXPECT_NEAR(Campos(*DumpObject(*antes, "Jugador/Camara"), "MouseLook").at("rotacionX").get<double>(),
                    -60, 1);
        EXPECT_NEAR(Campos(jugador, "CharacterController").at("height").get<double>(), 1.2, 0.01);
        EXPECT_GT(Campos(*DumpObject(*antes, "Interfaz/Controles/Joystick/Marco"), "VirtualJoystick")
                      .at("vertical")
                      .get<double>(),
                  0.5);
    }
    // How the next day finds the player, as control comes back and a second later.
    for (const json* linea : {&*despierto, &*despues}) {
        SCOPED_TRACE("frame " + std::to_string(linea->at("frame").get<long long>()));
        const json& jugador = *DumpObject(*linea, "Jugador");
        const json& camara = *DumpObject(*linea, "Jugador/Camara");
        EXPECT_NEAR(jugador.at("position")[0].get<double>(), 0, 0.01) << "in bed";
        EXPECT_NEAR(jugador.at("position")[2].get<double>(), -8, 0.01);
        EXPECT_NEAR(jugador.at("position")[1].get<double>(), 1.02, 0.03) << "standing";
        EXPECT_FALSE(Campos(jugador, "JugadorMovimiento").at("estaAgachado").get<bool>());
        EXPECT_NEAR(Campos(jugador, "CharacterController").at("height").get<double>(), 2.0, 1e-3);
        EXPECT_TRUE(Activo(jugador, "CharacterController"));
        for (int eje = 0; eje < 3; ++eje) {
            EXPECT_NEAR(jugador.at("rotation")[eje].get<double>(), 0, 0.05)
                << "the bed's heading, axis " << eje;
            EXPECT_NEAR(camara.at("rotation")[eje].get<double>(), 0, 0.05) << "the view level, axis " << eje;
        }
        EXPECT_EQ(Campos(camara, "MouseLook").at("rotacionX").get<double>(), 0);
        const json& joystick =
            Campos(*DumpObject(*linea, "Interfaz/Controles/Joystick/Marco"), "VirtualJoystick");
        EXPECT_EQ(joystick.at("horizontal").get<double>(), 0);
        EXPECT_EQ(joystick.at("vertical").get<double>(), 0);
        EXPECT_EQ(joystick.at("handlePosition"), json::array({0.0, 0.0}));
        EXPECT_TRUE(Activo(camara, "MouseLook"));
        EXPECT_TRUE(Activo(jugador, "JugadorMovimiento"));
        EXPECT_TRUE(
            DumpObject(*linea, "Interfaz/Controles/Joystick")->at("activeInHierarchy").get<bool>());
        EXPECT_TRUE(
            Campos(*DumpObject(*linea, "Sistemas/GameManager"), "GameManager").at("cronometroActivo"));
    }
}

// On extreme difficulty the escape on day 1, well under half an hour in, grants the any-difficulty,
// extreme, fast and never-caught achievements, and not the hard one; the victory screen shows the time.
TEST_F(HeadlessTest, EscapingOnExtremeOnDayOneGrantsItsFourAchievements) {
    // The monster looks away; the door is opened (called) once the player is surely up, and a second
    // time, which the run ignores.
    Write("escape.jsonl", R"({"frame":0,"set":"Monstruo:PatrullaMonstruo.ignorarJugador","value":true})"
                          "\n"
                          R"({"frame":1200,"call":"Sistemas/GameManager:GameManager.JugadorEscapo"})"
                          "\n"
                          R"({"frame":1300,"call":"Sistemas/GameManager:GameManager.JugadorEscapo"})"
                          "\n");
    RunResult r = Run(
        "--scene Pruebas --seed 4 --frames 1800 --pref dificultadJuego=3 --input escape.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    const json& prefs = dump.at("prefs");
    for (const char* logro : {"Logro_Cualquiera", "Logro_Extremo", "Logro_Speedrun", "Logro_SinMorir"}) {
        ASSERT_TRUE(prefs.contains(logro)) << logro;
        EXPECT_EQ(prefs.at(logro), 1) << logro;
    }
    for (const char* logro : {"Logro_Dificil", "Logro_Muertes25", "Logro_Muertes50", "Logro_Muertes100"})
        EXPECT_FALSE(prefs.contains(logro)) << logro;
    EXPECT_FALSE(prefs.contains("TotalMuertesJugador")) << "a win is no lost run";

    EXPECT_EQ(dump.at("scene"), "Pruebas") << "the victory screen stays up";
    const json* victoria = DumpObject(dump, "Interfaz/PantallaVictoria");
    ASSERT_NE(victoria, nullptr);
    EXPECT_TRUE(victoria->at("active").get<bool>());
    const std::string tiempo = Campos(*DumpObject(dump, "Interfaz/PantallaVictoria/TextoTiempo"), "UiText")
                                   .at("text")
                                   .get<std::string>();
    // 20 s of frames, less the time in bed (the intro, a second and the wake-up): a few seconds.
    EXPECT_THAT(tiempo, ::testing::MatchesRegex("Tiempo: 00:0[0-9]"));
    EXPECT_FALSE(DumpObject(dump, "Monstruo")->at("active").get<bool>()) << "the monster is gone";
}

// Each new day the monster starts out of sight of the bed and far from it: farther than it sees, and so
// more than 15 m of walking (a path is never shorter than the straight line).
TEST_F(HeadlessTest, TheMonstersRestartPointIsOutOfSightAndFarFromTheBed) {
    RunResult r = Run("--scene Pruebas --frames 1 --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    const json& gm = Campos(*DumpObject(dump, "Sistemas/GameManager"), "GameManager");
    const json* cama = DumpObject(dump, gm.at("puntoReaparicionJugador").get<std::string>());
    const json* reaparicion = DumpObject(dump, gm.at("puntoReaparicionMonstruo").get<std::string>());
    ASSERT_TRUE(cama && reaparicion);
    double d2 = 0;
    for (int eje : {0, 2}) {
        const double d =
            cama->at("position")[eje].get<double>() - reaparicion->at("position")[eje].get<double>();
        d2 += d * d;
    }
    const double vista =
        Campos(*DumpObject(dump, "Monstruo"), "PatrullaMonstruo").at("rangoDeVision").get<double>();
    EXPECT_GT(std::sqrt(d2), std::max(15.0, vista));
}

}  // namespace
