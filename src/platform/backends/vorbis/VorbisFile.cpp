// Ogg Vorbis reading through libvorbisfile, the reference decoder.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Files.h"

namespace platform {

namespace {

// Five minutes of stereo at 48 kHz: longer than any sound the game plays, and a bound on what a
// hostile file can make us allocate.
constexpr std::uint64_t kMaxSamples = 48000ull * 2 * 300;
constexpr long kMaxRate = 384000;

// The file's bytes as libvorbisfile reads them: from memory, seekable, so it can find the length.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;

    static std::size_t Read(void* to, std::size_t size, std::size_t count, void* self) {
        auto& r = *static_cast<Reader*>(self);
        const std::size_t n = size == 0 ? 0 : std::min(count, (r.bytes.size() - r.at) / size);
        std::memcpy(to, r.bytes.data() + r.at, n * size);
        r.at += n * size;
        return n;
    }
    static int Seek(void* self, ogg_int64_t offset, int whence) {
        auto& r = *static_cast<Reader*>(self);
        const ogg_int64_t base = whence == SEEK_CUR   ? ogg_int64_t(r.at)
                                 : whence == SEEK_END ? ogg_int64_t(r.bytes.size())
                                                      : 0;
        if (offset < -base || base + offset > ogg_int64_t(r.bytes.size())) return -1;
        r.at = static_cast<std::size_t>(base + offset);
        return 0;
    }
    static long Tell(void* self) { return static_cast<long>(static_cast<Reader*>(self)->at); }
};

class OpenFile {
  public:
    explicit OpenFile(Reader& reader) {
        const ov_callbacks callbacks{Reader::Read, Reader::Seek, nullptr, Reader::Tell};
        code_ = ov_open_callbacks(&reader, &file_, nullptr, 0, callbacks);
    }
    ~OpenFile() {
        if (code_ == 0) ov_clear(&file_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Code() const { return code_; }
    OggVorbis_File* operator->() { return &file_; }
    OggVorbis_File* get() { return &file_; }

  private:
    OggVorbis_File file_{};
    int code_;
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

    Reader reader{bytes};
    OpenFile vorbis(reader);
    if (vorbis.Code() != 0)
        return fail("not a Vorbis stream (libvorbisfile error " + std::to_string(vorbis.Code()) + ")");
    if (ov_streams(vorbis.get()) != 1) return fail("several streams chained (only one)");
    const vorbis_info* info = ov_info(vorbis.get(), 0);
    if (info->channels != 1 && info->channels != 2)
        return fail(std::to_string(info->channels) + " channels (only mono or stereo)");
    if (info->rate <= 0 || info->rate > kMaxRate)
        return fail("bad sample rate " + std::to_string(info->rate));
    const ogg_int64_t total = ov_pcm_total(vorbis.get(), 0);
    if (last.granule > kMaxSamples / unsigned(info->channels))
        return fail("too long: " + std::to_string(last.granule) + " frames");
    // A page that fails its checksum is skipped, so a damaged end shows as a shorter stream.
    if (total <= 0 || std::uint64_t(vorbis->pcmlengths[0] + total) != last.granule)
        return fail(total == 0 ? "holds no audio" : "damaged: its pages do not add up to its length");

    const auto frames = static_cast<std::size_t>(total);
    const auto channels = static_cast<std::size_t>(info->channels);
    std::vector<std::int16_t> samples(frames * channels);
    constexpr int kBigEndian = std::endian::native == std::endian::big;
    std::size_t decoded = 0;  // samples, not frames
    while (decoded < samples.size()) {
        const int want = static_cast<int>(std::min<std::size_t>(samples.size() - decoded, 8192) * 2);
        int link = 0;
        const long got = ov_read(vorbis.get(), reinterpret_cast<char*>(samples.data() + decoded), want,
                                 kBigEndian, 2, 1, &link);
        if (got <= 0) break;  // the end, or a hole in the data
        decoded += static_cast<std::size_t>(got) / 2;
    }
    if (decoded < samples.size())
        return fail("damaged: " + std::to_string(decoded / channels) + " of its " + std::to_string(frames) +
                    " frames decode");
    return FromSamples(std::move(name), info->channels, static_cast<int>(info->rate), std::move(samples));
}

}  // namespace platform
