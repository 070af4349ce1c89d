// The game in a window, run as a separate process: what happens without a display, a screenshot of
// the test level, and the sound it makes recorded through OpenAL's wave writer (the monster's steps among
// it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "HeadlessSupport.h"
#include "TestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Texture.h"

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class WindowRunTest : public ::testing::Test {
  protected:
    struct Result {
        int code = -1;
        std::string out, err;
    };
    // Runs the game (windowed unless the arguments say otherwise) with `environment` in front.
    Result Run(const std::string& environment, const std::string& args) {
        const fs::path out = dir.path / "stdout.txt", err = dir.path / "stderr.txt";
        std::string command = "cd " + Quoted(dir.path.string()) + " && " + environment +
                              " HOME=" + Quoted((dir.path / "home").string()) + " " + Quoted(DESVELO_BINARY) +
                              " --data-dir " + Quoted((dir.path / "datos").string()) + " " + args + " >" +
                              Quoted(out.string()) + " 2>" + Quoted(err.string());
        int status = std::system(command.c_str());
        Result r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadText(out);
        r.err = ReadText(err);
        return r;
    }
    static bool HaveDisplay() {
        const char* display = std::getenv("DISPLAY");
        return display && *display;
    }
    testsupport::TempDir dir;
};

TEST_F(WindowRunTest, WithoutADisplayItSaysSoInOneLineAndExits1) {
    Result r = Run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "--scene Pruebas --frames 5");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("window"));
    EXPECT_THAT(r.err, HasSubstr("--headless"));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(WindowRunTest, AScreenshotNeedsAWindow) {
    Result r = Run("", "--headless --scene Pruebas --frames 5 --screenshot shot.png");
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("--screenshot"));
}

// The picture is judged by what a person would see: mostly dark, but with a lit part, and the
// joystick's pale ring in the bottom-left corner.
TEST_F(WindowRunTest, TheTestLevelDrawsALitRoomAndTheJoystick) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    // Past the start's black screen (shortened), at a coarse frame time to keep the run short.
    dir.Write("despierto.jsonl", headless::DespertarRapido());
    Result r = Run(
        "", "--scene Pruebas --frames 120 --dt 0.05 --seed 3 --input despierto.jsonl --screenshot shot.png");
    ASSERT_EQ(r.code, 0) << r.err;
    platform::Texture shot;
    std::string error;
    ASSERT_TRUE(platform::ReadPng(dir.path / "shot.png", shot, error)) << error;
    ASSERT_EQ(shot.Width(), 1280);
    ASSERT_EQ(shot.Height(), 720);

    auto luminance = [&](int x, int y) {
        const std::uint8_t* p = &shot.Rgba()[(static_cast<std::size_t>(y) * shot.Width() + x) * 4];
        return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    };
    int lit = 0, dark = 0;
    for (int y = 0; y < shot.Height(); y += 4)
        for (int x = 0; x < shot.Width(); x += 4) {
            double l = luminance(x, y);
            lit += l > 60;
            dark += l < 25;
        }
    const int samples = (shot.Width() / 4) * (shot.Height() / 4);
    EXPECT_GT(lit, samples / 50) << "hardly anything is lit";
    EXPECT_GT(dark, samples / 4) << "a horror game is mostly dark";

    // The joystick's frame: 360 reference pixels across, centred 300 px in from the bottom-left corner
    // of a 1920 × 1080 layout: its ring crosses x = 200 · 2/3 at the height of its centre.
    double ring = 0;
    for (int x = 60; x < 200; ++x)
        ring = std::max(ring, luminance(x, 200));
    EXPECT_GT(ring, 60) << "no joystick ring in the bottom-left corner";
}

// OpenAL Soft's wave writer mixes in real time into a file; with it the run needs no sound card.
TEST_F(WindowRunTest, TheRunIsHeardThroughTheWaveWriter) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    const fs::path wav = dir.path / "out.wav";
    dir.Write("alsoft.conf",
              "[general]\nchannels = stereo\nsample-type = int16\n[wave]\nfile = " + wav.string() + "\n");
    // The breathing comes every 10 to 25 s; the script makes it come at once.
    dir.Write("input.jsonl",
              "{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.tiempoMinRuido\",\"value\":0.2}\n"
              "{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.tiempoMaxRuido\",\"value\":0.3}\n"
              "{\"frame\":0,\"set\":\"Monstruo:Transform.position\",\"value\":[0,0,-4]}\n");
    Result r = Run("ALSOFT_DRIVERS=wave ALSOFT_CONF=" + Quoted((dir.path / "alsoft.conf").string()),
                   "--scene Pruebas --frames 240 --seed 5 --input input.jsonl");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string error;
    auto clip = platform::AudioClip::LoadWav(wav, "out", error);
    ASSERT_TRUE(clip) << error;
    ASSERT_GT(clip->length, 1.0f);
    double sum = 0;
    for (std::int16_t s : clip->samples)
        sum += double(s) * s;
    const double rms = std::sqrt(sum / static_cast<double>(clip->samples.size()));
    EXPECT_GT(rms, 100) << "the recording is silent";
}

// The crouch button sits in the bottom-right corner, right of the hand: 150 reference pixels across,
// its centre 120 px in from the right and 170 px up in a 1920 × 1080 layout. Its picture changes when
// C crouches the player.
TEST_F(WindowRunTest, TheCrouchButtonIsDrawnAndShowsWhatAPressWouldDo) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    // Past the start's black screen (shortened, at a coarse frame time), then C.
    dir.Write("despierto.jsonl", headless::DespertarRapido());
    dir.Write("agacharse.jsonl", headless::DespertarRapido() + "{\"frame\":90,\"key\":\"C\"}\n");
    struct Shot {
        const char* what;
        std::string args;
        platform::Texture picture;
    };
    Shot shots[] = {{"standing", " --input despierto.jsonl", {}},
                    {"crouched", " --input agacharse.jsonl", {}}};
    // The button's square on a 1280 × 720 screen, two thirds of the layout; rows count from the bottom.
    const int x0 = 1280 - (120 + 75) * 2 / 3, x1 = 1280 - (120 - 75) * 2 / 3;
    const int y0 = (170 - 75) * 2 / 3, y1 = (170 + 75) * 2 / 3;
    for (Shot& shot : shots) {
        SCOPED_TRACE(shot.what);
        const std::string file = std::string(shot.what) + ".png";
        Result r = Run("", "--scene Pruebas --frames 110 --dt 0.05 --seed 3 --screenshot " + file + shot.args);
        ASSERT_EQ(r.code, 0) << r.err;
        std::string error;
        ASSERT_TRUE(platform::ReadPng(dir.path / file, shot.picture, error)) << error;
        ASSERT_EQ(shot.picture.Width(), 1280);
        int bright = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                bright += shot.picture.Rgba()[(static_cast<std::size_t>(y) * 1280 + x) * 4] > 120;
        EXPECT_GT(bright, (x1 - x0) * (y1 - y0) / 20) << "no picture where the crouch button is";
    }
    int differ = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 1280 + x) * 4;
            differ += std::abs(shots[0].picture.Rgba()[i] - shots[1].picture.Rgba()[i]) > 60;
        }
    EXPECT_GT(differ, (x1 - x0) * (y1 - y0) / 50) << "crouched, the button still says crouch";
}

// The monster's steps as the player hears them. The player stands where the run starts (the ears at
// z = -8); the monster, blind to them, is put 16.5 m ahead, beyond its steps' 15 m, and sent to stop
// 2.5 m short, walking. The music and the breathing are muted: only the steps sound. The recording is
// cut into quarters after the shortened start; the loudest moment of each rises as it comes.
TEST_F(WindowRunTest, TheMonstersStepsGetLouderAsItWalksTowardsTheListener) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    const fs::path wav = dir.path / "out.wav";
    dir.Write("alsoft.conf",
              "[general]\nchannels = stereo\nsample-type = int16\n[wave]\nfile = " + wav.string() + "\n");
    // Muted from the first frame (the music by the player's own setting, which the pause panel applies
    // as the scene starts); the walk once up.
    dir.Write("acercarse.jsonl",
              "{\"frame\":0,\"set\":\"Sistemas/Efectos:AudioSource.mute\",\"value\":true}\n"
              "{\"frame\":0,\"set\":\"Monstruo:AudioSource respiracion.mute\",\"value\":true}\n"
              "{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n" +
                  headless::Despierto(
                      "{\"frame\":0,\"set\":\"Monstruo:Transform.position\",\"value\":[1,0,8.5]}\n"
                      "{\"frame\":3,\"set\":\"Monstruo:NavMeshAgent.destination\",\"value\":[0,0,-5.5]}\n"));
    Result r = Run("ALSOFT_DRIVERS=wave ALSOFT_CONF=" + Quoted((dir.path / "alsoft.conf").string()),
                   "--scene Pruebas --pref musicaMute=1 --frames " + std::to_string(headless::kDespierto + 840) +
                       " --seed 1 --input acercarse.jsonl");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string error;
    auto clip = platform::AudioClip::LoadWav(wav, "out", error);
    ASSERT_TRUE(clip) << error;
    ASSERT_GT(clip->length, 4.0f);
    // The walk's part of the recording: what follows the start, in proportion to the frames.
    const std::size_t all = clip->samples.size();
    const std::size_t from = all * headless::kDespierto / (headless::kDespierto + 840);
    const std::size_t n = all - from;
    auto peak = [&](std::size_t a, std::size_t b) {
        int p = 0;
        for (std::size_t i = from + a; i < from + b; ++i)
            p = std::max(p, std::abs(static_cast<int>(clip->samples[i])));
        return p;
    };
    EXPECT_LT(peak(0, n / 100), 20) << "heard from beyond the steps' reach";
    // The quarters follow real time, which the run outpaces by a varying amount: each must be louder
    // than the last, and the end of the walk far louder than its start.
    int before = 0, first = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int p = peak(n * quarter / 4, n * (quarter + 1) / 4);
        EXPECT_GT(p, before) << "quarter " << quarter + 1 << " of the walk is not louder";
        if (quarter == 0) first = p;
        before = p;
    }
    EXPECT_GT(before, 3 * first) << "the steps come no nearer";
    EXPECT_GT(before, 2000) << "2.5 m away the steps are loud";
}

// The run's own screens as a player sees them: the day's title alone on black at the start, the
// victory screen on its night sky and the game-over screen on its claw marks over red, each with
// bright text in the upper middle and its button below.
TEST_F(WindowRunTest, TheDayTitleAndTheEndScreensAreDrawn) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    const std::string despierto = headless::DespertarRapido();
    dir.Write("victoria.jsonl", despierto +
                                    R"({"frame":80,"call":"Sistemas/GameManager:GameManager.JugadorEscapo"})"
                                    "\n");
    dir.Write("derrota.jsonl",
              despierto + R"({"frame":80,"call":"Sistemas/GameManager:GameManager.IniciarCambioDeDia"})"
                          "\n");
    struct Shot {
        const char* what;
        std::string args;
        int fondo[3];                // the backdrop's mean colour over the top-left corner
        int textoDesde, textoHasta;  // the rows (from the top) where the title's bright pixels are
    };
    const Shot shots[] = {
        {"day title", "--frames 60", {0, 0, 0}, 320, 400},
        {"victory", "--frames 240 --dt 0.05 --input victoria.jsonl", {1, 1, 2}, 130, 220},
        {"game over",
         "--frames 150 --dt 0.05 --pref dificultadJuego=3 --input derrota.jsonl",
         {24, 0, 0},
         170,
         260},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.what);
        Result r = Run("", "--scene Pruebas --seed 3 --screenshot shot.png " + shot.args);
        ASSERT_EQ(r.code, 0) << r.err;
        platform::Texture picture;
        std::string error;
        ASSERT_TRUE(platform::ReadPng(dir.path / "shot.png", picture, error)) << error;
        ASSERT_EQ(picture.Width(), 1280);
        ASSERT_EQ(picture.Height(), 720);
        // The PNG's rows run from the top.
        auto pixel = [&](int x, int y) {
            return &picture.Rgba()[(static_cast<std::size_t>(y) * 1280 + x) * 4];
        };
        // The backdrops are dithered pictures: their mean over a corner, not one pixel.
        double media[3] = {0, 0, 0};
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                for (int c = 0; c < 3; ++c) media[c] += pixel(x, y)[c] / (120.0 * 160.0);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(media[c], shot.fondo[c], 6) << "backdrop channel " << c;
        int brillantes = 0, fuera = 0;
        for (int y = 0; y < 720; y += 2)
            for (int x = 0; x < 1280; x += 2) {
                const std::uint8_t* p = pixel(x, y);
                if (p[0] + p[1] + p[2] < 300 && p[0] < 150) continue;
                if (y >= shot.textoDesde && y <= shot.textoHasta && x > 300 && x < 980)
                    ++brillantes;
                else if (y < shot.textoDesde - 40)
                    ++fuera;
            }
        EXPECT_GT(brillantes, 200) << "no title where it should be";
        EXPECT_EQ(fuera, 0) << "bright pixels above the title";
    }
}

}  // namespace
