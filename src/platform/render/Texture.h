#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Revision.h"
#include "platform/scene/Reflection.h"

namespace platform {

// An RGBA8 picture, rows bottom-up (row 0 is the bottom of the picture, as texture coordinates go).
// Its pixels and sampling change only through the setters and EditPixels, which move its version on
// for the caches of uploads.
// An Alpha picture keeps one byte per pixel, its coverage, and samples as white with that alpha: a
// quarter of the memory for masks such as a font's atlas.
class Texture {
  public:
    enum class Filter { Point, Bilinear };
    enum class Format { Rgba, Alpha };
    std::string name;

    Texture() = default;
    // `rgba` holds width × height × 4 bytes.
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba,
            Filter filter = Filter::Point, bool repeat = true);
    // `alpha` holds width × height bytes.
    static Texture Coverage(std::string name, int width, int height, std::vector<std::uint8_t> alpha,
                            Filter filter, bool repeat);
    Texture(const Texture&) = default;
    Texture(Texture&& from) noexcept;
    Texture& operator=(const Texture&) = default;
    Texture& operator=(Texture&& from) noexcept;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Rgba() const { return rgba_; }  // one byte a pixel when Alpha
    Format PixelFormat() const { return format_; }
    int BytesPerPixel() const { return format_ == Format::Alpha ? 1 : 4; }
    Filter Filtering() const { return filter_; }
    bool Repeats() const { return repeat_; }

    void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // Changes the pixels in place, at the same size, through edit(std::span<std::uint8_t>).
    template <class F>
    void EditPixels(F&& edit) {
        // Even an edit that throws halfway has changed something.
        struct Done {
            Revision& revision;
            ~Done() { revision.Bump(); }
        } done{revision_};
        edit(std::span<std::uint8_t>(rgba_));
    }
    void SetFiltering(Filter filter);
    void SetRepeats(bool repeat);

    std::uint64_t Id() const { return revision_.Id(); }
    std::uint64_t Version() const { return revision_.Version(); }

  private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgba_;  // width × height × 4
    Filter filter_ = Filter::Point;   // the retro look: texels stay square
    bool repeat_ = true;              // wraps outside 0..1 (floors, walls); off clamps (interface)
    Format format_ = Format::Rgba;
    Revision revision_;
};
using TextureRef = std::shared_ptr<const Texture>;

// The process-wide registry of textures by name. Built in: "White" (1 × 1), "Circle" (a disc with a
// soft edge) and "Ring" (its outline), for interface pictures that need no file.
class Textures {
  public:
    static void Register(Texture texture);  // replaces any texture of the same name
    static TextureRef Find(std::string_view name);
    // Registers every .png in `directory` under its file name without the extension; a name starting
    // with "ui_" is clamped and bilinear, every other one repeats with point filtering. Files that cannot
    // be read are logged and skipped; returns how many were registered.
    static int LoadDirectory(const std::filesystem::path& directory);
    // Names not registered yet are then looked for in `folder` when first asked for.
    static void SetFolder(const std::filesystem::path& folder);
    static void Clear();  // keeps the built-in pictures
    // Textures held now, the built-in pictures and the fonts' atlases included.
    static std::size_t Count();
};

// PNG files, through stb. Rows are bottom-up in memory, top-down in the file.
bool ReadPng(const std::filesystem::path& file, Texture& out, std::string& error);
bool WritePng(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgbaBottomUp,
              std::string& error);
// PNG bytes of RGBA8 pixels whose rows run top-down; empty when there is nothing to encode.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint8_t* rgbaTopDown);

template <>
struct FieldTraits<TextureRef> {
    static FieldType Make();
    static const FieldType type;
};

}  // namespace platform
