#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {
class Mesh;
}

namespace assets {

// Writes `bytes` to `file` unless it already holds exactly them, so an unchanged asset keeps its
// timestamp and the build does not redo what depends on it. Returns whether it wrote. Throws
// std::runtime_error naming the file when it cannot.
bool WriteIfChanged(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// The bytes of `mesh` as the engine writes an .obj file.
std::vector<std::uint8_t> ObjBytes(const platform::Mesh& mesh);

}  // namespace assets
