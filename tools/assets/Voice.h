#pragma once

// Throats and breath: the monster's growls and screams and the player's breathing share this.

#include "Synth.h"

namespace assets::synth {

struct VoiceShape {
    float seconds = 1.0f;
    Curve pitch{{0, 100.0f}};  // Hz
    Curve level{{0, 1.0f}};    // envelope of the tone
    Curve breath{{0, 0.0f}};   // envelope of the breath noise through the same mouth
    Curve morph{{0, 0.0f}};    // 0 = `from` vowel, 1 = `to`
    Vowel from = Vowel::A, to = Vowel::O;
    float formantShift = 1.0f;  // < 1 a bigger mouth
    int voices = 3;             // detuned saws; 0 for breath only
    float detune = 0.02f;       // spread of the saws, fraction of the pitch
    float jitter = 0.02f;       // random pitch wander, fraction
    float vibratoHz = 0.0f, vibrato = 0.0f;
    float roughHz = 0.0f, rough = 0.0f;  // amplitude flutter: growl
    float subOctave = 0.0f;              // square an octave down
};

Buffer Voice(Rng& rng, const VoiceShape& shape);

}  // namespace assets::synth
