// PNG reading and writing through stb. Files keep their rows top-down; textures keep them bottom-up.
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Texture.h"

namespace platform {

namespace {

// Both buffers hold width * height * 4 bytes and must not overlap, so an image can't be flipped in
// place. Flipping twice restores the order, so reading and writing both use it.
void FlipRows(const std::uint8_t* from, std::uint8_t* to, int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(to + static_cast<std::size_t>(height - 1 - y) * row,
                    from + static_cast<std::size_t>(y) * row, row);
}

// stb's write callback: `context` is the vector EncodePng passes in. Appending keeps the output
// right even if it comes in several pieces.
void AppendBytes(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

// `out` is changed only at the very end, so a failed read leaves the texture as it was and puts
// the reason in `error`.
bool ReadPng(const std::filesystem::path& file, Texture& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open '" + file.string() + "'";
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // stb_image decodes other formats as well, so the signature is checked first to accept nothing
    // but PNG. The size test comes before memcmp so that a short file isn't read past its end.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        error = "'" + file.string() + "' is not a PNG file";
        return false;
    }
    // stb_image takes the length as an int, and a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "'" + file.string() + "' is too large";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which is the layout FlipRows counts on;
    // `channels` only reports the file's own count.
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = "cannot read '" + file.string() + "': " + (why ? why : "unknown fault");
        return false;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    FlipRows(pixels, rgba.data(), width, height);
    stbi_image_free(pixels);
    out.SetPixels(width, height, std::move(rgba));
    return true;
}

// Takes rows top-down, unlike WritePng. An empty result means failure, be it bad arguments or an
// encoder error, and half-made output is dropped.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint8_t* rgbaTopDown) {
    std::vector<std::uint8_t> encoded;
    if (width <= 0 || height <= 0 || !rgbaTopDown) return encoded;
    if (!stbi_write_png_to_func(&AppendBytes, &encoded, width, height, 4, rgbaTopDown, width * 4))
        encoded.clear();
    return encoded;
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgbaBottomUp,
              std::string& error) {
    if (width <= 0 || height <= 0 || !rgbaBottomUp) {
        error = "no pixels to write to '" + file.string() + "'";
        return false;
    }
    std::vector<std::uint8_t> topDown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    FlipRows(rgbaBottomUp, topDown.data(), width, height);
    // Encoding comes before the file is opened, because opening truncates it: a failed encoding
    // leaves an existing file alone.
    const std::vector<std::uint8_t> encoded = EncodePng(width, height, topDown.data());
    if (encoded.empty()) {
        error = "cannot encode '" + file.string() + "'";
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    // Pushes buffered bytes out now, so that a write error shows in the check below. A failed open
    // ends up there too.
    out.flush();
    if (!out) {
        error = "cannot write '" + file.string() + "'";
        return false;
    }
    return true;
}

}  // namespace platform
