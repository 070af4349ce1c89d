#pragma once

#include <cstdint>
#include <vector>

namespace assets {

// Ogg Vorbis, variable bit rate, at a quality that keeps soft hiss and breaths clean.
inline constexpr float kVorbisQuality = 0.4f;

// Encodes 16-bit mono samples. The stream decodes to exactly `samples.size()` frames; a loop is
// encoded as if its start followed its end, so its seam is as clean as any other stretch. The
// same samples always give the same bytes. Throws std::runtime_error when libvorbisenc refuses.
std::vector<std::uint8_t> EncodeOgg(const std::vector<std::int16_t>& samples, int sampleRate, bool loop,
                                    float quality = kVorbisQuality);

}  // namespace assets
