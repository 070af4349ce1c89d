/*
 * Puts generated bytes on disk only when they differ from what is there, and renders a mesh to
 * .obj bytes for the same comparison. A write goes to a sibling file first and is then renamed
 * over the target, so the target's old content stays until the new bytes are complete. ObjBytes
 * leaves the destination alone; its result is meant to be handed on to WriteIfChanged.
 */
#include "Output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/render/Mesh.h"

namespace assets {

namespace fs = std::filesystem;

namespace {

bool SameBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    // A missing file counts as different, not as an error. Comparing sizes first spares reading a
    // file that cannot match.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) != bytes.size() || ec) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<char> old(bytes.size());
    in.read(old.data(), static_cast<std::streamsize>(old.size()));
    return in.gcount() == static_cast<std::streamsize>(old.size()) &&
           std::memcmp(old.data(), bytes.data(), bytes.size()) == 0;
}

[[noreturn]] void Fail(const fs::path& file, const std::string& why) {
    throw std::runtime_error("cannot write '" + file.string() + "': " + why);
}

}  // namespace

bool WriteIfChanged(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    if (SameBytes(file, bytes)) return false;
    // Through a temporary beside it, so an interrupted run never leaves half a file behind.
    fs::path temp = file;
    // Appends to the name without a separator: "a.png" becomes "a.png.part", in the same directory
    // and so normally on the same filesystem, which the rename needs.
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) Fail(file, std::strerror(errno));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed by hand because buffered bytes may only fail to reach the disk here; the
        // destructor would hide that and the rename would publish a short file.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            Fail(file, "write failed");
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        // A separate code, so the cleanup does not overwrite the rename's error before it is
        // reported.
        std::error_code ignored;
        fs::remove(temp, ignored);
        Fail(file, ec.message());
    }
    return true;
}

std::vector<std::uint8_t> ObjBytes(const platform::Mesh& mesh) {
    // The engine's writer owns the format; its text comes back through a scratch file so the caller
    // can compare bytes before touching the real one.
    const fs::path scratch = fs::temp_directory_path() /
                             ("desvelo_assets-" + std::to_string(::getpid()) + "-" + mesh.name + ".obj");
    std::string error;
    if (!platform::WriteObj(mesh, scratch, &error)) throw std::runtime_error(error);
    std::ifstream in(scratch, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ignored;
    fs::remove(scratch, ignored);
    return bytes;
}

}  // namespace assets
