// Sound: the silent backend's timing, the listener pause, WAV files, roll-off and real output through
// OpenAL's wave writer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Assets.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

using namespace platform;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {
using testsupport::kFrameTime;
using testsupport::LogCapture;
using testsupport::TempDir;

// ---------------------------------------------------------------- WAV bytes written by hand

void Put16(std::string& out, std::uint16_t v) {
    // RIFF stores numbers low byte first, so the bytes are split by hand and come out the same on
    // any host. 22050 is 0x5622 and goes out as 22 then 56.
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, std::uint32_t v) {
    // The low half goes first, which keeps the whole 32-bit value little-endian: 22050 becomes 22
    // 56 00 00.
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// What the header of a hand-made WAV claims. The tests fill it by position, as in {1, 2, 44100,
// 16, false}, so reordering the fields changes what those rows mean. An empty {} gives a plain
// mono 16-bit file at 22050 Hz.
struct WavShape {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    bool oddChunkFirst = false;  // an odd-sized chunk before the format, padded to even
};

// Builds a whole RIFF file in memory. The header is written as the shape says and is not checked
// against the samples, which are stored as 16-bit values whatever the shape claims. The rejection
// tests depend on that to get an 8-bit or three-channel header over ordinary data.
std::string WavBytes(const WavShape& shape, const std::vector<std::int16_t>& samples) {
    // The RIFF size counts everything after the size field, "WAVE" included, so the body is built
    // first and measured afterwards.
    std::string body = "WAVE";
    if (shape.oddChunkFirst) {
        body += "LIST";
        // The chunk declares 3 bytes, but 4 follow: RIFF pads odd chunks to an even offset and
        // leaves the pad out of the size. A reader that moves on by 3 lands one byte early and
        // misses "fmt ".
        Put32(body, 3);
        body += "abc";
        body.push_back('\0');
    }
    body += "fmt ";
    Put32(body, 16);
    Put16(body, shape.format);
    Put16(body, shape.channels);
    Put32(body, shape.rate);
    // Bytes per second, for example 44100 * 2 * 16 / 8 = 176400 for 16-bit stereo.
    Put32(body, shape.rate * shape.channels * shape.bits / 8);
    // Bytes per frame across all channels: 2 * 16 / 8 = 4 for 16-bit stereo.
    Put16(body, static_cast<std::uint16_t>(shape.channels * shape.bits / 8));
    Put16(body, shape.bits);
    body += "data";
    // The size is in bytes, two for each sample, and samples counts every channel's values rather
    // than frames.
    Put32(body, static_cast<std::uint32_t>(samples.size() * 2));
    for (std::int16_t s : samples)
        Put16(body, static_cast<std::uint16_t>(s));
    std::string out = "RIFF";
    // The 8 bytes of "RIFF" and this size are not counted. With 100 samples and the default shape
    // the body is 4 + 24 + 8 + 200 = 236 bytes and the file 244.
    Put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps bytes equal to a newline from being translated. The temporary stream
    // closes at the end of the statement, so the file is complete before a reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A repeatable pattern that sweeps nearly the whole 16-bit range, so a swapped byte or a lost sign
// shows up in an exact comparison. It starts at -32768 and climbs by 997; sample 65 is 32037, and
// sample 66 wraps to -32502.
std::vector<std::int16_t> Ramp(std::size_t count) {
    std::vector<std::int16_t> s(count);
    for (std::size_t i = 0; i < count; ++i)
        s[i] = static_cast<std::int16_t>(static_cast<int>(i * 997 % 65536) - 32768);
    return s;
}

// A sine tone, mono 16-bit.
AudioClip Tone(std::string name, float seconds, float hz = 440, int rate = 44100) {
    // The count is a float product cut down to a whole number, so it can fall one short of the
    // length meant. ToneSamples allows for this.
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    return AudioClip::FromSamples(std::move(name), 1, rate, std::move(s));
}

// ---------------------------------------------------------------- the silent backend

class AudioNullTest : public testsupport::WorldFixture {
  protected:
    // The backend is chosen before a world wakes its first source, because that is when the audio
    // system is made. These clips have a name and a length but no samples, which is enough for the
    // silent backend's timing.
    void SetUp() override {
        Audio::UseBackend(Audio::Backend::Null);
        AudioListener::SetPause(false);
        AudioClips::Register({"uno", 1.0f});
        AudioClips::Register({"medio", 0.5f});
        AudioClips::Register({"corto", 0.2f});
    }
    // The pauses are static and outlive the world, so a test that fails halfway with one still on
    // would otherwise hold the sources of the next test.
    void TearDown() override { AudioListener::LiftAllPauses(); }

    // Adds a source on an object of its own but does not wake it, so a test can still set pitch,
    // loop or the pause flag before Awaken. A null clip name leaves the source without a clip, for
    // the tests that play only one-shots.
    AudioSource& Source(const char* clipName, bool playOnAwake = false) {
        AudioSource& s = world.CreateObject("Fuente").AddComponent<AudioSource>();
        if (clipName) s.clip = AudioClips::Find(clipName);
        s.playOnAwake = playOnAwake;
        return s;
    }
    // Frames until the source stops playing (gives up after `limitSeconds`).
    int FramesPlaying(const AudioSource& s, double limitSeconds = 20) {
        // The limit keeps a looping source from stepping forever. The count then stops at the
        // limit: 1.5 seconds gives 90 frames.
        return StepUntil([&] { return !s.IsPlaying(); }, limitSeconds);
    }
};

// The expected count is length / pitch * 60: at pitch 0.5 the one-second clip lasts 2 seconds,
// which is 120 frames.
TEST_F(AudioNullTest, PlayingLastsTheClipLengthOverThePitch) {
    struct Row {
        const char* clip;
        float pitch;
        int frames;  // at 60 frames a second
    } rows[] = {{"uno", 1, 60}, {"uno", 2, 30}, {"uno", 0.5f, 120}, {"medio", 1, 30}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.clip) + " at pitch " + std::to_string(row.pitch));
        AudioSource& s = Source(row.clip);
        s.pitch = row.pitch;
        world.Awaken();
        s.Play();
        EXPECT_TRUE(s.IsPlaying());
        // One frame of slack, since summed steps of 1/60 s can land just before or just after the
        // clip's end.
        EXPECT_NEAR(FramesPlaying(s), row.frames, 1);
        EXPECT_FALSE(s.IsPlaying());
        Destroy(s.gameObject());
        Step();
    }
}

TEST_F(AudioNullTest, ALoopingClipKeepsPlayingAndWrapsItsTime) {
    AudioSource& s = Source("medio");
    s.loop = true;
    world.Awaken();
    s.Play();
    Step(100);  // over three rounds of the clip
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_GE(s.Time(), 0.f);
    EXPECT_LT(s.Time(), 0.5f);
    // 100 frames are 1.667 s. Three rounds of 0.5 s leave 0.167 s, so the position carries the
    // remainder over each wrap instead of restarting at zero.
    EXPECT_NEAR(s.Time(), std::fmod(100 * kFrameTime, 0.5), 1e-3);

    s.loop = false;  // the current round still finishes
    // About 0.333 s of the round is left, some 20 frames. The bound of 30 is one full round, so a
    // source that began another round would exceed it.
    EXPECT_LE(FramesPlaying(s), 30);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioNullTest, ListenerPauseHoldsEverySourceExceptThoseThatIgnoreIt) {
    AudioSource& held = Source("medio");
    AudioSource& through = Source("medio");
    through.ignoreListenerPause = true;
    world.Awaken();
    held.Play();
    through.Play();
    Step(6);  // 0.1 s in
    AudioListener::SetPause(true);
    // A whole second, longer than the clip. The source that ignores the pause has 0.4 s left and
    // ends in this time, which shows that the world's time did run while the other was held.
    Step(60);
    EXPECT_TRUE(held.IsPlaying()) << "held, not over";
    EXPECT_NEAR(held.Time(), 0.1f, 1e-3);
    EXPECT_FALSE(through.IsPlaying());

    AudioListener::SetPause(false);
    EXPECT_NEAR(FramesPlaying(held), 24, 1) << "the remaining 0.4 s";
}

// The day change's pause and the pause menu's are two: a source holds while either is on, and lifting
// one leaves the other in force; a source that ignores the listener pause ignores both.
TEST_F(AudioNullTest, TheSequencesPauseAndTheMenusPauseEachHoldTheSourcesUntilBothAreLifted) {
    AudioSource& held = Source("uno");
    AudioSource& through = Source("uno");
    through.ignoreListenerPause = true;
    world.Awaken();
    held.Play();
    through.Play();
    struct Case {
        bool secuencias, menu, sounds;
    };
    // The rows run in order on the same two sources, each starting from the pauses the row before
    // left. They pass straight from one pause to the other, then to both, and the last row shows
    // that sound returns. All five take 15 frames, 0.25 s of a one-second clip, so neither source
    // can end by itself.
    const Case cases[] = {{false, false, true},
                          {true, false, false},
                          {false, true, false},
                          {true, true, false},
                          {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sequences " << c.secuencias << ", menu " << c.menu);
        AudioListener::SetPause(c.secuencias);
        AudioListener::SetMenuPause(c.menu);
        EXPECT_EQ(AudioListener::AnyPaused(), !c.sounds);
        // Read after the pauses are set, so any advance comes from the three frames stepped under
        // this row's state.
        const float antes = held.Time(), antesLibre = through.Time();
        Step(3);
        EXPECT_EQ(held.Time() > antes, c.sounds);
        EXPECT_GT(through.Time(), antesLibre) << "it plays through both";
    }
    // Resuming from the menu during a day change leaves the day change's silence.
    AudioListener::SetPause(true);
    // The menu's pause is set and lifted while the other is on. If both shared one flag, lifting
    // it here would let the sound back in.
    AudioListener::SetMenuPause(true);
    AudioListener::SetMenuPause(false);
    EXPECT_TRUE(AudioListener::AnyPaused());
    AudioListener::LiftAllPauses();
    EXPECT_FALSE(AudioListener::Paused());
    EXPECT_FALSE(AudioListener::MenuPaused());
}

TEST_F(AudioNullTest, PauseStopsCountingAsPlayingAndUnPauseCarriesOn) {
    AudioSource& s = Source("medio");
    world.Awaken();
    s.Play();
    Step(12);
    s.Pause();
    Step(60);
    // Unlike the listener pause, under which a held source still counts as playing, a source's own
    // Pause makes IsPlaying false. Code that waits for a sound to end must check IsPaused to tell
    // the two apart.
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(s.IsPaused());
    EXPECT_NEAR(s.Time(), 0.2f, 1e-3);
    s.UnPause();
    EXPECT_TRUE(s.IsPlaying());
    // The clip was stopped at 0.2 s of 0.5 s, so 0.3 s remain: 18 frames. The 60 paused frames do
    // not count.
    EXPECT_NEAR(FramesPlaying(s), 18, 1);
}

TEST_F(AudioNullTest, OneShotsKeepTheSourcePlayingUntilTheLastEnds) {
    // With no clip on the source, IsPlaying depends on the one-shots alone.
    AudioSource& s = Source(nullptr);
    world.Awaken();
    s.PlayOneShot(AudioClips::Find("medio"), 0.5f);
    EXPECT_TRUE(s.IsPlaying()) << "at once, before any frame";
    Step(6);
    s.PlayOneShot(AudioClips::Find("corto"));
    // The first one-shot has run 6 of its 30 frames and has 24 left; the second needs only 12. The
    // later start therefore does not decide the end.
    EXPECT_NEAR(FramesPlaying(s), 24, 1) << "the longer one sets the end";

    // Over a clip that ends first.
    s.clip = AudioClips::Find("corto");
    s.Play();
    s.PlayOneShot(AudioClips::Find("uno"));
    // The clip ends after 12 frames and the one-shot after 60, so the source must go on counting
    // as playing once its own clip is over.
    EXPECT_NEAR(FramesPlaying(s), 60, 1);
}

TEST_F(AudioNullTest, AOneShotBeforeTheSourceIsLiveStillPlays) {
    AudioSource& s = Source(nullptr);  // created, not yet awake
    s.PlayOneShot(AudioClips::Find("corto"));
    EXPECT_TRUE(s.IsPlaying());
    // Awaken is not called in this test: the frames stepped here are all that moves the sound on,
    // and 0.2 s is 12 of them.
    EXPECT_NEAR(FramesPlaying(s), 12, 1);
}

TEST_F(AudioNullTest, StopEndsTheClipAndItsOneShots) {
    AudioSource& s = Source("uno");
    s.loop = true;
    world.Awaken();
    s.Play();
    s.PlayOneShot(AudioClips::Find("uno"));
    Step(10);
    // Both sounds have some 50 frames left here, and the clip loops, so the silence that follows
    // can only come from Stop.
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    // Stop goes back to the start, where Pause keeps its position.
    EXPECT_EQ(s.Time(), 0.f);
    // Two more frames show that a later update does not bring the one-shot or the loop back.
    Step(2);
    EXPECT_FALSE(s.IsPlaying());
    s.Play();  // and it plays again from the start
    EXPECT_TRUE(s.IsPlaying());
    // The count runs into its limit, 1.5 * 60 = 90, with no tolerance. That is longer than the
    // one-second clip, so Stop left the loop setting in place.
    EXPECT_NEAR(FramesPlaying(s, 1.5), 90, 0) << "still looping";
}

TEST_F(AudioNullTest, PlayOnAwakeStartsTheClipWhenTheSourceGoesLive) {
    AudioSource& on = Source("uno", true);
    AudioSource& off = Source("uno", false);
    AudioSource& empty = Source(nullptr, true);
    EXPECT_FALSE(on.IsPlaying());
    EXPECT_EQ(world.FindSystem<AudioSystem>(), nullptr) << "made by the first source going live";
    world.Awaken();
    EXPECT_TRUE(on.IsPlaying());
    EXPECT_FALSE(off.IsPlaying());
    // Asking to play on awake without a clip starts nothing and does not count as playing.
    EXPECT_FALSE(empty.IsPlaying());
    ASSERT_NE(world.FindSystem<AudioSystem>(), nullptr);
    EXPECT_EQ(world.FindSystem<AudioSystem>()->ActiveBackend(), Audio::Backend::Null);
}

TEST_F(AudioNullTest, DisablingOrDeactivatingStopsTheSourceForGood) {
    AudioSource& disabled = Source("uno");
    AudioSource& deactivated = Source("uno");
    world.Awaken();
    // Each source plays a clip and a one-shot, so the checks below fail if switching off ends only
    // one of them.
    for (AudioSource* s : {&disabled, &deactivated}) {
        s->Play();
        s->PlayOneShot(AudioClips::Find("uno"));
    }
    // Only 5 of 60 frames have gone, so neither source is near its natural end when it is switched
    // off.
    Step(5);
    disabled.SetEnabled(false);
    deactivated.gameObject().SetActive(false);
    EXPECT_FALSE(disabled.IsPlaying());
    EXPECT_FALSE(deactivated.IsPlaying());
    disabled.SetEnabled(true);
    deactivated.gameObject().SetActive(true);
    // A frame passes before the check, so a resume done in the next update would be seen too.
    Step();
    EXPECT_FALSE(disabled.IsPlaying()) << "coming back does not resume";
    EXPECT_FALSE(deactivated.IsPlaying());
}

TEST_F(AudioNullTest, DestroyingAPlayingSourceLeavesTheSystemRunning) {
    AudioSource& s = Source("uno");
    AudioSource& other = Source("medio");
    world.Awaken();
    s.Play();
    other.Play();
    Destroy(s.gameObject());
    Step(3);
    EXPECT_TRUE(other.IsPlaying());
    // The other source has used 3 of its 30 frames, and 27 remain: losing its neighbour neither
    // stopped it nor shifted its time.
    EXPECT_NEAR(FramesPlaying(other), 27, 1);
}

TEST_F(AudioNullTest, TimeSetBeforePlayStartsThere) {
    AudioSource& s = Source("uno");
    world.Awaken();
    // A position set while the source is stopped is kept for the next Play. From 0.75 s, a quarter
    // of a second is left: 15 frames.
    s.SetTime(0.75f);
    s.Play();
    EXPECT_NEAR(s.Time(), 0.75f, 1e-4);
    EXPECT_NEAR(FramesPlaying(s), 15, 1);
}

// ---------------------------------------------------------------- roll-off

TEST(AudioRolloff, LinearBetweenMinAndMaxDistance) {
    // Full volume up to the minimum, then a straight line to zero at the maximum: at 4.5 with
    // limits 2 and 12 it is 1 - 2.5 / 10 = 0.75. The rows at 2 and 12 pin both ends, and the one
    // at 40 shows that the result does not go negative.
    struct Row {
        float distance, expected;
    } rows[] = {{0, 1}, {2, 1}, {4.5f, 0.75f}, {7, 0.5f}, {11, 0.1f}, {12, 0}, {40, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE("distance " + std::to_string(row.distance));
        EXPECT_NEAR(LinearRolloff(row.distance, 2, 12), row.expected, 1e-5);
    }
    EXPECT_EQ(LinearRolloff(1, 3, 3), 1.f) << "max not above min: a hard edge, no division by zero";
    EXPECT_EQ(LinearRolloff(5, 3, 3), 0.f);
}

TEST(AudioRolloff, ThreeDSourcesFadeWithTheirObjectsDistanceFromTheListener) {
    // This test has no fixture, so it picks the silent backend itself before its world wakes a
    // source.
    Audio::UseBackend(Audio::Backend::Null);
    World world;
    GameObject& player = world.CreateObject("Jugador");
    // The listener and the source are both children of the objects that move. Their local
    // positions stay put, so only distances measured in world space give the expected volumes.
    GameObject& camera = world.CreateObject("Camara", &player.transform());
    camera.AddComponent<AudioListener>();
    GameObject& holder = world.CreateObject("Mueble");
    GameObject& radioObject = world.CreateObject("Radio", &holder.transform());
    AudioSource& radio = radioObject.AddComponent<AudioSource>();
    radio.spatialBlend = 1;
    radio.minDistance = 2;
    radio.maxDistance = 12;
    radio.volume = 0.8f;
    world.Awaken();

    struct Row {
        float x;  // of the holder: the source follows its parent
        // Roll-off times the source's volume of 0.8: at x 7 the roll-off is 1 - 5 / 10 = 0.5,
        // which gives 0.4.
        float expected;
    } rows[] = {{1, 0.8f}, {7, 0.4f}, {30, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE("at x " + std::to_string(row.x));
        holder.transform().SetPosition({row.x, 0, 0});
        // No frame is stepped after the move, so the volume must follow the transforms as they are
        // now and not a value kept from the last update.
        EXPECT_NEAR(radio.AudibleVolume(), row.expected, 1e-5);
    }
    // The last row left the holder at x 30, so this brings the distance back to zero and the
    // volume to its full 0.8.
    player.transform().SetPosition({30, 0, 0});  // the listener moves with the player
    EXPECT_NEAR(radio.AudibleVolume(), 0.8f, 1e-5);

    radio.spatialBlend = 0;
    // The distance is now 130, far beyond the maximum of 12, so any remaining 3D share in the
    // volume would show.
    player.transform().SetPosition({-100, 0, 0});
    EXPECT_NEAR(radio.AudibleVolume(), 0.8f, 1e-5) << "2D ignores distance";
    radio.mute = true;
    EXPECT_EQ(radio.AudibleVolume(), 0.f);
}

// ---------------------------------------------------------------- WAV files

TEST(AudioWav, ReadsMonoAndStereo16BitFiles) {
    TempDir dir;
    struct Row {
        const char* name;
        WavShape shape;
        // Counts the values of all channels: 8820 in stereo are 4410 frames, 0.1 s at 44100 Hz.
        std::size_t samples;
    } rows[] = {{"mono", {1, 1, 22050, 16, false}, 2205},
                {"stereo", {1, 2, 44100, 16, false}, 8820},
                {"padded chunk", {1, 2, 8000, 16, true}, 400}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto samples = Ramp(row.samples);
        const fs::path file = dir.path / "clip.wav";
        WriteFile(file, WavBytes(row.shape, samples));
        std::string error;
        auto clip = AudioClip::LoadWav(file, "clip", error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name, "clip");
        EXPECT_EQ(clip->channels, row.shape.channels);
        EXPECT_EQ(clip->sampleRate, static_cast<int>(row.shape.rate));
        // An exact comparison, as 16-bit PCM is stored without loss.
        EXPECT_EQ(clip->samples, samples);
        // The length comes from frames, not samples: 400 values in stereo at 8000 Hz are 200
        // frames, 0.025 s. Leaving out the channel count would double it.
        EXPECT_NEAR(clip->length, static_cast<double>(row.samples / row.shape.channels) / row.shape.rate,
                    1e-6);
    }
}

TEST(AudioWav, BadFilesAreRejectedNamingTheFile) {
    TempDir dir;
    // 44 bytes of header and 200 of data. Cutting 50 from the end leaves a data chunk that still
    // declares 200 bytes over 150, while the first 36 bytes stop exactly after the format chunk.
    const std::string good = WavBytes({}, Ramp(100));
    // Only the header's claims change; the data stays the same, so each of these rows fails for
    // the field it alters.
    auto withFormat = [](WavShape shape) { return WavBytes(shape, Ramp(100)); };
    struct Row {
        const char* name;
        // The row without a format chunk passes its length, 20, because the literal holds zero
        // bytes and would otherwise end at the first one. Its RIFF size is 12: "WAVE", "data" and
        // a 4-byte size of zero.
        std::string bytes;
        const char* why;
    } rows[] = {
        {"empty", "", "not a RIFF/WAVE"},
        {"not riff", "JUNK" + good.substr(4), "not a RIFF/WAVE"},
        {"cut short", good.substr(0, good.size() - 50), "past the end"},
        {"no format", std::string("RIFF\x0c\0\0\0WAVEdata\0\0\0\0", 20), "no format chunk"},
        {"no data", good.substr(0, 36), "no data chunk"},
        {"three channels", withFormat({1, 3, 22050, 16, false}), "3 channels"},
        {"8-bit", withFormat({1, 1, 22050, 8, false}), "unsupported sample format"},
        {"compressed", withFormat({2, 1, 22050, 16, false}), "unsupported sample format"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has a file name of its own, so finding the path in the error shows that the
        // message names this file.
        const fs::path file = dir.path / (std::string(row.name) + ".wav");
        WriteFile(file, row.bytes);
        std::string error;
        EXPECT_FALSE(AudioClip::LoadWav(file, "x", error));
        EXPECT_THAT(error, HasSubstr(file.string()));
        EXPECT_THAT(error, HasSubstr(row.why));
    }
    std::string error;
    EXPECT_FALSE(AudioClip::LoadWav(dir.path / "missing.wav", "x", error));
    EXPECT_THAT(error, HasSubstr("missing.wav"));
}

TEST(AudioWav, LoadDirectoryRegistersEveryGoodWavByItsName) {
    TempDir dir;
    // The registry is shared by the whole process. Clips left by other tests could satisfy the
    // lookups below.
    AudioClips::Clear();
    WriteFile(dir.path / "puerta.wav", WavBytes({}, Ramp(2205)));
    // The extension matches in either case, while the clip's name keeps its capital.
    WriteFile(dir.path / "Grito.WAV", WavBytes({1, 2, 44100, 16, false}, Ramp(882)));
    WriteFile(dir.path / "notas.txt", "not sound");
    WriteFile(dir.path / "rota.wav", "RIFF");
    LogCapture log;
    EXPECT_EQ(AudioClips::LoadDirectory(dir.path), 2);
    ASSERT_TRUE(AudioClips::Find("puerta"));
    EXPECT_NEAR(AudioClips::Find("puerta")->length, 0.1f, 1e-6);
    ASSERT_TRUE(AudioClips::Find("Grito"));
    EXPECT_EQ(AudioClips::Find("Grito")->channels, 2);
    EXPECT_FALSE(AudioClips::Find("rota"));
    EXPECT_FALSE(AudioClips::Find("notas"));
    // One line for the broken WAV and none for the text file: a file of another kind is passed
    // over in silence, and one bad clip does not stop the rest from loading.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], HasSubstr("rota.wav"));

    EXPECT_EQ(AudioClips::LoadDirectory(dir.path / "nowhere"), 0);
    AudioClips::Clear();
}

// ---------------------------------------------------------------- Ogg files

constexpr float kQuality = 0.4f;

// Encodes at a fixed 22050 Hz, the rate the Ogg tests use to turn frames into seconds. With two
// channels the samples must already be interleaved.
std::string OggBytes(const std::vector<std::int16_t>& samples, bool loop = false, int channels = 1) {
    const std::vector<std::uint8_t> bytes =
        EncodeOgg(AudioClip::FromSamples("clip", channels, 22050, samples), loop, kQuality);
    return {bytes.begin(), bytes.end()};
}

// Interleaved partials, each {hz, amplitude} on its own channel's list.
std::vector<std::int16_t> Partials(std::size_t frames,
                                   const std::vector<std::vector<std::pair<double, double>>>& channels) {
    std::vector<std::int16_t> s;
    s.reserve(frames * channels.size());
    // Frames on the outside and channels on the inside give the order left, right, left, right.
    // The amplitudes in one channel's list add up, so their sum must stay below 32767; the chord's
    // is 5000 + 4000 + 3000 = 12000.
    for (std::size_t i = 0; i < frames; ++i)
        for (const auto& partials : channels) {
            double v = 0;
            for (const auto& [hz, amplitude] : partials)
                v += amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / 22050);
            s.push_back(static_cast<std::int16_t>(std::lround(v)));
        }
    return s;
}

std::vector<std::int16_t> ToneSamples(std::size_t frames) {
    // Asks for one frame too many and cuts the tone to size. Tone rounds its count down, and a
    // tone one frame short would be filled with a zero here.
    std::vector<std::int16_t> s = Tone("t", static_cast<float>(frames + 1) / 22050, 440, 22050).samples;
    s.resize(frames);
    return s;
}

// The identification header fills the first page: 27 bytes of page header, one lacing value, then
// the packet type and "vorbis", the version (4 bytes), the channel count and the rate.
constexpr std::size_t kChannelsAt = 27 + 1 + 7 + 4;
// The rate takes four bytes, low byte first. 22050 is 22 56 00 00 in hex, so clearing this byte
// and the next is enough to make it zero.
constexpr std::size_t kRateAt = kChannelsAt + 1;

// Ogg pages carry a CRC-32 (polynomial 0x04C11DB7, unreflected) of the page with its own field
// zeroed, at bytes 22 to 25; a reader skips a page that fails it. Edits below keep it right, so the
// reader sees what they claim rather than a bad page.
void FixChecksum(std::string& bytes, std::size_t page) {
    // Byte 26 holds the number of lacing values, and their sum is the length of the page's data.
    // The first page has one value of 30 for the identification header, so it is 27 + 1 + 30 = 58
    // bytes. The casts to unsigned keep values above 127 from being subtracted.
    std::size_t size = 27 + static_cast<unsigned char>(bytes[page + 26]);
    for (std::size_t i = 0; i < static_cast<unsigned char>(bytes[page + 26]); ++i)
        size += static_cast<unsigned char>(bytes[page + 27 + i]);
    std::fill_n(bytes.begin() + static_cast<long>(page) + 22, 4, '\0');
    std::uint32_t crc = 0;
    for (std::size_t i = page; i < page + size; ++i) {
        // The unreflected form takes each byte in at the top of the register and shifts left,
        // dividing by the polynomial whenever a set bit leaves the top.
        crc ^= std::uint32_t(static_cast<unsigned char>(bytes[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    // The checksum is stored low byte first, even though it is computed from the high bit down.
    for (int i = 0; i < 4; ++i)
        bytes[page + 22 + i] = static_cast<char>(crc >> (8 * i) & 0xFF);
}

// Every page's checksum made right again, as far as the pages still chain.
void FixChecksums(std::string& bytes) {
    for (std::size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        // Both length checks come before FixChecksum, which reads the lacing values and the page
        // without looking at the string's size.
        if (at + 27 + segments > bytes.size()) return;
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            size += static_cast<unsigned char>(bytes[at + 27 + i]);
        if (at + size > bytes.size()) return;
        FixChecksum(bytes, at);
        at += size;
    }
}

// Changes the length the stream claims. In Vorbis the granule position, bytes 6 to 13 of the page
// header, counts the frames completed so far, so the one on the last page gives the total. It is
// written low byte first.
std::string WithLastGranule(std::string bytes, std::uint64_t granule) {
    const std::size_t last = bytes.rfind("OggS");
    for (int i = 0; i < 8; ++i)
        bytes[last + 6 + i] = static_cast<char>(granule >> (8 * i) & 0xFF);
    FixChecksum(bytes, last);
    return bytes;
}

// A byte of the identification header, on the first page.
std::string WithByte(std::string bytes, std::size_t at, unsigned char value) {
    bytes[at] = static_cast<char>(value);
    FixChecksum(bytes, 0);
    return bytes;
}

// A span of the codebooks, inverted: the second page holds the comment and setup headers.
std::string WithDamagedSetup(std::string bytes) {
    // The search starts at 4 to skip the first page's own marker at 0.
    const std::size_t second = bytes.find("OggS", 4);
    // Inverting changes every byte in the span, whatever it held. The page must be at least 320
    // bytes long for the span to stay inside it.
    for (std::size_t i = second + 120; i < second + 320; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    FixChecksum(bytes, second);
    return bytes;
}

TEST(AudioOgg, ReadsFilesToTheExactLengthTheyWereMadeWith) {
    TempDir dir;
    struct Row {
        const char* name;
        std::size_t frames;
        bool loop;
    } rows[] = {{"one frame", 1, false},
                {"shorter than a block", 100, false},
                {"a tenth of a second", 2205, false},
                {"a second and a bit", 22050 + 17, false},
                {"a loop shorter than its context", 3001, true},
                {"a long loop", 3 * 22050 + 5, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto source = ToneSamples(row.frames);
        const fs::path file = dir.path / "clip.ogg";
        WriteFile(file, OggBytes(source, row.loop));
        std::string error;
        auto clip = AudioClip::LoadOgg(file, "clip", error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name, "clip");
        EXPECT_EQ(clip->channels, 1);
        EXPECT_EQ(clip->sampleRate, 22050);
        // Stops the test on a mismatch, because the loop below indexes both vectors up to the same
        // count.
        ASSERT_EQ(clip->samples.size(), row.frames);
        EXPECT_NEAR(clip->length, static_cast<double>(row.frames) / 22050, 1e-6);
        // The level is compared only for clips of a tenth of a second or more. The one-frame tone
        // is a single sample of sin(0), so its energy is zero and the ratio would divide by it.
        if (row.frames < 2205) continue;
        double source2 = 0, decoded2 = 0;
        for (std::size_t i = 0; i < row.frames; ++i) {
            source2 += double(source[i]) * source[i];
            decoded2 += double(clip->samples[i]) * clip->samples[i];
        }
        // Half a decibel either way is about 12 percent in energy. This catches a change of gain
        // but not a shift in time, which the next test's sample-by-sample measure does.
        EXPECT_NEAR(10 * std::log10(decoded2 / source2), 0, 0.5) << "level changed";
    }
}

TEST(AudioOgg, TonesComeBackCleanAndToTheFrame) {
    TempDir dir;
    // The looped rows join without a click: 441 Hz has a period of exactly 50 frames, so 1500
    // frames hold 30 whole cycles, and the chord's tones all complete whole cycles in two seconds.
    struct Row {
        const char* name;
        int channels;
        std::vector<std::int16_t> samples;
        bool loop;
    } rows[] = {{"a low hum", 1, Partials(22050, {{{110, 9000}}}), false},
                {"a beep with a partial", 1, Partials(11025 + 3, {{{880, 6000}, {2640, 2000}}}), false},
                {"a looped chord", 1, Partials(2 * 22050, {{{220, 5000}, {330, 4000}, {440, 3000}}}), true},
                {"a loop shorter than a block", 1, Partials(1500, {{{441, 8000}}}), true},
                {"stereo, a tone each side", 2, Partials(22050, {{{300, 8000}}, {{500, 8000}}}), false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir.path / "clip.ogg";
        WriteFile(file, OggBytes(row.samples, row.loop, row.channels));
        std::string error;
        auto clip = AudioClip::LoadOgg(file, "clip", error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels, row.channels);
        ASSERT_EQ(clip->samples.size(), row.samples.size());
        // 20 dB means the error carries less than a hundredth of the signal's energy. A decoder
        // off by a few frames, or with its channels swapped, falls far below that even when the
        // level is right.
        EXPECT_GT(testsupport::SnrDb(row.samples, clip->samples, row.samples.size()), 20.0);
    }
}

TEST(AudioOgg, TheSameClipAlwaysEncodesToTheSameBytes) {
    const auto hum = AudioClip::FromSamples("hum", 1, 22050, Partials(22050, {{{110, 9000}}}));
    const auto a = EncodeOgg(hum, true, kQuality), b = EncodeOgg(hum, true, kQuality);
    EXPECT_TRUE(a == b);
    // The stream serial, at bytes 14 to 17 of every page, is the same for every clip: a random one
    // would also make two runs of the asset generator differ.
    const auto beep = AudioClip::FromSamples("beep", 1, 22050, Partials(5000, {{{440, 3000}}}));
    const auto other = EncodeOgg(beep, false, kQuality);
    ASSERT_GT(other.size(), 18u);
    // The two streams differ in clip, length and loop setting, so equal bytes here mean the serial
    // depends on none of them.
    EXPECT_TRUE(std::equal(a.begin() + 14, a.begin() + 18, other.begin() + 14));
    // A clip with only a name and a length has nothing to encode, and the encoder throws instead
    // of writing an empty stream.
    EXPECT_THROW(EncodeOgg(AudioClip{"silent", 1.0f}, false, kQuality), std::runtime_error);
}

TEST(AudioOgg, BadFilesAreRejectedNamingTheFile) {
    TempDir dir;
    // Long enough for several audio pages: a file of one would read a larger length as a later start.
    const std::string good = OggBytes(Ramp(3 * 22050));
    std::size_t pages = 0;
    for (std::size_t at = good.find("OggS"); at != std::string::npos; at = good.find("OggS", at + 4))
        ++pages;
    ASSERT_GT(pages, 3u);
    struct Row {
        const char* name;
        // The first page is 58 bytes, so a cut at 60 leaves two bytes of the second. Four seconds
        // claimed over three held is within the length limit and is caught as damage, while ten
        // hours, 793,800,000 frames, is refused as too long.
        std::string bytes;
        const char* why;
    } rows[] = {
        {"empty", "", "not an Ogg file"},
        {"garbage", std::string(5000, '\x5a'), "not an Ogg file"},
        {"a WAV file", WavBytes({}, Ramp(100)), "not an Ogg file"},
        {"only the marker", "OggS", "cut short"},
        {"cut inside the headers", good.substr(0, 60), "cut short"},
        {"cut in half", good.substr(0, good.size() / 2), "cut short"},
        {"last byte missing", good.substr(0, good.size() - 1), "cut short"},
        {"damaged codebooks", WithDamagedSetup(good), "not a Vorbis stream"},
        {"no channels", WithByte(good, kChannelsAt, 0), "not a Vorbis stream"},
        {"three channels", WithByte(good, kChannelsAt, 3), "3 channels"},
        {"no sample rate", WithByte(WithByte(good, kRateAt, 0), kRateAt + 1, 0), "not a Vorbis stream"},
        {"claims ten hours", WithLastGranule(good, 22050ull * 36000), "too long"},
        {"claims more than it holds", WithLastGranule(good, 22050 * 4), "damaged"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir.path / (std::string(row.name) + ".ogg");
        WriteFile(file, row.bytes);
        std::string error;
        EXPECT_FALSE(AudioClip::LoadOgg(file, "x", error));
        EXPECT_THAT(error, HasSubstr(file.string()));
        EXPECT_THAT(error, HasSubstr(row.why));
    }
    std::string error;
    EXPECT_FALSE(AudioClip::LoadOgg(dir.path / "missing.ogg", "x", error));
    EXPECT_THAT(error, HasSubstr("missing.ogg"));
}

// Damage anywhere in the audio, behind checksums that still hold as a hostile file's would, either
// fails naming the file or still gives a whole mono clip; it never crashes or reads past the file
// (the sanitizer build watches that).
TEST(AudioOgg, DamagedAudioNeverCrashesTheReader) {
    TempDir dir;
    const std::string good = OggBytes(ToneSamples(22050));
    // The third marker: the first page holds the identification header and the second the other
    // headers, so damage from here on leaves the headers intact.
    const std::size_t audioFrom = good.find("OggS", good.find("OggS", 4) + 4);
    ASSERT_NE(audioFrom, std::string::npos);
    // A fixed seed makes each run damage the same bytes, so a failing round can be repeated by its
    // number.
    std::uint64_t seed = 7;
    // Each call advances the seed and returns it. The product wraps at 64 bits, which is well
    // defined for unsigned values.
    auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull; };
    const fs::path file = dir.path / "damaged.ogg";
    for (int round = 0; round < 200; ++round) {
        // Each round starts from the good file, so damage does not pile up from one round to the
        // next.
        std::string bytes = good;
        // One to eight bytes are overwritten, depending on the round. The new value comes from the
        // top 8 bits, since the low bits of such a generator repeat quickly.
        for (int n = 0; n < 1 + round % 8; ++n)
            bytes[audioFrom + next() % (bytes.size() - audioFrom)] = static_cast<char>(next() >> 56);
        FixChecksums(bytes);
        WriteFile(file, bytes);
        std::string error;
        if (auto clip = AudioClip::LoadOgg(file, "x", error)) {
            EXPECT_TRUE(clip->HasSamples() && clip->channels == 1) << "round " << round;
        } else {
            EXPECT_THAT(error, HasSubstr(file.string())) << "round " << round;
        }
    }
}

TEST(AudioOgg, TheRegistryFindsOggByNameBeforeAWavOfTheSameName) {
    TempDir dir;
    WriteFile(dir.path / "puerta.ogg", OggBytes(ToneSamples(2205)));
    // Twice as long as the .ogg, 0.2 s against 0.1 s, so the length alone shows which file was
    // taken.
    WriteFile(dir.path / "puerta.wav", WavBytes({}, Ramp(4410)));
    WriteFile(dir.path / "viejo.wav", WavBytes({}, Ramp(441)));
    WriteFile(dir.path / "Grito.OGG", OggBytes(ToneSamples(1102)));
    WriteFile(dir.path / "rota.ogg", "OggS and nothing more");

    AudioClips::Clear();
    // Nothing is loaded up front here: Find looks in this folder when a name is asked for.
    AudioClips::SetFolder(dir.path);
    {
        LogCapture log;
        ASSERT_TRUE(AudioClips::Find("puerta"));
        EXPECT_NEAR(AudioClips::Find("puerta")->length, 0.1f, 1e-6) << "the .wav was taken";
        ASSERT_TRUE(AudioClips::Find("viejo"));
        EXPECT_NEAR(AudioClips::Find("viejo")->length, 0.02f, 1e-6);
        EXPECT_FALSE(AudioClips::Find("rota"));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_THAT(log.lines[0], HasSubstr("rota.ogg"));
    }

    // Empties the registry so that LoadDirectory below has to read the files again instead of
    // finding the clips from the first half.
    AudioClips::Clear();
    {
        LogCapture log;
        // Three clips from five files: the broken one is left out, and the name that has both an
        // .ogg and a .wav counts once.
        EXPECT_EQ(AudioClips::LoadDirectory(dir.path), 3);
        EXPECT_NEAR(AudioClips::Find("puerta")->length, 0.1f, 1e-6) << "the .wav replaced the .ogg";
        ASSERT_TRUE(AudioClips::Find("Grito"));
        EXPECT_NEAR(AudioClips::Find("Grito")->length, 1102.0 / 22050, 1e-6);
        ASSERT_TRUE(AudioClips::Find("viejo"));
        EXPECT_EQ(log.lines.size(), 1u);
    }
    AudioClips::Clear();
    // The folder and the clips are process-wide, so the generated assets are put back for the
    // tests that follow.
    desvelo::app::UseGeneratedAssets();
}

// Decoded ahead on a worker, the registry gives what it gives without: the same clips, a broken file
// logged once when asked for, a clip registered by hand winning over its file, and Clear leaving
// nothing of the folder behind.
TEST(AudioOgg, DecodingAheadGivesTheSameClipsAsDecodingWhenAskedFor) {
    TempDir dir;
    // Each file has a length of its own, from 2205 to 3305 frames, so a clip handed out under the
    // wrong name would not compare equal.
    for (int i = 0; i < 12; ++i)
        WriteFile(dir.path / ("tono" + std::to_string(i) + ".ogg"), OggBytes(ToneSamples(2205 + 100 * i)));
    WriteFile(dir.path / "rota.ogg", "OggS and nothing more");
    WriteFile(dir.path / "propia.ogg", OggBytes(ToneSamples(4410)));

    // The reference, decoded one by one when asked for, before the folder is set again with the
    // worker on.
    std::vector<std::vector<std::int16_t>> asked;
    AudioClips::Clear();
    AudioClips::SetFolder(dir.path);
    for (int i = 0; i < 12; ++i)
        asked.push_back(AudioClips::Find("tono" + std::to_string(i))->samples);

    AudioClips::Clear();
    AudioClips::SetFolder(dir.path, true);
    // Registered after the worker has started, which may already be decoding the file of the same
    // name. The clip has 441 frames and the file 4410, so the length checked at the end tells
    // which one won.
    AudioClips::Register(AudioClip::FromSamples("propia", 1, 22050, Ramp(441)));
    {
        // The capture begins after the worker does, so a line written by the worker as it met the
        // broken file could be missed. The count of one holds because the line is written when the
        // clip is asked for.
        LogCapture log;
        // Asked for in the reverse of the worker's order, so some are taken before it gets there.
        for (int i = 11; i >= 0; --i) {
            const AudioClipRef clip = AudioClips::Find("tono" + std::to_string(i));
            ASSERT_TRUE(clip) << i;
            EXPECT_EQ(clip->samples, asked[static_cast<std::size_t>(i)]) << i;
        }
        EXPECT_FALSE(AudioClips::Find("rota"));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_THAT(log.lines[0], HasSubstr("rota.ogg"));
    }
    EXPECT_NEAR(AudioClips::Find("propia")->length, 0.02f, 1e-6) << "the file replaced the clip made by hand";

    AudioClips::Clear();
    AudioClips::SetFolder(dir.path / "nowhere", true);
    EXPECT_FALSE(AudioClips::Find("tono0")) << "a clip of the old folder outlived Clear";
    AudioClips::Clear();
    desvelo::app::UseGeneratedAssets();
}

// ---------------------------------------------------------------- no sound device

// In a fresh process (OpenAL reads its drivers once): a driver list that opens nothing stands in for
// a phone without sound.
TEST(AudioNoDevice, TheGameRunsSilentAndSaysSoOnce) {
    // This style starts the test program afresh for the child instead of only forking, so OpenAL
    // has not yet read its drivers there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // True when the line appears exactly once in the child's error output: found, and not found
    // again after the first.
    auto saidOnce = [](const std::string& err) {
        const std::string line = "no sound device; running silent";
        const auto first = err.find(line);
        return first != std::string::npos && err.find(line, first + 1) == std::string::npos;
    };
    EXPECT_EXIT(
        {
            ::setenv("ALSOFT_DRIVERS", "none-here", 1);
            Audio::UseBackend(Audio::Backend::OpenAL);
            AudioClips::Register({"medio", 0.5f});
            bool ok = true;
            for (int run = 0; run < 2; ++run) {
                // A new world in each round means a new audio system, so a message tied to the
                // system instead of the process would appear twice.
                World world;
                AudioSource& s = world.CreateObject("Radio").AddComponent<AudioSource>();
                s.clip = AudioClips::Find("medio");
                world.Awaken();
                // Failures are gathered into ok and passed out as the exit code, since a failed
                // expectation in the child would not reach the parent's results.
                ok = ok && world.FindSystem<AudioSystem>()->ActiveBackend() == Audio::Backend::Null;
                ok = ok && s.IsPlaying();
                // Half a second is 30 frames, and one more lets the clip end.
                testsupport::StepFrames(world, 31);
                ok = ok && !s.IsPlaying();
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), ::testing::Truly(saidOnce));
}

// ---------------------------------------------------------------- real output through OpenAL

// OpenAL Soft's wave writer renders in real time into a file. Its configuration is read once per
// process, so every test here shares one output file.
class AudioOpenAlTest : public ::testing::Test {
  protected:
    static fs::path Dir() {
        // The process number keeps test runs going at the same time out of each other's files.
        return fs::temp_directory_path() / ("desvelo-openal-" + std::to_string(::getpid()));
    }
    static fs::path Output() { return Dir() / "out.wav"; }

    void SetUp() override {
        fs::create_directories(Dir());
        const fs::path conf = Dir() / "alsoft.conf";
        // Stereo and 16-bit are forced because LoadWav must be able to read the result. HRTF is
        // off so that left and right differ by plain panning. The file and both variables must be
        // in place before OpenAL is first used.
        std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = int16\nhrtf = false\n"
                            << "[wave]\nfile = " << Output().string() << "\n";
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        // Removes what the test before rendered, so a run that writes nothing cannot pass on old
        // sound.
        fs::remove(Output());
        AudioListener::SetPause(false);
        Audio::UseBackend(Audio::Backend::OpenAL);
    }
    void TearDown() override {
        // OpenAL is dropped before its folder is deleted, and later tests start from the silent
        // backend.
        Audio::UseBackend(Audio::Backend::Null);
        fs::remove_all(Dir());
    }

    // Runs `frames` frames at 60 a second of real time: the writer mixes at the wall clock.
    static void Render(World& world, int frames) {
        // Without the sleep the frames would be over in an instant, and the writer would have
        // mixed almost nothing into the file.
        for (int i = 0; i < frames; ++i) {
            world.Step(kFrameTime);
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
    }
    // The tests call this after the scope holding their world has closed, so the audio system is
    // gone and no longer writing when the file is read.
    static std::optional<AudioClip> ReadOutput() {
        std::string error;
        auto clip = AudioClip::LoadWav(Output(), "out", error);
        EXPECT_TRUE(clip) << error;
        return clip;
    }
    static double Rms(const AudioClip& clip, int channel) {
        double sum = 0;
        std::size_t n = 0;
        // Starts at the wanted channel and steps over the others: channel 1 of a stereo clip reads
        // samples 1, 3, 5 and so on. A clip without samples gives 0 instead of a division by zero.
        for (std::size_t i = static_cast<std::size_t>(channel); i < clip.samples.size();
             i += static_cast<std::size_t>(clip.channels)) {
            sum += double(clip.samples[i]) * clip.samples[i];
            ++n;
        }
        return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
    }
    static bool UsingOpenAl(World& world) {
        const AudioSystem* system = world.FindSystem<AudioSystem>();
        return system && system->ActiveBackend() == Audio::Backend::OpenAL;
    }
};

TEST_F(AudioOpenAlTest, ATonePlayedThroughTheWaveWriterIsNotSilent) {
    {
        World world;
        world.CreateObject("Camara").AddComponent<AudioListener>();
        AudioSource& s = world.CreateObject("Radio").AddComponent<AudioSource>();
        s.clip = std::make_shared<const AudioClip>(Tone("tono", 1.0f));
        world.Awaken();
        if (!UsingOpenAl(world)) GTEST_SKIP() << "OpenAL could not open its wave writer device here";
        ASSERT_TRUE(s.IsPlaying());
        Render(world, 30);
        EXPECT_TRUE(s.IsPlaying()) << "half of a one-second clip";
    }
    auto out = ReadOutput();
    ASSERT_TRUE(out);
    EXPECT_GT(out->samples.size(), 0u);
    // The tone peaks at 16000, an RMS of about 11300. A threshold of 1000 leaves room for gain and
    // for silence before the sound starts.
    EXPECT_GT(Rms(*out, 0), 1000) << "left channel";
    EXPECT_GT(Rms(*out, 1), 1000) << "right channel";
}

TEST_F(AudioOpenAlTest, ASourceOnTheListenersRightSoundsOnTheRightChannel) {
    {
        World world;
        GameObject& camera = world.CreateObject("Camara");
        camera.AddComponent<AudioListener>();
        camera.transform().SetPositionAndRotation({5, 0, 5}, Quat::Euler(0, 90, 0));  // facing +X
        AudioSource& s = world.CreateObject("Radio").AddComponent<AudioSource>();
        s.clip = std::make_shared<const AudioClip>(Tone("tono", 1.0f));
        s.spatialBlend = 1;
        // The source is 3 away, inside the minimum distance, so roll-off leaves it at full volume
        // and only direction separates the channels.
        s.minDistance = 5;
        s.transform().SetPosition(camera.transform().Position() + camera.transform().Right() * 3);
        world.Awaken();
        if (!UsingOpenAl(world)) GTEST_SKIP() << "OpenAL could not open its wave writer device here";
        Render(world, 18);
    }
    auto out = ReadOutput();
    ASSERT_TRUE(out);
    // Stops here unless the file is stereo, since the checks below compare channel 1 with channel
    // 0.
    ASSERT_EQ(out->channels, 2);
    // The ratio alone could be met by two nearly silent channels, so the right one must also be
    // clearly audible.
    EXPECT_GT(Rms(*out, 1), 1000);
    EXPECT_GT(Rms(*out, 1), 2 * Rms(*out, 0)) << "right louder than left";
}

TEST_F(AudioOpenAlTest, ASourceBeyondItsMaxDistanceIsSilent) {
    {
        World world;
        world.CreateObject("Camara").AddComponent<AudioListener>();
        AudioSource& s = world.CreateObject("Radio").AddComponent<AudioSource>();
        s.clip = std::make_shared<const AudioClip>(Tone("tono", 1.0f));
        s.spatialBlend = 1;
        s.minDistance = 1;
        s.maxDistance = 10;
        // The listener stands at the origin, so the distance is 15 against a maximum of 10 and the
        // roll-off is zero.
        s.transform().SetPosition({0, 0, 15});
        world.Awaken();
        if (!UsingOpenAl(world)) GTEST_SKIP() << "OpenAL could not open its wave writer device here";
        Render(world, 18);
        EXPECT_TRUE(s.IsPlaying()) << "silent by distance, still playing";
    }
    auto out = ReadOutput();
    ASSERT_TRUE(out);
    // A few units out of 32767 are allowed instead of exact zero, so rounding or dither in the
    // mixer does not fail the test.
    EXPECT_LT(Rms(*out, 0) + Rms(*out, 1), 5);
}

}  // namespace
