#pragma once

// A scene of the game opened in this process with no window and no sound device, as the tools need
// it: the generated assets found as the game finds them, the preferences in memory only (the player's
// file is never read or written), and for a seed the run's own start (the items scattered) played.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/scene/World.h"

namespace tools {

struct HeadlessScene {
    std::filesystem::path scenesDir;
    std::string name;
    // Seeds the global generator as the game's --seed does and steps `frames` so the start calls run;
    // without one the scene is only brought live, its start calls not yet made.
    std::optional<std::uint64_t> seed;
    int frames = 2;
};

// False, with `error` saying why, for a scene the folder does not hold. Bad scene data throws
// platform::SceneDataError with the loader's own message.
bool OpenHeadless(platform::World& world, const HeadlessScene& scene, std::string& error);

}  // namespace tools
