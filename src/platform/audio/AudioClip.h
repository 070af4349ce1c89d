#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A sound asset, known by name in scene data. A clip made from a name and a length alone has no
// samples: it still keeps time, so logic that waits on it behaves the same without sound.
struct AudioClip {
    std::string name;
    float length = 0;  // seconds
    int channels = 0;  // 1 or 2 once there are samples
    int sampleRate = 0;
    std::vector<std::int16_t> samples{};  // interleaved frames

    bool HasSamples() const { return !samples.empty() && channels > 0 && sampleRate > 0; }

    // Interleaved 16-bit samples; the length follows from the frame count.
    static AudioClip FromSamples(std::string name, int channels, int sampleRate,
                                 std::vector<std::int16_t> samples);
    // Reads a WAV file: PCM 16-bit (32-bit float is converted), mono or stereo. On failure returns
    // nothing and says why in `error`, naming the file.
    static std::optional<AudioClip> LoadWav(const std::filesystem::path& file, std::string name,
                                            std::string& error);
    // Reads an Ogg Vorbis file, mono or stereo, to exactly the length its last page gives (a loop
    // keeps its seam). Damaged, cut-short or implausibly long files fail the same way as LoadWav.
    static std::optional<AudioClip> LoadOgg(const std::filesystem::path& file, std::string name,
                                            std::string& error);
    // LoadOgg for an .ogg file, LoadWav for anything else.
    static std::optional<AudioClip> Load(const std::filesystem::path& file, std::string name,
                                         std::string& error);
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// The clip as Ogg Vorbis at a variable bit rate (`quality` from -0.1 to 1). The stream decodes to
// exactly the clip's frame count; a loop is encoded as if its start followed its end, so its seam is
// as clean as any other stretch. The same clip always gives the same bytes. Throws
// std::runtime_error for a clip without samples or a shape libvorbisenc refuses.
std::vector<std::uint8_t> EncodeOgg(const AudioClip& clip, bool loop, float quality);

}  // namespace platform
