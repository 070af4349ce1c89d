// The flashlight and the footsteps on the test level, through the command line: the run starts dark,
// F lights the beam; walking up the first hall from the bed, the rug's soft steps and then the boards';
// a day change carries the player back to bed without a step; a battery by the bed, taken with the
// hand's key, recharges the flashlight and says so.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessSupport.h"
#include "TestSupport.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/World.h"
#include "player/SistemaPasos.h"

using nlohmann::json;
using testsupport::DumpComponent;
using testsupport::DumpObject;

namespace {

using headless::Despierto;
using headless::HeadlessTest;
using headless::kDespierto;

std::vector<json> Lineas(const std::string& texto) {
    std::vector<json> lineas;
    std::istringstream in(texto);
    for (std::string linea; std::getline(in, linea);)
        lineas.push_back(json::parse(linea));
    return lineas;
}

const json* Campos(const json& registro, const char* ruta, const char* tipo) {
    const json* objeto = DumpObject(registro, ruta);
    const json* c = objeto ? DumpComponent(*objeto, tipo) : nullptr;
    return c ? &c->at("fields") : nullptr;
}

// Forward from the bed for 4 s (over the rug, then the boards), a stop; at frame 400 the day ends.
constexpr const char* kGuionPasos = R"(
{"frame":0,"set":"Monstruo:PatrullaMonstruo.ignorarJugador","value":true}
{"frame":10,"key":"F"}
{"frame":20,"axes":{"Horizontal":0,"Vertical":1}}
{"frame":260,"axes":{"Horizontal":0,"Vertical":0}}
{"frame":400,"call":"Sistemas/GameManager:GameManager.IniciarCambioDeDia"}
)";

TEST_F(HeadlessTest, TheRunStartsDarkAndWalkingFromTheBedSoundsTheRugThenTheBoards) {
    Write("pasos.jsonl", Despierto(kGuionPasos));
    const int fin = kDespierto + 1100;
    ASSERT_EQ(Run("--scene Pruebas --seed 2 --frames " + std::to_string(fin) +
                  " --input pasos.jsonl --dump d.json --trace t.jsonl --trace-every 1 --watch Jugador")
                  .code,
              0)
        << headless::ReadText(dir / "stderr.txt");

    std::vector<std::string> clips;  // each step heard, in order
    int pasos = 0, pasosAlCambiarDeDia = -1;
    bool oscuraAlDespertar = false, prendidaConF = false, enCamaOtraVez = false;
    for (const json& linea : Lineas(headless::ReadText(dir / "t.jsonl"))) {
        const long long frame = linea.at("frame");
        const json* p = Campos(linea, "Jugador", "SistemaPasos");
        const json* haz = DumpObject(linea, "Jugador/Camara/Linterna");
        ASSERT_TRUE(p && haz) << "frame " << frame;
        if (frame == kDespierto) oscuraAlDespertar = !haz->at("active").get<bool>();
        if (frame == kDespierto + 15) prendidaConF = haz->at("active").get<bool>();
        const int n = p->at("pasosDados");
        if (n > pasos) clips.push_back(p->at("ultimoClip"));
        pasos = n;
        if (frame == kDespierto + 400) pasosAlCambiarDeDia = n;
        const json& posicion = DumpObject(linea, "Jugador")->at("position");
        if (frame == fin - 1)
            enCamaOtraVez =
                std::abs(posicion[0].get<double>()) < 0.01 && std::abs(posicion[2].get<double>() + 8) < 0.01;
    }
    EXPECT_TRUE(oscuraAlDespertar) << "the beam is out when the player gets up";
    EXPECT_TRUE(prendidaConF);

    // About 19 m walked: 13 steps or so, the first ones on the rug (to z = -3), the rest on the boards.
    ASSERT_GE(clips.size(), 10u);
    EXPECT_LE(clips.size(), 16u);
    int alfombra = 0, madera = 0;
    bool maderaAntesQueAlfombra = false;
    for (const std::string& c : clips) {
        if (c.rfind("pasos_alfombra_", 0) == 0) {
            ++alfombra;
            maderaAntesQueAlfombra = maderaAntesQueAlfombra || madera > 0;
        } else if (c.rfind("pasos_madera_", 0) == 0) {
            ++madera;
        } else {
            ADD_FAILURE() << "a step of " << c;
        }
    }
    EXPECT_GE(alfombra, 3);
    EXPECT_GE(madera, 6);
    EXPECT_FALSE(maderaAntesQueAlfombra);

    // The day change put the player back in bed; no step was counted for it, nor while lying there.
    EXPECT_TRUE(enCamaOtraVez);
    EXPECT_EQ(pasos, pasosAlCambiarDeDia);
    const json dump = ReadJson("d.json");
    const json* campos = Campos(dump, "Jugador", "SistemaPasos");
    ASSERT_NE(campos, nullptr);
    EXPECT_EQ(campos->at("pasosDados"), pasos);
    EXPECT_EQ(campos->at("distanciaRecorrida"), 0.0);
    EXPECT_TRUE(Campos(dump, "Sistemas/GameManager", "GameManager")->at("diaActual") == 2);
}

// The battery lies by the bed: the player stands over it, looks down, lights the flashlight, lets it
// run low and presses E.
constexpr const char* kGuionPila = R"(
{"frame":0,"set":"Monstruo:PatrullaMonstruo.ignorarJugador","value":true}
{"frame":0,"key":"F"}
{"frame":10,"set":"Jugador/Linterna:LinternaJugador.bateriaActual","value":20}
{"frame":15,"set":"Jugador/Camara:MouseLook.enabled","value":false}
{"frame":20,"set":"Jugador:Transform.position","value":[-2.6,1.02,-8.3]}
{"frame":20,"set":"Jugador:Transform.rotation","value":[0,180,0]}
{"frame":22,"set":"Jugador/Camara:Transform.localRotation","value":[50,0,0]}
{"frame":40,"key":"E"}
)";

TEST_F(HeadlessTest, ABatteryTakenWithTheHandsKeyRechargesTheFlashlightAndSaysSo) {
    Write("pila.jsonl", Despierto(kGuionPila));
    const int fin = kDespierto + 60;
    ASSERT_EQ(Run("--scene Pruebas --seed 2 --frames " + std::to_string(fin) +
                  " --input pila.jsonl --dump d.json --trace t.jsonl --trace-every 1 --watch Jugador/Linterna"
                  " --watch Interfaz/Controles/BotonMano")
                  .code,
              0)
        << headless::ReadText(dir / "stderr.txt");
    bool manoVista = false;
    double antes = -1;
    for (const json& linea : Lineas(headless::ReadText(dir / "t.jsonl"))) {
        const long long frame = linea.at("frame");
        if (frame == kDespierto + 39) {
            manoVista = DumpObject(linea, "Interfaz/Controles/BotonMano")->at("active");
            antes = Campos(linea, "Jugador/Linterna", "LinternaJugador")->at("bateriaActual");
        }
    }
    EXPECT_TRUE(manoVista) << "the hand is offered over the battery";
    EXPECT_GT(antes, 19.0);
    EXPECT_LT(antes, 20.0);

    const json dump = ReadJson("d.json");
    const json* linterna = Campos(dump, "Jugador/Linterna", "LinternaJugador");
    ASSERT_NE(linterna, nullptr);
    // 25 more, less the drain since.
    EXPECT_NEAR(linterna->at("bateriaActual").get<double>(), antes + 25 - 20.0 / 60, 0.05);
    EXPECT_EQ(linterna->at("estaPrendida"), true);
    EXPECT_EQ(linterna->at("ultimoIndiceSprite"), 2);
    EXPECT_EQ(Campos(dump, "Interfaz/Controles/Bateria", "UiImage")->at("picture"), "ui_bateria_2");
    EXPECT_EQ(DumpObject(dump, "Nivel/Pilas/JuntoCama"), nullptr) << "used up where it lay";
    EXPECT_NE(DumpObject(dump, "Nivel/Pilas/Encimera"), nullptr);
    EXPECT_EQ(Campos(dump, "Interfaz/Mensaje", "UiText")->at("text"),
              "Una pila. La linterna aguantará un poco más.");
}

// Every floor of the house and of the test level (what is on the walkable layer, the pool's bottom
// included) carries a tag the player's footsteps know, and every kind of floor they know is somewhere
// underfoot.
TEST(LinternaPasosEscenaTest, EveryFloorOfTheLevelHasATagTheFootstepsKnowAndEachTagIsWalked) {
    for (const char* escena : {"Juego", "Pruebas"}) {
        SCOPED_TRACE(escena);
        platform::World mundo;
        mundo.SetSceneDirectory(DESVELO_SCENES_DIR);
        mundo.LoadSceneNow(escena);
        platform::GameObject* jugador = mundo.Find("Jugador");
        ASSERT_NE(jugador, nullptr);
        auto* pasos = jugador->GetComponent<desvelo::SistemaPasos>();
        ASSERT_NE(pasos, nullptr);
        std::set<std::string> conocidas;
        for (const desvelo::DatosSuperficie& fila : pasos->superficies) {
            EXPECT_FALSE(fila.clips.empty()) << fila.etiquetaTag << " is silent";
            conocidas.insert(fila.etiquetaTag);
        }
        EXPECT_EQ(conocidas,
                  (std::set<std::string>{"Madera", "Baldosa", "Alfombra", "Cemento", "Cesped", "Agua"}));

        const int suelo = platform::Layers::NameToLayer("Suelo");
        ASSERT_GE(suelo, 0);
        std::set<std::string> pisadas;
        int suelos = 0;
        for (platform::GameObject* raiz : mundo.LiveRoots())
            for (platform::Collider* c : raiz->GetComponentsInChildren<platform::Collider>(true)) {
                const platform::GameObject& o = c->gameObject();
                if (o.Layer() != suelo || c->isTrigger) continue;
                ++suelos;
                EXPECT_TRUE(conocidas.count(o.Tag())) << o.Path() << " has the tag '" << o.Tag() << "'";
                pisadas.insert(o.Tag());
            }
        EXPECT_GT(suelos, 10);
        EXPECT_EQ(pisadas, conocidas);
    }
}

}  // namespace
