#pragma once

#include <cstdint>
#include <vector>

#include "Synth.h"

namespace assets {

// How loud a finished sound sits in the game's mix. Sounds are matched by their loudest 50 ms
// stretch, then held under the peak ceiling, so a click and a roar play at sensible levels with the
// same source volume.
struct Level {
    float loudnessDb = -18.0f;  // RMS of the loudest stretch, dBFS
    float peakDb = -1.0f;       // never above this
};

// Cleans up a rendered sound and levels it into 16-bit mono samples at the game's rate. One-shots
// lose their silent tail and get click-free ends; loops keep their exact length and seam.
std::vector<std::int16_t> FinishSound(synth::Buffer samples, Level level, bool loop);

}  // namespace assets
