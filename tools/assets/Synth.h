#pragma once

// A small synthesizer for the game's sounds: oscillators, noise, filters, resonators, envelopes,
// reverb and delay, all in mono float at the game's rate. Everything is deterministic: noise comes
// from an Rng the caller seeds.

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "Rng.h"

namespace assets::synth {

inline constexpr int kRate = 22050;
inline constexpr float kDt = 1.0f / kRate;
inline constexpr float kTau = 6.28318530717958647692f;

using Buffer = std::vector<float>;

inline std::size_t Samples(float seconds) {
    return seconds <= 0 ? 0 : static_cast<std::size_t>(seconds * kRate + 0.5f);
}
inline Buffer Silence(float seconds) {
    return Buffer(Samples(seconds), 0.0f);
}
inline float Db(float db) {
    return std::pow(10.0f, db / 20.0f);
}
inline float MidiHz(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// ------------------------------------------------------------------ oscillators

// A phase in cycles. Band-limited shapes use polyBLEP so high notes do not alias into hiss.
class Osc {
  public:
    explicit Osc(float phase = 0) : phase_(phase) {}
    float Sine(float hz);
    float Saw(float hz);
    float Square(float hz, float width = 0.5f);
    float Triangle(float hz);
    float phase() const { return phase_; }

  private:
    float Advance(float hz);
    float phase_;
};

// White, pink and brown noise from the caller's seed.
class Noise {
  public:
    explicit Noise(std::uint64_t seed) : rng_(seed) {}
    float White() { return rng_.Bipolar(); }
    float Pink();
    float Brown();
    Rng& rng() { return rng_; }

  private:
    Rng rng_;
    float b0_ = 0, b1_ = 0, b2_ = 0, b3_ = 0, b4_ = 0, b5_ = 0, b6_ = 0;
    float brown_ = 0;
};

// ------------------------------------------------------------------ filters

// Topology-preserving state-variable filter: stays stable while its cutoff sweeps every sample.
class Svf {
  public:
    float Lp(float x, float hz, float q = 0.707f) { return Run(x, hz, q), lp_; }
    float Bp(float x, float hz, float q = 0.707f) { return Run(x, hz, q), bp_; }
    float Hp(float x, float hz, float q = 0.707f) { return Run(x, hz, q), hp_; }
    // Band-pass scaled to unit gain at the centre.
    float Band(float x, float hz, float q) { return Run(x, hz, q), bp_ / q; }

  private:
    void Run(float x, float hz, float q);
    float ic1_ = 0, ic2_ = 0, lp_ = 0, bp_ = 0, hp_ = 0;
    float lastHz_ = -1, lastQ_ = -1, a1_ = 0, a2_ = 0, a3_ = 0, k_ = 0;
};

class OnePole {
  public:
    float Lp(float x, float hz);
    float Hp(float x, float hz) { return x - Lp(x, hz); }

  private:
    float z_ = 0, lastHz_ = -1, a_ = 0;
};

// A two-pole resonator that rings at `hz` and falls by 60 dB in `decay` seconds.
class Resonator {
  public:
    Resonator() = default;
    Resonator(float hz, float decay, float gain = 1.0f);
    float Process(float x) {
        const float y = gain_ * x + a1_ * y1_ - a2_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

  private:
    float a1_ = 0, a2_ = 0, gain_ = 0, y1_ = 0, y2_ = 0;
};

struct Mode {
    float hz, decay, gain;
};

// A bank of resonators summed: a struck or scraped body (wood, metal, glass).
class Body {
  public:
    Body() = default;
    explicit Body(const std::vector<Mode>& modes);
    float Process(float x);

  private:
    std::vector<Resonator> r_;
};

// Vowel formants for growls, screams and breath.
enum class Vowel { A, E, I, O, U };
class Formant {
  public:
    // `morph` blends towards `to` (0 = from only).
    float Process(float x, Vowel from, Vowel to = Vowel::A, float morph = 0, float shift = 1.0f);

  private:
    Svf f_[3];
};

// ------------------------------------------------------------------ envelopes

// Linear ramp then exponential fall (60 dB over `decay`).
inline float Strike(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-6.9f * (t - attack) / decay);
}
// Rise, hold, fall; smooth ends.
float Swell(float t, float attack, float hold, float release);

// Straight lines between (time, value) points; flat outside them.
class Curve {
  public:
    Curve(std::initializer_list<std::pair<float, float>> points) : p_(points) {}
    explicit Curve(std::vector<std::pair<float, float>> points) : p_(std::move(points)) {}
    float At(float t) const;

  private:
    std::vector<std::pair<float, float>> p_;
};

// ------------------------------------------------------------------ buffer helpers

// Adds `src` into `dst` starting at `atSeconds`, growing `dst` as needed.
void Mix(Buffer& dst, const Buffer& src, float atSeconds, float gain = 1.0f);
void Scale(Buffer& buf, float gain);
float Peak(const Buffer& buf);
void FadeIn(Buffer& buf, float seconds);
void FadeOut(Buffer& buf, float seconds);
void Drive(Buffer& buf, float drive);  // tanh saturation at `drive`, output back near unit level
void LowPass(Buffer& buf, float hz, float q = 0.707f);
void HighPass(Buffer& buf, float hz, float q = 0.707f);
void BandPass(Buffer& buf, float hz, float q);
// Freeverb-like room: `size` 0..1 (longer tail), `damp` 0..1 (darker tail).
void Reverb(Buffer& buf, float size, float damp, float wet, float dry = 1.0f, float tailSeconds = 0);
void Echo(Buffer& buf, float seconds, float feedback, float wet, float lpHz = 3000.0f);
// Makes `buf` loop over its first `loopSeconds`: everything after is folded back onto the start, so
// tails of reverbs and late notes ring into the beginning and the seam is inaudible.
void FoldLoop(Buffer& buf, std::size_t loopSamples);

// ------------------------------------------------------------------ building blocks

// A sine falling in pitch: the low body of thumps and booms.
void AddThump(Buffer& buf, float at, float hzStart, float hzEnd, float decay, float gain);
// A rising sine chirp: one bubble in water.
void AddBubble(Buffer& buf, float at, float hz, float decay, float gain, float rise = 0.4f);
// Filtered noise burst with a strike envelope; lo/hi shape its band (hi = 0 keeps it open).
void AddNoise(Buffer& buf, Noise& noise, float at, float attack, float decay, float hpHz, float lpHz,
              float gain);
// A single sample click through a body: knocks, latches, ticks.
void AddKnock(Buffer& buf, float at, const std::vector<Mode>& modes, float gain, float clickNoise = 0,
              std::uint64_t seed = 1);
// Stick-slip friction: a jittered pulse train whose rate follows `rate` (Hz) and level `level`,
// through `modes`. Door hinges, floorboards, valves.
Buffer Creak(Rng& rng, float seconds, const Curve& rate, const Curve& level, const std::vector<Mode>& modes,
             float jitter = 0.25f);
// Many short clicks scattered in [at, at + span] with a density in clicks per second: crackle, grit,
// splinters, sparks.
void AddCrackle(Buffer& buf, Rng& rng, float at, float span, float perSecond, float hpHz, float gain,
                float decay = 0.004f);

}  // namespace assets::synth
