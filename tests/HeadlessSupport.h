#pragma once

// The headless command line run as a separate process, for the tests that drive the game through it:
// each test gets a folder of its own for the data, the dumps and the scripts.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace headless {

using nlohmann::json;
namespace fs = std::filesystem;

struct RunResult {
    int code = -1;
    std::string out, err;
};

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Each test gets a folder of its own for the data, the dumps and the scripts. HOME and XDG_DATA_HOME
// point into it as well, so that a run can never reach the user's real data folder.
class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "desvelo-headless-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Runs the game with `args` (already quoted where needed), with --headless and the given data folder.
    RunResult Run(const std::string& args, const std::string& dataDir = "datos",
                  const std::string& binary = DESVELO_BINARY) {
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        std::string command = "cd " + Quoted(dir.string()) + " && HOME=" + Quoted((dir / "home").string()) +
                              " XDG_DATA_HOME=" + Quoted((dir / "xdg").string()) + " " + Quoted(binary) +
                              " --headless --data-dir " + Quoted((dir / dataDir).string()) + " " + args +
                              " >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
        int status = std::system(command.c_str());
        RunResult r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadText(out);
        r.err = ReadText(err);
        return r;
    }

    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    json ReadJson(const std::string& name) const {
        std::string text = ReadText(dir / name);
        json j = json::parse(text, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << name << " is not JSON: " << text.substr(0, 200);
        return j;
    }

    // A copy of the program with a scenes folder of our own beside it, which it reads first.
    std::string PrivateInstall(const std::vector<std::pair<std::string, std::string>>& scenes) {
        const fs::path bin = dir / "instalado";
        fs::create_directories(bin / "scenes");
        fs::copy_file(DESVELO_BINARY, bin / "desvelo", fs::copy_options::overwrite_existing);
        fs::permissions(bin / "desvelo", fs::perms::owner_all);
        for (const auto& [name, text] : scenes)
            std::ofstream(bin / "scenes" / (name + ".scene"), std::ios::binary) << text;
        return (bin / "desvelo").string();
    }

    fs::path dir;
};

// The run's start sequence holds the player in bed through the intro and the wake-up (about 16 s with
// the game's intro clip). A test of what the player does afterwards shortens it with these lines at
// frame 0 (no clip: 2.5 s; no ceiling, sway or getting up: 1 s more) and acts from frame kDespierto,
// when the player has had the controls back for a while.
inline constexpr int kDespierto = 240;
inline std::string DespertarRapido() {
    std::string lines;
    for (const char* campo : {"tiempoMirandoTecho", "tiempoTambaleo", "duracionLevantarse"})
        lines += std::string(R"({"frame":0,"set":"Sistemas/GameManager:GameManager.)") + campo +
                 R"(","value":0})" + "\n";
    return lines + R"({"frame":0,"set":"Sistemas/GameManager:GameManager.sonidoIntroMisterio","value":""})" +
           "\n";
}
// `script` (JSON lines) played kDespierto frames later, after the shortened start.
inline std::string Despierto(const std::string& script) {
    std::string out = DespertarRapido();
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json j = json::parse(line);
        j["frame"] = j.at("frame").get<long long>() + kDespierto;
        out += j.dump() + "\n";
    }
    return out;
}

}  // namespace headless
