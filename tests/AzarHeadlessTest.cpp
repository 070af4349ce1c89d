// The game scene's random placement and its chest of drawers, played through the headless command
// line: the seed decides where the items lie, a player opens a drawer and takes what it hid, and F3
// shows the spawn points.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "HeadlessSupport.h"
#include "TestSupport.h"

using nlohmann::json;
using testsupport::DumpComponent;
using testsupport::DumpObject;

namespace {

class AzarHeadlessTest : public ::testing::Test {
  protected:
    // Runs the game headless on the game scene in the test's own folder; the exit code.
    int Run(const std::string& args) {
        const std::string command = "cd '" + dir.path.string() + "' && HOME=home XDG_DATA_HOME=xdg '" +
                                    DESVELO_BINARY + "' --headless --data-dir datos --scene Pruebas " + args +
                                    " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Text(const std::string& name) const {
        std::ifstream in(dir.path / name, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    json Json(const std::string& name) const { return json::parse(Text(name)); }

    // Each item's identifier and the path of the object it hangs from (its spawn point). The
    // flashlight's batteries lie where the level puts them: no group places them.
    static std::map<std::string, std::string> Colocacion(const json& dump) {
        std::map<std::string, std::string> donde;
        for (const json& o : dump.at("objects"))
            if (const json* item = DumpComponent(o, "Interactuable")) {
                if (item->at("fields").at("idDelObjeto") == "Pila") continue;
                const std::string path = o.at("path");
                donde[item->at("fields").at("idDelObjeto")] = path.substr(0, path.rfind('/'));
            }
        return donde;
    }

    testsupport::TempDir dir;
};

TEST_F(AzarHeadlessTest, TheSeedDecidesWhereTheItemsLie) {
    std::map<int, std::map<std::string, std::string>> porSemilla;
    for (int semilla : {4, 4, 5, 6, 7}) {
        const std::string dump = "s" + std::to_string(semilla) + ".json";
        ASSERT_EQ(Run("--frames 2 --seed " + std::to_string(semilla) + " --dump " + dump), 0) << Text("stderr.txt");
        const auto colocacion = Colocacion(Json(dump));
        ASSERT_EQ(colocacion.size(), 8u) << "every item of the test level is placed";
        EXPECT_TRUE(Text("stderr.txt").empty()) << "no group came up short: " << Text("stderr.txt");
        if (porSemilla.count(semilla)) {
            EXPECT_EQ(colocacion, porSemilla[semilla]) << "the same seed, the same places";
        }
        porSemilla[semilla] = colocacion;
    }
    std::set<std::map<std::string, std::string>> distintas;
    for (const auto& [semilla, colocacion] : porSemilla)
        distintas.insert(colocacion);
    EXPECT_EQ(distintas.size(), 4u) << "four seeds, four placements";

    // Positions too, not only the points: two runs of one seed dump the same items at the same places.
    ASSERT_EQ(Run("--frames 90 --seed 9 --dump a.json"), 0);
    ASSERT_EQ(Run("--frames 90 --seed 9 --dump b.json"), 0);
    auto posiciones = [](const json& dump) {
        std::map<std::string, json> out;
        for (const json& o : dump.at("objects"))
            if (DumpComponent(o, "Interactuable")) out[o.at("path")] = o.at("position");
        return out;
    };
    EXPECT_EQ(posiciones(Json("a.json")), posiciones(Json("b.json")));
}

// Standing at the chest, looking at the top drawer: the hand opens it, and what lay hidden in it shows
// and is taken with a second press. Both groups that may use the drawer are held for the test.
TEST_F(AzarHeadlessTest, OpeningADrawerShowsTheItemHiddenInItAndTheHandTakesIt) {
    dir.Write("cajon.jsonl",
              "{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n"
              "{\"frame\":0,\"set\":\"Sistemas/Azar/LlaveOro:GrupoAparicion.puntosPosibles\","
              "\"value\":[\"Apariciones/Clavo\"]}\n"
              "{\"frame\":0,\"set\":\"Sistemas/Azar/LlaveMaestra:GrupoAparicion.puntosPosibles\","
              "\"value\":[\"Comoda/CajonAlto/Punto\"]}\n" +
                  headless::Despierto(
              "{\"frame\":1,\"set\":\"Jugador:Transform.position\",\"value\":[-4.6,1.02,-6]}\n"
              "{\"frame\":1,\"set\":\"Jugador:Transform.rotation\",\"value\":[0,-90,0]}\n"
              "{\"frame\":1,\"set\":\"Jugador/Camara:MouseLook.rotObjetivoCuerpo\",\"value\":[0,-90,0]}\n"
              "{\"frame\":1,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":45}\n"
              "{\"frame\":40,\"key\":\"E\"}\n"
              "{\"frame\":60,\"set\":\"Jugador/Camara:MouseLook.rotacionX\",\"value\":52}\n"
              "{\"frame\":90,\"key\":\"E\"}\n"));
    // From here on the frames count from when the player is up.
    constexpr long long K = headless::kDespierto;
    ASSERT_EQ(Run("--frames " + std::to_string(K + 100) +
                  " --seed 1 --input cajon.jsonl --trace t.jsonl --trace-every 10 "
                  "--watch Comoda/CajonAlto --watch Jugador/Camara/Mano --dump d.json"),
              0)
        << Text("stderr.txt");
    std::map<long long, json> rastro;
    std::istringstream lineas(Text("t.jsonl"));
    for (std::string linea; std::getline(lineas, linea);) {
        const json r = json::parse(linea);
        rastro[r.at("frame")] = r;
    }
    ASSERT_TRUE(rastro.count(K + 40) && rastro.count(K + 60));
    const std::string escondida = "Comoda/CajonAlto/Punto/LlaveMaestra";

    const json* antes = DumpObject(rastro[K + 40], escondida);
    ASSERT_NE(antes, nullptr) << "the key was put in the drawer";
    EXPECT_FALSE(antes->at("active").get<bool>()) << "hidden while the drawer is shut";
    const double xCerrado = DumpObject(rastro[K + 40], "Comoda/CajonAlto")->at("position")[0];

    const json* cajon = DumpObject(rastro[K + 60], "Comoda/CajonAlto");
    EXPECT_TRUE(DumpComponent(*cajon, "Cajon")->at("fields").at("estaAbierto").get<bool>());
    EXPECT_NEAR(cajon->at("position")[0].get<double>() - xCerrado, 0.35, 1e-3) << "out towards the player";
    const json* despues = DumpObject(rastro[K + 60], escondida);
    ASSERT_NE(despues, nullptr);
    EXPECT_TRUE(despues->at("active").get<bool>()) << "shown when the drawer opened";

    const json mochila = testsupport::DumpFields(Json("d.json"), "MenuMochila");
    EXPECT_EQ(mochila.at("inventario"), json::array({"Jugador/Camara/Mano/LlaveMaestra"}));
}

// F3 shows a marker on every spawn point of the level and hides them again.
TEST_F(AzarHeadlessTest, F3ShowsAMarkerOnEverySpawnPointAndHidesThemAgain) {
    dir.Write("f3.jsonl", "{\"frame\":12,\"key\":\"F3\"}\n{\"frame\":25,\"key\":\"F3\"}\n");
    ASSERT_EQ(Run("--frames 30 --input f3.jsonl --trace t.jsonl --trace-every 10 --watch Sistemas/Azar/Vista"),
              0)
        << Text("stderr.txt");
    std::istringstream lineas(Text("t.jsonl"));
    std::map<long long, int> marcas;
    for (std::string linea; std::getline(lineas, linea);) {
        const json r = json::parse(linea);
        int n = 0;
        for (const json& o : r.at("objects"))
            n += o.at("path").get<std::string>().ends_with("/Marca") && o.at("active").get<bool>();
        marcas[r.at("frame")] = n;
    }
    EXPECT_EQ(marcas[10], 0) << "hidden before F3";
    EXPECT_EQ(marcas[20], 24) << "one marker for each of the 24 spawn points (the clock's case has one)";
    EXPECT_EQ(marcas[30], 0) << "F3 again hides them";
}

}  // namespace
