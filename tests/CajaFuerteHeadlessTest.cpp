// The safe code's chain on the test level, played through the headless command line as a player
// would: the red book onto the shelf by the television, the code read off the television's screen in
// the dump, then the microwave's keypad typed on the keyboard. The right code opens the safe; a wrong
// one does not, and Escape puts the keypad away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "HeadlessSupport.h"
#include "TestSupport.h"

using nlohmann::json;
using testsupport::DumpComponent;
using testsupport::DumpObject;

namespace {

using headless::Despierto;
using headless::HeadlessTest;
using headless::kDespierto;
using headless::RunResult;

const char* const kTexto = "Nivel/Cocina/Televisor/Codigo";
const char* const kPuertaCaja = "Nivel/Cocina/CajaFuerte/Puerta";
const char* const kPanel = "Interfaz/Teclado";
const char* const kPantalla = "Interfaz/Teclado/Panel/Pantalla/Texto";

json Campos(const json& record, const std::string& path, const std::string& type) {
    const json* object = DumpObject(record, path);
    if (!object) return json::object();
    const json* c = DumpComponent(*object, type);
    return c ? c->at("fields") : json::object();
}

// The book from the floor of the first hall onto the shelf, then up to the microwave and its keypad.
std::string LibroYMicroondas() {
    return headless::ObjetosEnSuSitio() +
           Despierto(
               "{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n"
               // The book lies at the foot of the bed.
               "{\"frame\":1,\"set\":\"Jugador:Transform.position\",\"value\":[-3,1.02,-10.7]}\n"
               "{\"frame\":1,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":53}\n"
               "{\"frame\":1,\"set\":\"Jugador/Camara:MouseLook.rotObjetivoCuerpo\",\"value\":[0,0,0]}\n"
               "{\"frame\":40,\"key\":\"E\"}\n"
               // Before the shelf, looking at it.
               "{\"frame\":50,\"set\":\"Jugador:Transform.position\",\"value\":[1.05,1.02,34.6]}\n"
               "{\"frame\":50,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":22}\n"
               "{\"frame\":90,\"key\":\"E\"}\n"
               // Before the microwave, facing the east wall.
               "{\"frame\":100,\"set\":\"Jugador:Transform.position\",\"value\":[4.4,1.02,31.8]}\n"
               "{\"frame\":100,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":30}\n"
               "{\"frame\":100,\"set\":\"Jugador/Camara:MouseLook.rotObjetivoCuerpo\",\"value\":[0,90,0]}\n"
               "{\"frame\":140,\"key\":\"E\"}\n");
}

// Each digit a key of its own, ten frames apart from frame `desde` (counted from the wake-up), then Return.
std::string Teclear(const std::string& digitos, int desde) {
    std::string lineas;
    int frame = desde;
    for (char d : digitos) {
        lineas += "{\"frame\":" + std::to_string(frame) + ",\"key\":\"" + std::string(1, d) + "\"}\n";
        frame += 10;
    }
    return lineas + "{\"frame\":" + std::to_string(frame) + ",\"key\":\"Return\"}\n";
}

std::string Desplazar(const std::string& lineas) {
    std::string out;
    std::istringstream in(lineas);
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line);
        j["frame"] = j.at("frame").get<long long>() + kDespierto;
        out += j.dump() + "\n";
    }
    return out;
}

class CajaFuerteHeadlessTest : public HeadlessTest {
  protected:
    // The code the television shows once the book is on its shelf, read from the dump of a run.
    std::string CodigoDeLaTele() {
        Write("libro.jsonl", LibroYMicroondas());
        RunResult r = Run("--scene Pruebas --frames " + std::to_string(kDespierto + 150) +
                          " --seed 7 --input libro.jsonl --dump libro.json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json dump = ReadJson("libro.json");
        EXPECT_EQ(Campos(dump, "Nivel/Cocina/Estante", "PuzleLibro").at("puzleResuelto"), true)
            << "the book went on the shelf";
        EXPECT_EQ(Campos(dump, "Nivel/Cocina/Televisor", "TvSecuencia").at("encendida"), true);
        const json* panel = DumpObject(dump, kPanel);
        EXPECT_TRUE(panel && panel->at("active").get<bool>()) << "the hand on the microwave brought up its keypad";
        return Campos(dump, kTexto, "TextMesh").value("text", "");
    }
};

TEST_F(CajaFuerteHeadlessTest, TheCodeReadOffTheTelevisionAndTypedOnTheKeypadOpensTheSafe) {
    const std::string codigo = CodigoDeLaTele();
    ASSERT_EQ(codigo.size(), 4u) << "'" << codigo << "'";

    Write("caja.jsonl", LibroYMicroondas() + Desplazar(Teclear(codigo, 160)));
    RunResult r = Run("--scene Pruebas --frames " + std::to_string(kDespierto + 340) +
                      " --seed 7 --input caja.jsonl --dump caja.json --trace t.jsonl --watch " + kPuertaCaja +
                      " --watch " + std::string(kPanel) + " --trace-every 10");
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<long long, json> rastro;
    std::istringstream lines(headless::ReadText(dir / "t.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        json record = json::parse(line);
        const long long frame = record.at("frame").get<long long>() - kDespierto;
        rastro[frame] = std::move(record);
    }
    // Return at frame 200 (a key takes effect in the frame after it is read): the code on the display
    // until then, "OPEN" and the safe opening after; two seconds later the keypad has gone by itself.
    ASSERT_TRUE(rastro.count(200) && rastro.count(210) && rastro.count(310) && rastro.count(330));
    EXPECT_EQ(Campos(rastro.at(200), kPantalla, "UiText").at("text"), codigo);
    EXPECT_EQ(Campos(rastro.at(200), kPuertaCaja, "Puerta").at("estaAbierta"), false);
    EXPECT_EQ(Campos(rastro.at(210), kPantalla, "UiText").at("text"), "OPEN");
    EXPECT_EQ(Campos(rastro.at(210), kPuertaCaja, "Puerta").at("estaAbierta"), true);
    EXPECT_TRUE(DumpObject(rastro.at(310), kPanel)->at("active").get<bool>());
    EXPECT_FALSE(DumpObject(rastro.at(330), kPanel)->at("active").get<bool>());

    const json dump = ReadJson("caja.json");
    EXPECT_EQ(Campos(dump, kPuertaCaja, "Puerta").at("estaAbierta"), true);
    EXPECT_EQ(Campos(dump, kPanel, "TecladoMicroondas").at("puzleResuelto"), true);
    const json* jugador = DumpObject(dump, "Jugador");
    EXPECT_NEAR(jugador->at("position")[0].get<double>(), 4.4, 0.05) << "back where the player stood";
    EXPECT_NEAR(jugador->at("position")[2].get<double>(), 31.8, 0.05);
    EXPECT_TRUE(DumpObject(dump, "Interfaz/Controles/Joystick")->at("active").get<bool>()) << "the controls are back";
    // Looking at the microwave again, the hand is no longer offered on it.
    EXPECT_EQ(Campos(dump, "Jugador/Camara", "DetectorObjetos").at("microondasActual"), nullptr);
    EXPECT_FALSE(DumpObject(dump, "Interfaz/Controles/BotonMano")->at("active").get<bool>());
}

TEST_F(CajaFuerteHeadlessTest, AWrongCodeLeavesTheSafeShutAndEscapePutsTheKeypadAway) {
    const std::string codigo = CodigoDeLaTele();
    ASSERT_EQ(codigo.size(), 4u);
    const std::string equivocado = codigo == "1000" ? "1001" : "1000";

    Write("mal.jsonl", LibroYMicroondas() + Desplazar(Teclear(equivocado, 160) +
                                                      "{\"frame\":400,\"key\":\"Escape\"}\n"));
    RunResult r = Run("--scene Pruebas --frames " + std::to_string(kDespierto + 420) +
                      " --seed 7 --input mal.jsonl --dump mal.json --trace t.jsonl --watch " + kPanel +
                      " --trace-every 10");
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<long long, json> rastro;
    std::istringstream lines(headless::ReadText(dir / "t.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        json record = json::parse(line);
        const long long frame = record.at("frame").get<long long>() - kDespierto;
        rastro[frame] = std::move(record);
    }
    ASSERT_TRUE(rastro.count(210) && rastro.count(300) && rastro.count(390));
    EXPECT_EQ(Campos(rastro.at(210), kPantalla, "UiText").at("text"), "ERR");
    EXPECT_EQ(Campos(rastro.at(300), kPantalla, "UiText").at("text"), "") << "cleared 1.5 s later";
    EXPECT_TRUE(DumpObject(rastro.at(390), kPanel)->at("active").get<bool>()) << "still up until Escape";

    const json dump = ReadJson("mal.json");
    EXPECT_EQ(Campos(dump, kPuertaCaja, "Puerta").at("estaAbierta"), false);
    EXPECT_EQ(Campos(dump, kPanel, "TecladoMicroondas").at("puzleResuelto"), false);
    EXPECT_FALSE(DumpObject(dump, kPanel)->at("active").get<bool>()) << "Escape closed it";
    EXPECT_TRUE(DumpObject(dump, "Interfaz/Controles/Joystick")->at("active").get<bool>());
    EXPECT_EQ(Campos(dump, "Jugador/Camara", "DetectorObjetos").at("microondasActual"), "Nivel/Cocina/Microondas")
        << "the microwave is still offered to the hand";
}

}  // namespace
