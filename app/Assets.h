#pragma once

#include <filesystem>

namespace desvelo::app {

// A data folder of the game: next to the program when installed, else the build's own (`fallback`).
std::filesystem::path DataFolder(const char* name, const char* fallback);

// Points the texture, mesh and sound registries at the generated assets; each is read the first time
// a scene names it. The game, the tests and the benchmarks all go through here.
// With `decodeSoundsAhead` the sounds are decoded on a worker from then on: the game's start hides
// the cost; a test that plays one sound should not pay for seventy.
void UseGeneratedAssets(bool decodeSoundsAhead = false);

}  // namespace desvelo::app
