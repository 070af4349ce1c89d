// The way in, through the real program as a player takes it: the boot's cards, the menu, a level,
// the loading panel and its continue button, the house; by the keyboard's keys, by the gamepad's
// focus, and with the player pressing everything during the boot.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "HeadlessSupport.h"
#include "TestSupport.h"

using nlohmann::json;

namespace {

using headless::HeadlessTest;
using headless::RunResult;
using testsupport::DumpComponent;
using testsupport::DumpFields;
using testsupport::DumpObject;

// The boot takes about 14 s (840 frames at 60 a second); the menu is up by frame 860.
constexpr int kMenu = 860;

std::string Tecla(int frame, const std::string& tecla) {
    return R"({"frame":)" + std::to_string(frame) + R"(,"key":")" + tecla + "\"}\n";
}

// Hard on the keyboard: Return plays, 3 picks hard, Return starts, Return continues once the house is
// loaded. The game scene opens on its three days, and the difficulty is saved.
TEST_F(HeadlessTest, TheKeyboardTakesThePlayerFromTheBootIntoAHardRun) {
    Write("entrada.jsonl", Tecla(kMenu, "Return") + Tecla(kMenu + 10, "3") + Tecla(kMenu + 20, "Return") +
                               Tecla(kMenu + 120, "Return"));
    RunResult r = Run("--frames " + std::to_string(kMenu + 160) + " --input entrada.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    EXPECT_EQ(dump.at("scene"), "Juego");
    EXPECT_EQ(dump.at("prefs").at("dificultadJuego"), 2);
    const json gm = DumpFields(dump, "GameManager");
    EXPECT_EQ(gm.at("diasMaximos"), 3);
    EXPECT_EQ(gm.at("espaciosInventario"), 2);
}

// Until the continue button is pressed the menu stays, on its loading panel with the button shown.
TEST_F(HeadlessTest, TheMenuWaitsOnTheLoadingPanelUntilContinueIsPressed) {
    Write("entrada.jsonl", Tecla(kMenu, "Return") + Tecla(kMenu + 20, "Return"));
    RunResult r = Run("--frames " + std::to_string(kMenu + 600) + " --input entrada.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    EXPECT_EQ(dump.at("scene"), "Menu_Principal");
    EXPECT_EQ(dump.at("prefs").at("dificultadJuego"), 0) << "no level touched: easy";
    const json* carga = DumpObject(dump, "Menu/Carga");
    const json* continuar = DumpObject(dump, "Menu/Carga/Continuar");
    ASSERT_NE(carga, nullptr);
    ASSERT_NE(continuar, nullptr);
    EXPECT_TRUE(carga->at("active").get<bool>());
    EXPECT_TRUE(continuar->at("active").get<bool>());
    EXPECT_FALSE(DumpObject(dump, "Menu/FondoCasa")->at("active").get<bool>());
}

// A gamepad alone: A shows the focus on Play, A opens the levels (the focus follows onto them), right
// twice is hard, down reaches Start, A starts; the focus lands on Continue when it appears.
TEST_F(HeadlessTest, TheGamepadsFocusTakesThePlayerIntoAHardRun) {
    std::string s;
    int f = kMenu;
    for (const char* k : {"PadA", "PadA", "PadRight", "PadRight", "PadA", "PadDown", "PadA"}) {
        s += Tecla(f, k);
        f += 10;
    }
    s += Tecla(f + 100, "PadA");
    Write("entrada.jsonl", s);
    RunResult r = Run("--frames " + std::to_string(f + 140) + " --input entrada.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    EXPECT_EQ(dump.at("scene"), "Juego");
    EXPECT_EQ(dump.at("prefs").at("dificultadJuego"), 2);
    EXPECT_EQ(DumpFields(dump, "GameManager").at("diasMaximos"), 3);
}

// Everything pressed through the boot (back, Return, pad, a finger) changes nothing: no quit, and the
// menu comes on time with nothing chosen.
TEST_F(HeadlessTest, PressingEverythingDuringTheBootChangesNothing) {
    std::string s;
    for (int f = 0; f < 830; f += 7) {
        s += Tecla(f, f % 2 ? "Escape" : "Return") + Tecla(f + 1, "PadA") + Tecla(f + 2, "1");
        s += R"({"frame":)" + std::to_string(f + 3) +
             R"(,"touch":{"finger":0,"phase":"began","x":640,"y":360}})" + "\n";
        s += R"({"frame":)" + std::to_string(f + 4) +
             R"(,"touch":{"finger":0,"phase":"ended","x":640,"y":360}})" + "\n";
    }
    Write("entrada.jsonl", s);
    RunResult r = Run("--frames 900 --input entrada.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    EXPECT_EQ(dump.at("frame"), 900) << "not quit early";
    EXPECT_EQ(dump.at("scene"), "Menu_Principal");
    EXPECT_FALSE(dump.at("prefs").contains("dificultadJuego"));
    EXPECT_TRUE(DumpObject(dump, "Menu/Principal")->at("active").get<bool>());
}

// On the main panel the back key quits the game: the run ends there, with its dump.
TEST_F(HeadlessTest, TheBackKeyOnTheMainPanelQuits) {
    Write("entrada.jsonl", Tecla(30, "Escape"));
    RunResult r = Run("--scene Menu_Principal --frames 600 --input entrada.jsonl --dump d.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json dump = ReadJson("d.json");
    EXPECT_LT(dump.at("frame").get<int>(), 40);
}

}  // namespace
