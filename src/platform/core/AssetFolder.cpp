#include "platform/core/AssetFolder.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"

namespace platform {

bool IsPlainAssetName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

std::optional<std::filesystem::path> AssetFolder::FileFor(std::string_view name) const {
    if (folder_.empty() || !IsPlainAssetName(name)) return std::nullopt;
    std::filesystem::path file = folder_ / (std::string(name) + extension_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::vector<std::filesystem::path> AssetFolder::List(const std::filesystem::path& directory) const {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == extension_ && entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    if (ec) {
        Log::Error(kind_ + ": cannot list '" + directory.string() + "': " + ec.message());
        return {};
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace platform
