#include "Ogg.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace assets {

namespace {

// A fixed stream serial: a random one (the usual choice) would change the bytes on every run.
constexpr int kSerial = 0x44657376;
// How much of the start a loop's end is encoded against: more than the longest Vorbis block.
constexpr std::size_t kLoopContext = 4096;
constexpr std::size_t kChunk = 1024;

// libvorbis's state for one stream of `length` frames, released in reverse order of setup.
class VorbisEncoder {
  public:
    VorbisEncoder(int sampleRate, float quality, std::size_t length)
        : length_(static_cast<ogg_int64_t>(length)) {
        vorbis_info_init(&info_);
        if (vorbis_encode_init_vbr(&info_, 1, sampleRate, quality) != 0) {
            vorbis_info_clear(&info_);
            throw std::runtime_error("libvorbisenc refuses mono at " + std::to_string(sampleRate) + " Hz");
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

    // Feeds `frames` samples from the start of `samples`, wrapping round to the start past its end.
    void Feed(const std::vector<std::int16_t>& samples, std::size_t frames) {
        for (std::size_t at = 0; at < frames;) {
            const std::size_t n = std::min(kChunk, frames - at);
            float* channel = vorbis_analysis_buffer(&dsp_, static_cast<int>(n))[0];
            for (std::size_t i = 0; i < n; ++i)
                channel[i] = samples[(at + i) % samples.size()] / 32768.0f;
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
                if (packet.e_o_s || packet.granulepos >= length_) {
                    packet.granulepos = length_;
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

    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
    std::vector<std::uint8_t> bytes_;
    ogg_int64_t length_;
    bool ended_ = false;
};

}  // namespace

std::vector<std::uint8_t> EncodeOgg(const std::vector<std::int16_t>& samples, int sampleRate, bool loop,
                                    float quality) {
    const std::size_t length = samples.size();
    VorbisEncoder encoder(sampleRate, quality, length);
    encoder.WriteHeaders();
    encoder.Feed(samples, loop && length > 0 ? length + kLoopContext : length);
    return encoder.Finish();
}

}  // namespace assets
