// The captions on the test level, through the headless command line: the monster breathing to the
// player's left is captioned in the strip of the game scene when the preference is on, and not when it
// is off; turning to face it moves the caption's side.
#include <gtest/gtest.h>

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

// The player by the partition, looking north with yaw `giro`; the monster 4.4 m to the west, told to
// breathe at once.
std::string RespiraAlOeste(int giro) {
    return Despierto(
        "{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n"
        "{\"frame\":0,\"set\":\"Jugador:Transform.position\",\"value\":[-2.6,1.02,1.9]}\n"
        "{\"frame\":0,\"set\":\"Jugador/Camara:MouseLook.rotObjetivoCuerpo\",\"value\":[0," +
        std::to_string(giro) +
        ",0]}\n"
        "{\"frame\":20,\"set\":\"Monstruo:Transform.position\",\"value\":[-7,0,2.5]}\n"
        "{\"frame\":21,\"set\":\"Monstruo:PatrullaMonstruo.timerRuido\",\"value\":0}\n");
}

json Lineas(const json& dump) {
    const json* franja = DumpObject(dump, "Interfaz/Subtitulos");
    if (!franja) return json();
    const json* c = DumpComponent(*franja, "ManejadorSubtitulos");
    return c ? c->at("fields").at("lineas") : json();
}

TEST_F(HeadlessTest, TheMonstersBreathIsCaptionedInTheGameSceneWithItsSideOnlyWithCaptionsOn) {
    struct Caso {
        const char* que;
        int subtitulos, giro;
        json esperado;
    };
    const Caso casos[] = {
        {"on, facing north: to the left", 1, 0, json::array({"[Respiración ronca, a la izquierda]"})},
        {"on, turned to the west: ahead", 1, -90, json::array({"[Respiración ronca, delante]"})},
        {"off", 0, 0, json::array()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Write("respira.jsonl", RespiraAlOeste(c.giro));
        const auto r = Run("--scene Pruebas --seed 3 --frames " + std::to_string(kDespierto + 40) +
                           " --pref subtitulos=" + std::to_string(c.subtitulos) +
                           " --input respira.jsonl --dump dump.json");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Lineas(ReadJson("dump.json")), c.esperado);
    }
}

}  // namespace
