/*
 * Holds textures and the process-wide table that finds them by name. Find looks in the table
 * first, then asks the folder for a file, which LoadTextureFile reads, sets up and registers;
 * LoadDirectory does the same for a whole directory at once. Built-in pictures are made once and
 * put in the table at its creation and again after Clear. Scene fields reach the table through
 * FieldTraits, which stores a texture as its name.
 */
#include "platform/render/Texture.h"

#include "platform/core/AssetFolder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"

namespace platform {

namespace {

// A white picture whose alpha covers the points where `inside(distance from the centre, in pixels)`
// says so, with a one-pixel soft edge either side so scaled-up discs stay round.
template <class Coverage>
Texture Disc(const char* name, int size, Coverage coverage) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size) * 4);
    const float middle = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distances run from pixel centres: at size 64 the middle is 32, so columns 31 and 32
            // lie at -0.5 and 0.5 and the disc comes out symmetric.
            const float dx = static_cast<float>(x) + 0.5f - middle,
                        dy = static_cast<float>(y) + 0.5f - middle;
            const float alpha = Mathf::Clamp01(coverage(std::sqrt(dx * dx + dy * dy)));
            std::uint8_t* p = &rgba[static_cast<std::size_t>(y * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
    return Texture(name, size, size, std::move(rgba), Texture::Filter::Bilinear, false);
}

// Kept apart from the table so that Clear can put back the same instances, whose ids and versions
// have not changed.
const std::vector<TextureRef>& BuiltIns() {
    static const std::vector<TextureRef> pictures = [] {
        constexpr int kSize = 64;
        constexpr float kRadius = kSize * 0.5f - 1;
        constexpr float kRingWidth = 5;
        std::vector<TextureRef> out;
        out.push_back(std::make_shared<const Texture>("White", 1, 1, std::vector<std::uint8_t>(4, 255),
                                                      Texture::Filter::Point, false));
        // The radius is 31, so alpha is 31.5 - d: full up to a distance of 30.5, half at 31 and
        // nothing from 31.5, inside the 32 pixels to the edge.
        out.push_back(std::make_shared<const Texture>(
            Disc("Circle", kSize, [](float d) { return kRadius + 0.5f - d; })));
        // The smaller of an outer and an inner slope: alpha rises from 0 at 25.5 to 1 at 26.5,
        // stays full to 30.5 and is gone at 31.5.
        out.push_back(std::make_shared<const Texture>(Disc("Ring", kSize, [](float d) {
            return std::min(kRadius + 0.5f - d, d - (kRadius - kRingWidth) + 0.5f);
        })));
        return out;
    }();
    return pictures;
}

std::map<std::string, TextureRef, std::less<>>& Table() {
    static std::map<std::string, TextureRef, std::less<>> table = [] {
        std::map<std::string, TextureRef, std::less<>> t;
        for (const TextureRef& texture : BuiltIns())
            t[texture->name] = texture;
        return t;
    }();
    return table;
}

AssetFolder& Folder() {
    static AssetFolder folder({".png"}, "texture");
    return folder;
}

bool LoadTextureFile(const std::filesystem::path& file) {
    Texture texture;
    std::string error;
    if (!ReadPng(file, texture, error)) {
        Log::Error("texture: " + error + "; skipped");
        return false;
    }
    texture.name = file.stem().string();
    // Interface pictures are drawn at any size and must not bleed over their edges; the world's
    // surfaces tile and keep their texels square.
    const bool ui = texture.name.starts_with("ui_");
    texture.SetFiltering(ui ? Texture::Filter::Bilinear : Texture::Filter::Point);
    texture.SetRepeats(!ui);
    Textures::Register(std::move(texture));
    return true;
}

}  // namespace

Texture::Texture(std::string textureName, int width, int height, std::vector<std::uint8_t> rgba,
                 Filter filter, bool repeat)
    : name(std::move(textureName)),
      width_(width),
      height_(height),
      rgba_(std::move(rgba)),
      filter_(filter),
      repeat_(repeat) {}

Texture Texture::Coverage(std::string textureName, int width, int height, std::vector<std::uint8_t> alpha,
                          Filter filter, bool repeat) {
    Texture texture(std::move(textureName), width, height, std::move(alpha), filter, repeat);
    // The constructor leaves the format at Rgba, so it is set here, before anyone can read the
    // one-byte pixels as four.
    texture.format_ = Format::Alpha;
    return texture;
}

// Written out so that the source ends as a 0 × 0 picture without pixels instead of keeping its old
// size. The new texture gets its own id, and the source's version moves on.
Texture::Texture(Texture&& from) noexcept
    : name(std::move(from.name)),
      width_(from.width_),
      height_(from.height_),
      rgba_(std::move(from.rgba_)),
      filter_(from.filter_),
      repeat_(from.repeat_),
      format_(from.format_),
      revision_(std::move(from.revision_)) {
    from.width_ = from.height_ = 0;
    from.rgba_.clear();
}

Texture& Texture::operator=(Texture&& from) noexcept {
    // Without this a texture moved onto itself would clear its own pixels below.
    if (&from == this) return *this;
    name = std::move(from.name);
    width_ = from.width_;
    height_ = from.height_;
    rgba_ = std::move(from.rgba_);
    filter_ = from.filter_;
    repeat_ = from.repeat_;
    format_ = from.format_;
    // This texture keeps its id; both versions move on.
    revision_ = std::move(from.revision_);
    from.width_ = from.height_ = 0;
    from.rgba_.clear();
    return *this;
}

// The pixels must be width × height × 4 bytes, for an Alpha picture becomes Rgba here. The version
// moves on even when the pixels are the same.
void Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    width_ = width;
    height_ = height;
    rgba_ = std::move(rgba);
    format_ = Format::Rgba;
    revision_.Bump();
}

void Texture::SetFiltering(Filter filter) {
    // An unchanged setting leaves the version alone, so uploads do not go stale for nothing.
    if (filter == filter_) return;
    filter_ = filter;
    revision_.Bump();
}

void Texture::SetRepeats(bool repeat) {
    if (repeat == repeat_) return;
    repeat_ = repeat;
    revision_.Bump();
}

void Textures::SetFolder(const std::filesystem::path& folder) {
    Folder().Set(folder);
}

void Textures::Register(Texture texture) {
    // Copied out first, because the texture is moved from in the next statement. Those who hold a
    // replaced texture keep it through their shared pointer.
    std::string name = texture.name;
    Table()[std::move(name)] = std::make_shared<const Texture>(std::move(texture));
}

TextureRef Textures::Find(std::string_view name) {
    auto& table = Table();
    if (auto it = table.find(name); it != table.end()) return it->second;
    // The second lookup is not tested: it relies on FileFor giving a file whose stem is `name`,
    // since LoadTextureFile registers under the stem.
    if (auto file = Folder().FileFor(name); file && LoadTextureFile(*file)) return table.find(name)->second;
    return nullptr;
}

void Textures::Clear() {
    auto& table = Table();
    table.clear();
    for (const TextureRef& texture : BuiltIns())
        table[texture->name] = texture;
}

std::size_t Textures::Count() {
    return Table().size();
}

int Textures::LoadDirectory(const std::filesystem::path& directory) {
    int loaded = 0;
    for (const auto& file : Folder().List(directory))
        loaded += LoadTextureFile(file);
    return loaded;
}

FieldType FieldTraits<TextureRef>::Make() {
    FieldType t = detail::Scalar<TextureRef>(FieldKind::Named, "texture");
    t.toName = [](const void* v) {
        const auto& texture = *static_cast<const TextureRef*>(v);
        return texture ? texture->name : std::string();
    };
    // An empty name clears the field. An unknown one also leaves it null, but returns false with a
    // message.
    t.fromName = [](void* v, std::string_view name, std::string& error) {
        auto& texture = *static_cast<TextureRef*>(v);
        if (name.empty()) {
            texture = nullptr;
            return true;
        }
        texture = Textures::Find(name);
        if (!texture) error = "no texture named '" + std::string(name) + "'";
        return texture != nullptr;
    };
    return t;
}
const FieldType FieldTraits<TextureRef>::type = FieldTraits<TextureRef>::Make();

}  // namespace platform
