// Ogg Vorbis writing through libvorbisenc.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {

namespace {

// A fixed stream serial: a random one (the usual choice) would change the bytes on every run.
constexpr int kSerial = 0x44657376;
// How much of the start a loop's end is encoded against: more than the longest Vorbis block.
constexpr std::size_t kLoopContext = 4096;
constexpr std::size_t kChunk = 1024;

// libvorbis's state for one stream of `frames` frames, released in reverse order of setup.
class VorbisEncoder {
  public:
    VorbisEncoder(int channels, int sampleRate, float quality, std::size_t frames)
        : channels_(channels), frames_(static_cast<ogg_int64_t>(frames)) {
        vorbis_info_init(&info_);
        if (vorbis_encode_init_vbr(&info_, channels, sampleRate, quality) != 0) {
            vorbis_info_clear(&info_);
            throw std::runtime_error("libvorbisenc refuses " + std::to_string(channels) + " channels at " +
                                     std::to_string(sampleRate) + " Hz, quality " + std::to_string(quality));
        }
        vorbis_comment_init(&comment_);
        vorbis_analysis_init(&dsp_, &info_);
        vorbis_block_init(&dsp_, &block_);
        ogg_stream_init(&stream_, kSerial);
    }
    ~VorbisEncoder() {
        ogg_stream_clear(&stream_);
        vorbis_block_clear(&block_);
        vorbis_dsp_clear(&dsp_);
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    // The three header packets, on pages of their own as the format asks.
    void WriteHeaders() {
        ogg_packet id, comments, codebooks;
        vorbis_analysis_headerout(&dsp_, &comment_, &id, &comments, &codebooks);
        ogg_stream_packetin(&stream_, &id);
        ogg_stream_packetin(&stream_, &comments);
        ogg_stream_packetin(&stream_, &codebooks);
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page))
            Append(page);
    }

    // Feeds `count` frames from the start of the interleaved `samples`, wrapping round to the start
    // past the end.
    void Feed(const std::vector<std::int16_t>& samples, std::size_t count) {
        const std::size_t frames = samples.size() / std::size_t(channels_);
        for (std::size_t at = 0; at < count;) {
            const std::size_t n = std::min(kChunk, count - at);
            float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(n));
            for (int c = 0; c < channels_; ++c)
                for (std::size_t i = 0; i < n; ++i)
                    buffer[c][i] =
                        samples[(at + i) % frames * std::size_t(channels_) + std::size_t(c)] / 32768.0f;
            vorbis_analysis_wrote(&dsp_, static_cast<int>(n));
            at += n;
            Drain();
        }
    }

    std::vector<std::uint8_t> Finish() {
        vorbis_analysis_wrote(&dsp_, 0);
        Drain();
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page))
            Append(page);
        return std::move(bytes_);
    }

  private:
    // The packet that reaches the stream's length carries its end, with the length as its position,
    // which tells the decoder to drop whatever the last block holds past it; later ones are dropped.
    void Drain() {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            while (vorbis_bitrate_flushpacket(&dsp_, &packet)) {
                if (ended_) continue;
                if (packet.e_o_s || packet.granulepos >= frames_) {
                    packet.granulepos = frames_;
                    packet.e_o_s = 1;
                    ended_ = true;
                }
                ogg_stream_packetin(&stream_, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream_, &page))
                    Append(page);
            }
        }
    }

    void Append(const ogg_page& page) {
        bytes_.insert(bytes_.end(), page.header, page.header + page.header_len);
        bytes_.insert(bytes_.end(), page.body, page.body + page.body_len);
    }

    int channels_;
    ogg_int64_t frames_;
    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
    std::vector<std::uint8_t> bytes_;
    bool ended_ = false;
};

}  // namespace

std::vector<std::uint8_t> EncodeOgg(const AudioClip& clip, bool loop, float quality) {
    if (!clip.HasSamples()) throw std::runtime_error("clip '" + clip.name + "' has no samples to encode");
    const std::size_t frames = clip.samples.size() / std::size_t(clip.channels);
    VorbisEncoder encoder(clip.channels, clip.sampleRate, quality, frames);
    encoder.WriteHeaders();
    encoder.Feed(clip.samples, loop ? frames + kLoopContext : frames);
    return encoder.Finish();
}

}  // namespace platform
