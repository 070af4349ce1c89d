/*
 * Renders a growl, scream or breath sample by sample into a mono buffer. Detuned saws with an
 * optional sub-octave square form the tone, pink noise forms the breath, and both pass through one
 * formant filter that morphs between two vowels. The curves are read afresh at each sample's time,
 * and all randomness comes from the caller's generator.
 */
#include "Voice.h"

#include <algorithm>

namespace assets::synth {

Buffer Voice(Rng& rng, const VoiceShape& s) {
    Buffer out(Samples(s.seconds));
    std::vector<Osc> oscs;
    for (int v = 0; v < s.voices; ++v)
        oscs.emplace_back(rng.Float());
    // The order of draws from rng is part of the sound: moving one changes what follows for the
    // same seed.
    Osc sub, vib, flutter(rng.Float());
    Noise noise(rng.Next());
    Formant mouth;
    Svf breathTone;
    float wander = 0, wanderTarget = 0;
    float roughWander = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        if (i % 200 == 0) wanderTarget = rng.Bipolar();
        wander += (wanderTarget - wander) * 0.004f;
        roughWander += (rng.Bipolar() - roughWander) * 0.02f;
        float hz = s.pitch.At(t) * (1.0f + s.jitter * wander);
        if (s.vibrato > 0) hz *= 1.0f + s.vibrato * vib.Sine(s.vibratoHz);
        float tone = 0;
        const float level = s.level.At(t);
        if (s.voices > 0 && level > 0) {
            for (int v = 0; v < s.voices; ++v) {
                // Runs from -0.5 to 0.5: three voices at detune 0.02 sit at -1%, 0 and +1% of the
                // pitch. A single voice would divide by zero.
                const float spread = s.voices == 1 ? 0.0f : (static_cast<float>(v) / (s.voices - 1) - 0.5f);
                tone += oscs[static_cast<std::size_t>(v)].Saw(hz * (1.0f + s.detune * spread));
            }
            tone /= std::sqrt(static_cast<float>(s.voices));
            if (s.subOctave > 0) tone += s.subOctave * sub.Square(hz * 0.5f);
            if (s.rough > 0) {
                const float f = 0.5f + 0.5f * flutter.Sine(s.roughHz * (1.0f + 0.3f * roughWander));
                tone *= 1.0f - s.rough * f;
            }
            tone *= level;
        } else if (s.voices > 0) {
            for (Osc& o : oscs)
                o.Saw(hz);  // keep phases running
        }
        const float b = s.breath.At(t);
        const float air = b > 0 ? breathTone.Hp(noise.Pink(), 250.0f) * b : 0.0f;
        out[i] = mouth.Process(tone + air * 2.5f, s.from, s.to, std::clamp(s.morph.At(t), 0.0f, 1.0f),
                               s.formantShift);
    }
    return out;
}

}  // namespace assets::synth
