// The monster's steps as the player hears them: the game in a window, its sound recorded through
// OpenAL's wave writer while the monster walks straight at the player from beyond its steps' 15 m.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "platform/audio/AudioClip.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The player stands where the run starts (the ears at z = -8); the monster, blind to them, is put 16.5 m
// ahead and sent to stop 2.5 m short, walking. The music and the breathing are muted: only the steps
// sound. The recording is cut into quarters; the loudest moment of each rises as it comes.
TEST(PasosMonstruoVentanaTest, TheStepsGetLouderAsTheMonsterWalksTowardsTheListener) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    testsupport::TempDir dir;
    const fs::path wav = dir.path / "out.wav";
    dir.Write("alsoft.conf",
              "[general]\nchannels = stereo\nsample-type = int16\n[wave]\nfile = " + wav.string() + "\n");
    dir.Write("acercarse.jsonl",
              "{\"frame\":0,\"set\":\"Monstruo:PatrullaMonstruo.ignorarJugador\",\"value\":true}\n"
              "{\"frame\":0,\"set\":\"Monstruo:Transform.position\",\"value\":[1,0,8.5]}\n"
              "{\"frame\":0,\"set\":\"Sistemas/Musica:AudioSource.mute\",\"value\":true}\n"
              "{\"frame\":0,\"set\":\"Monstruo:AudioSource respiracion.mute\",\"value\":true}\n"
              "{\"frame\":3,\"set\":\"Monstruo:NavMeshAgent.destination\",\"value\":[0,0,-5.5]}\n");
    const std::string command =
        "cd " + Quoted(dir.path.string()) + " && ALSOFT_DRIVERS=wave ALSOFT_CONF=" +
        Quoted((dir.path / "alsoft.conf").string()) + " HOME=" + Quoted((dir.path / "home").string()) + " " +
        Quoted(DESVELO_BINARY) + " --data-dir " + Quoted((dir.path / "datos").string()) +
        " --scene Juego --frames 840 --seed 1 --input acercarse.jsonl >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;

    std::string error;
    auto clip = platform::AudioClip::LoadWav(wav, "out", error);
    ASSERT_TRUE(clip) << error;
    const std::size_t n = clip->samples.size();
    ASSERT_GT(clip->length, 4.0f);
    auto pico = [&](std::size_t desde, std::size_t hasta) {
        int p = 0;
        for (std::size_t i = desde; i < hasta; ++i)
            p = std::max(p, std::abs(static_cast<int>(clip->samples[i])));
        return p;
    };
    // Beyond 15 m at the start: nothing for the first tenth of a second (the recording starts with it).
    EXPECT_LT(pico(0, n / 100), 20) << "heard from beyond the steps' reach";
    int anterior = 0;
    for (int cuarto = 0; cuarto < 4; ++cuarto) {
        const int p = pico(n * cuarto / 4, n * (cuarto + 1) / 4);
        EXPECT_GT(p, anterior * 1.2) << "quarter " << cuarto + 1 << " of the walk is not louder";
        anterior = p;
    }
    EXPECT_GT(anterior, 2000) << "2.5 m away the steps are loud";
}

}  // namespace
