/*
 * Finishes a rendered sound: removes its offset, trims and fades it unless it loops, then applies
 * one gain and rounds to 16 bits. The level is measured after the trim and the fades, so the gain
 * fits what is really kept.
 */
#include "Mastering.h"

#include <algorithm>
#include <cmath>

namespace assets {

using synth::Buffer;
using synth::kRate;
using synth::Samples;

namespace {

float LoudestStretch(const Buffer& buf) {
    const std::size_t window = Samples(0.05f);
    float best = 0;
    for (std::size_t start = 0; start < buf.size(); start += window / 2) {
        const std::size_t end = std::min(buf.size(), start + window);
        double sum = 0;
        for (std::size_t i = start; i < end; ++i)
            sum += static_cast<double>(buf[i]) * buf[i];
        // Dividing by the full window even when fewer samples are left makes brief sounds count as
        // quieter: 10 ms at RMS 1 measures about 0.45.
        best = std::max(best, static_cast<float>(std::sqrt(sum / static_cast<double>(window))));
        if (end == buf.size()) break;
    }
    return best;
}

}  // namespace

std::vector<std::int16_t> FinishSound(Buffer buf, Level level, bool loop) {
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
        // Up to 20 ms stay after the last audible sample, so that a fade-out of at most 15 ms
        // falls on the tail instead of the sound.
        buf.resize(std::min(buf.size(), last + Samples(0.02f)));
        synth::FadeIn(buf, 0.0015f);
        synth::FadeOut(buf, std::min(0.015f, static_cast<float>(buf.size()) / kRate * 0.25f));
    }
    const float loud = LoudestStretch(buf);
    const float peak = synth::Peak(buf);
    float gain = 1.0f;
    // The smaller gain wins, so a spiky sound ends below its loudness target rather than above the
    // peak ceiling. Silence skips the division and keeps a gain of 1.
    if (loud > 0 && peak > 0)
        gain = std::min(synth::Db(level.loudnessDb) / loud, synth::Db(level.peakDb) / peak);
    std::vector<std::int16_t> pcm(buf.size());
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const float v = std::clamp(buf[i] * gain, -1.0f, 1.0f);
        pcm[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return pcm;
}

}  // namespace assets
