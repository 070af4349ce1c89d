// The map tool run as a separate process: the pictures it writes for the game's scene and for small
// fixtures whose sizes are known, and its exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "HeadlessSupport.h"
#include "LabelPlacer.h"
#include "platform/render/Texture.h"

namespace {

namespace fs = std::filesystem;
using headless::Quoted;

// The scene the game plays; the map follows it when the house changes.
constexpr const char* kEscenaDelJuego = "Juego";
// An absolute root from the build, needed because the tool is run from another working directory.
const fs::path kFixtures = fs::path(DESVELO_SOURCE_DIR) / "tests" / "data";

// A decoded picture held the way an image is looked at, row 0 at the top, so that pixel positions
// in the tests can be worked out from the map's frame.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // top row first

    // Packs a pixel as 0xRRGGBB and drops alpha. The caller must stay inside the picture, as
    // nothing here checks x and y.
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return p[0] << 16 | p[1] << 8 | p[2];
    }
    // Tells a drawn picture from a blank one: a single flat colour gives 1.
    std::size_t Colours() const {
        std::set<std::uint32_t> seen;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                seen.insert(At(x, y));
        return seen.size();
    }
};

// Decodes a PNG and turns its rows over. A file that cannot be read is recorded as a failure with
// the reader's message, but the calling test carries on.
Picture Read(const fs::path& file) {
    platform::Texture texture;
    std::string error;
    Picture p;
    EXPECT_TRUE(platform::ReadPng(file, texture, error)) << error;
    p.width = texture.Width(), p.height = texture.Height();
    // Textures keep their rows bottom-up.
    const std::size_t row = static_cast<std::size_t>(p.width) * 4;
    // The last stored row is the top one, so a picture three rows high is copied in the order 2,
    // 1, 0.
    for (int y = p.height - 1; y >= 0; --y)
        p.rgba.insert(p.rgba.end(), texture.Rgba().begin() + y * row, texture.Rgba().begin() + (y + 1) * row);
    return p;
}

class MapaTest : public headless::HeadlessTest {
  protected:
    // Runs the tool through the shell from the test's own folder, with HOME inside it too, and
    // captures both output streams in files. Relative paths such as "--out mapas" therefore land
    // under dir. The arguments go in unquoted so that the shell splits them; a caller passing a
    // path must quote it.
    headless::RunResult Map(const std::string& args) {
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        const std::string command = "cd " + Quoted(dir.string()) +
                                    " && HOME=" + Quoted((dir / "home").string()) + " " +
                                    Quoted(DESVELO_MAP_TOOL) + " " + args + " >" + Quoted(out.string()) +
                                    " 2>" + Quoted(err.string());
        const int status = std::system(command.c_str());
        // The exit code can be read only if the process ended normally; one killed by a signal is
        // reported as -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, headless::ReadText(out),
                headless::ReadText(err)};
    }
    std::vector<fs::path> Storeys(const std::string& scene) const {
        std::vector<fs::path> found;
        // The name has to continue with "_planta", which leaves out the legend written to the same
        // folder. The folder must exist, since the iterator throws otherwise.
        for (const auto& entry : fs::directory_iterator(dir / "mapas"))
            if (entry.path().filename().string().starts_with("mapa_" + scene + "_planta"))
                found.push_back(entry.path());
        // Directory order is unspecified; sorting puts planta0 first, and the tests take the front
        // entry.
        std::sort(found.begin(), found.end());
        return found;
    }
};

// The exact colour expected at the pixel of a spawn point, in the 0xRRGGBB form that At returns.
constexpr std::uint32_t kSpawnPointInNoPool = 0x9aa0a6;

TEST_F(MapaTest, TheGamesSceneGetsAPictureOfEachStoreyAndALegendAllDrawnOnOneFrame) {
    const auto r = Map(std::string("--scene ") + kEscenaDelJuego + " --seed 7 --out mapas");
    ASSERT_EQ(r.code, 0) << r.err;
    // Storeys are found by listing the folder, not by a number written here, so the test holds
    // when the house gains or loses one.
    const std::vector<fs::path> storeys = Storeys(kEscenaDelJuego);
    ASSERT_FALSE(storeys.empty());
    const Picture first = Read(storeys.front());
    for (const fs::path& file : storeys) {
        const Picture p = Read(file);
        EXPECT_EQ(p.width, first.width)
            << file << ": every storey shares the frame, so they lie one over another";
        EXPECT_EQ(p.height, first.height) << file;
        EXPECT_EQ(p.width % 24, 0) << "whole metres at 24 pixels each";
        EXPECT_EQ(p.height % 24, 0);
        EXPECT_GT(p.Colours(), 50u) << file << " looks blank";
        EXPECT_NE(r.out.find(file.filename().string()), std::string::npos)
            << "each picture is named on stdout";
    }
    EXPECT_GT(Read(dir / "mapas" / (std::string("mapa_") + kEscenaDelJuego + "_leyenda.png")).Colours(), 20u);
}

TEST_F(MapaTest, ASeedPutsTheItemsWhereThatRunPutsThemAndTheSameSeedDrawsTheSame) {
    auto picture = [&](const std::string& seed) {
        EXPECT_EQ(Map(std::string("--scene ") + kEscenaDelJuego + " --seed " + seed + " --out mapas").code,
                  0);
        // Returns the file's bytes, so the same seed must give an identical file. Each run writes
        // under the same name, which is why the content is read before the next run starts.
        return headless::ReadText(Storeys(kEscenaDelJuego).front());
    };
    const std::string once = picture("3");
    EXPECT_EQ(picture("3"), once);
    EXPECT_NE(picture("4"), once) << "another seed scatters the items elsewhere";
}

TEST_F(MapaTest, EachStoreyOfAPlanIsDrawnAloneOnTheBuildingsFrame) {
    const auto r = Map("--scenes-dir " + Quoted(kFixtures.string()) + " --scene MapaDosPlantas --out mapas");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(Storeys("MapaDosPlantas").size(), 2u);
    // The rooms cover x 0..6 and z 0..4, their walls stand just outside: rounded out to whole metres,
    // -1..7 by -1..5, and 2 m of margin round that.
    const Picture ground = Read(dir / "mapas" / "mapa_MapaDosPlantas_planta0.png");
    const Picture upper = Read(dir / "mapas" / "mapa_MapaDosPlantas_planta1.png");
    for (const Picture* p : {&ground, &upper}) {
        // In metres: -1..7 is 8 and the margin adds 2 on each side, making 12; -1..5 is 6 and
        // becomes 10.
        EXPECT_EQ(p->width, 12 * 24);
        EXPECT_EQ(p->height, 10 * 24);
        EXPECT_GT(p->Colours(), 8u);
    }
    // A spawn point at (x, z) sits at pixel ((x + 3) * 24, (7 - z) * 24); each is on its own storey only.
    auto pixel = [](const Picture& p, float x, float z) {
        // The frame's left edge is at x = -3 and its top edge at z = 7, with z growing upwards in
        // the picture. The point (4.5, 1.5) falls on pixel (180, 132) and (1.5, 2.5) on (108,
        // 108).
        return p.At(static_cast<int>((x + 3) * 24), static_cast<int>((7 - z) * 24));
    };
    EXPECT_EQ(pixel(ground, 4.5f, 1.5f), kSpawnPointInNoPool);
    EXPECT_NE(pixel(ground, 1.5f, 2.5f), kSpawnPointInNoPool);
    EXPECT_EQ(pixel(upper, 1.5f, 2.5f), kSpawnPointInNoPool);
    EXPECT_NE(pixel(upper, 4.5f, 1.5f), kSpawnPointInNoPool);

    ASSERT_EQ(Map("--scenes-dir " + Quoted(kFixtures.string()) +
                  " --scene MapaDosPlantas --out mapas "
                  "--pixels-per-metre 10")
                  .code,
              0);
    const Picture coarse = Read(dir / "mapas" / "mapa_MapaDosPlantas_planta0.png");
    // The frame in metres stays as it was; only the scale changes.
    EXPECT_EQ(coarse.width, 12 * 10);
    EXPECT_EQ(coarse.height, 10 * 10);
}

TEST_F(MapaTest, ASceneTooWideForAPictureIsRefusedRatherThanDrawn) {
    // The lost box at x = 900 stretches the scene to over 900 m. At 24 pixels per metre that is
    // more than 21600 pixels across, while at 4 it is around 3600.
    Write("escenas/Lejos.scene",
          "[Suelo]\n[:BoxCollider]\nsize = [4, 0.2, 4]\n[Perdido]\nposition = [900, 0, 0]\n[:BoxCollider]\n");
    const auto r = Map("--scenes-dir escenas --scene Lejos --out mapas --pixels-per-metre 24");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the scene spans"), std::string::npos) << r.err;
    EXPECT_EQ(Map("--scenes-dir escenas --scene Lejos --out mapas --pixels-per-metre 4").code, 0)
        << "coarser fits";
}

TEST_F(MapaTest, ASceneWithoutAPlanIsOneStorey) {
    Write("escenas/Llano.scene", "[Suelo]\nposition = [0, -0.1, 0]\n[:BoxCollider]\nsize = [4, 0.2, 4]\n");
    const auto r = Map("--scenes-dir escenas --scene Llano --out mapas");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(Storeys("Llano").size(), 1u);
    // x and z -2..2, with the margin -4..4.
    const Picture p = Read(dir / "mapas" / "mapa_Llano_planta0.png");
    // Four metres of floor plus 2 m of margin on both sides.
    EXPECT_EQ(p.width, 8 * 24);
    EXPECT_EQ(p.height, 8 * 24);
}

TEST(MapaEtiquetas, LabelsRoundOneMarkTakeFreePlacesAndOnlyACrowdedOneCoversAnother) {
    tools::LabelPlacer placer(200, 200);
    const tools::Box mark{{95, 95}, {105, 105}};
    // The mark is reserved like any taken place, so labels have to go round it.
    placer.Reserve(mark);
    std::vector<tools::Box> placed;
    for (int i = 0; i < 12; ++i) {
        const tools::Box box = placer.Place(mark, {40, 12});
        EXPECT_FALSE(box.Overlaps(mark)) << "label " << i << " covers its mark";
        EXPECT_GE(box.min.x, 0);
        EXPECT_LE(box.max.x, 200);
        for (const tools::Box& other : placed)
            EXPECT_FALSE(box.Overlaps(other)) << "label " << i << " covers another";
        // Keeps every earlier label, so each new one is compared with all of them and not just
        // with the last.
        placed.push_back(box);
    }
    // With no room left round the mark, the label still goes beside it, on its right.
    tools::LabelPlacer full(20, 20);
    // The whole surface is taken and the label is wider than it, so no free place can exist and
    // the fallback must be used.
    full.Reserve({{0, 0}, {20, 20}});
    const tools::Box crowded = full.Place({{8, 8}, {12, 12}}, {30, 10});
    EXPECT_GT(crowded.min.x, 12);
    // The mark spans 8 to 12 in height, so a label level with it is centred on 10.
    EXPECT_NEAR((crowded.min.y + crowded.max.y) / 2, 10, 1e-4);
}

// One bad command line with its exit code and a part of the expected message. The first field
// becomes the test's name, so it may hold only letters, digits and underscores.
struct ExitCase {
    const char* what;
    std::string args;
    int code;
    const char* message;
};

// GoogleTest finds this by its name and shows the arguments in a failure in place of the raw bytes
// of the struct.
void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.args;
}

class MapaExit : public MapaTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(MapaExit, BadUsageAndBadScenesEndWithTheirCodeAndSayWhy) {
    // The bracket opened on the second line is never closed, which is why the last case expects
    // "Rota.scene:2". The file is written for every case, though only that one loads it.
    Write("escenas/Rota.scene", "[Casa]\nposition = [1, 2\n");
    const auto r = Map("--out mapas " + GetParam().args);
    EXPECT_EQ(r.code, GetParam().code) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // The output folder may have been created, but it must then be empty.
    EXPECT_FALSE(fs::exists(dir / "mapas") && !fs::is_empty(dir / "mapas")) << "nothing is written";
}

// Code 2 stands for a command line that cannot be accepted and 3 for a scene that is missing or
// cannot be parsed. The size refusal tested above ends with 1.
INSTANTIATE_TEST_SUITE_P(
    Mapa, MapaExit,
    ::testing::Values(ExitCase{"unknown_argument", "--bogus", 2, "unknown argument '--bogus'"},
                      ExitCase{"missing_value", "--scene", 2, "--scene needs a value"},
                      ExitCase{"negative_seed", "--seed -1", 2, "--seed takes"},
                      ExitCase{"zero_scale", "--pixels-per-metre 0", 2, "--pixels-per-metre takes"},
                      ExitCase{"scene_outside_the_folder", "--scene ../Juego", 2, "plain word"},
                      ExitCase{"missing_scene", "--scene NoExiste", 3, "unknown scene 'NoExiste'"},
                      ExitCase{"bad_scene_data", "--scenes-dir escenas --scene Rota", 3, "Rota.scene:2"}),
    [](const ::testing::TestParamInfo<ExitCase>& param) { return std::string(param.param.what); });

}  // namespace
