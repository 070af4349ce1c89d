/*
 * Resolves asset files against an ordered list of extensions, either one by name or a whole
 * directory at once. A lookup checks the name before it builds a path in the stored folder.
 * Listing uses the directory it is given, not the stored one.
 */
#include "platform/core/AssetFolder.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "platform/core/Log.h"

namespace platform {

bool IsPlainAssetName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // The cast matters because isalnum is undefined for a negative char.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

std::optional<std::filesystem::path> AssetFolder::FileFor(std::string_view name) const {
    if (folder_.empty() || !IsPlainAssetName(name)) return std::nullopt;
    for (const std::string& extension : extensions_) {
        std::filesystem::path file = folder_ / (std::string(name) + extension);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> AssetFolder::List(const std::filesystem::path& directory) const {
    std::error_code ec;
    // By name: the file and the rank of its extension among ours.
    std::map<std::string, std::pair<std::size_t, std::filesystem::path>> best;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        std::string ext = entry.path().extension().string();
        // Lower-casing lets "Rock.PNG" match ".png", but only while the entries of extensions_ are
        // lower case themselves.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        const auto rank = static_cast<std::size_t>(std::find(extensions_.begin(), extensions_.end(), ext) -
                                                   extensions_.begin());
        if (rank == extensions_.size() || !entry.is_regular_file(ec)) continue;
        auto [it, added] = best.try_emplace(entry.path().stem().string(), rank, entry.path());
        // With .ogg listed before .wav, hit.wav goes in with rank 1 and a later hit.ogg with rank
        // 0 replaces it.
        if (!added && rank < it->second.first) it->second = {rank, entry.path()};
    }
    if (ec) {
        Log::Error(kind_ + ": cannot list '" + directory.string() + "': " + ec.message());
        return {};
    }
    std::vector<std::filesystem::path> files;
    for (auto& [name, file] : best)
        files.push_back(std::move(file.second));
    // The map is ordered by stem, the result by path: "a" comes before "a-b", yet "a-b.png" sorts
    // before "a.png".
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace platform
