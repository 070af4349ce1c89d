#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the files of one kind of asset (".png", ".obj", ".ogg" or ".wav") live. Registries load a
// whole folder at once, or, once a folder is set, find a file by its name the first time it is asked
// for, so a scene costs only what it uses. Where a kind has several extensions, the earlier one wins
// when a name has files of both.
class AssetFolder {
  public:
    AssetFolder(std::vector<std::string> extensions, std::string kind)
        : extensions_(std::move(extensions)), kind_(std::move(kind)) {}

    void Set(std::filesystem::path folder) { folder_ = std::move(folder); }
    const std::filesystem::path& Folder() const { return folder_; }
    // The file for `name` in the folder, when one is set and the file exists. Names are plain words
    // (letters, digits, '_', '-'): scene data never reaches outside the folder.
    std::optional<std::filesystem::path> FileFor(std::string_view name) const;
    // The folder's files of this kind, one per name, sorted so every machine loads them in one
    // order; a folder that cannot be listed is logged and gives none.
    std::vector<std::filesystem::path> List(const std::filesystem::path& directory) const;

  private:
    std::vector<std::string> extensions_;
    std::string kind_;
    std::filesystem::path folder_;
};

bool IsPlainAssetName(std::string_view name);

}  // namespace platform
