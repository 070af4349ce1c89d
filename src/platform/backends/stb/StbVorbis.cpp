// Ogg Vorbis reading through stb_vorbis. Its implementation comes compiled in Debian's libstb.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Files.h"

namespace platform {

namespace {

// All of the decoder's own memory comes from one buffer of this size, so a hostile header cannot ask
// for more; real files need a few hundred kilobytes.
constexpr int kDecoderMemory = 4 << 20;
// Five minutes of stereo at 48 kHz: longer than any sound the game plays, and a bound on what a
// hostile file can make us allocate.
constexpr std::uint64_t kMaxSamples = 48000ull * 2 * 300;
constexpr unsigned kMaxRate = 384000;

struct Closer {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

// What the last Ogg page says of the stream: whether it marks the end, and the frame count there.
struct LastPage {
    bool found = false, endOfStream = false;
    std::uint64_t granule = 0;
};

// The size of the page whose header starts at `at`, or 0 when the file ends inside the header.
std::size_t PageSizeAt(const std::string& bytes, std::size_t at) {
    constexpr std::size_t kHeader = 27;
    if (bytes.size() - at < kHeader) return 0;
    const auto* page = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const std::size_t segments = page[26];
    if (bytes.size() - at < kHeader + segments) return 0;
    std::size_t size = kHeader + segments;
    for (std::size_t i = 0; i < segments; ++i)
        size += page[kHeader + i];
    return size;
}

// The last page is the one that runs exactly to the end of the file (packet data may happen to hold
// the page marker too); a file that was cut short has none.
LastPage FindLastPage(const std::string& bytes) {
    LastPage last;
    for (std::size_t at = bytes.rfind("OggS"); at != std::string::npos;
         at = at ? bytes.rfind("OggS", at - 1) : std::string::npos) {
        if (at + PageSizeAt(bytes, at) != bytes.size()) continue;
        const auto* page = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        last.found = true;
        last.endOfStream = (page[5] & 0x04) != 0;
        for (int i = 7; i >= 0; --i)
            last.granule = last.granule << 8 | page[6 + i];
        break;
    }
    return last;
}

}  // namespace

std::optional<AudioClip> AudioClip::LoadOgg(const std::filesystem::path& file, std::string name,
                                            std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "'" + file.string() + "': " + why;
        return std::nullopt;
    };
    std::string bytes, problem;
    if (!ReadWholeFile(file, bytes, &problem)) return fail("cannot be read (" + problem + ")");
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) return fail("not an Ogg file");
    const LastPage last = FindLastPage(bytes);
    if (!last.found || !last.endOfStream) return fail("cut short: its last page is missing");

    auto memory = std::make_unique_for_overwrite<char[]>(kDecoderMemory);
    const stb_vorbis_alloc arena{memory.get(), kDecoderMemory};
    int code = 0;
    const std::unique_ptr<stb_vorbis, Closer> vorbis(stb_vorbis_open_memory(
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), &code, &arena));
    if (!vorbis) return fail("not a Vorbis stream stb_vorbis can read (error " + std::to_string(code) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
    if (info.channels != 1 && info.channels != 2)
        return fail(std::to_string(info.channels) + " channels (only mono or stereo)");
    if (info.sample_rate == 0 || info.sample_rate > kMaxRate)
        return fail("bad sample rate " + std::to_string(info.sample_rate));
    if (last.granule > kMaxSamples / unsigned(info.channels))
        return fail("too long: " + std::to_string(last.granule) + " frames");

    const auto frames = static_cast<std::size_t>(last.granule);
    std::vector<std::int16_t> samples(frames * std::size_t(info.channels));
    std::size_t decoded = 0;
    while (decoded < frames) {
        const int want = static_cast<int>(std::min<std::size_t>(frames - decoded, 4096));
        const int got = stb_vorbis_get_samples_short_interleaved(
            vorbis.get(), info.channels, samples.data() + decoded * std::size_t(info.channels),
            want * info.channels);
        if (got <= 0) break;
        decoded += static_cast<std::size_t>(got);
    }
    if (decoded < frames)
        return fail("damaged: " + std::to_string(decoded) + " of its " + std::to_string(frames) +
                    " frames decode");
    return FromSamples(std::move(name), info.channels, static_cast<int>(info.sample_rate),
                       std::move(samples));
}

}  // namespace platform
