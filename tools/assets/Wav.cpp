/*
 * Turns a float buffer into the bytes of a mono 16-bit WAV file. The offset is removed first,
 * one-shot sounds are trimmed and faded, then a single gain is measured and applied before the
 * samples are rounded and packed behind a 44-byte header. Loops keep their length, since trimming
 * or fading would break the join.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>

namespace assets {

using synth::Buffer;
using synth::kRate;
using synth::Samples;

namespace {

// Low byte first, as RIFF requires: 0x1234 goes out as 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Highest RMS over 50 ms windows that overlap by half. The sum is divided by the full window even
// when fewer samples remain, so a very short click measures quieter than its own RMS.
float LoudestStretch(const Buffer& buf) {
    const std::size_t window = Samples(0.05f);
    float best = 0;
    for (std::size_t start = 0; start < buf.size(); start += window / 2) {
        const std::size_t end = std::min(buf.size(), start + window);
        double sum = 0;
        for (std::size_t i = start; i < end; ++i)
            sum += static_cast<double>(buf[i]) * buf[i];
        best = std::max(best, static_cast<float>(std::sqrt(sum / static_cast<double>(window))));
        if (end == buf.size()) break;
    }
    return best;
}

}  // namespace

std::vector<std::uint8_t> FinishSound(Buffer buf, Level level, bool loop) {
    if (buf.empty()) buf.assign(Samples(0.05f), 0.0f);
    if (loop) {
        // A plain offset keeps the loop periodic; a filter would leave a seam.
        double mean = 0;
        for (float s : buf)
            mean += s;
        mean /= static_cast<double>(buf.size());
        for (float& s : buf)
            s -= static_cast<float>(mean);
    } else {
        synth::OnePole dc;
        for (float& s : buf)
            s = dc.Hp(s, 20.0f);
        const float floor = synth::Peak(buf) * 0.002f;  // -54 dB: what is left is inaudible in a game
        std::size_t last = buf.size();
        while (last > 0 && std::fabs(buf[last - 1]) <= floor)
            --last;
        // Keeps 20 ms past the last audible sample for the fade; the min stops resize from
        // lengthening the sound.
        buf.resize(std::min(buf.size(), last + Samples(0.02f)));
        synth::FadeIn(buf, 0.0015f);
        // A quarter of the length at most: a 40 ms sound fades over 10 ms.
        synth::FadeOut(buf, std::min(0.015f, static_cast<float>(buf.size()) / kRate * 0.25f));
    }
    const float loud = LoudestStretch(buf);
    const float peak = synth::Peak(buf);
    float gain = 1.0f;
    // The smaller gain wins: if loudness asks for 2.0 but the peak allows 1.5, 1.5 is used.
    // Silence keeps gain 1 and avoids dividing by zero.
    if (loud > 0 && peak > 0)
        gain = std::min(synth::Db(level.loudnessDb) / loud, synth::Db(level.peakDb) / peak);
    std::vector<std::int16_t> pcm(buf.size());
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const float v = std::clamp(buf[i] * gain, -1.0f, 1.0f);
        pcm[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return EncodeWav(pcm, kRate);
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // Counts what follows this field, the 44 header bytes less the first 8: 100 samples give 236.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate * 2));
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (std::int16_t s : samples)
        Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace assets
