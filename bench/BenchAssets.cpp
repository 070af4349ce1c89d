// The benchmarks, like the game, find the generated textures, meshes and sounds the scenes name, as the game
// does.
#include "Assets.h"

namespace {
const bool kAssetsFound = (desvelo::app::UseGeneratedAssets(), true);
}  // namespace
