// The asset generator: two runs make the same bytes and leave unchanged files alone; every name the
// scenes use exists and reads back through the engine's own loaders; sounds are level and loops
// seamless; textures tile; meshes are closed, outward and sized in metres, with level tops where things
// are put down (the monster's pieces watertight edge by edge, its eyes deep under the brow); the full-screen
// pictures are small, dithered and dark; a folder that cannot be written is named in the failure.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Sounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace fs = std::filesystem;
using testsupport::SnrDb;
using testsupport::TempDir;

namespace {

// Command that starts the generator, fixed at compile time by a macro. It goes into the shell line
// as it stands, so it must hold no bare spaces. When it is empty every test that needs the tool
// skips itself.
const std::string kTool = DESVELO_ASSET_TOOL;

// What one run of the tool left behind. A code of -1 stands for a run that did not start or did
// not exit by itself, such as one ended by a signal, so checking for 0 also catches those.
struct ToolRun {
    int code = -1;
    std::string output;
};

// Runs the tool through the shell and waits for it to end. The arguments are pasted in unchanged,
// so callers pass paths through Quoted first.
ToolRun RunTool(const std::string& args) {
    ToolRun run;
    // popen hands back standard output alone, so 2>&1 folds the error messages in. Without it the
    // failure texts printed by the assertions, and the search for the folder's name, would miss
    // what the tool writes to standard error.
    FILE* pipe = popen((kTool + " " + args + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> chunk;
    // Reads to the end before closing, so a talkative tool cannot stall on a full pipe. A line
    // longer than 511 characters arrives in several pieces, and appending them joins it again.
    while (std::fgets(chunk.data(), chunk.size(), pipe))
        run.output += chunk.data();
    // pclose gives a wait status, not the exit code itself, so the code has to be unpacked, and
    // that is valid only when the process exited normally.
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes make the shell take spaces and dollar signs in the path literally. The path must
// not contain a single quote, which would end the quoting early.
std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string and
// raises no error, so a caller for whom that matters has to check the size.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Maps each regular file's path, relative to the root, to its contents, so that trees under two
// different roots can be compared key by key. Folders are passed over, so an empty one leaves no
// trace.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadBytes(e.path());
    return files;
}

// One generated set for the whole suite: the tool is the slow part.
class AssetsTest : public ::testing::Test {
  protected:
    // Googletest calls this once, before the first test of the suite. The result is stored and not
    // asserted here; SetUp then checks it for each test and can show the tool's output with the
    // failure.
    static void SetUpTestSuite() {
        if (kTool.empty()) return;
        out_ = new TempDir;
        run_ = RunTool(Quoted(out_->path));
    }
    // Also runs when there was no tool. The pointer is then still null, and deleting null does
    // nothing.
    static void TearDownTestSuite() {
        delete out_;
        out_ = nullptr;
    }
    // A skip or a failed assertion here keeps the test body from running. The order matters:
    // without a tool run_ still has code -1, which would otherwise be reported as a failure. It
    // also means a test body can call Dir() without meeting a null out_.
    void SetUp() override {
        if (kTool.empty()) GTEST_SKIP() << "this build has no asset tool";
        ASSERT_EQ(run_.code, 0) << run_.output;
    }
    static fs::path Dir() { return out_->path; }

    // Shared by the tests of the suite, which treat the folder as read-only. A test that has to
    // spoil or add files generates its own set in a TempDir, or the results of the others would
    // depend on the order they run in.
    static TempDir* out_;
    static ToolRun run_;
};
TempDir* AssetsTest::out_ = nullptr;
ToolRun AssetsTest::run_;

// ------------------------------------------------------------------ the whole set

TEST_F(AssetsTest, TwoRunsMakeTheSameFilesByteForByte) {
    TempDir again;
    const ToolRun second = RunTool(Quoted(again.path));
    ASSERT_EQ(second.code, 0) << second.output;
    const auto a = Snapshot(Dir()), b = Snapshot(again.path);
    // Equal counts together with every name of the first run being found in the second prove the
    // two sets of names are equal, so the loop needs to go one way only.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name << " missing from the second run";
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on failure, and
        // these are whole binary files.
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between runs";
    }
}

TEST_F(AssetsTest, RerunLeavesUnchangedFilesAloneAndRepairsChangedOnes) {
    TempDir dir;
    ASSERT_EQ(RunTool(Quoted(dir.path)).code, 0);
    const fs::path kept = dir.path / "textures" / "madera.png";
    const fs::path spoiled = dir.path / "sounds" / "clic.ogg";
    // A stamp one year back cannot be mistaken for the time of the rerun, however coarse the file
    // system's clock is. Rewriting the file, even with the same bytes, would move its time to the
    // present and be caught.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(kept, old);
    // The good bytes must be read before the file is overwritten below. The check for emptiness
    // matters because a missing file also reads as empty, and two empty strings would later
    // compare as a successful repair.
    const std::string good = ReadBytes(spoiled);
    ASSERT_FALSE(good.empty());
    dir.Write("sounds/clic.ogg", "not a sound");
    // A leftover under a name the generator does not produce. The rerun is expected to delete it,
    // not merely to ignore it.
    dir.Write("sounds/clic.wav", "what an older generator made");

    const ToolRun rerun = RunTool(Quoted(dir.path));
    ASSERT_EQ(rerun.code, 0) << rerun.output;
    EXPECT_EQ(fs::last_write_time(kept), old) << "an unchanged file was rewritten";
    EXPECT_TRUE(ReadBytes(spoiled) == good) << "a changed file was not restored";
    EXPECT_FALSE(fs::exists(dir.path / "sounds" / "clic.wav")) << "a file no longer made was left to ship";
    for (const auto& e : fs::recursive_directory_iterator(dir.path))
        EXPECT_NE(e.path().extension(), ".part") << "scratch file left behind: " << e.path();
}

TEST_F(AssetsTest, TheWholeSetStaysSmall) {
    std::uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(Dir()))
        if (e.is_regular_file()) total += e.file_size();
    // The limit is 15 MiB, 15,728,640 bytes, summed over the files' contents.
    EXPECT_LT(total, 15u * 1024 * 1024);
}

// A plain TEST, outside the fixture, so it does its own check for the tool and still runs when
// generating the full set fails.
TEST(AssetsToolTest, FailsNamingAFolderItCannotWrite) {
    if (kTool.empty()) GTEST_SKIP() << "this build has no asset tool";
    TempDir dir;
    // A regular file cannot have children, so creating a folder beneath it fails for any user.
    // Taking away write permission would not stop a test run as root.
    dir.Write("blocker", "a file where a folder should be");
    const ToolRun blocked = RunTool(Quoted(dir.path / "blocker" / "assets"));
    EXPECT_NE(blocked.code, 0);
    // Looks for the blocker's path alone. A message naming the deeper assets folder contains it
    // too, so the tool may report either one.
    EXPECT_NE(blocked.output.find((dir.path / "blocker").string()), std::string::npos) << blocked.output;

    // With no folder given the tool must refuse with a usage text and a failing code.
    const ToolRun usage = RunTool("");
    EXPECT_NE(usage.code, 0);
    EXPECT_NE(usage.output.find("usage"), std::string::npos) << usage.output;
}

// ------------------------------------------------------------------ textures

const char* const kSurfaces[] = {
    "madera",         "papel_pintado", "azulejo", "hormigon", "cesped",   "agua",     "oxido",
    "piel_monstruo",  "yeso",          "puerta",  "metal",    "alfombra", "ladrillo", "papel_infantil",
    "baldosa_cocina", "terrazo",       "tierra",  "seto",     "pizarra"};
// Pictures expected to be 128 by 128, pure white wherever they show. The worn plates ui_panel and
// ui_boton_gastado are left out because they are dark and wider than tall; they have a test of
// their own.
const char* const kInterface[] = {
    "ui_mano",      "ui_mochila",   "ui_linterna",      "ui_agachar",          "ui_levantarse", "ui_pausa",
    "ui_soltar",    "ui_boton",     "ui_joystick_base", "ui_joystick_palanca", "ui_bateria",    "ui_salir",
    "ui_bateria_0", "ui_bateria_1", "ui_bateria_2",     "ui_bateria_3",        "ui_bateria_4"};
const char* const kItemIcons[] = {"icono_llave",   "icono_pila",    "icono_fusible",
                                  "icono_tarjeta", "icono_palanca", "icono_hacha",
                                  "icono_valvula", "icono_libro",   "icono_engranaje"};

// Loads a picture by its bare name. It returns a value, so it cannot use ASSERT, which needs a
// void function. A failed read marks the test as failed but still returns a texture, and callers
// assert the size before they touch pixels.
platform::Texture LoadTexture(const fs::path& dir, const std::string& name) {
    const fs::path file = dir / "textures" / (name + ".png");
    // The raw bytes are needed for the header check. A PNG starts with 8 bytes of signature, 8 of
    // chunk length and type, 8 of width and height and 1 of bit depth, which puts the colour type
    // at offset 25.
    const std::string bytes = ReadBytes(file);
    // Colour type 6 in the header: the file itself is RGBA.
    EXPECT_TRUE(bytes.size() > 26 && bytes[25] == 6) << name << " is not an RGBA PNG";
    platform::Texture t;
    std::string error;
    EXPECT_TRUE(platform::ReadPng(file, t, error)) << error;
    return t;
}

// One channel of one pixel, with c from 0 for red to 3 for alpha. Pixels lie row by row, four
// values each: in a texture 128 wide, x 1, y 2, c 3 is at (2 * 128 + 1) * 4 + 3 = 1031. Nothing is
// range checked, so callers stay within the size.
int Channel(const platform::Texture& t, int x, int y, int c) {
    return t.Rgba()[static_cast<std::size_t>((y * t.Width() + x) * 4 + c)];
}

// How different two columns (or rows) are on average, over the colour channels.
double LineDifference(const platform::Texture& t, bool columns, int a, int b) {
    double sum = 0;
    // The walk runs along the line itself: down the height when comparing columns, across the
    // width when comparing rows.
    const int n = columns ? t.Height() : t.Width();
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            const int pa = columns ? Channel(t, a, i, c) : Channel(t, i, a, c);
            const int pb = columns ? Channel(t, b, i, c) : Channel(t, i, b, c);
            sum += std::abs(pa - pb);
        }
    // Dividing by the three channels as well as the length gives a mean step from 0 to 255 that
    // does not depend on the texture's size.
    return sum / (n * 3);
}

TEST_F(AssetsTest, SurfacesAreOpaqueDarkAndTile) {
    for (const char* name : kSurfaces) {
        SCOPED_TRACE(name);
        const platform::Texture t = LoadTexture(Dir(), name);
        ASSERT_TRUE(t.Width() == 128 || t.Width() == 64);
        // Squareness is more than style here: the edge check below uses the width as the number of
        // lines in both directions.
        ASSERT_EQ(t.Width(), t.Height());
        double brightness = 0;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                // One pixel that is not fully opaque fails the surface.
                ASSERT_EQ(Channel(t, x, y, 3), 255);
                brightness += (Channel(t, x, y, 0) + Channel(t, x, y, 1) + Channel(t, x, y, 2)) / 3.0;
            }
        brightness /= t.Width() * t.Height();
        EXPECT_LT(brightness, 170) << "too bright for the house";
        EXPECT_GT(brightness, 10) << "nothing to see";
        // Crossing the edge must be no harsher than some step between neighbours inside (a grout
        // line inside may be as harsh as one on the edge).
        for (bool columns : {true, false}) {
            // Holds the harshest step between neighbouring lines inside the texture. Being the
            // largest and not the average, it lets a pattern of hard lines, such as tiles, have a
            // hard line at the border as well.
            double inside = 0;
            for (int i = 0; i + 1 < t.Width(); ++i)
                inside = std::max(inside, LineDifference(t, columns, i, i + 1));
            // Compares the last line with the first, which become neighbours when the texture
            // repeats. With a harshest inner step of 10 the border may reach 12.5. The flat 2.0
            // keeps an almost uniform texture from failing over a tiny difference.
            EXPECT_LE(LineDifference(t, columns, t.Width() - 1, 0), inside * 1.05 + 2.0)
                << (columns ? "left and right" : "top and bottom") << " edges do not meet";
        }
    }
}

TEST_F(AssetsTest, InterfacePicturesAreWhiteShapesOnClear) {
    for (const char* name : kInterface) {
        SCOPED_TRACE(name);
        const platform::Texture t = LoadTexture(Dir(), name);
        ASSERT_EQ(t.Width(), 128);
        ASSERT_EQ(t.Height(), 128);
        int clear = 0, solid = 0;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                const int a = Channel(t, x, y, 3);
                if (a == 0) ++clear;
                if (a == 255) ++solid;
                // The colour under a fully clear pixel does not matter. Partly transparent pixels
                // go on to the check, so the soft rim of a shape must be pure white too.
                if (a == 0) continue;
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(Channel(t, x, y, c), 255) << "not white at " << x << "," << y;
            }
        // Out of 16,384 pixels, more than 819 must be clear and more than 327 solid. That rules
        // out both a filled square and an empty picture.
        EXPECT_GT(clear, 128 * 128 / 20);
        EXPECT_GT(solid, 128 * 128 / 50);
    }
}

// The worn plates behind the interface: opaque but for their knocked-off corners, dark (the panel
// darker than the button, whose tints need room), and not flat: grime and scratches show.
TEST_F(AssetsTest, WornPlatesAreDarkOpaqueAndChippedAtTheCorners) {
    // Mean brightness of the panel in slot 0 and the button in slot 1, in the order of the names
    // in the loop. A failed ASSERT leaves the whole test, so the comparisons at the end do not run
    // on a half-filled pair.
    double media[2] = {0, 0};
    int i = 0;
    for (const char* name : {"ui_panel", "ui_boton_gastado"}) {
        SCOPED_TRACE(name);
        const platform::Texture t = LoadTexture(Dir(), name);
        ASSERT_GT(t.Width(), t.Height()) << "wider than tall, as panels and buttons are";
        ASSERT_LE(t.Width(), 128) << "low-res, like the house";
        int opaque = 0, lo = 255, hi = 0;
        double sum = 0;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                if (Channel(t, x, y, 3) != 255) continue;
                ++opaque;
                const int v = (Channel(t, x, y, 0) + Channel(t, x, y, 1) + Channel(t, x, y, 2)) / 3;
                sum += v;
                // The darkest and lightest values are taken without the outer three pixels on each
                // side, so a border drawn around the plate cannot pass for wear. At a width of 128
                // that leaves columns 3 to 124.
                if (x > 2 && y > 2 && x < t.Width() - 3 && y < t.Height() - 3) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
        EXPECT_GT(opaque, t.Width() * t.Height() * 95 / 100);
        for (auto [x, y] :
             {std::pair{0, 0}, {t.Width() - 1, 0}, {0, t.Height() - 1}, {t.Width() - 1, t.Height() - 1}})
            EXPECT_EQ(Channel(t, x, y, 3), 0) << "corner " << x << "," << y;
        EXPECT_EQ(Channel(t, t.Width() / 2, t.Height() / 2, 3), 255);
        EXPECT_GT(hi - lo, 20) << "flat: no wear";
        media[i++] = sum / opaque;
    }
    // The three limits work together: with a panel averaging 40, the button has to lie above 60
    // and below 140.
    EXPECT_LT(media[0], 50) << "the panel is dark";
    EXPECT_GT(media[1], media[0] + 20) << "the button is drawn lighter than the panel";
    EXPECT_LT(media[1], 140);
}

TEST_F(AssetsTest, ItemIconsAreColouredShapesOnClear) {
    for (const char* name : kItemIcons) {
        SCOPED_TRACE(name);
        const platform::Texture t = LoadTexture(Dir(), name);
        ASSERT_EQ(t.Width(), 128);
        ASSERT_EQ(t.Height(), 128);
        int clear = 0, coloured = 0;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                if (Channel(t, x, y, 3) == 0) ++clear;
                const int r = Channel(t, x, y, 0), g = Channel(t, x, y, 1), b = Channel(t, x, y, 2);
                // Counts opaque pixels whose strongest channel is above 60, so a black outline or
                // shadow does not count towards the coloured shape.
                if (Channel(t, x, y, 3) == 255 && std::max({r, g, b}) > 60) ++coloured;
            }
        // A clear border all round, so clamped or repeated sampling never shows a neighbour's edge.
        for (int i = 0; i < 128; ++i) {
            EXPECT_EQ(Channel(t, i, 0, 3), 0);
            EXPECT_EQ(Channel(t, 0, i, 3), 0);
        }
        // Of 16,384 pixels, more than 3,276 must be clear and more than 409 must be opaque and
        // visibly coloured.
        EXPECT_GT(clear, 128 * 128 / 5);
        EXPECT_GT(coloured, 128 * 128 / 40);
    }
}

// ------------------------------------------------------------------ sounds

struct SoundCase {
    std::string name;
    bool loop = false;
    float minSeconds = 0.02f, maxSeconds = 10.0f;
};

// A list kept by hand, apart from the generator's own. A sound dropped or renamed there therefore
// fails here, where a list taken from the generator would shrink along with it.
std::vector<SoundCase> Sounds() {
    std::vector<SoundCase> all;
    const std::pair<const char*, int> floors[] = {{"madera", 4}, {"azulejo", 4},  {"hormigon", 4},
                                                  {"cesped", 4}, {"alfombra", 4}, {"agua", 2}};
    // Variants are numbered from 1, so the entry for agua with a count of 2 yields pasos_agua_1
    // and pasos_agua_2.
    for (const auto& [floor, count] : floors)
        for (int i = 1; i <= count; ++i)
            all.push_back({"pasos_" + std::string(floor) + "_" + std::to_string(i), false, 0.05f, 1.5f});
    for (int i = 1; i <= 3; ++i)
        all.push_back({"monstruo_respiracion_" + std::to_string(i), false, 1.5f, 4.0f});
    for (int i = 1; i <= 2; ++i)
        all.push_back({"monstruo_pasos_" + std::to_string(i)});
    for (const char* n : {"puerta_abrir",
                          "puerta_cerrar",
                          "puerta_crujido",
                          "puerta_cerrada",
                          "cajon_abrir",
                          "cajon_cerrar",
                          "taquilla_abrir",
                          "taquilla_cerrar",
                          "monstruo_grito",
                          "monstruo_rugido",
                          "golpe_captura",
                          "screamer",
                          "mordisco",
                          "intro",
                          "game_over",
                          "victoria",
                          "dia_nuevo",
                          "pitido",
                          "pitido_error",
                          "pitido_ok",
                          "campanada",
                          "estruendo",
                          "vidrio_roto",
                          "valvula",
                          "clic",
                          "clic_ui",
                          "interruptor",
                          "linterna_on",
                          "linterna_off",
                          "recoger",
                          "soltar",
                          "impacto",
                          "candado_abrir",
                          "llave_girar",
                          "tablon_romper",
                          "chispa",
                          "microondas_pitido",
                          "caja_fuerte_abrir",
                          "cama_esconderse"})
        all.push_back({n});
    // The entries from here on are loops, whose last sample must lead smoothly into the first.
    all.push_back({"musica_calma", true, 20.0f, 30.0f});
    all.push_back({"musica_persecucion", true, 8.0f, 16.0f});
    for (const char* n : {"estatica", "tictac", "agua_drenando", "zumbido", "respiracion_jugador"})
        all.push_back({n, true, 0.5f, 10.0f});
    return all;
}

TEST_F(AssetsTest, EverySoundLoadsLevelAndClean) {
    std::map<std::string, assets::Sound> made;
    // The key is copied from the name before the sound is moved from, because a map entry builds
    // its first member before its second.
    for (assets::Sound& sound : assets::AllSounds())
        made.emplace(sound.name, std::move(sound));
    for (const SoundCase& c : Sounds()) {
        SCOPED_TRACE(c.name);
        // This has to stop the test here, since the lookup with at() further down would throw for
        // an unknown name.
        ASSERT_TRUE(made.count(c.name));
        std::string error;
        const auto clip = platform::AudioClip::LoadOgg(Dir() / "sounds" / (c.name + ".ogg"), c.name, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_GE(clip->length, c.minSeconds);
        EXPECT_LE(clip->length, c.maxSeconds);
        const auto& s = clip->samples;
        // With at least three samples, front, back and the list of steps are all non-empty for the
        // code below.
        ASSERT_GT(s.size(), 2u);

        int peak = 0, hotRun = 0, longestHot = 0;
        double energy = 0;
        std::vector<int> steps;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Widened to int because the lowest sample, -32768, has a magnitude that does not fit
            // in 16 bits.
            const int v = std::abs(static_cast<int>(s[i]));
            peak = std::max(peak, v);
            energy += static_cast<double>(s[i]) * s[i];
            // Counts neighbouring samples at or near full scale, and any quieter one resets the
            // count. A lone peak or a pair may touch the ceiling; three in a row look like a
            // flattened wave top and fail.
            hotRun = v >= 32700 ? hotRun + 1 : 0;
            longestHot = std::max(longestHot, hotRun);
            if (i > 0) steps.push_back(std::abs(s[i] - s[i - 1]));
        }
        EXPECT_GT(peak, 3000) << "nearly silent";
        // The average level guards against what the peak cannot show: a clip that is silent but
        // for one loud spike. An RMS of 150 is about -47 dB of full scale.
        EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 150.0) << "nearly silent";
        EXPECT_LT(longestHot, 3) << "clipping";

        const int seam = std::abs(s.front() - s.back());
        if (c.loop) {
            // The jump from the last sample back to the first must be an ordinary step.
            std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100),
                             steps.end());
            // The 99th percentile of the steps between neighbours. In a one-second clip, with
            // 22,049 steps, it is the one at index 21,828 in order of size. Using it and not the
            // largest keeps one sharp attack from excusing a bad seam. The floor of 200 spares
            // quiet loops, whose ordinary steps are tiny.
            const int typical = steps[steps.size() * 99 / 100];
            EXPECT_LE(seam, std::max(typical, 200)) << "audible seam";
        } else {
            // The samples are rendered again so the ends can be judged before encoding too. A
            // click there comes from the generator, one found only in the decoded clip from the
            // codec.
            const std::vector<std::int16_t> source = made.at(c.name).Render();
            EXPECT_LT(std::abs(static_cast<int>(source.front())), 200) << "starts with a click";
            EXPECT_LT(std::abs(static_cast<int>(source.back())), 200) << "ends with a click";
            // The codec spreads an attack's noise back to the first sample; under the attack that
            // follows within two milliseconds it is masked, but never a click of its own.
            EXPECT_LT(std::abs(static_cast<int>(s.front())), std::max(200, peak / 16))
                << "starts with a click";
            EXPECT_LT(std::abs(static_cast<int>(s.back())), 200) << "ends with a click";
        }
    }
}

double ErrorRms(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded,
                std::size_t from, std::size_t to) {
    // Covers the samples from the first index up to but not including the second. The range must
    // not be empty and both signals must reach its end. Doubles are needed: a difference can reach
    // 65,535, and its square overflows a 32-bit int.
    double noise = 0;
    for (std::size_t i = from; i < to; ++i)
        noise += (double(source[i]) - decoded[i]) * (double(source[i]) - decoded[i]);
    return std::sqrt(noise / static_cast<double>(to - from));
}

// The loudest gap, in dB, between the two signals' levels over 20 ms windows where the source is
// audible: a dropout, a burst or a change of gain shows here even where the codec's noise
// substitution makes the waveforms differ.
double WorstLevelGapDb(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded) {
    // 441 samples are 20 ms at 22,050 Hz, the rate the loading test demands of the clips.
    constexpr std::size_t kWindow = 441;
    // Turns a window's summed squares into dB relative to full scale. The tiny added term keeps
    // silence from taking the logarithm of zero and pins it at -120 dB.
    auto level = [](double energy) {
        return 10 * std::log10(energy / (kWindow * 32768.0 * 32768.0) + 1e-12);
    };
    double worst = 0;
    // Steps by whole windows, so a tail shorter than 441 samples is not measured. The decoded
    // signal is indexed by the source's length, which is why the caller first asserts that the
    // sizes are equal.
    for (std::size_t at = 0; at + kWindow <= source.size(); at += kWindow) {
        double a = 0, b = 0;
        for (std::size_t i = at; i < at + kWindow; ++i) {
            a += double(source[i]) * source[i];
            b += double(decoded[i]) * decoded[i];
        }
        // The source alone decides whether a window counts. If it is at -20 dB and the decoded
        // window is silent at -120, the gap is 100 dB, so one dropout is enough to dominate the
        // result.
        if (level(a) > -45) worst = std::max(worst, std::abs(level(a) - level(b)));
    }
    return worst;
}

TEST_F(AssetsTest, TheSoundsFolderHoldsOneOggPerSoundAndNothingElse) {
    std::set<std::string> expected, found;
    for (const assets::Sound& sound : assets::AllSounds())
        expected.insert(sound.name + ".ogg");
    for (const auto& e : fs::directory_iterator(Dir() / "sounds"))
        found.insert(e.path().filename().string());
    // Comparing whole sets catches a missing file and a stray one in a single check, and a failure
    // prints both lists.
    EXPECT_EQ(found, expected);
    for (const SoundCase& c : Sounds())
        EXPECT_TRUE(expected.count(c.name + ".ogg")) << c.name;
}

// Each shipped file against the samples the generator made before encoding: the same length to the
// frame (a loop's seam depends on it), the same loudness window by window, and a waveform close
// enough that the codec cannot have smeared the sound.
TEST_F(AssetsTest, EveryShippedSoundDecodesToTheSamplesItWasMadeFrom) {
    // Collected so that the median can be judged after the loop, alongside the looser limit each
    // sound has to meet.
    std::vector<double> snrs;
    for (const assets::Sound& sound : assets::AllSounds()) {
        SCOPED_TRACE(sound.name);
        // Rendered afresh in this process and held against a file the tool wrote earlier, so it
        // relies on rendering giving the same samples each time.
        const std::vector<std::int16_t> source = sound.Render();
        std::string error;
        const auto clip =
            platform::AudioClip::LoadOgg(Dir() / "sounds" / (sound.name + ".ogg"), sound.name, error);
        ASSERT_TRUE(clip) << error;
        const std::vector<std::int16_t>& decoded = clip->samples;
        // Must stop the test on a mismatch, because the measurements below index both signals with
        // the source's length.
        ASSERT_EQ(decoded.size(), source.size());
        const double snr = SnrDb(source, decoded, source.size());
        // A low bar for the hardest sounds: at 6 dB the error still has about half the signal's
        // amplitude. The median below must pass 18 dB, where it is about an eighth.
        EXPECT_GT(snr, 6.0);
        snrs.push_back(snr);
        EXPECT_LT(WorstLevelGapDb(source, decoded), 6.0);
        if (sound.loop) {
            // Both sides of the seam are coded as cleanly as the rest.
            constexpr std::size_t kEdge = 256;
            // The error over the whole loop is the yardstick for its first and last 256 samples,
            // about 12 ms each. With a body error of 20 an edge may reach 48. The added 8 gives
            // room to loops that are coded almost without error.
            const double body = ErrorRms(source, decoded, 0, source.size());
            EXPECT_LE(ErrorRms(source, decoded, 0, kEdge), 2 * body + 8) << "start";
            EXPECT_LE(ErrorRms(source, decoded, source.size() - kEdge, source.size()), 2 * body + 8) << "end";
        }
    }
    std::nth_element(snrs.begin(), snrs.begin() + static_cast<long>(snrs.size() / 2), snrs.end());
    EXPECT_GT(snrs[snrs.size() / 2], 18.0) << "the typical sound has lost too much to the codec";
}

// Only the floors with four variants are compared, each pair once. Missing files would read as
// equal empty strings and so fail as well.
TEST_F(AssetsTest, FootstepVariantsDiffer) {
    for (const char* floor : {"madera", "azulejo", "hormigon", "cesped", "alfombra"}) {
        SCOPED_TRACE(floor);
        std::vector<std::string> bytes;
        for (int i = 1; i <= 4; ++i)
            bytes.push_back(ReadBytes(Dir() / "sounds" /
                                      ("pasos_" + std::string(floor) + "_" + std::to_string(i) + ".ogg")));
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_FALSE(bytes[i] == bytes[j]) << i + 1 << " and " << j + 1;
    }
}

// ------------------------------------------------------------------ meshes

// Where a mesh keeps its origin, so scenes can place it without guessing.
enum class Origin { Bottom, Hinge, Wall, Hanging, Centre, Doorway };
// One mesh and what is expected of it. Where nothing is given it stands on its bottom and its size
// is free, apart from the general limits every mesh must meet.
struct MeshCase {
    const char* name;
    Origin origin = Origin::Bottom;
    platform::Vec3 size{};  // expected extent in metres, where it matters (0 = any)
};

const MeshCase kMeshes[] = {
    {"cama", Origin::Bottom, {1.0f, 0, 2.0f}},
    {"taquilla", Origin::Bottom, {0.5f, 1.9f, 0}},
    {"taquilla_cuerpo", Origin::Bottom, {0.5f, 1.9f, 0.5f}},
    {"taquilla_puerta", Origin::Hinge},
    {"mesa"},
    {"silla"},
    {"sofa"},
    {"estanteria"},
    {"armario"},
    {"puerta", Origin::Hinge, {0.9f, 2.1f, 0}},
    {"marco_puerta"},
    {"televisor"},
    {"microondas"},
    {"caja_fuerte"},
    {"reloj_pared", Origin::Wall},
    {"reloj_pie"},
    {"caja_fusibles", Origin::Wall},
    {"lector_tarjetas", Origin::Wall},
    {"valvula", Origin::Centre},
    {"candado"},
    {"tablones", Origin::Doorway},
    {"lampara"},
    {"bombilla", Origin::Hanging},
    {"libro"},
    {"llave"},
    {"pila"},
    {"fusible"},
    {"tarjeta"},
    {"palanca"},
    {"hacha", Origin::Bottom, {0, 0, 0}},
    {"linterna"},
    {"inodoro"},
    {"banera"},
    {"escalera_mano"},
    {"cocina_encimera", Origin::Bottom, {1.8f, 0, 0.6f}},
    {"cocina_fogones", Origin::Bottom, {0.6f, 0.9f, 0.6f}},
    {"nevera", Origin::Bottom, {0.7f, 1.8f, 0.65f}},
    {"lavadora", Origin::Bottom, {0.6f, 0.85f, 0.6f}},
    {"lavabo", Origin::Bottom, {0.55f, 0.9f, 0.45f}},
    {"espejo", Origin::Wall, {0.5f, 0.7f, 0.04f}},
    {"mesita", Origin::Bottom, {0.45f, 0.55f, 0.4f}},
    {"cuna", Origin::Bottom, {0.8f, 0, 1.6f}},
    {"baul", Origin::Bottom, {0.9f, 0.5f, 0.5f}},
    {"oso", Origin::Bottom, {0, 0.3f, 0}},
    {"marco_foto", Origin::Bottom, {0.2f, 0.25f, 0}},
    {"escritorio", Origin::Bottom, {1.2f, 0.76f, 0.6f}},
    {"mueble_tv", Origin::Bottom, {1.4f, 0.5f, 0.45f}},
    {"mesa_comedor", Origin::Bottom, {1.8f, 0, 0.9f}},
    {"cuadro", Origin::Wall, {0.6f, 0.45f, 0.04f}},
    {"banco_trabajo", Origin::Bottom, {1.6f, 1.8f, 0.7f}},
    {"estanteria_metal", Origin::Bottom, {1.0f, 1.8f, 0.4f}},
    {"coche", Origin::Bottom, {1.6f, 1.4f, 3.8f}},
    {"seto", Origin::Bottom, {1.0f, 1.6f, 1.0f}},
    {"arbol", Origin::Bottom, {0, 4.0f, 0}},
    {"banco_jardin", Origin::Bottom, {1.4f, 0, 0}},
    {"tumbona", Origin::Bottom, {0.7f, 0, 1.9f}},
};

// For tests that need the mesh itself. As with LoadTexture, a failed read is recorded but a mesh
// still comes back, so the checks that follow may fail too.
platform::Mesh LoadMesh(const fs::path& dir, const std::string& name) {
    platform::Mesh m;
    std::string error;
    EXPECT_TRUE(platform::ReadObj(dir / "meshes" / (name + ".obj"), m, error)) << name << ": " << error;
    return m;
}

// Six times the enclosed volume, positive for faces wound outwards the engine's way.
double SignedVolume(const platform::Mesh& m) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.Indices().size(); i += 3) {
        const platform::Vec3 a = m.Vertices()[m.Indices()[i]].position,
                             b = m.Vertices()[m.Indices()[i + 1]].position,
                             c = m.Vertices()[m.Indices()[i + 2]].position;
        // The triple product of the corners is six times the signed volume of the tetrahedron
        // between this triangle and the origin. Over a closed mesh the parts outside the shape
        // cancel, so the origin may lie anywhere. A unit cube sums to 6 or -6 depending on its
        // winding.
        v += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    }
    return v;
}

TEST_F(AssetsTest, EveryMeshLoadsClosedOutwardAndSized) {
    const auto cube = platform::Meshes::Find("Cube");
    ASSERT_TRUE(cube);
    // The sign that means outward is learned from the engine's own cube instead of being assumed,
    // so the test follows the engine's winding convention.
    const bool outwardIsPositive = SignedVolume(*cube) > 0;
    constexpr float kTol = 0.012f;
    for (const MeshCase& c : kMeshes) {
        SCOPED_TRACE(c.name);
        platform::Mesh m;
        std::string error;
        ASSERT_TRUE(platform::ReadObj(Dir() / "meshes" / (std::string(c.name) + ".obj"), m, error)) << error;
        // Twelve triangles are what a plain box needs, so anything with fewer is not a finished
        // piece.
        ASSERT_GE(m.Indices().size(), 12u * 3);
        // Has to come before the volume is computed, since that looks vertices up by these indices
        // without checking them.
        for (std::uint32_t i : m.Indices())
            ASSERT_LT(i, m.Vertices().size());
        const platform::Vec3 lo = m.BoundsMin(), hi = m.BoundsMax(), extent = hi - lo;
        for (int axis = 0; axis < 3; ++axis) {
            const float want = axis == 0 ? c.size.x : axis == 1 ? c.size.y : c.size.z;
            const float got = axis == 0 ? extent.x : axis == 1 ? extent.y : extent.z;
            EXPECT_GT(got, 0.0005f) << "axis " << axis;
            // Nothing is larger than a room unless it says so (a car, a tree), in metres not centimetres.
            EXPECT_LT(got, std::max(2.5f, want * 1.1f)) << "axis " << axis;
            if (want > 0) {
                // The tolerance is 6 cm up to a size of 2 m and then grows in proportion: for the
                // car's 3.8 m length it is 11.4 cm.
                EXPECT_NEAR(got, want, 0.06f * std::max(1.0f, want / 2)) << "axis " << axis;
            }
        }
        switch (c.origin) {
            case Origin::Bottom:
                EXPECT_NEAR(lo.y, 0, kTol);
                // Centring is loose, since handles or backrests make a piece lopsided: one 1 m
                // wide may sit up to 21.2 cm off centre. The base itself has to meet the floor
                // within 12 mm.
                EXPECT_NEAR((lo.x + hi.x) / 2, 0, extent.x * 0.2f + kTol);
                EXPECT_NEAR((lo.z + hi.z) / 2, 0, extent.z * 0.2f + kTol);
                break;
            // The left and bottom edges lie on the origin, so turning the mesh about its vertical
            // axis swings it on its edge and not about its middle. The depth is left open.
            case Origin::Hinge:
                EXPECT_NEAR(lo.x, 0, kTol);
                EXPECT_NEAR(lo.y, 0, kTol);
                break;
            // The back lies at z = 0 with the body reaching towards negative z, and height is
            // counted from the lower edge.
            case Origin::Wall:
                EXPECT_NEAR(hi.z, 0, kTol) << "its back should sit on the wall";
                EXPECT_NEAR(lo.y, 0, kTol);
                break;
            // The top is the origin, so the piece can be placed at the height it hangs from.
            case Origin::Hanging:
                EXPECT_NEAR(hi.y, 0, kTol);
                break;
            case Origin::Doorway:  // on the floor of a doorway, in front of the door's plane
                EXPECT_GT(lo.y, 0.2f);
                EXPECT_NEAR((lo.x + hi.x) / 2, 0, kTol);
                EXPECT_NEAR(hi.z, 0, kTol);
                break;
            // Asks only that the origin lies strictly inside the bounds in x and y, not that it is
            // their exact middle.
            case Origin::Centre:
                EXPECT_LT(lo.x, 0);
                EXPECT_GT(hi.x, 0);
                EXPECT_LT(lo.y, 0);
                EXPECT_GT(hi.y, 0);
                break;
        }
        // Closed shapes wound outwards enclose a positive volume; inside-out parts subtract from it.
        const double volume = SignedVolume(m);
        EXPECT_EQ(volume > 0, outwardIsPositive) << "faces point inwards";
        // Rejects flat sheets. The sign check alone could let a volume of exactly zero through,
        // because zero counts as not positive and would match a convention where outward is
        // negative.
        EXPECT_GT(std::fabs(volume), 1e-9);
        // One vertex with one channel below 0.95 is enough.
        const bool tinted =
            std::any_of(m.Vertices().begin(), m.Vertices().end(), [](const platform::MeshVertex& v) {
                return v.color.r < 0.95f || v.color.g < 0.95f || v.color.b < 0.95f;
            });
        EXPECT_TRUE(tinted) << "no vertex colours: it would show plain white";
    }
}

// Where a scene puts things down on a piece: a level, upward face at the top the piece is known by, so
// an item or a television placed at that height rests on it rather than in it or above it.
struct TopCase {
    const char* name;
    float x, z;    // a point on the top, away from what stands on it
    float height;  // where the top is
};
// Heights in metres, with points chosen where the surface is free: on the desk, for instance, the
// probe is moved off the middle.
const TopCase kTops[] = {
    {"mesa", 0, 0, 0.76f},
    {"mesa_comedor", -0.75f, 0.3f, 0.76f},
    {"escritorio", 0.35f, -0.15f, 0.76f},
    {"mesita", 0, 0, 0.55f},
    {"cocina_encimera", -0.5f, 0, 0.9f},
    {"mueble_tv", 0, 0, 0.5f},
    {"banco_trabajo", 0, -0.1f, 0.9f},
    {"lavadora", 0, 0, 0.85f},
    {"baul", 0, 0, 0.5f},
    {"nevera", 0, 0, 1.8f},
    {"estanteria_metal", 0, 0, 1.78f},
    {"banco_jardin", 0, -0.1f, 0.46f},
};

TEST_F(AssetsTest, ThingsPutOnFurnitureRestOnItsTop) {
    for (const TopCase& c : kTops) {
        SCOPED_TRACE(c.name);
        const platform::Mesh m = LoadMesh(Dir(), c.name);
        // The highest face straight above the floor at (x, z), seen from above.
        float best = -1e9f, normalY = 0;
        const auto& v = m.Vertices();
        const auto& idx = m.Indices();
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            const platform::Vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position,
                                 d = v[idx[i + 2]].position;
            // Twice the signed area of the triangle's shadow on the floor. It serves as the
            // divisor for the weights below, so triangles seen edge-on, whose shadow has no area,
            // must be skipped first.
            const float area = (b.x - a.x) * (d.z - a.z) - (d.x - a.x) * (b.z - a.z);
            if (std::fabs(area) < 1e-9f) continue;  // edge-on from above
            // Weights of corners b and d for the probed point; a has the rest. With a at (0, 0), b
            // at (1, 0) and d at (0, 1), the point (0.25, 0.25) gets 0.25 for each and is inside.
            // Dividing by the signed area makes this work for either winding.
            const float wb = ((c.x - a.x) * (d.z - a.z) - (d.x - a.x) * (c.z - a.z)) / area;
            const float wd = ((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / area;
            // Points exactly on an edge count as inside. The middle of a rectangular top often
            // lies on the diagonal its two triangles share, and would otherwise belong to neither.
            if (wb < 0 || wd < 0 || wb + wd > 1) continue;
            // The same weights blend the corners' heights, giving the height of a sloping face at
            // that very point.
            const float y = a.y + wb * (b.y - a.y) + wd * (d.y - a.y);
            if (y > best) {
                best = y;
                const platform::Vec3 n = platform::Vec3::Cross(b - a, d - a).Normalized();
                // The sign is dropped, so this measures only how level the face is. Above 0.999
                // means a tilt of less than about 2.6 degrees.
                normalY = std::fabs(n.y);
            }
        }
        // If no triangle covers the point, best is still -1e9 and this fails, so a hole in the top
        // is caught as well as a wrong height.
        EXPECT_NEAR(best, c.height, 0.006f);
        EXPECT_GT(normalY, 0.999f) << "the top there is not level";
    }
}

// Beds to slide under: apart from the legs in the corners and the boards at the head and foot, nothing
// comes below 0.3 m.
struct BedCase {
    const char* name;
    float legX, legZ;  // beyond both, a leg's corner
    float endZ;        // beyond it, the head or the foot
};
// For the first bed, 1 m by 2 m, the legs may fill the outer 10 cm of each corner and the boards
// the outer 5 cm at each end. For the second both z limits are 0.73, so its leg corners fall
// within the end zones.
const BedCase kBeds[] = {{"cama", 0.4f, 0.9f, 0.95f}, {"cuna", 0.33f, 0.73f, 0.73f}};

TEST_F(AssetsTest, BedsLeaveRoomToHideUnderneath) {
    for (const BedCase& c : kBeds) {
        SCOPED_TRACE(c.name);
        const platform::Mesh bed = LoadMesh(Dir(), c.name);
        int low = 0;
        for (const platform::MeshVertex& v : bed.Vertices()) {
            const bool inLegCorner = std::fabs(v.position.x) > c.legX && std::fabs(v.position.z) > c.legZ;
            const bool inHeadOrFoot = std::fabs(v.position.z) > c.endZ;
            // The tenth of a millimetre taken off absorbs rounding, so a slat drawn at exactly 0.3
            // m is not counted as low.
            if (!inLegCorner && !inHeadOrFoot && v.position.y < 0.3f - 1e-4f) ++low;
        }
        EXPECT_EQ(low, 0) << "points of the bed's middle below 0.3 m";
    }
}

}  // namespace

namespace {

// ------------------------------------------------------------------ full-screen pictures

TEST_F(AssetsTest, FullScreenPicturesAreSmallDitheredAndDark) {
    for (const char* name : {"esquinas_oscuras", "fondo_victoria", "fondo_game_over", "screamer_cara"}) {
        SCOPED_TRACE(name);
        const platform::Texture t = LoadTexture(Dir(), name);
        ASSERT_EQ(t.Width(), 320);
        ASSERT_EQ(t.Height(), 180);
        std::map<int, int> colours;
        double brightness = 0;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                const int r = Channel(t, x, y, 0), g = Channel(t, x, y, 1), b = Channel(t, x, y, 2);
                // Packs red, green and blue into one integer so equal colours share a map entry.
                // Alpha is left out, so the same colour at two opacities counts once.
                ++colours[(r << 16) | (g << 8) | b];
                brightness += (r + g + b) / 3.0;
            }
        brightness /= t.Width() * t.Height();
        // A few palette colours, ordered-dithered between: chunky like the pixelated scene.
        EXPECT_LE(colours.size(), 40u);
        EXPECT_GE(colours.size(), 2u);
        // The dark corners are an overlay with clear parts, so this opacity check would fail on
        // them; their alpha is tested separately.
        if (std::string(name) != "esquinas_oscuras") {
            EXPECT_LT(brightness, 70) << "a horror game's screen";
            // A sample of every seventh pixel each way, 46 by 26 points, stands in for the whole
            // picture.
            for (int y = 0; y < t.Height(); y += 7)
                for (int x = 0; x < t.Width(); x += 7)
                    ASSERT_EQ(Channel(t, x, y, 3), 255);
        }
    }
}

TEST_F(AssetsTest, TheDarkCornersCloseInAndLeaveTheMiddleClear) {
    const platform::Texture t = LoadTexture(Dir(), "esquinas_oscuras");
    std::map<int, int> alphas;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) {
            ++alphas[Channel(t, x, y, 3)];
            // The colour is checked even where the pixel is fully clear, so the picture is dark
            // throughout and its alpha alone decides what shows.
            for (int c = 0; c < 3; ++c)
                ASSERT_LT(Channel(t, x, y, c), 40) << "black, not grey, at " << x << "," << y;
        }
    EXPECT_LE(alphas.size(), 5u) << "alpha in dithered steps";
    // A block of 80 by 40 pixels around the centre of the 320 by 180 picture, each of which must
    // be completely clear.
    for (int y = 70; y < 110; ++y)
        for (int x = 120; x < 200; ++x)
            ASSERT_EQ(Channel(t, x, y, 3), 0) << "the middle is clear at " << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 179}, {319, 179}})
        EXPECT_EQ(Channel(t, x, y, 3), 255) << "the corner " << x << "," << y << " is black";
}

TEST_F(AssetsTest, TheScareIsAFaceFillingTheScreenWithTwoBurningEyes) {
    const platform::Texture t = LoadTexture(Dir(), "screamer_cara");
    // The face covers the middle of the screen from well above the eyes to the bottom edge.
    int lit = 0, middle = 0;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 80; x < 240; ++x) {
            ++middle;
            // A pixel counts as lit when its channels sum to more than 60, an average above 20. Of
            // the 28,800 pixels in the middle strip, more than 9,600 must be.
            if (Channel(t, x, y, 0) + Channel(t, x, y, 1) + Channel(t, x, y, 2) > 60) ++lit;
        }
    EXPECT_GT(lit, middle / 3) << "too little face";
    // Hot, red-orange pixels: the eyes, one each side of the middle, in the upper half (texture rows
    // count from the bottom).
    int left = 0, right = 0, elsewhere = 0;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) {
            const int r = Channel(t, x, y, 0), g = Channel(t, x, y, 1), b = Channel(t, x, y, 2);
            // Keeps strong reds and oranges: (255, 150, 40) passes, while a pale (255, 220, 180)
            // does not, being too close in green and blue.
            if (r < 200 || r < g + 60 || r < b + 100) continue;
            const bool upper = y >= t.Height() / 2;
            if (upper && x < 160 && x > 80)
                ++left;
            else if (upper && x >= 160 && x < 240)
                ++right;
            else
                ++elsewhere;
        }
    EXPECT_GT(left, 4);
    EXPECT_GT(right, 4);
    // Bounds stray hot pixels by the size of the eyes. With five in each eye, 10 / 4 rounds down
    // to 2, so one stray pixel passes and two fail.
    EXPECT_LT(elsewhere, (left + right) / 4);
}

// ------------------------------------------------------------------ the monster

const char* const kMonsterPieces[] = {
    "monstruo_cabeza",    "monstruo_mandibula", "monstruo_dientes",     "monstruo_dientes_inferiores",
    "monstruo_ojos",      "monstruo_cadera",    "monstruo_torso",       "monstruo_brazo",
    "monstruo_antebrazo", "monstruo_mano",      "monstruo_garras_mano", "monstruo_muslo",
    "monstruo_espinilla", "monstruo_pie",       "monstruo_garras_pie"};

// Each piece is a closed skin (or a few): once the seam's and the poles' copies of a point are welded,
// every edge is walked once each way by the triangles either side of it.
TEST_F(AssetsTest, TheMonsterIsMadeOfClosedOutwardPieces) {
    const auto cube = platform::Meshes::Find("Cube");
    ASSERT_TRUE(cube);
    const bool outwardIsPositive = SignedVolume(*cube) > 0;
    for (const char* name : kMonsterPieces) {
        SCOPED_TRACE(name);
        const platform::Mesh m = LoadMesh(Dir(), name);
        ASSERT_GE(m.Indices().size(), 12u * 3);
        std::map<std::array<long, 3>, std::uint32_t> welded;
        std::vector<std::uint32_t> id(m.Vertices().size());
        for (std::size_t i = 0; i < id.size(); ++i) {
            const platform::Vec3 p = m.Vertices()[i].position;
            // Positions are rounded to a hundredth of a millimetre, so copies that differ by less,
            // as rounding in the file can make them, usually share one key.
            const std::array<long, 3> key{std::lround(p.x * 1e5), std::lround(p.y * 1e5),
                                          std::lround(p.z * 1e5)};
            // emplace leaves an existing entry alone and returns it, so every copy of a point gets
            // the number of the first. A new point gets the map's size before insertion, which
            // numbers them 0, 1, 2 and on.
            id[i] = welded.emplace(key, static_cast<std::uint32_t>(welded.size())).first->second;
        }
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
        for (std::size_t i = 0; i + 2 < m.Indices().size(); i += 3) {
            const std::uint32_t a = id[m.Indices()[i]], b = id[m.Indices()[i + 1]],
                                c = id[m.Indices()[i + 2]];
            if (a == b || b == c || c == a) continue;  // a cone's point, folded flat
            // Edges are stored with their direction. In a consistent skin two neighbouring
            // triangles walk their shared edge opposite ways, so each direction has a partner.
            ++edges[{a, b}];
            ++edges[{b, c}];
            ++edges[{c, a}];
        }
        int open = 0;
        for (const auto& [edge, count] : edges) {
            const auto back = edges.find({edge.second, edge.first});
            // Counts are compared, not just presence, so two skins touching along an edge pass if
            // it is walked twice each way. A flipped triangle walks the edge the same way as its
            // neighbour: twice one way, none back, which counts as open.
            if (back == edges.end() || back->second != count) ++open;
        }
        EXPECT_EQ(open, 0) << "edges without a neighbour the other way: a hole or a flipped face";
        const double volume = SignedVolume(m);
        // The edge check cannot see a piece turned inside out as a whole, because its edges still
        // pair up. The sign of the volume does.
        EXPECT_EQ(volume > 0, outwardIsPositive) << "faces point inwards";
        const platform::Vec3 extent = m.BoundsMax() - m.BoundsMin();
        for (float e : {extent.x, extent.y, extent.z}) {
            EXPECT_GT(e, 0.005f);
            EXPECT_LT(e, 1.0f);
        }
        // Still low-poly: the whole monster is drawn many times a frame on a phone.
        EXPECT_LT(m.Indices().size() / 3, 5000u);
    }
}

// The eyes lie at the floor of deep pits under the brow, hot in the middle and black at the edge.
TEST_F(AssetsTest, TheMonsterLooksOutOfDeepSockets) {
    const platform::Mesh head = LoadMesh(Dir(), "monstruo_cabeza");
    const platform::Mesh eyes = LoadMesh(Dir(), "monstruo_ojos");
    // Both eyes share one mesh, so each pass picks one by the sign of x.
    for (float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side);
        platform::Vec3 centre{};
        float front = -1e9f, hottest = 0, coldest = 1;
        int n = 0;
        for (const platform::MeshVertex& v : eyes.Vertices()) {
            if (v.position.x * side <= 0) continue;
            centre += v.position;
            ++n;
            // The face looks towards positive z, so the largest z is the foremost point of the
            // eye.
            front = std::max(front, v.position.z);
            hottest = std::max(hottest, v.color.r);
            coldest = std::min(coldest, v.color.r);
        }
        // Must stop here when a side has no vertices, since the centre is divided by their number
        // next.
        ASSERT_GT(n, 0);
        centre = centre / static_cast<float>(n);
        EXPECT_GT(hottest, 0.9f);
        EXPECT_LT(coldest, 0.1f);
        // The brow right above the eye stands well in front of it.
        float brow = -1e9f;
        // Searches the head's vertices within 1.5 cm to either side of the eye's centre and 1.5 to
        // 5 cm above it, keeping the foremost. If none lies there, brow stays at -1e9 and the
        // check below fails.
        for (const platform::MeshVertex& v : head.Vertices())
            if (std::fabs(v.position.x - centre.x) < 0.015f && v.position.y > centre.y + 0.015f &&
                v.position.y < centre.y + 0.05f)
                brow = std::max(brow, v.position.z);
        // The foremost point of the brow must stand more than 3 cm ahead of the foremost point of
        // the eye, not merely of its centre.
        EXPECT_GT(brow - front, 0.03f);
    }
}

}  // namespace
