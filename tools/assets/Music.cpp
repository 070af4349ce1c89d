// Music and stings: the calm drone, the chase, waking, dying, escaping and the new day's bell.
// Loops are written as one period of events; FoldLoop folds every tail back onto the start.

#include <algorithm>
#include <cmath>

#include "Sounds.h"
#include "Voice.h"

namespace assets {

using namespace synth;

namespace {

// A frequency that fits whole cycles into `loop` seconds, so sustained tones loop without a seam.
float LoopHz(float hz, float loop) {
    // Rounds the number of cycles in the loop, then turns it back into Hz: 36.71 Hz over 24 s is
    // 881.04 cycles, so it becomes 881 / 24 = 36.708 Hz. The shift is at most half a cycle per
    // loop, but a tone below that would round to 0 Hz.
    return std::round(hz * loop) / loop;
}

// A soft detuned pad note: saws and a triangle under a low-pass that breathes.
Buffer PadNote(float hz, float seconds, float attack, float release, float cutoff, float detune = 0.004f) {
    // Attack, hold and release add up to seconds, so attack + release must not exceed it; Intro
    // uses the limit case with a hold of zero.
    Buffer b(Samples(seconds));
    Osc a(0.1f), c(0.6f), t;
    Svf f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float time = static_cast<float>(i) * kDt;
        const float env = Swell(time, attack, seconds - attack - release, release);
        // The saws sit equally far above and below hz, so they beat at 2 * hz * detune: about 3.5
        // times a second for 440 Hz at the default. The triangle adds the octave below.
        const float x =
            0.4f * a.Saw(hz * (1 + detune)) + 0.4f * c.Saw(hz * (1 - detune)) + 0.5f * t.Triangle(hz * 0.5f);
        // One envelope drives both brightness and level, so the cutoff climbs from 60% of its
        // value at silence to all of it at the peak.
        b[i] = f.Lp(x, cutoff * (0.6f + 0.4f * env), 0.9f) * env;
    }
    return b;
}

// A music box tine gone out of tune: a few inharmonic partials and a slow warble.
void AddTine(Buffer& b, Rng& r, float at, float hz, float gain) {
    Buffer n(Samples(2.5f));
    Osc p1, p2, p3, warble;
    // Drawn once per note, so the whole tine is 0.5% to 1.5% flat, while the warble moves the
    // pitch a further 0.4% either way. All three partials are multiples of the same f and drift
    // together.
    const float flat = r.Range(0.985f, 0.995f);
    for (std::size_t i = 0; i < n.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        const float w = 1.0f + 0.004f * warble.Sine(3.1f);
        const float f = hz * flat * w;
        n[i] = 0.7f * p1.Sine(f) * Strike(t, 0.002f, 2.3f) +
               0.25f * p2.Sine(f * 3.93f) * Strike(t, 0.001f, 0.6f) +
               0.12f * p3.Sine(f * 9.24f) * Strike(t, 0.001f, 0.2f);
    }
    Mix(b, n, at, gain);
}

void AddKick(Buffer& b, Noise& n, float at, float gain) {
    AddThump(b, at, 150, 45, 0.3f, gain);
    AddNoise(b, n, at, 0.0005f, 0.01f, 1000, 6000, 0.25f * gain);
}

void AddTom(Buffer& b, Noise& n, float at, float hz, float gain) {
    AddThump(b, at, hz * 1.6f, hz, 0.45f, gain);
    AddNoise(b, n, at, 0.001f, 0.08f, 80, 1500, 0.4f * gain);
}

void AddHeartbeat(Buffer& b, float at, float gain) {
    AddThump(b, at, 80, 42, 0.22f, gain);
    // The second beat comes 0.16 s after the first at three quarters of its gain, so callers must
    // leave room beyond at for both.
    AddThump(b, at + 0.16f, 70, 40, 0.28f, gain * 0.75f);
}

void AddBell(Buffer& b, Rng& r, float at, float hz, float decay, float gain) {
    // The three tables are read in parallel by index, and the loop count of 10 must match their
    // length.
    const float ratios[] = {0.5f, 1.0f, 1.19f, 1.5f, 2.0f, 2.52f, 2.66f, 3.0f, 4.07f, 5.4f};
    const float decays[] = {1.0f, 0.9f, 0.65f, 0.55f, 0.45f, 0.32f, 0.3f, 0.22f, 0.15f, 0.1f};
    const float gains[] = {0.5f, 0.8f, 0.5f, 0.3f, 0.55f, 0.25f, 0.18f, 0.15f, 0.12f, 0.08f};
    std::vector<Mode> m;
    for (int i = 0; i < 10; ++i) {
        m.push_back({hz * ratios[i], decay * decays[i], gains[i]});
        // Each partial gets a weaker twin 0.25% sharp, which makes the bell throb slowly. At 98 Hz
        // the twin is 98.245 Hz, one beat in about four seconds; it dies sooner, so the throb
        // fades before the partial does.
        m.push_back({hz * ratios[i] * 1.0025f, decay * decays[i] * 0.9f, gains[i] * 0.7f});
    }
    AddKnock(b, at, m, gain, 0.4f, r.Next());
}

// ------------------------------------------------------------------ loops

Buffer Calm(Rng& r) {
    // Every slow modulation below has a period that divides 24 s (24, 12, 8 or 6), so it is back
    // at its starting point when the loop restarts. A new length has to keep that true.
    const float len = 24.0f;
    const std::size_t loop = Samples(len);
    Buffer b = Silence(len);
    // Sustained parts run a second before they are kept, so their filters have settled and the kept
    // period is the steady state.
    const std::size_t warm = Samples(1.0f);
    // The drone: D an octave down and a tritone that never resolves, beating slowly.
    {
        // The second d2 saw runs 2 / len Hz higher, exactly two more cycles per loop, so the
        // beating between the pair also closes at the seam.
        const float d1 = LoopHz(36.71f, len), d2 = LoopHz(73.42f, len), ab = LoopHz(103.83f, len);
        Osc s1, s2a(0.3f), s2b(0.7f), t1, lfo, lfo2;
        Svf f;
        for (std::size_t j = 0; j < warm + loop; ++j) {
            const float breathe = 0.5f + 0.5f * lfo.Sine(1.0f / len);
            const float x = 0.35f * s1.Sine(d1) + 0.3f * s2a.Saw(d2) + 0.3f * s2b.Saw(d2 + 2.0f / len) +
                            0.12f * t1.Saw(ab) * (0.5f + 0.5f * lfo2.Sine(2.0f / len));
            const float y = f.Lp(x, 180.0f + 220.0f * breathe, 1.1f) * (0.8f + 0.2f * breathe);
            // The kept samples wrap: j = loop lands on index 0, straight after j = loop - 1 at the
            // end, so the filter state carries across the loop point. This plain assignment
            // overwrites b, so the drone has to come before the layers that add to it.
            if (j >= warm) b[j % loop] = y;
        }
    }
    // The pad: a cluster that swells and fades, each note on its own slow cycle.
    {
        const float notes[] = {MidiHz(50), MidiHz(53), MidiHz(56), MidiHz(61), MidiHz(63)};  // D F Ab C# Eb
        const float periods[] = {24.0f, 12.0f, 8.0f, 24.0f, 6.0f};
        const float offsets[] = {0.0f, 0.3f, 0.55f, 0.5f, 0.8f};
        for (int k = 0; k < 5; ++k) {
            const float hz = LoopHz(notes[k], len);
            Osc a(r.Float()), c(r.Float()), lfo(offsets[k]);
            Svf f;
            for (std::size_t j = 0; j < warm + loop; ++j) {
                // Squaring keeps each note low for longer and makes its peak narrower: halfway up
                // the cycle the level is 0.25, not 0.5.
                const float swell = std::pow(0.5f + 0.5f * lfo.Sine(1.0f / periods[k]), 2.0f);
                // The second saw is k + 1 whole cycles per loop sharp, so each note beats at its
                // own rate, from one to five times in 24 s, and still loops.
                const float x = a.Saw(hz) + c.Saw(hz + 1.0f / len * static_cast<float>(k + 1));
                const float y = f.Lp(x, 700.0f, 0.7f) * swell * 0.13f;
                if (j >= warm) b[j % loop] += y;
            }
        }
    }
    // Wind under the door.
    {
        Noise n(r.Next());
        Svf f;
        // Noise never repeats, so two extra seconds are rendered past the loop to be blended into
        // its start. This length must match fade below, which reads up to wind[loop + fade - 1].
        Buffer wind(loop + Samples(2.0f));
        for (std::size_t i = 0; i < wind.size(); ++i) {
            const float t = static_cast<float>(i) * kDt;
            wind[i] = f.Band(n.Pink(), 450.0f + 300.0f * std::sin(kTau * t / 12.0f), 2.5f) *
                      (0.6f + 0.4f * std::sin(kTau * t / 8.0f + 1.0f));
        }
        Buffer w(wind.begin(), wind.begin() + static_cast<long>(loop));
        const std::size_t fade = Samples(2.0f);
        for (std::size_t i = 0; i < fade; ++i) {
            const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade) * (kTau / 4);
            // At the loop point the wind carries on from wind[loop - 1] into wind[loop], then
            // gives way to the opening samples. Sine and cosine weights have squares that sum to
            // 1, which holds the loudness of unrelated noise steady; straight-line weights would
            // dip in the middle.
            w[i] = wind[i] * std::sin(u) + wind[loop + i] * std::cos(u);
        }
        Mix(b, w, 0.0f, 0.12f);
    }
    // A few notes from a music box somewhere in the house, wrong and far apart.
    {
        const std::pair<float, int> tines[] = {{1.5f, 74},  {2.2f, 75},  {5.8f, 80},  {9.0f, 77},
                                               {9.6f, 74},  {13.5f, 81}, {14.1f, 80}, {17.2f, 86},
                                               {19.9f, 75}, {21.0f, 68}};
        // The tines get their own buffer so that the echo touches them and not the drone, pad or
        // wind.
        Buffer box = Silence(len);
        for (const auto& [at, note] : tines)
            AddTine(box, r, at, MidiHz(static_cast<float>(note)), 0.35f);
        Echo(box, 0.43f, 0.45f, 0.4f, 2500);
        Mix(b, box, 0.0f, 1.0f);
    }
    // Something heavy moving far away.
    {
        Noise n(r.Next());
        AddThump(b, 11.0f, 60, 35, 1.4f, 0.35f);
        AddNoise(b, n, 11.0f, 0.01f, 0.6f, 30, 250, 0.2f);
    }
    // The reverb goes before the fold, so that its ringing past the end of the period is among the
    // tails laid over the start.
    Reverb(b, 0.92f, 0.55f, 0.45f, 0.8f, 6.0f);
    FoldLoop(b, loop);
    return b;
}

Buffer Chase(Rng& r) {
    // At 160 beats a minute a beat is 0.375 s, a bar 1.5 s and the eight-bar loop 12 s.
    const float beat = 60.0f / 160.0f;
    const float bar = beat * 4;
    const int bars = 8;
    const float len = bar * bars;
    // Drums, bass and top are built apart so that the drums can be high-passed alone and each part
    // given its own level in the final mix.
    Buffer drums = Silence(len);
    Buffer bass = Silence(len);
    Buffer top = Silence(len);
    Noise n(r.Next());
    for (int k = 0; k < bars; ++k) {
        const float t0 = bar * static_cast<float>(k);
        for (int q = 0; q < 4; ++q)
            AddKick(drums, n, t0 + beat * static_cast<float>(q), 1.0f);
        AddTom(drums, n, t0 + beat * 1.5f, 70, 0.7f);
        AddTom(drums, n, t0 + beat * 3.5f, 62, 0.8f);
        if (k % 2 == 1) {
            AddTom(drums, n, t0 + beat * 3.75f, 90, 0.6f);
            AddKnock(drums, t0 + beat * 3.0f,
                     {{820, 0.6f, 0.5f}, {1467, 0.45f, 0.35f}, {2611, 0.3f, 0.25f}, {3905, 0.2f, 0.15f}},
                     0.25f, 0.5f, r.Next());  // an anvil ringing
        }
        // The ticks fall a quarter beat after each half beat, on the sixteenths between the
        // eighths, with every second one louder.
        for (int e = 0; e < 8; ++e)
            AddNoise(drums, n, t0 + beat * 0.5f * static_cast<float>(e) + beat * 0.25f, 0.0005f, 0.03f, 7000,
                     0, e % 2 ? 0.2f : 0.12f);
    }
    // The ostinato: sixteenths around D with the flat second and the flat fifth pulling at it.
    const int cell[16] = {38, 38, 50, 38, 38, 39, 38, 50, 38, 38, 50, 38, 32, 38, 39, 38};
    for (int k = 0; k < bars; ++k) {
        // The fifth and sixth bars play the same cell a semitone higher, then it drops back for
        // the last two.
        const int shift = (k == 4 || k == 5) ? 1 : 0;
        for (int s = 0; s < 16; ++s) {
            const float at = bar * static_cast<float>(k) + beat * 0.25f * static_cast<float>(s);
            const float hz = MidiHz(static_cast<float>(cell[s] + shift));
            Buffer note(Samples(beat * 0.25f));
            Osc a, c;
            Svf f;
            for (std::size_t i = 0; i < note.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                // The envelope lasts 0.003 + 0.06375 + 0.025 = 0.09175 s, just inside the 0.09375
                // s step, so each note is silent before its buffer ends and does not click.
                const float env = Swell(t, 0.003f, beat * 0.25f - 0.03f, 0.025f);
                const float x = a.Saw(hz) + 0.6f * c.Square(hz * 1.005f);
                // The filter opens at 2500 Hz and closes towards 300 Hz with a 25 ms time
                // constant, which gives each note its pluck.
                note[i] = f.Lp(x, 300.0f + 2200.0f * std::exp(-t * 40.0f), 1.4f) * env;
            }
            // Driven before the accent gain is applied, so accented and plain notes have the same
            // grit and differ only in loudness.
            Drive(note, 2.5f);
            Mix(bass, note, at, s % 4 == 0 ? 0.5f : 0.38f);
        }
    }
    // Stabs of a cluster, and strings shaking high above.
    const float stabs[] = {0.0f, bar * 2, bar * 4, bar * 6, bar * 7 + beat * 2.5f};
    for (float at : stabs) {
        const float notes[] = {MidiHz(50), MidiHz(56), MidiHz(63), MidiHz(62)};
        for (float hz : notes)
            Mix(top, PadNote(hz, beat * 1.2f, 0.005f, beat * 0.8f, 2500, 0.008f), at, 0.22f);
    }
    for (int half = 0; half < 2; ++half) {
        // The two swells start at bars 2 and 6, counting from zero, and last two bars each; the
        // second ends exactly at the end of the loop.
        const float at = bar * (4.0f * static_cast<float>(half) + 2.0f);
        const float notes[] = {MidiHz(74), MidiHz(75), MidiHz(81)};
        for (float hz : notes) {
            Buffer s = PadNote(hz, bar * 2, bar * 1.6f, bar * 0.3f, 5000, 0.003f);
            Osc trem;
            for (float& x : s)
                x *= 0.55f + 0.45f * trem.Square(1.0f / (beat / 4.0f));  // sixteenth tremolo
            Mix(top, s, at, 0.2f);
        }
    }
    Buffer b = Silence(len);
    HighPass(drums, 35);
    Mix(b, drums, 0.0f, 0.75f);
    Mix(b, bass, 0.0f, 0.6f);
    Mix(b, top, 0.0f, 0.8f);
    // Drive comes before the reverb here, so the parts distort together but the room sound added
    // afterwards stays undistorted.
    Drive(b, 1.6f);
    Reverb(b, 0.6f, 0.5f, 0.18f, 1.0f, 2.0f);
    FoldLoop(b, Samples(len));
    return b;
}

// ------------------------------------------------------------------ stings

Buffer Intro(Rng& r) {
    // The moment of impact. The heartbeats, rising pads and noise sweep all lead up to it and the
    // crash layers start on it, so they move together if it changes.
    const float hit = 3.4f;
    Buffer b = Silence(6.5f);
    Noise n(r.Next());
    {  // ringing in the ears
        Buffer ring(Samples(hit + 0.5f));
        Osc o;
        // The ringing takes 1.5 + 1.7 + 0.7 = 3.9 s, the length of its buffer, so it is still
        // fading out for half a second after the hit.
        for (std::size_t i = 0; i < ring.size(); ++i)
            ring[i] = o.Sine(3520.0f) * Swell(static_cast<float>(i) * kDt, 1.5f, hit - 1.7f, 0.7f);
        Mix(b, ring, 0.0f, 0.04f);
    }
    AddHeartbeat(b, 0.6f, 0.5f);
    AddHeartbeat(b, 1.6f, 0.6f);
    AddHeartbeat(b, 2.5f, 0.75f);
    const float rising[] = {MidiHz(38), MidiHz(50), MidiHz(51), MidiHz(56), MidiHz(62), MidiHz(63)};
    for (float hz : rising)
        Mix(b, PadNote(hz, hit, hit - 0.05f, 0.05f, 3000), 0.0f, 0.12f);
    {
        Buffer swell(Samples(hit));
        Svf f;
        for (std::size_t i = 0; i < swell.size(); ++i) {
            const float t = static_cast<float>(i) * kDt;
            // Pitch rises with the square of time and level with the cube, so most of the sweep is
            // crowded into the end: halfway through, the band is at 1050 Hz and the level is only
            // an eighth.
            swell[i] =
                f.Band(n.White(), 300.0f + 3000.0f * (t / hit) * (t / hit), 2.0f) * std::pow(t / hit, 3.0f);
        }
        Mix(b, swell, 0.0f, 0.4f);
    }
    AddThump(b, hit, 120, 35, 1.6f, 1.0f);
    AddNoise(b, n, hit, 0.001f, 0.4f, 40, 3000, 0.6f);
    AddKnock(b, hit, {{220, 1.5f, 0.4f}, {587, 1.1f, 0.3f}, {1021, 0.8f, 0.25f}, {1760, 0.5f, 0.15f}}, 0.5f,
             0.5f, r.Next());
    for (float hz : {MidiHz(38), MidiHz(44), MidiHz(51)})
        Mix(b, PadNote(hz, 2.5f, 0.01f, 2.3f, 1500), hit, 0.25f);
    Drive(b, 1.5f);
    Reverb(b, 0.88f, 0.5f, 0.4f, 1.0f, 3.0f);
    return b;
}

Buffer GameOver(Rng& r) {
    Buffer b = Silence(7.0f);
    Noise n(r.Next());
    AddThump(b, 0.0f, 130, 32, 1.8f, 1.0f);
    AddNoise(b, n, 0.0f, 0.001f, 0.5f, 40, 4000, 0.7f);
    // A cluster sliding down as everything goes dark.
    const float notes[] = {MidiHz(50), MidiHz(51), MidiHz(56), MidiHz(62), MidiHz(69)};
    for (float root : notes) {
        VoiceShape s;
        s.seconds = 5.0f;
        // Each voice holds its note for half a second, then slides to an octave below by the end,
        // while the vowel moves from A to U and the level falls to zero.
        s.pitch = Curve{{0, root}, {0.5f, root}, {5.0f, root * 0.5f}};
        s.level = Curve{{0, 0}, {0.05f, 1}, {3.0f, 0.6f}, {5.0f, 0}};
        s.from = Vowel::A;
        s.to = Vowel::U;
        s.morph = Curve{{0, 0}, {5.0f, 1}};
        s.voices = 3;
        s.detune = 0.012f;
        s.jitter = 0.01f;
        s.vibratoHz = 4.5f;
        s.vibrato = 0.006f;
        Mix(b, Voice(r, s), 0.0f, 0.3f);
    }
    // Pairs of start time and gain: the gaps widen from 1.0 to 1.3 to 1.7 s as the gain drops, so
    // the heart slows and weakens.
    const float beats[][2] = {{1.2f, 0.7f}, {2.2f, 0.55f}, {3.5f, 0.4f}, {5.2f, 0.25f}};
    for (const auto& [at, g] : beats)
        AddHeartbeat(b, at, g);
    Drive(b, 2.0f);
    Reverb(b, 0.9f, 0.55f, 0.4f, 1.0f, 3.0f);
    return b;
}

Buffer Victory(Rng& r) {
    Buffer b = Silence(7.5f);
    const float chord[] = {MidiHz(50), MidiHz(57), MidiHz(62), MidiHz(64), MidiHz(66), MidiHz(69)};  // D add9
    for (int i = 0; i < 6; ++i)
        Mix(b, PadNote(chord[i], 6.0f, 1.2f + 0.15f * static_cast<float>(i), 2.8f, 1800), 0.0f, 0.12f);
    const int arp[] = {74, 78, 81, 86, 85, 81};
    for (int i = 0; i < 6; ++i)
        AddTine(b, r, 0.5f + 0.42f * static_cast<float>(i), MidiHz(static_cast<float>(arp[i])), 0.3f);
    for (int i = 0; i < 4; ++i) {  // a bird outside: air again
        const float at = r.Range(2.5f, 5.5f);
        Buffer chirp(Samples(0.12f));
        Osc o;
        const float f0 = r.Range(3000, 4200);
        for (std::size_t k = 0; k < chirp.size(); ++k) {
            const float t = static_cast<float>(k) * kDt;
            // The sine takes radians, so t * 60 makes a little over one wobble in 0.12 s. The
            // pitch swings 1400 Hz around f0, staying between 1600 and 5600 Hz.
            chirp[k] = o.Sine(f0 + 1400.0f * std::sin(t * 60.0f)) * Swell(t, 0.02f, 0.05f, 0.05f);
        }
        Mix(b, chirp, at, 0.05f);
    }
    Echo(b, 0.41f, 0.35f, 0.25f, 3000);
    Reverb(b, 0.85f, 0.45f, 0.35f, 1.0f, 2.5f);
    return b;
}

Buffer NewDay(Rng& r) {
    Buffer b = Silence(8.0f);
    AddBell(b, r, 0.0f, 98.0f, 6.0f, 0.5f);
    Noise n(r.Next());
    AddNoise(b, n, 0.0f, 0.001f, 0.04f, 200, 2500, 0.3f);  // the clapper
    // Filtering before the reverb dulls the bell and the clapper together, so the tail is made
    // from the softened sound.
    LowPass(b, 5000);
    Reverb(b, 0.9f, 0.5f, 0.35f, 1.0f, 3.0f);
    return b;
}

}  // namespace

// The flag is true for just the two builders that end in FoldLoop; the other four keep their
// fading tails and are not shaped to repeat. A new looping piece needs both the fold and the flag.
void AddMusic(std::vector<Sound>& out) {
    AddSound(out, "musica_calma", kMusicLevel, true, Calm);
    AddSound(out, "musica_persecucion", kMusicLevel, true, Chase);
    AddSound(out, "intro", kMusicLevel, false, Intro);
    AddSound(out, "game_over", kMusicLevel, false, GameOver);
    AddSound(out, "victoria", kMusicLevel, false, Victory);
    AddSound(out, "dia_nuevo", kMusicLevel, false, NewDay);
}

}  // namespace assets
