// The clock and the pool on the test level, through the command line: the valve refused without power
// and fitted with it, the pool drained, down the ladder to the gear on the bottom and back up onto the
// deck; the clock's crash heard by the monster far down its patrol.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "HeadlessSupport.h"
#include "TestSupport.h"

using nlohmann::json;
using testsupport::DumpComponent;
using testsupport::DumpObject;

namespace {

using headless::Despierto;
using headless::DespertarRapido;
using headless::HeadlessTest;
using headless::kDespierto;

const json& Campos(const json& objeto, const char* tipo) {
    const json* c = DumpComponent(objeto, tipo);
    EXPECT_NE(c, nullptr) << tipo << " on " << objeto.at("path");
    static const json vacio = json::object();
    return c ? c->at("fields") : vacio;
}

std::vector<json> Lineas(const std::string& texto) {
    std::vector<json> lineas;
    std::istringstream in(texto);
    for (std::string linea; std::getline(in, linea);)
        lineas.push_back(json::parse(linea));
    return lineas;
}

// The valve lies at S7; the player takes it, goes to the tube (a jump cut for the walk there), looks at
// the valve's place and presses the hand: no power. With power, the same press. Once the water is gone:
// onto the deck by the ladder, back to the pool, backing down; at the bottom a look at the gear and the
// hand; then facing the ladder, forward, up and out.
constexpr const char* kGuionPiscina = R"(
{"frame":0,"set":"Monstruo:PatrullaMonstruo.ignorarJugador","value":true}
{"frame":0,"call":"Apariciones/S7/Valvula:Interactuable.Interactuar"}
{"frame":5,"set":"Jugador:Transform.position","value":[11.5,1.02,21.3]}
{"frame":5,"set":"Jugador:Transform.rotation","value":[0,0,0]}
{"frame":6,"set":"Jugador/Camara:MouseLook.enabled","value":false}
{"frame":7,"set":"Jugador/Camara:Transform.localRotation","value":[40,0,0]}
{"frame":20,"call":"Jugador/Camara:DetectorObjetos.ClickEnBotonMano"}
{"frame":30,"set":"Sistemas/GameManager:GameManager.hayElectricidad","value":true}
{"frame":40,"call":"Jugador/Camara:DetectorObjetos.ClickEnBotonMano"}
{"frame":400,"set":"Jugador:Transform.position","value":[7.0,1.02,24.5]}
{"frame":400,"set":"Jugador:Transform.rotation","value":[0,-90,0]}
{"frame":401,"set":"Jugador/Camara:Transform.localRotation","value":[0,0,0]}
{"frame":410,"axes":{"Horizontal":0,"Vertical":-1}}
{"frame":580,"axes":{"Horizontal":0,"Vertical":0}}
{"frame":590,"set":"Jugador:Transform.rotation","value":[0,-21,0]}
{"frame":591,"set":"Jugador/Camara:Transform.localRotation","value":[36,0,0]}
{"frame":600,"call":"Jugador/Camara:DetectorObjetos.ClickEnBotonMano"}
{"frame":610,"set":"Jugador:Transform.rotation","value":[0,-90,0]}
{"frame":611,"set":"Jugador/Camara:Transform.localRotation","value":[0,0,0]}
{"frame":620,"axes":{"Horizontal":0,"Vertical":1}}
{"frame":760,"axes":{"Horizontal":0,"Vertical":0}}
)";

TEST_F(HeadlessTest, TheValveTheDrainAndTheLadderTakeThePlayerToTheGearAndBack) {
    Write("piscina.jsonl",
          R"({"frame":0,"set":"Sistemas/Azar/Valvula:GrupoAparicion.puntosPosibles","value":["Apariciones/S7"]})"
          "\n" + Despierto(kGuionPiscina));
    const int fin = kDespierto + 960;
    ASSERT_EQ(Run("--scene Pruebas --seed 4 --frames " + std::to_string(fin) +
                  " --input piscina.jsonl --dump d.json --trace t.jsonl --trace-every 10 --watch Jugador"
                  " --watch Sistemas/Mochila --watch Nivel/Piscina")
                  .code,
              0)
        << headless::ReadText(dir / "stderr.txt");

    bool sinLuzConValvula = false, bajoAlFondo = false;
    for (const json& linea : Lineas(headless::ReadText(dir / "t.jsonl"))) {
        const long long frame = linea.at("frame");
        const json* mochila = DumpObject(linea, "Sistemas/Mochila");
        const json* tubo = DumpObject(linea, "Nivel/Piscina/Tubo");
        const json* jugador = DumpObject(linea, "Jugador");
        ASSERT_TRUE(mochila && tubo && jugador);
        if (frame == kDespierto + 30) {
            // Pressed without power: the valve is still in the hand and nothing drains.
            EXPECT_EQ(Campos(*mochila, "MenuMochila").at("inventario"), json({"Jugador/Camara/Mano/Valvula"}));
            EXPECT_FALSE(Campos(*tubo, "TuboPiscina").at("valvulaColocada").get<bool>());
            EXPECT_TRUE(DumpObject(linea, "Nivel/Piscina/Muros")->at("active").get<bool>());
            sinLuzConValvula = true;
        }
        if (frame == kDespierto + 50) {
            EXPECT_TRUE(Campos(*tubo, "TuboPiscina").at("estaDrenando").get<bool>());
            EXPECT_FALSE(DumpObject(linea, "Nivel/Piscina/Muros")->at("active").get<bool>());
        }
        if (frame == kDespierto + 590) {
            EXPECT_NEAR(jugador->at("position")[1].get<double>(), -1.48, 0.05) << "standing on the bottom";
            bajoAlFondo = true;
        }
    }
    EXPECT_TRUE(sinLuzConValvula && bajoAlFondo);

    const json dump = ReadJson("d.json");
    const json& agua = *DumpObject(dump, "Nivel/Piscina/Agua");
    EXPECT_FALSE(agua.at("active").get<bool>()) << "the water is gone";
    EXPECT_NEAR(agua.at("position")[1].get<double>(), -2.45, 0.01);
    EXPECT_EQ(Campos(*DumpObject(dump, "Sistemas/Mochila"), "MenuMochila").at("inventario"),
              json({"Jugador/Camara/Mano/Engranaje"}))
        << "the gear from the bottom is in the hand";
    const json& jugador = *DumpObject(dump, "Jugador");
    EXPECT_LT(jugador.at("position")[0].get<double>(), 7.9) << "off the ladder, over the deck";
    EXPECT_NEAR(jugador.at("position")[1].get<double>(), 1.02, 0.05) << "standing on the deck";
    EXPECT_FALSE(Campos(jugador, "JugadorMovimiento").at("enEscalera").get<bool>());
}

// The monster walks its patrol on easy (the weakest ears) from the far end of the hall by the bed, 37 m
// from the clock, where the player stands with the gear (a jump cut for the way), facing the clock's
// face. The hand puts the gear in; once the door has swung, the crash sends it searching towards the
// clock. An ordinary noise (intensity 1) at the same place it never hears.
TEST_F(HeadlessTest, TheClocksCrashReachesTheMonsterAcrossTheHouse) {
    struct Caso {
        const char* que;
        double intensidad;
        bool oye;
    };
    const Caso casos[] = {{"the level's crash", 12, true}, {"an ordinary noise", 1, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::ostringstream guion;
        guion << R"({"frame":0,"set":"Nivel/Reloj:RelojPuzzle.intensidadEstruendo","value":)" << c.intensidad << "}\n"
              << R"({"frame":0,"set":"Monstruo:Transform.position","value":[-4,0,-8]})" << "\n"
              << R"({"frame":0,"call":"Nivel/Piscina/PuntoEngranaje/Engranaje:Interactuable.Interactuar"})" << "\n"
              << R"({"frame":1,"set":"Jugador:Transform.position","value":[4.6,1.02,28]})" << "\n"
              << R"({"frame":1,"set":"Jugador/Camara:MouseLook.enabled","value":false})" << "\n"
              << R"({"frame":2,"set":"Jugador:Transform.rotation","value":[0,90,0]})" << "\n"
              << R"({"frame":2,"set":"Monstruo:Transform.position","value":[-4,0,-8]})" << "\n"
              << R"({"frame":10,"call":"Jugador/Camara:DetectorObjetos.ClickEnBotonMano"})" << "\n";
        Write("reloj.jsonl", Despierto(guion.str()));
        ASSERT_EQ(Run("--scene Pruebas --seed 2 --pref dificultadJuego=0 --frames " + std::to_string(kDespierto + 80) +
                      " --input reloj.jsonl --dump d.json")
                      .code,
                  0)
            << headless::ReadText(dir / "stderr.txt");
        const json dump = ReadJson("d.json");
        EXPECT_TRUE(Campos(*DumpObject(dump, "Nivel/Reloj/Puerta"), "Puerta").at("estaAbierta").get<bool>());
        EXPECT_TRUE(Campos(*DumpObject(dump, "Nivel/Reloj"), "RelojPuzzle").at("puzleResuelto").get<bool>());
        const json& monstruo = Campos(*DumpObject(dump, "Monstruo"), "PatrullaMonstruo");
        EXPECT_EQ(monstruo.at("estadoActual") == "Buscando", c.oye) << monstruo.at("estadoActual");
        if (c.oye) {
            const json& donde = monstruo.at("ultimaPosicionVista");
            EXPECT_NEAR(donde[0].get<double>(), 5.78, 0.01);
            EXPECT_NEAR(donde[2].get<double>(), 28, 0.01);
        }
    }
}

}  // namespace

namespace {

// Dropped at the edge of the full pool, facing the water, the valve lands on the deck: the walls round
// the pool stop the drop's cast and the fall. Without the wall in front the same drop goes in.
TEST_F(HeadlessTest, AValveDroppedAtTheFullPoolStaysOnTheDeck) {
    struct Caso {
        const char* que;
        bool muros;
        bool enLaPiscina;
    };
    const Caso casos[] = {{"full, walls up", true, false}, {"the wall in front off", false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::ostringstream guion;
        guion << R"({"frame":0,"set":"Monstruo:PatrullaMonstruo.ignorarJugador","value":true})" << "\n"
              << R"({"frame":0,"call":"Apariciones/S7/Valvula:Interactuable.Interactuar"})" << "\n"
              << R"({"frame":1,"set":"Jugador:Transform.position","value":[7.55,1.02,25.5]})" << "\n"
              << R"({"frame":1,"set":"Jugador/Camara:MouseLook.enabled","value":false})" << "\n"
              << R"({"frame":2,"set":"Jugador:Transform.rotation","value":[0,90,0]})" << "\n";
        if (!c.muros)
            guion << R"({"frame":1,"set":"Nivel/Piscina/Muros/Oeste:BoxCollider.enabled","value":false})" << "\n";
        guion << R"({"frame":10,"call":"Sistemas/Mochila:MenuMochila.TirarItemSeleccionado"})" << "\n";
        Write("soltar.jsonl",
              R"({"frame":0,"set":"Sistemas/Azar/Valvula:GrupoAparicion.puntosPosibles","value":["Apariciones/S7"]})"
              "\n" + Despierto(guion.str()));
        ASSERT_EQ(Run("--scene Pruebas --seed 3 --frames " + std::to_string(kDespierto + 190) +
                      " --input soltar.jsonl --dump d.json")
                      .code,
                  0)
            << headless::ReadText(dir / "stderr.txt");
        const json dump = ReadJson("d.json");
        const json* valvula = DumpObject(dump, "Valvula");
        ASSERT_NE(valvula, nullptr) << "dropped, the valve is a root object again";
        const double y = valvula->at("position")[1].get<double>();
        EXPECT_EQ(y < -1.0, c.enLaPiscina) << "the valve lies at height " << y;
    }
}

}  // namespace

namespace {

// The pool's bottom is on the walkable mesh: the monster set down on it walks about on it, at its
// height, to a point there.
TEST_F(HeadlessTest, ThePoolsBottomIsWalkable) {
    Write("fondo.jsonl",
          R"({"frame":0,"set":"Monstruo:PatrullaMonstruo.ignorarJugador","value":true})"
          "\n"
          R"({"frame":5,"set":"Monstruo:Transform.position","value":[10.5,-2.5,24]})"
          "\n"
          R"({"frame":6,"set":"Monstruo:PatrullaMonstruo.puntosDePatrulla","value":["Nivel/Piscina/PuntoEngranaje"]})"
          "\n");
    ASSERT_EQ(Run("--scene Pruebas --seed 1 --frames 200 --input fondo.jsonl --dump d.json").code, 0)
        << headless::ReadText(dir / "stderr.txt");
    const json dump = ReadJson("d.json");
    const json& posicion = DumpObject(dump, "Monstruo")->at("position");
    EXPECT_NEAR(posicion[1].get<double>(), -2.5, 0.05) << "still on the bottom";
    const double dx = posicion[0].get<double>() - 10.5, dz = posicion[2].get<double>() - 24;
    EXPECT_GT(dx * dx + dz * dz, 0.5 * 0.5) << "it walked over it";
}

}  // namespace
