/*
 * Builds mono sound as float samples at kRate. Oscillators and noise supply raw signal, filters
 * shape it one sample per call, and envelopes turn a time in seconds into a gain or other
 * parameter. The Add functions render into a temporary buffer and Mix it into the target, while
 * the buffer helpers work in place. Oscillators, filters and delay lines carry state between
 * calls, so one object must see its samples in time order. Reverb and Echo lengthen the buffer, so
 * a loop of fixed length needs FoldLoop after them.
 */
#include "Synth.h"

#include <algorithm>

namespace assets::synth {

namespace {

// Rounds off a jump at the phase wrap to reduce aliasing. The correction climbs from 0 to 1 in the
// last dt of the cycle and from -1 back to 0 in the first. A saw at t = 0 is -1 before correction
// and 0 after it. With dt = 0 neither branch runs, so nothing divides by zero.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float ClampHz(float hz) {
    // The top stays under half the sample rate, where the tan() in Svf::Run would blow up.
    return std::clamp(hz, 5.0f, 0.45f * kRate);
}

}  // namespace

// ------------------------------------------------------------------ oscillators

float Osc::Advance(float hz) {
    // Returns the phase before the step, so a fresh cycle starts at its first point. Subtracting
    // the floor wraps negative frequencies too.
    const float p = phase_;
    phase_ += hz * kDt;
    phase_ -= std::floor(phase_);
    return p;
}

float Osc::Sine(float hz) {
    return std::sin(kTau * Advance(hz));
}

float Osc::Saw(float hz) {
    // The cap of half a cycle keeps the two correction zones in PolyBlep from overlapping.
    const float dt = std::min(std::fabs(hz) * kDt, 0.5f);
    const float t = Advance(hz);
    return 2.0f * t - 1.0f - PolyBlep(t, dt);
}

float Osc::Square(float hz, float width) {
    const float dt = std::min(std::fabs(hz) * kDt, 0.5f);
    const float t = Advance(hz);
    float v = t < width ? 1.0f : -1.0f;
    v += PolyBlep(t, dt);
    // Shifts the phase so that the falling edge at t = width lands on 0, where PolyBlep expects a
    // jump. With width 0.25 and t = 0.25, t2 is 1 and wraps to 0.
    float t2 = t + 1.0f - width;
    t2 -= std::floor(t2);
    v -= PolyBlep(t2, dt);
    return v;
}

float Osc::Triangle(float hz) {
    const float t = Advance(hz);
    return 1.0f - 4.0f * std::fabs(t - 0.5f);
}

float Noise::Pink() {
    // One white sample feeds all the smoothing stages below. Their different memories add up to a
    // spectrum that falls with frequency.
    const float w = White();
    b0_ = 0.99886f * b0_ + w * 0.0555179f;
    b1_ = 0.99332f * b1_ + w * 0.0750759f;
    b2_ = 0.96900f * b2_ + w * 0.1538520f;
    b3_ = 0.86650f * b3_ + w * 0.3104856f;
    b4_ = 0.55000f * b4_ + w * 0.5329522f;
    b5_ = -0.7616f * b5_ - w * 0.0168980f;
    const float out = b0_ + b1_ + b2_ + b3_ + b4_ + b5_ + b6_ + w * 0.5362f;
    // Stored after the sum, so this term reaches the output one sample late.
    b6_ = w * 0.115926f;
    return out * 0.2f;
}

float Noise::Brown() {
    // Dividing by 1.02 leaks the running sum towards zero, so it can't wander off. A constant
    // input of 1 would settle at 0.04 / 0.02 = 2.
    brown_ = (brown_ + 0.04f * White()) / 1.02f;
    return brown_ * 2.5f;
}

// ------------------------------------------------------------------ filters

void Svf::Run(float x, float hz, float q) {
    // The tan() is costly, so coefficients are worked out again only when a setting changes. The
    // state in ic1_ and ic2_ is kept, which lets the cutoff sweep while sound runs through.
    if (hz != lastHz_ || q != lastQ_) {
        lastHz_ = hz;
        lastQ_ = q;
        const float g = std::tan(3.14159265f * ClampHz(hz) / kRate);
        k_ = 1.0f / std::max(q, 0.05f);
        a1_ = 1.0f / (1.0f + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    // Both outputs must be computed from the old state before either state variable is updated.
    // The high-pass is then what remains of the input after the other two.
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    lp_ = v2;
    bp_ = v1;
    hp_ = x - k_ * v1 - v2;
}

float OnePole::Lp(float x, float hz) {
    if (hz != lastHz_) {
        lastHz_ = hz;
        // Lies between 0 and 1, so the output moves towards the input without overshooting.
        a_ = 1.0f - std::exp(-kTau * ClampHz(hz) / kRate);
    }
    z_ += a_ * (x - z_);
    return z_;
}

Resonator::Resonator(float hz, float decay, float gain) {
    const float w = kTau * ClampHz(hz) / kRate;
    // Since exp(-6.9) is about 0.001, the ringing falls by 60 dB in decay seconds. The floor on
    // decay prevents a division by zero and keeps r below 1.
    const float r = std::exp(-6.9f / (std::max(decay, 0.001f) * kRate));
    a1_ = 2.0f * r * std::cos(w);
    a2_ = r * r;
    gain_ = gain * std::sin(w);
}

Body::Body(const std::vector<Mode>& modes) {
    r_.reserve(modes.size());
    for (const Mode& m : modes)
        r_.emplace_back(m.hz, m.decay, m.gain);
}

float Body::Process(float x) {
    // The modes ring in parallel from the same input, and keep ringing when x is 0, so callers go
    // on feeding zeros to hear the tail.
    float y = 0;
    for (Resonator& r : r_)
        y += r.Process(x);
    return y;
}

namespace {
struct VowelShape {
    float f[3];
    float g[3];
};
// Indexed by the integer value of Vowel, so the rows must stay in the order of that enum. Each row
// holds three centre frequencies in Hz, then their gains.
constexpr VowelShape kVowels[] = {
    {{800, 1150, 2900}, {1.0f, 0.6f, 0.3f}},   // A
    {{400, 1700, 2600}, {1.0f, 0.45f, 0.3f}},  // E
    {{300, 2200, 3000}, {1.0f, 0.3f, 0.25f}},  // I
    {{480, 820, 2800}, {1.0f, 0.7f, 0.12f}},   // O
    {{330, 700, 2500}, {1.0f, 0.35f, 0.08f}},  // U
};
constexpr float kFormantWidth[3] = {90, 110, 160};
}  // namespace

// Morph 0 gives the first vowel and 1 the second. Shift moves the frequencies but not the gains.
// Halfway from A to O the lowest band sits at 640 Hz, and its width of 90 Hz gives a Q of about
// 7.1.
float Formant::Process(float x, Vowel from, Vowel to, float morph, float shift) {
    const VowelShape& a = kVowels[static_cast<int>(from)];
    const VowelShape& b = kVowels[static_cast<int>(to)];
    float y = 0;
    for (int i = 0; i < 3; ++i) {
        const float hz = (a.f[i] + (b.f[i] - a.f[i]) * morph) * shift;
        const float g = a.g[i] + (b.g[i] - a.g[i]) * morph;
        y += g * f_[i].Band(x, hz, std::max(hz / kFormantWidth[i], 1.0f));
    }
    return y;
}

// ------------------------------------------------------------------ envelopes

float Swell(float t, float attack, float hold, float release) {
    // Has zero slope at both ends, so the swell starts and stops without a corner. A stage of zero
    // length fails its test below and is skipped before it could divide by zero.
    auto smooth = [](float u) { return u * u * (3.0f - 2.0f * u); };
    if (t <= 0) return 0;
    if (t < attack) return smooth(t / attack);
    t -= attack;
    if (t < hold) return 1;
    t -= hold;
    if (t < release) return 1.0f - smooth(t / release);
    return 0;
}

// Points must be in ascending time. Values are held flat outside the first and last points. Two
// points at the same time make a clean step, because no t can fall between them and reach the
// division.
float Curve::At(float t) const {
    if (p_.empty()) return 0;
    if (t <= p_.front().first) return p_.front().second;
    for (std::size_t i = 1; i < p_.size(); ++i) {
        if (t < p_[i].first) {
            const auto& [t0, v0] = p_[i - 1];
            const auto& [t1, v1] = p_[i];
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
        }
    }
    return p_.back().second;
}

// ------------------------------------------------------------------ buffer helpers

void Mix(Buffer& dst, const Buffer& src, float atSeconds, float gain) {
    long start = static_cast<long>(std::lround(atSeconds * kRate));
    // A negative start drops the part of src that would lie before the buffer, rather than moving
    // the sound later.
    std::size_t from = 0;
    if (start < 0) {
        from = static_cast<std::size_t>(-start);
        start = 0;
    }
    if (from >= src.size()) return;
    const std::size_t need = static_cast<std::size_t>(start) + (src.size() - from);
    if (dst.size() < need) dst.resize(need, 0.0f);
    for (std::size_t i = from; i < src.size(); ++i)
        dst[static_cast<std::size_t>(start) + i - from] += src[i] * gain;
}

void Scale(Buffer& buf, float gain) {
    for (float& s : buf)
        s *= gain;
}

float Peak(const Buffer& buf) {
    float p = 0;
    for (float s : buf)
        p = std::max(p, std::fabs(s));
    return p;
}

void FadeIn(Buffer& buf, float seconds) {
    // With n = 0 the loop doesn't run, so the division is never reached.
    const std::size_t n = std::min(Samples(seconds), buf.size());
    for (std::size_t i = 0; i < n; ++i)
        buf[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void FadeOut(Buffer& buf, float seconds) {
    const std::size_t n = std::min(Samples(seconds), buf.size());
    // Counts back from the end, so the very last sample becomes exactly 0.
    for (std::size_t i = 0; i < n; ++i)
        buf[buf.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void Drive(Buffer& buf, float drive) {
    // Keeps an input of 1 at an output of 1 whatever the drive. Drive must not be 0, since tanh(0)
    // would make this infinite.
    const float norm = 1.0f / std::tanh(drive);
    for (float& s : buf)
        s = std::tanh(s * drive) * norm;
}

void LowPass(Buffer& buf, float hz, float q) {
    Svf f;
    for (float& s : buf)
        s = f.Lp(s, hz, q);
}

void HighPass(Buffer& buf, float hz, float q) {
    Svf f;
    for (float& s : buf)
        s = f.Hp(s, hz, q);
}

void BandPass(Buffer& buf, float hz, float q) {
    Svf f;
    for (float& s : buf)
        s = f.Band(s, hz, q);
}

namespace {

class Comb {
  public:
    explicit Comb(std::size_t n) : line_(n, 0.0f) {}
    float Process(float x, float feedback, float damp) {
        // Reading before writing makes the delay exactly the length of the line. The two damping
        // weights add up to 1, so smoothing dulls each pass without raising the loop gain above
        // feedback.
        const float y = line_[i_];
        store_ = y * (1.0f - damp) + store_ * damp;
        line_[i_] = x + store_ * feedback;
        if (++i_ == line_.size()) i_ = 0;
        return y;
    }

  private:
    std::vector<float> line_;
    std::size_t i_ = 0;
    float store_ = 0;
};

class Allpass {
  public:
    explicit Allpass(std::size_t n) : line_(n, 0.0f) {}
    float Process(float x) {
        const float b = line_[i_];
        line_[i_] = x + b * 0.5f;
        if (++i_ == line_.size()) i_ = 0;
        return b - x;
    }

  private:
    std::vector<float> line_;
    std::size_t i_ = 0;
};

}  // namespace

void Reverb(Buffer& buf, float size, float damp, float wet, float dry, float tailSeconds) {
    // The tail is added first as silence, so the loop below runs on and fills it with the decaying
    // sound.
    buf.resize(buf.size() + Samples(tailSeconds), 0.0f);
    static constexpr std::size_t kCombs[] = {558, 594, 638, 678, 711, 745, 778, 808};
    static constexpr std::size_t kAllpasses[] = {278, 220, 170, 112};
    std::vector<Comb> combs;
    for (std::size_t n : kCombs)
        combs.emplace_back(n);
    std::vector<Allpass> allpasses;
    for (std::size_t n : kAllpasses)
        allpasses.emplace_back(n);
    // Ranges from 0.7 to 0.98 and so stays below 1, which makes the combs die away. Size 0.5 gives
    // 0.84.
    const float feedback = 0.7f + 0.28f * std::clamp(size, 0.0f, 1.0f);
    const float d = 0.4f * std::clamp(damp, 0.0f, 1.0f);
    for (float& s : buf) {
        const float in = s * 0.015f;
        float out = 0;
        for (Comb& c : combs)
            out += c.Process(in, feedback, d);
        for (Allpass& a : allpasses)
            out = a.Process(out);
        s = s * dry + out * wet * 3.0f;
    }
}

void Echo(Buffer& buf, float seconds, float feedback, float wet, float lpHz) {
    const std::size_t n = std::max<std::size_t>(1, Samples(seconds));
    // Number of passes until an echo has fallen to a thousandth: about 10 at feedback 0.5. The
    // clamp keeps the logarithm finite and away from 0. It affects only the tail length, which is
    // also capped at 6 seconds.
    const float repeats = std::log(0.001f) / std::log(std::clamp(feedback, 0.05f, 0.95f));
    buf.resize(buf.size() + std::min<std::size_t>(Samples(6.0f), static_cast<std::size_t>(n * repeats)),
               0.0f);
    std::vector<float> line(n, 0.0f);
    std::size_t i = 0;
    OnePole lp;
    for (float& s : buf) {
        const float delayed = line[i];
        // Stores s before the wet signal is added, so the output mix doesn't feed back. The
        // low-pass sits in the loop, so each repeat is duller than the last.
        line[i] = s + lp.Lp(delayed, lpHz) * feedback;
        if (++i == n) i = 0;
        s += delayed * wet;
    }
}

void FoldLoop(Buffer& buf, std::size_t loopSamples) {
    // Also catches a loop length of 0, which would break the modulo below.
    if (loopSamples == 0 || buf.size() <= loopSamples) {
        buf.resize(loopSamples, 0.0f);
        return;
    }
    // Lays the tail over the start, so it is heard as the loop comes round. With a loop of 4
    // samples, samples 4 and 8 are both added to sample 0.
    for (std::size_t i = loopSamples; i < buf.size(); ++i)
        buf[i % loopSamples] += buf[i];
    buf.resize(loopSamples);
}

// ------------------------------------------------------------------ building blocks

void AddThump(Buffer& buf, float at, float hzStart, float hzEnd, float decay, float gain) {
    Buffer b(Samples(decay * 1.1f + 0.01f));
    Osc o;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The pitch glides with a time constant of 15% of the decay. With a decay of 0.2 s, about
        // 37% of the glide is left after 0.03 s.
        const float hz = hzEnd + (hzStart - hzEnd) * std::exp(-t / (decay * 0.15f));
        b[i] = o.Sine(hz) * Strike(t, 0.0015f, decay);
    }
    Mix(buf, b, at, gain);
}

void AddBubble(Buffer& buf, float at, float hz, float decay, float gain, float rise) {
    Buffer b(Samples(decay * 1.05f));
    Osc o;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The pitch moves in a straight line and reaches hz * (1 + rise) at t = decay.
        b[i] = o.Sine(hz * (1.0f + rise * t / decay)) * Strike(t, 0.001f, decay);
    }
    Mix(buf, b, at, gain);
}

void AddNoise(Buffer& buf, Noise& noise, float at, float attack, float decay, float hpHz, float lpHz,
              float gain) {
    Buffer b(Samples(attack + decay * 1.05f));
    Svf hp, lp;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // Draws from the caller's generator, so adding or reordering calls changes the noise that
        // later calls get. A cutoff of 0 or less turns its filter off.
        float s = noise.White();
        if (hpHz > 0) s = hp.Hp(s, hpHz);
        if (lpHz > 0) s = lp.Lp(s, lpHz);
        b[i] = s * Strike(t, attack, decay);
    }
    Mix(buf, b, at, gain);
}

void AddKnock(Buffer& buf, float at, const std::vector<Mode>& modes, float gain, float clickNoise,
              std::uint64_t seed) {
    float longest = 0.02f;
    for (const Mode& m : modes)
        longest = std::max(longest, m.decay);
    Buffer b(Samples(longest * 1.05f));
    Body body(modes);
    Noise n(seed);
    for (std::size_t i = 0; i < b.size(); ++i) {
        // A single unit impulse sets the modes ringing. The optional noise fades out over the
        // first 60 samples to roughen the attack.
        float x = i == 0 ? 1.0f : 0.0f;
        if (clickNoise > 0 && i < 60) x += n.White() * clickNoise * (1.0f - static_cast<float>(i) / 60.0f);
        b[i] = body.Process(x);
    }
    Mix(buf, b, at, gain);
}

Buffer Creak(Rng& rng, float seconds, const Curve& rate, const Curve& level, const std::vector<Mode>& modes,
             float jitter) {
    Buffer out(Samples(seconds));
    Body body(modes);
    float phase = 0;
    float wobble = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // Smooths the random draws into a slow drift, so the spacing of pulses wanders instead of
        // jittering at every sample.
        wobble += (rng.Bipolar() - wobble) * 0.01f;
        phase += rate.At(t) * (1.0f + jitter * wobble * 3.0f) * kDt;
        float x = 0;
        // Each completed cycle sends one pulse into the body, so a rate of 20 gives about 20
        // pulses a second. Between pulses the body just rings.
        if (phase >= 1.0f) {
            phase -= std::floor(phase);
            x = level.At(t) * (0.5f + 0.5f * rng.Float());
        }
        out[i] = body.Process(x);
    }
    return out;
}

void AddCrackle(Buffer& buf, Rng& rng, float at, float span, float perSecond, float hpHz, float gain,
                float decay) {
    Buffer b(Samples(span + decay * 4.0f));
    const int count = static_cast<int>(perSecond * span + 0.5f);
    // Each grain lasts three decays, by when it has faded to about 5%. The buffer leaves four
    // after span, so late grains fit.
    const std::size_t len = std::max<std::size_t>(2, Samples(decay * 3.0f));
    for (int c = 0; c < count; ++c) {
        const std::size_t start = Samples(rng.Float() * span);
        const float amp = rng.Float();
        // Squaring favours quiet grains: 0.5 becomes 0.25. The random sign varies their polarity.
        const float a = amp * amp * (rng.Chance(0.5f) ? 1.0f : -1.0f);
        for (std::size_t i = 0; i < len && start + i < b.size(); ++i) {
            const float t = static_cast<float>(i) * kDt;
            b[start + i] += a * rng.Bipolar() * std::exp(-t / decay);
        }
    }
    HighPass(b, hpHz);
    Mix(buf, b, at, gain);
}

}  // namespace assets::synth
