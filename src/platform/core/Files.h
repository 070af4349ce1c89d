#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

enum class ReadStatus {
    Read,
    // Nothing at the path.
    Missing,
    // Something is there that we never read: a folder, a pipe, a socket, a device, or a file larger
    // than we allow. Whatever it holds is not ours.
    Refused,
    // It may well be a good file, but it could not be opened or read: no permission, a symbolic link
    // (never followed), an I/O error.
    Unreadable,
};

// Everything we read (scenes, settings, sounds, meshes, scripts) is small; anything larger than this
// is not ours, and reading it could exhaust a phone's memory.
constexpr std::size_t kMaxReadBytes = 64u << 20;

// Reads the whole of a regular file into `bytes` (replacing what it held); `problem` says why not.
// Never blocks on a pipe and never follows a symbolic link at the last step of the path (the folders
// above it may be links).
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& problem,
                         std::size_t maxBytes = kMaxReadBytes);
// The same, when only "could it be read" matters; `problem` says why not, a missing file included.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string* problem = nullptr);

}  // namespace platform
