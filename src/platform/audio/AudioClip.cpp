/*
 * Turns audio files into clips of interleaved 16-bit samples. Load picks a decoder by extension;
 * the WAV path reads the whole file, walks its chunks to find the format and the sample data,
 * validates them, converts to 16 bits and hands the result to FromSamples, which works out the
 * length. Failures return no clip and leave a message naming the file in the caller's error
 * string.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/core/Files.h"

namespace platform {

namespace {

std::uint32_t U32(const unsigned char* p) {
    // Little-endian whatever the host: 44 AC 00 00 gives 0xAC44, 44100. Widening before the shift
    // keeps a top byte of 0x80 or more out of the sign bit of an int.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

AudioClip AudioClip::FromSamples(std::string name, int channels, int sampleRate,
                                 std::vector<std::int16_t> samples) {
    AudioClip clip;
    clip.name = std::move(name);
    clip.channels = channels;
    clip.sampleRate = sampleRate;
    clip.samples = std::move(samples);
    // Length counts whole frames: 88200 stereo samples at 44100 Hz are 44100 frames, one second.
    // The guard avoids dividing by zero and leaves the default length.
    if (channels > 0 && sampleRate > 0)
        clip.length =
            static_cast<float>(static_cast<double>(clip.samples.size() / std::size_t(channels)) / sampleRate);
    return clip;
}

std::optional<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file, std::string name,
                                            std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "'" + file.string() + "': " + why;
        return std::nullopt;
    };
    std::string bytes, problem;
    if (!ReadWholeFile(file, bytes, &problem)) return fail("cannot be read (" + problem + ")");
    const auto* fileBytes = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || std::memcmp(fileBytes, "RIFF", 4) != 0 ||
        std::memcmp(fileBytes + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    // Only pointers are noted here and decoding waits until after the loop, so the two chunks may
    // come in either order. Unknown chunks are skipped, and a later duplicate replaces an earlier
    // one.
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = fileBytes + at;
        const std::size_t size = U32(chunk + 4);
        const std::size_t bodyAt = at + 8;
        // Compared by subtraction, which the loop condition keeps from wrapping; every later read
        // within the body relies on this check.
        if (size > bytes.size() - bodyAt) return fail("chunk runs past the end of the file");
        const unsigned char* body = fileBytes + bodyAt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return fail("format chunk too short");
            format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            bits = U16(body + 14);
            // The extensible header carries the real format in the first two bytes of its GUID.
            if (format == kFormatExtensible) {
                if (size < 26) return fail("extensible format chunk too short");
                format = U16(body + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = body;
            dataSize = size;
        }
        // A 5-byte body starting at 20 puts the next chunk at 26.
        at = bodyAt + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) return fail("no format chunk");
    if (!data) return fail("no data chunk");
    // Also rules out zero channels, which the modulo below would divide by.
    if (channels != 1 && channels != 2)
        return fail(std::to_string(channels) + " channels (only mono or stereo)");
    if (rate == 0 || rate > 384000) return fail("bad sample rate " + std::to_string(rate));

    std::vector<std::int16_t> samples;
    if (format == kFormatPcm && bits == 16) {
        samples.resize(dataSize / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(U16(data + 2 * i));
    } else if (format == kFormatFloat && bits == 32) {
        samples.resize(dataSize / 4);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::uint32_t raw = U32(data + 4 * i);
            float f;
            std::memcpy(&f, &raw, sizeof f);
            // Clamping keeps the result within 16 bits: 1.0 becomes 32767, -1.0 becomes -32767 and
            // 2.0 is held at 32767.
            samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(f, -1.f, 1.f) * 32767.f));
        }
    } else {
        return fail("unsupported sample format " + std::to_string(format) + " at " + std::to_string(bits) +
                    " bits (only 16-bit PCM or 32-bit float)");
    }
    // Seven stereo samples become six.
    samples.resize(samples.size() - samples.size() % channels);  // whole frames only
    return FromSamples(std::move(name), channels, static_cast<int>(rate), std::move(samples));
}

std::optional<AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string name,
                                         std::string& error) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // The extension was lowercased, so ".OGG" matches too; anything else, even no extension, is
    // tried as WAV and rejected there by its header.
    return ext == ".ogg" ? LoadOgg(file, std::move(name), error) : LoadWav(file, std::move(name), error);
}

}  // namespace platform
