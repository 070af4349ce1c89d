#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

enum class ReadStatus { Read, Missing, Unreadable };

// Everything we read (scenes, settings, sounds, meshes, scripts) is small; anything larger than this
// is not ours, and reading it could exhaust a phone's memory.
constexpr std::size_t kMaxReadBytes = 64u << 20;

// Reads the whole of a regular file into `bytes` (replacing what it held). Missing: there is no such
// file; Unreadable: `problem` says why (not a regular file, unreadable, larger than `maxBytes`).
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& problem,
                         std::size_t maxBytes = kMaxReadBytes);
// The same, when only "could it be read" matters; `problem` says why not, a missing file included.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string* problem = nullptr);

}  // namespace platform
