// What `cmake --install` makes is what ships: a folder that plays on its own, its game stripped, and
// reading its assets, scenes and fonts from beside itself, never from the build or the source tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "HeadlessSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Whether an ELF file still has its symbol table (a stripped one has none).
bool HasSymbolTable(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find(std::string(".symtab\0", 8)) != std::string::npos;
}

bool IsUnder(const std::string& path, const fs::path& root) {
    const std::string r = fs::weakly_canonical(root).string() + "/";
    return fs::weakly_canonical(path).string().rfind(r, 0) == 0;
}

class InstallTest : public headless::HeadlessTest {};

TEST_F(InstallTest, TheInstalledFolderPlaysOnItsOwnFromWhatItCarries) {
    const fs::path prefix = dir / "desvelo";
    const std::string install = "cmake --install " + headless::Quoted(DESVELO_BUILD_DIR) + " --prefix " +
                                headless::Quoted(prefix.string()) + " >" +
                                headless::Quoted((dir / "install.txt").string()) + " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << headless::ReadText(dir / "install.txt");

    for (const char* file : {"desvelo", "scenes/Juego.scene", "scenes/Partida.scene",
                             "assets/meshes/cama.obj", "fonts/DejaVuSans.ttf", "fonts/GNUTypewriter.ttf",
                             "fonts/dkgBd.ttf", "fonts/fonts-dejavu-core.copyright"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    EXPECT_FALSE(fs::exists(prefix / "assets/.made"));
    EXPECT_FALSE(fs::is_empty(prefix / "assets/sounds"));
    EXPECT_FALSE(HasSymbolTable(prefix / "desvelo")) << "the shipped game is not stripped";

    const headless::RunResult run =
        Run("--scene Juego --frames 30 --stats", "datos", (prefix / "desvelo").string());
    ASSERT_EQ(run.code, 0) << run.err;
    // --stats prints its line last.
    const std::size_t last = run.out.rfind('\n', run.out.size() - 2);
    const json stats = json::parse(run.out.substr(last == std::string::npos ? 0 : last + 1), nullptr, false);
    ASSERT_TRUE(stats.is_object()) << run.out;
    for (const char* folder : {"assets", "scenes", "fonts"})
        EXPECT_TRUE(IsUnder(stats["folders"][folder], prefix)) << folder << ": " << stats["folders"][folder];
}

}  // namespace
