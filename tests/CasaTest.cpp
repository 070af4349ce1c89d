// The house ("Juego") through the headless command line: where a run starts, the monster's patrol over
// both storeys, the whole way out played through the hand button for one seed's placement, a capture
// that leaves the house as it was, and the end of a run either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "HeadlessSupport.h"
#include "TestSupport.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using headless::HeadlessTest;
using headless::ReadText;
using headless::RunResult;
using testsupport::DumpComponent;
using testsupport::DumpFields;
using testsupport::DumpObject;

const fs::path kDatos = fs::path(DESVELO_SOURCE_DIR) / "tests/data";

json Campos(const json& dump, const std::string& path, const std::string& tipo) {
    const json* objeto = DumpObject(dump, path);
    EXPECT_NE(objeto, nullptr) << path;
    const json* componente = objeto ? DumpComponent(*objeto, tipo) : nullptr;
    EXPECT_NE(componente, nullptr) << path << ":" << tipo;
    return componente ? componente->at("fields") : json::object();
}

// The run starts in the bedroom upstairs, beside the bed that is also a hiding place; the monster
// starts in the kitchen, downstairs across the house.
TEST_F(HeadlessTest, TheRunStartsInTheBedroomUpstairsAndTheMonsterInTheKitchen) {
    RunResult r = Run("--scene Juego --seed 1 --frames 2 --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "") << "the placement places every item";
    const json dump = ReadJson("d.json");
    const json& jugador = *DumpObject(dump, "Jugador");
    EXPECT_GT(jugador.at("position")[1].get<double>(), 3.5) << "upstairs";
    EXPECT_LT(jugador.at("position")[0].get<double>(), 8) << "in the bedroom, west of the corridor's arch";
    EXPECT_LT(jugador.at("position")[2].get<double>(), 7);
    EXPECT_EQ(Campos(dump, "Sistemas/GameManager", "GameManager").at("puntoReaparicionJugador"),
              "Casa/Alta/Dormitorio/Despertar");
    ASSERT_NE(DumpObject(dump, "Casa/Alta/Dormitorio/Cama"), nullptr);
    const json& monstruo = *DumpObject(dump, "Monstruo");
    EXPECT_LT(monstruo.at("position")[1].get<double>(), 0.5) << "downstairs";
}

// Left alone for five minutes, the monster walks the stairs both ways: the patrol covers both storeys.
TEST_F(HeadlessTest, TheMonstersPatrolCoversBothStoreys) {
    Write("in.jsonl", R"({"frame":0,"set":"Monstruo:PatrullaMonstruo.ignorarJugador","value":true})"
                      "\n");
    RunResult r =
        Run("--scene Juego --seed 5 --frames 18000 --input in.jsonl --trace t.jsonl --watch Monstruo "
            "--trace-every 60");
    ASSERT_EQ(r.code, 0) << r.err;
    int abajo = 0, arriba = 0, subidas = 0;
    bool estabaArriba = false;
    std::istringstream lineas(ReadText(dir / "t.jsonl"));
    for (std::string linea; std::getline(lineas, linea);) {
        const double y = DumpObject(json::parse(linea), "Monstruo")->at("position")[1].get<double>();
        const bool enArriba = y > 2.9;
        if (y < 0.1) ++abajo;
        if (enArriba) ++arriba;
        if (enArriba && !estabaArriba) ++subidas;
        estabaArriba = enArriba;
    }
    EXPECT_GT(abajo, 20);
    EXPECT_GT(arriba, 20);
    EXPECT_GE(subidas, 2) << "up the stairs more than once";
}

// The whole way out for seed 3, each step pressed through the hand button with the player carried to
// where the thing lies, facing it (tests/data/casa_escape_semilla3.jsonl, made by scripts/escape-casa):
// book and shelf, code and safe, golden key and padlock, fuse and fuse box, master key and the study's
// cabinet, card and reader, valve and drain tube, the gear off the drained pool's bottom, the clock,
// the axe, the boards and the front door.
TEST_F(HeadlessTest, TheHouseIsEscapedStepByStepThroughTheHandButton) {
    RunResult r = Run("--scene Juego --seed 3 --frames 4800 --input " +
                      headless::Quoted((kDatos / "casa_escape_semilla3.jsonl").string()) +
                      " --dump d.json --trace t.jsonl --watch Sistemas --trace-every 30");
    ASSERT_EQ(r.code, 0) << r.err;

    // The order in which the run's flags came on.
    std::map<std::string, long long> cuando;
    std::istringstream lineas(ReadText(dir / "t.jsonl"));
    for (std::string linea; std::getline(lineas, linea);) {
        const json registro = json::parse(linea);
        const json partida = Campos(registro, "Sistemas/GameManager", "GameManager");
        for (const char* bandera : {"hayElectricidad", "cerraduraElectronicaDesactivada", "partidaTerminada"})
            if (partida.at(bandera).get<bool>() && !cuando.count(bandera))
                cuando[bandera] = registro.at("frame").get<long long>();
    }
    ASSERT_EQ(cuando.size(), 3u) << "power, the garage's lock and the escape all came";
    EXPECT_LT(cuando["hayElectricidad"], cuando["cerraduraElectronicaDesactivada"]);
    EXPECT_LT(cuando["cerraduraElectronicaDesactivada"], cuando["partidaTerminada"]);

    const json dump = ReadJson("d.json");
    EXPECT_EQ(dump.at("scene"), "Juego") << "the victory screen stays up";
    EXPECT_TRUE(DumpObject(dump, "Interfaz/PantallaVictoria")->at("active").get<bool>());
    EXPECT_TRUE(DumpFields(dump, "TvSecuencia").at("encendida").get<bool>()) << "the book lit the television";
    EXPECT_TRUE(DumpFields(dump, "TecladoMicroondas").at("puzleResuelto").get<bool>());
    EXPECT_TRUE(Campos(dump, "Casa/Baja/Cocina/CajaFuerte/Puerta", "Puerta").at("estaAbierta").get<bool>());
    EXPECT_TRUE(Campos(dump, "Casa/Alta/Estudio/Armario/Puerta", "Puerta").at("estaAbierta").get<bool>());
    EXPECT_EQ(DumpObject(dump, "Casa/Alta/Estudio/Armario/Candado"), nullptr) << "the cabinet's lock is gone";
    EXPECT_TRUE(DumpFields(dump, "TuboPiscina").at("valvulaColocada").get<bool>());
    EXPECT_TRUE(Campos(dump, "Casa/Baja/Comedor/Reloj/Puerta", "Puerta").at("estaAbierta").get<bool>());
    EXPECT_EQ(DumpObject(dump, "Casa/Baja/PuertaPrincipal/Candado"), nullptr);
    EXPECT_EQ(DumpObject(dump, "Casa/Baja/PuertaPrincipal/Tablones"), nullptr);
    EXPECT_TRUE(
        Campos(dump, "Casa/Baja/PuertaPrincipal/Puerta/Hoja", "Puerta").at("estaAbierta").get<bool>());
}

// Seed 3: the book taken from the bathroom and the study's door opened, then the monster, set free and
// sent to the bathroom, catches the player there (tests/data/casa_captura_semilla3.jsonl). The next day
// the player wakes in bed with the book still in the backpack and the study's door still open.
TEST_F(HeadlessTest, ACaptureInTheHouseCostsADayAndLeavesTheHouseAsItWas) {
    RunResult r = Run("--scene Juego --seed 3 --frames 2700 --input " +
                      headless::Quoted((kDatos / "casa_captura_semilla3.jsonl").string()) +
                      " --trace t.jsonl --watch Sistemas/GameManager --trace-every 30 --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    bool atrapado = false;
    std::istringstream lineas(ReadText(dir / "t.jsonl"));
    for (std::string linea; std::getline(lineas, linea);)
        atrapado = atrapado || !Campos(json::parse(linea), "Sistemas/GameManager", "GameManager")
                                    .at("cronometroActivo")
                                    .get<bool>();
    EXPECT_TRUE(atrapado) << "the monster took the controls away";

    const json dump = ReadJson("d.json");
    EXPECT_EQ(Campos(dump, "Sistemas/GameManager", "GameManager").at("diaActual"), 2);
    const json& jugador = *DumpObject(dump, "Jugador");
    const json& despertar = *DumpObject(dump, "Casa/Alta/Dormitorio/Despertar");
    for (int eje = 0; eje < 3; ++eje)
        EXPECT_NEAR(jugador.at("position")[eje].get<double>(), despertar.at("position")[eje].get<double>(),
                    0.05)
            << "back by the bed, axis " << eje;
    EXPECT_EQ(DumpFields(dump, "MenuMochila").at("inventario"), json::array({"Jugador/Camara/Mano/Libro"}))
        << "the book is still carried";
    EXPECT_TRUE(Campos(dump, "Casa/Alta/PuertaEstudio/Puerta/Hoja", "Puerta").at("estaAbierta").get<bool>())
        << "the study stays open";
}

// The scripted way out on hard, day one, never caught and well under half an hour: the victory grants
// the any-difficulty, hard, fast and never-caught achievements, not the extreme one.
TEST_F(HeadlessTest, EscapingTheHouseOnHardOnDayOneGrantsItsAchievements) {
    RunResult r = Run("--scene Juego --seed 3 --frames 4800 --pref dificultadJuego=2 --input " +
                      headless::Quoted((kDatos / "casa_escape_semilla3.jsonl").string()) + " --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json prefs = ReadJson("d.json").at("prefs");
    for (const char* logro : {"Logro_Cualquiera", "Logro_Dificil", "Logro_Speedrun", "Logro_SinMorir"}) {
        ASSERT_TRUE(prefs.contains(logro)) << logro;
        EXPECT_EQ(prefs.at(logro), 1) << logro;
    }
    EXPECT_FALSE(prefs.contains("Logro_Extremo") && prefs.at("Logro_Extremo") == 1);
}

// Extreme gives one day: the monster sent to the bed catches the idle player, and that capture is the
// game over, which counts the lost run and goes back to the menu by itself.
TEST_F(HeadlessTest, CaughtOnExtremeInTheHouseTheRunIsLostAndCountedAndTheMenuComesBack) {
    Write(
        "cama.jsonl",
        R"({"frame":0,"set":"Monstruo:PatrullaMonstruo.puntosDePatrulla","value":["Casa/Alta/Dormitorio/Despertar"]})"
        "\n");
    RunResult r =
        Run("--scene Juego --seed 1 --frames 5000 --pref dificultadJuego=3 --pref TotalMuertesJugador=2 "
            "--input cama.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    EXPECT_EQ(dump.at("scene"), "Menu_Principal");
    EXPECT_EQ(dump.at("prefs").at("TotalMuertesJugador"), 3) << "one lost run more";
    EXPECT_EQ(DumpObject(dump, "Jugador"), nullptr) << "the house is gone";
}

}  // namespace
