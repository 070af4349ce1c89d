// Every test process finds the generated textures, meshes and sounds the scenes name, as the game does.
#include "platform/AudioClips.h"
#include "platform/Mesh.h"
#include "platform/Texture.h"

namespace {

const bool kAssetFoldersSet = [] {
    const std::filesystem::path assets = DESVELO_ASSETS_DIR;
    platform::Textures::SetFolder(assets / "textures");
    platform::Meshes::SetFolder(assets / "meshes");
    platform::AudioClips::SetFolder(assets / "sounds");
    return true;
}();

}  // namespace
