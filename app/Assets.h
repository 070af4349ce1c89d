#pragma once

#include <filesystem>

namespace desvelo::app {

// A data folder of the game: next to the program when installed, else the build's own (`fallback`).
std::filesystem::path DataFolder(const char* name, const char* fallback);

// Points the texture, mesh and sound registries at the generated assets; each is read the first time
// a scene names it. The game, the tests and the benchmarks all go through here.
void UseGeneratedAssets();

}  // namespace desvelo::app
