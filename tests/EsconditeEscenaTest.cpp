// The hiding places of the game scene, through the command line as a player meets them: the bed against
// the east wall of the second hall and the locker against its west wall. Seen getting under the bed,
// or shutting the locker, the player is hunted and caught with the cinematic, every touch control
// gone; hidden from a monster that walks past, the player is let be and climbs out by the arrow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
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
using headless::HeadlessTest;
using headless::kDespierto;
using headless::ReadText;
using headless::RunResult;

// The player beside the bed, looking down at it, where the hand reaches it.
constexpr const char* kJuntoALaCama =
    R"({"frame":1,"set":"Jugador:Transform.position","value":[3.9,1.02,20]})"
    "\n"
    R"({"frame":1,"set":"Jugador:Transform.rotation","value":[0,90,0]})"
    "\n"
    R"({"frame":1,"set":"Jugador/Camara:MouseLook.rotObjetivoCuerpo","value":[0,90,0]})"
    "\n"
    R"({"frame":1,"set":"Jugador/Camara:MouseLook.rotacionX","value":40})"
    "\n";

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

double Distancia(const json& a, const json& b) {
    double s = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = a.at(i).get<double>() - b.at(i).get<double>();
        s += d * d;
    }
    return std::sqrt(s);
}

// What one traced frame says about the hiding and the hunt.
struct Momento {
    long long frame = 0;  // counted from the moment the player is up
    std::string estado;
    bool cazando = false, capturando = false, escondido = false;
    json monstruo, jugador;
    bool camaraEnElMonstruo = false;
    bool algunControlVisible = false;  // anything under Interfaz/Controles shown
    bool flecha = false, joystick = false, panelMochila = false;
    bool puertaAbierta = false, escondidoEnTaquilla = false;
    int dia = 0;
};

std::vector<Momento> Momentos(const std::string& rastro) {
    std::vector<Momento> momentos;
    for (const json& linea : Lineas(rastro)) {
        Momento m;
        m.frame = linea.at("frame").get<long long>() - kDespierto;
        for (const json& o : linea.at("objects")) {
            const std::string camino = o.at("path");
            if (camino.rfind("Interfaz/Controles/", 0) == 0 && o.at("activeInHierarchy").get<bool>())
                m.algunControlVisible = true;
        }
        const json* monstruo = DumpObject(linea, "Monstruo");
        const json* jugador = DumpObject(linea, "Jugador");
        if (!monstruo || !jugador) continue;
        const json& patrulla = Campos(*monstruo, "PatrullaMonstruo");
        m.estado = patrulla.at("estadoActual");
        m.cazando = patrulla.at("yendoACasilleroParaMatar");
        m.capturando = patrulla.at("ejecutandoScreamer");
        m.escondido = patrulla.at("jugadorEscondido");
        m.monstruo = monstruo->at("position");
        m.jugador = jugador->at("position");
        m.camaraEnElMonstruo = DumpObject(linea, "Monstruo/Camara") != nullptr;
        m.flecha = DumpObject(linea, "Interfaz/Controles/FlechaSalida")->at("activeInHierarchy");
        m.joystick = DumpObject(linea, "Interfaz/Controles/Joystick")->at("activeInHierarchy");
        m.panelMochila = DumpObject(linea, "Interfaz/Controles/PanelMochila")->at("active");
        if (const json* puerta = DumpObject(linea, "Escondites/Taquilla/Puerta"))
            m.puertaAbierta = Campos(*puerta, "Puerta").at("estaAbierta");
        if (const json* zona = DumpObject(linea, "Escondites/Taquilla/Zona"))
            m.escondidoEnTaquilla = Campos(*zona, "ZonaEscondite").at("esconditeActivo");
        m.dia = Campos(*DumpObject(linea, "Sistemas/GameManager"), "GameManager").at("diaActual");
        momentos.push_back(std::move(m));
    }
    return momentos;
}

template <class Cumple>
std::optional<std::size_t> Primero(const std::vector<Momento>& momentos, Cumple&& cumple, std::size_t desde = 0) {
    for (std::size_t i = desde; i < momentos.size(); ++i)
        if (cumple(momentos[i])) return i;
    return std::nullopt;
}

class EsconditeEscenaTest : public HeadlessTest {
  protected:
    std::vector<Momento> Jugar(const std::string& guion, int frames) {
        Write("guion.jsonl", Despierto(guion));
        const RunResult r = Run("--scene Pruebas --seed 4 --frames " + std::to_string(kDespierto + frames) +
                                " --input guion.jsonl --trace t.jsonl --trace-every 5 --watch Jugador"
                                " --watch Monstruo --watch Interfaz/Controles --watch Escondites"
                                " --watch Sistemas/GameManager");
        EXPECT_EQ(r.code, 0) << r.err;
        return Momentos(ReadText(dir / "t.jsonl"));
    }
};

// Seen getting under the bed: the monster runs to the bed, stands in front of it 4 s and more, and the
// cinematic takes the camera to its face. Throughout the capture no touch control shows and their keys
// do nothing: Tab opens no backpack, Space leads out of no bed. The next day starts with the normal
// controls.
TEST_F(EsconditeEscenaTest, HidingUnderTheBedInTheMonstersSightEndsInTheCinematicWithNoControlsLeft) {
    const std::vector<Momento> m = Jugar(std::string(kJuntoALaCama) +
                                             R"({"frame":5,"set":"Monstruo:Transform.position","value":[-2,0,20]})"
                                             "\n"
                                             R"({"frame":5,"set":"Monstruo:Transform.rotation","value":[0,90,0]})"
                                             "\n"
                                             R"({"frame":30,"key":"E"})"
                                             "\n"
                                             R"({"frame":450,"key":"Tab"})"
                                             "\n"
                                             R"({"frame":455,"key":"Space"})"
                                             "\n",
                                         1400);
    ASSERT_FALSE(m.empty());
    const auto caza = Primero(m, [](const Momento& x) { return x.cazando; });
    ASSERT_TRUE(caza) << "never hunted";
    EXPECT_EQ(m[*caza].estado, "Persiguiendo");
    EXPECT_TRUE(m[*caza].escondido);
    EXPECT_TRUE(m[*caza].flecha) << "under the bed, the arrow instead of the joystick";
    EXPECT_FALSE(m[*caza].joystick);
    const json bajoCama = m[*caza].jugador;
    EXPECT_LT(bajoCama.at(1).get<double>(), 0) << "lying under the bed";

    const auto susto = Primero(m, [](const Momento& x) { return x.capturando; }, *caza);
    ASSERT_TRUE(susto);
    const auto cinematica = Primero(m, [](const Momento& x) { return x.camaraEnElMonstruo; }, *susto);
    ASSERT_TRUE(cinematica) << "no cinematic";
    EXPECT_NEAR((m[*cinematica].frame - m[*susto].frame) / 60.0, 4.5, 0.1) << "4 s, 0.4 s and the turn";
    EXPECT_LE(Distancia(m[*susto].monstruo, m[*cinematica - 1].monstruo), 1e-3) << "it stood there";
    EXPECT_LE(Distancia(m[*susto].monstruo, json::array({3.7, 0, 20})), 1.5 + 0.1)
        << "in front of the bed, 1.5 m short of its spot";

    // On the monster's face: nothing of the controls, and their keys do nothing.
    std::size_t enLaCara = 0;
    for (std::size_t i = *cinematica; i < m.size() && m[i].camaraEnElMonstruo; ++i, ++enLaCara) {
        EXPECT_FALSE(m[i].algunControlVisible) << "frame " << m[i].frame;
        EXPECT_FALSE(m[i].panelMochila) << "frame " << m[i].frame;
        EXPECT_LE(Distancia(m[i].jugador, bajoCama), 1e-3) << "frame " << m[i].frame;
    }
    EXPECT_GT(enLaCara * 5 / 60.0, 3.0);

    // The next day: up in bed, the joystick back, no arrow, the bed empty.
    const auto dia2 = Primero(m, [](const Momento& x) { return x.dia == 2 && x.joystick; }, *cinematica);
    ASSERT_TRUE(dia2) << "never up on the next day";
    EXPECT_FALSE(m[*dia2].flecha);
    EXPECT_FALSE(m[*dia2].escondido);
    EXPECT_FALSE(m[*dia2].cazando);
    EXPECT_FALSE(m[*dia2].panelMochila);
}

// Hidden under the bed before the monster comes by, the player is passed by as if not there; the same
// walk past finds a player standing beside the bed. Out by the arrow (Space) after it has gone.
TEST_F(EsconditeEscenaTest, HidingUnderTheBedOutOfSightLetsTheMonsterWalkPast) {
    // Away past the partition while the player gets in, then walked past the bed's front.
    const std::string paseo = R"({"frame":0,"set":"Monstruo:Transform.position","value":[0,0,-10]})"
                              "\n"
                              R"({"frame":20,"set":"Monstruo:Transform.position","value":[2,0,11]})"
                              "\n"
                              R"({"frame":20,"set":"Monstruo:NavMeshAgent.destination","value":[2,0,29]})"
                              "\n";
    for (const bool esconderse : {true, false}) {
        SCOPED_TRACE(esconderse ? "hidden" : "standing by the bed");
        std::string guion = std::string(kJuntoALaCama) + paseo;
        if (esconderse) guion += R"({"frame":10,"key":"E"})" "\n" R"({"frame":1100,"key":"Space"})" "\n";
        const std::vector<Momento> m = Jugar(guion, 1200);
        ASSERT_FALSE(m.empty());

        double masCerca = 1e9;
        bool persiguio = false;
        for (const Momento& x : m) {
            if (x.frame < 20 || x.frame > 1090) continue;
            masCerca = std::min(masCerca, Distancia(x.monstruo, json::array({5.05, 0, 20})));
            persiguio = persiguio || x.estado == "Persiguiendo" || x.capturando;
            if (esconderse) {
                EXPECT_TRUE(x.escondido) << "frame " << x.frame;
                EXPECT_NE(x.estado, "Persiguiendo") << "frame " << x.frame;
                EXPECT_NE(x.estado, "Buscando") << "frame " << x.frame;
                EXPECT_FALSE(x.capturando) << "frame " << x.frame;
            }
        }
        if (!esconderse) {
            EXPECT_TRUE(persiguio) << "the walk past finds a player who does not hide";
            continue;
        }
        EXPECT_LT(masCerca, 3.5) << "it came right past the bed";
        const Momento& fin = m.back();
        EXPECT_LE(Distancia(fin.jugador, json::array({3.9, 1.02, 20})), 0.05) << "beside the bed";
        EXPECT_FALSE(fin.escondido);
        EXPECT_FALSE(fin.flecha);
        EXPECT_TRUE(fin.joystick);
        const auto ultimo = Primero(m, [](const Momento& x) { return x.frame >= 1090; });
        ASSERT_TRUE(ultimo);
        EXPECT_TRUE(m[*ultimo].flecha) << "still under the bed just before the key";
    }
}

// Seen shutting oneself in the locker: the monster stops in front of it, throws its door open after 4 s
// and the cinematic follows at once: a capture in the locker.
TEST_F(EsconditeEscenaTest, ShuttingTheLockerInTheMonstersSightEndsInTheCinematic) {
    const std::vector<Momento> m = Jugar(
        // Inside, the door opened and the player turned to its edge; the monster down the hall looking in.
        R"({"frame":1,"set":"Jugador:Transform.position","value":[-5.42,1.02,27.2]})"
        "\n"
        R"({"frame":1,"set":"Jugador:Transform.rotation","value":[0,112,0]})"
        "\n"
        R"({"frame":1,"set":"Jugador/Camara:MouseLook.rotObjetivoCuerpo","value":[0,112,0]})"
        "\n"
        R"({"frame":1,"set":"Jugador/Camara:MouseLook.rotacionX","value":5})"
        "\n"
        R"({"frame":2,"call":"Escondites/Taquilla/Puerta:Puerta.Interactuar"})"
        "\n"
        R"({"frame":30,"set":"Monstruo:Transform.position","value":[1,0,27.2]})"
        "\n"
        R"({"frame":30,"set":"Monstruo:Transform.rotation","value":[0,-90,0]})"
        "\n"
        R"({"frame":60,"key":"E"})"
        "\n",
        900);
    ASSERT_FALSE(m.empty());
    const auto cerrada = Primero(m, [](const Momento& x) { return x.frame > 60 && x.escondidoEnTaquilla; });
    ASSERT_TRUE(cerrada) << "the door never shut on the player";
    const auto caza = Primero(m, [](const Momento& x) { return x.cazando; });
    ASSERT_TRUE(caza) << "never hunted";
    const auto susto = Primero(m, [](const Momento& x) { return x.capturando; }, *caza);
    ASSERT_TRUE(susto);
    EXPECT_FALSE(m[*susto].puertaAbierta);
    const auto abierta = Primero(m, [](const Momento& x) { return x.puertaAbierta; }, *susto);
    ASSERT_TRUE(abierta) << "the door was never thrown open";
    EXPECT_NEAR((m[*abierta].frame - m[*susto].frame) / 60.0, 4.0, 0.1);
    const auto cinematica = Primero(m, [](const Momento& x) { return x.camaraEnElMonstruo; }, *abierta);
    ASSERT_TRUE(cinematica);
    EXPECT_LE((m[*cinematica].frame - m[*abierta].frame) / 60.0, 0.25) << "at once, not 0.4 s later";
    for (std::size_t i = *cinematica; i < m.size() && m[i].camaraEnElMonstruo; ++i)
        EXPECT_FALSE(m[i].algunControlVisible) << "frame " << m[i].frame;
    EXPECT_TRUE(Primero(m, [](const Momento& x) { return x.dia == 2; }, *cinematica)) << "a day lost";
}

}  // namespace
