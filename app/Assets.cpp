/*
 * Finds the game's data folders beside the running program or else at a given fallback, and hands
 * each registry the folder it reads from; the program's own place comes from /proc, so the lookup
 * beside it works only where that link exists.
 */
#include "Assets.h"

#include "platform/audio/AudioClips.h"
#include "platform/render/Font.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace desvelo::app {

std::filesystem::path DataFolder(const char* name, const char* fallback) {
    std::error_code ec;
    // Taken from the link and not from the working directory, so the game can be started from
    // anywhere; a failed read leaves its error in `ec` and the fallback stands.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path beside = self.parent_path() / name;
        if (std::filesystem::is_directory(beside)) return beside;
    }
    return fallback;
}

void UseGeneratedAssets(bool decodeSoundsAhead) {
    const std::filesystem::path assets = DataFolder("assets", DESVELO_ASSETS_DIR);
    platform::Textures::SetFolder(assets / "textures");
    platform::Meshes::SetFolder(assets / "meshes");
    platform::AudioClips::SetFolder(assets / "sounds", decodeSoundsAhead);
    // A shipped game carries its fonts beside it; a build reads the system's.
    platform::Font::SetFolder(DataFolder("fonts", ""));
}

}  // namespace desvelo::app
