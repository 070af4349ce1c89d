#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the files of one kind of asset (".png", ".obj", ".wav") live. Registries load a whole
// folder at once, or, once a folder is set, find a file by its name the first time it is asked for,
// so a scene costs only what it uses.
class AssetFolder {
  public:
    AssetFolder(std::string extension, std::string kind)
        : extension_(std::move(extension)), kind_(std::move(kind)) {}

    void Set(std::filesystem::path folder) { folder_ = std::move(folder); }
    const std::filesystem::path& Folder() const { return folder_; }
    // The file for `name` in the folder, when one is set and the file exists. Names are plain words
    // (letters, digits, '_', '-'): scene data never reaches outside the folder.
    std::optional<std::filesystem::path> FileFor(std::string_view name) const;
    // The folder's files of this kind, sorted so every machine loads them in one order; a folder
    // that cannot be listed is logged and gives none.
    std::vector<std::filesystem::path> List(const std::filesystem::path& directory) const;

  private:
    std::string extension_, kind_;
    std::filesystem::path folder_;
};

bool IsPlainAssetName(std::string_view name);

}  // namespace platform
