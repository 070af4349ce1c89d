#pragma once

// The game's sounds, made in Sounds.cpp (effects) and Music.cpp (music and stings).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Mastering.h"
#include "Rng.h"
#include "Synth.h"

namespace assets {

inline constexpr Level kUiLevel{-22.0f, -6.0f};
inline constexpr Level kStepLevel{-21.0f, -3.0f};
inline constexpr Level kEffectLevel{-17.0f, -1.0f};
inline constexpr Level kLoudLevel{-12.0f, -1.0f};
inline constexpr Level kScreamLevel{-8.0f, -0.3f};
inline constexpr Level kAmbientLevel{-23.0f, -3.0f};
inline constexpr Level kMusicLevel{-17.0f, -1.0f};

// Ogg Vorbis at a quality that keeps soft hiss, breaths and the attacks of clicks clean.
inline constexpr float kVorbisQuality = 0.4f;

// A sound rendered from its name's seed. A loop keeps exactly the length its maker returns.
struct Sound {
    std::string name;
    Level level;
    bool loop = false;
    std::function<synth::Buffer(Rng&)> make;

    // Mastered 16-bit mono at synth::kRate: what the shipped file decodes to, but for the codec.
    std::vector<std::int16_t> Render() const;
};

void AddSound(std::vector<Sound>& out, const std::string& name, Level level, bool loop,
              std::function<synth::Buffer(Rng&)> make);
void AddEffects(std::vector<Sound>& out);
void AddMusic(std::vector<Sound>& out);
std::vector<Sound> AllSounds();

}  // namespace assets
