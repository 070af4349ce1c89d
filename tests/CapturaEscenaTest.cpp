// The capture in the game scene, through the command line as a player meets it: standing still where
// the run starts until the patrolling monster finds them. The controls go, the camera is pulled to the
// monster's face (0.35 m in front of Monstruo/Cara, looking back at it), held there through the bite,
// and put back on the player's head; then the day changes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "platform/core/Math.h"

using nlohmann::json;
using namespace platform;
using testsupport::DumpComponent;

namespace {

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Vec3 AVec3(const json& v) {
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()};
}
Quat AQuat(const json& euler) {
    return Quat::Euler(euler.at(0).get<float>(), euler.at(1).get<float>(), euler.at(2).get<float>());
}

// What one traced frame says about the capture.
struct Momento {
    long long frame = 0;
    std::string camaraEn;  // the camera's path: on the player, loose, or on the monster
    Vec3 camara;
    Quat giroCamara;
    Vec3 cara;
    Quat giroCara;
    bool controles = false;  // the touch controls shown, the movement and the look on
    int dia = 0;
    Vec3 jugador;
};

// Reads a trace of the run, one moment a frame.
std::vector<Momento> Leer(const std::filesystem::path& archivo) {
    std::ifstream trace(archivo);
    std::vector<Momento> momentos;
    for (std::string line; std::getline(trace, line);) {
        const json r = json::parse(line);
        std::map<std::string, const json*> por;
        for (const json& o : r.at("objects"))
            por[o.at("path").get<std::string>()] = &o;
        Momento m;
        m.frame = r.at("frame").get<long long>();
        for (const char* camino : {"Jugador/Camara", "Camara", "Monstruo/Camara"})
            if (por.contains(camino)) {
                m.camaraEn = camino;
                m.camara = AVec3(por[camino]->at("position"));
                m.giroCamara = AQuat(por[camino]->at("rotation"));
            }
        if (m.camaraEn.empty()) throw std::runtime_error("no camera at frame " + std::to_string(m.frame));
        if (!por.contains("Monstruo/Cara")) throw std::runtime_error("the monster has no face point");
        m.cara = AVec3(por["Monstruo/Cara"]->at("position"));
        m.giroCara = AQuat(por["Monstruo/Cara"]->at("rotation"));
        const json& jugador = *por.at("Jugador");
        m.jugador = AVec3(jugador.at("position"));
        const bool movimiento = DumpComponent(jugador, "JugadorMovimiento")->at("enabled");
        const bool mirada = m.camaraEn == "Jugador/Camara" &&
                            DumpComponent(*por["Jugador/Camara"], "MouseLook")->at("enabled").get<bool>();
        m.controles = movimiento && mirada && por.at("Interfaz/Controles")->at("active").get<bool>();
        m.dia = DumpComponent(*por.at("Sistemas/GameManager"), "GameManager")->at("fields").at("diaActual");
        momentos.push_back(m);
    }
    return momentos;
}

TEST(CapturaEscenaTest, AnIdlePlayerTheMonsterFindsIsCaughtAndTheCameraGoesToItsFaceAndBack) {
    testsupport::TempDir dir;
    dir.Write("quieto.jsonl", "{\"frame\":0,\"axes\":{\"Horizontal\":0,\"Vertical\":0}}\n");
    // One capture in twenty is the static scare, which leaves the camera alone: the first seed whose
    // roll gives the cinematic.
    std::vector<Momento> momentos;
    for (int semilla = 1; semilla <= 8; ++semilla) {
        const std::string command =
            "cd " + Quoted(dir.path.string()) + " && HOME=" + Quoted((dir.path / "home").string()) + " " +
            Quoted(DESVELO_BINARY) + " --headless --data-dir " + Quoted((dir.path / "datos").string()) +
            " --scene Pruebas --seed " + std::to_string(semilla) +
            " --frames 4800 --input quieto.jsonl --trace t.jsonl --watch Jugador"
            " --watch Camara --watch Monstruo/Camara --watch Monstruo/Cara --watch Interfaz/Controles"
            " --watch Sistemas/GameManager >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
        momentos = Leer(dir.path / "t.jsonl");
        if (std::any_of(momentos.begin(), momentos.end(),
                        [](const Momento& m) { return m.camaraEn == "Monstruo/Camara"; }))
            break;
    }

    ASSERT_EQ(momentos.size(), 4800u);

    // The capture: the first frame without the controls once the run has given them.
    std::size_t inicio = 0;
    while (inicio < momentos.size() && !momentos[inicio].controles)
        ++inicio;
    std::size_t atrapado = inicio;
    while (atrapado < momentos.size() && momentos[atrapado].controles)
        ++atrapado;
    ASSERT_LT(atrapado, momentos.size()) << "the monster never caught the idle player";
    const Momento antes = momentos[atrapado - 1];
    ASSERT_EQ(antes.camaraEn, "Jugador/Camara");
    EXPECT_EQ(momentos[atrapado].dia, 1);

    // The camera leaves the head within the turn, flies loose for the lunge, then rides the monster.
    std::size_t suelta = atrapado;
    while (suelta < momentos.size() && momentos[suelta].camaraEn == "Jugador/Camara")
        ++suelta;
    ASSERT_LT(suelta, momentos.size());
    EXPECT_LE(suelta - atrapado, 8u) << "the turn lasts 0.1 s";
    std::size_t enElMonstruo = suelta;
    while (enElMonstruo < momentos.size() && momentos[enElMonstruo].camaraEn == "Camara")
        ++enElMonstruo;
    ASSERT_LT(enElMonstruo, momentos.size());
    EXPECT_NEAR((enElMonstruo - suelta) / 60.0, 0.15, 2 / 60.0) << "the lunge lasts 0.15 s";
    ASSERT_EQ(momentos[enElMonstruo].camaraEn, "Monstruo/Camara");

    // On the monster: at the face point, looking back at the face as Cara does, shaken by the bite and
    // held still between the shakes (the bite shake's 0.5 s and its 0.35 s pause over, before the 0.4 s
    // one).
    std::size_t devuelta = enElMonstruo;
    int quietos = 0;
    for (; devuelta < momentos.size() && momentos[devuelta].camaraEn == "Monstruo/Camara"; ++devuelta) {
        const Momento& m = momentos[devuelta];
        EXPECT_LE(Vec3::Distance(m.camara, m.cara), 0.03f * 1.5f + 0.015f * 1.5f + 1e-3f)
            << "frame " << m.frame;
        const double t = (devuelta - enElMonstruo) / 60.0;
        if (t > 0.55 && t < 0.8) {
            ++quietos;
            EXPECT_LE(Vec3::Distance(m.camara, m.cara), 2e-3f) << "frame " << m.frame;
            EXPECT_LE(Quat::Angle(m.giroCamara, m.giroCara), 0.1f) << "frame " << m.frame;
        }
    }
    EXPECT_GT(quietos, 10);
    ASSERT_LT(devuelta, momentos.size()) << "the camera never came back";
    EXPECT_NEAR((devuelta - atrapado) / 60.0, 4.0, 10 / 60.0) << "the cinematic lasts about 4 s";

    // Back on the head as it was; the controls are still off until the day change gives them back.
    const Momento& vuelta = momentos[devuelta];
    EXPECT_EQ(vuelta.camaraEn, "Jugador/Camara");
    EXPECT_LE(Vec3::Distance(vuelta.camara - vuelta.jugador, antes.camara - antes.jugador), 1e-4f);
    EXPECT_LE(Quat::Angle(vuelta.giroCamara, antes.giroCamara), 0.01f);
    EXPECT_FALSE(vuelta.controles);

    std::size_t nuevoDia = devuelta;
    while (nuevoDia < momentos.size() && momentos[nuevoDia].dia == 1)
        ++nuevoDia;
    ASSERT_LT(nuevoDia, momentos.size()) << "no day change";
    EXPECT_EQ(momentos[nuevoDia].dia, 2);
    std::size_t conControles = nuevoDia;
    while (conControles < momentos.size() && !momentos[conControles].controles)
        ++conControles;
    EXPECT_LT(conControles, momentos.size()) << "the controls never came back";
}

}  // namespace
