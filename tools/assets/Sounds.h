#pragma once

// Registration shared by Sounds.cpp and Music.cpp.

#include <functional>
#include <string>

#include "Catalog.h"
#include "Synth.h"
#include "Wav.h"

namespace assets {

inline constexpr Level kUiLevel{-22.0f, -6.0f};
inline constexpr Level kStepLevel{-21.0f, -3.0f};
inline constexpr Level kEffectLevel{-17.0f, -1.0f};
inline constexpr Level kLoudLevel{-12.0f, -1.0f};
inline constexpr Level kScreamLevel{-8.0f, -0.3f};
inline constexpr Level kAmbientLevel{-23.0f, -3.0f};
inline constexpr Level kMusicLevel{-17.0f, -1.0f};

// A sound rendered from its name's seed. A loop keeps exactly the length the maker returns.
void AddSound(Catalog& out, const std::string& name, Level level, bool loop,
              std::function<synth::Buffer(Rng&)> make);

}  // namespace assets
