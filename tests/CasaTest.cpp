// The house ("Juego") through the headless command line: where a run starts, the monster's patrol over
// both storeys, and the whole way out played through the hand button for one seed's placement.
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
    Write("in.jsonl", R"({"frame":0,"set":"Monstruo:PatrullaMonstruo.ignorarJugador","value":true})" "\n");
    RunResult r = Run("--scene Juego --seed 5 --frames 18000 --input in.jsonl --trace t.jsonl --watch Monstruo "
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
    EXPECT_TRUE(Campos(dump, "Casa/Baja/PuertaPrincipal/Puerta/Hoja", "Puerta").at("estaAbierta").get<bool>());
}

}  // namespace
