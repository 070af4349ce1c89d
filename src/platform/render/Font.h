#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"
#include "platform/core/Rect.h"
#include "platform/scene/Reflection.h"

namespace platform {

// Where the lines of a text sit inside its rectangle.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

template <>
struct EnumNames<TextAlignment> {
    static const EnumInfo info;
};

// The faces a text can be set in, each from the system's font packages: "Sans" (DejaVu Sans) for
// small print and anything that must read at a glance, "Typewriter" (GNU Typewriter) for titles and
// notes, "Handwritten" (dkg handwriting, bold) for what is scrawled on walls.
enum class FontFace { Sans, Typewriter, Handwritten };
inline constexpr int kFontFaceCount = 3;

template <>
struct EnumNames<FontFace> {
    static const EnumInfo info;
};

struct GlyphQuad {
    Vec2 min, max;      // in the layout's units, y up
    Vec2 uvMin, uvMax;  // in the atlas
};

// A face baked once into a one-channel atlas that covers Latin-1, so Spanish accents, "ñ", "¡" and
// "¿" render. A typographic mark the face lacks draws as its plain stand-in (a dash as "-", curly
// quotes straight); anything else it lacks draws as "?".
class Font {
  public:
    // Each face is baked on first use, so a scene that never sets text in it pays nothing. A face whose
    // file cannot be read is logged once and stands in as Sans; Sans itself missing throws
    // std::runtime_error naming the file.
    static const Font& Get(FontFace face);
    static const Font& Default() { return Get(FontFace::Sans); }
    // Whether `face` has been baked yet (without baking it).
    static bool Baked(FontFace face);
    // The file a face is read from: its copy in the folder set here when there is one (a shipped game
    // carries its own), else the system's font package. Set before the first text is laid out.
    static void SetFolder(const std::filesystem::path& folder);
    static std::string File(FontFace face);
    // Whether the face's file has a glyph of its own for every character of `utf8`; the characters it
    // lacks go to `missing`, each once.
    static bool Covers(FontFace face, std::string_view utf8, std::u32string* missing = nullptr);

    const TextureRef& Atlas() const { return atlas_; }
    // Lays UTF-8 text out inside `box` at a line height of `size` (any unit: pixels or metres).
    // "\n" breaks a line; with `wrap` words move to the next line when they do not fit the width.
    // Lines align inside the box as `alignment` says; text may spill outside a box too small for it.
    void Layout(std::string_view utf8, float size, Rect box, TextAlignment alignment, bool wrap,
                std::vector<GlyphQuad>& out) const;
    // Width and height the text takes at `size`, without wrapping.
    Vec2 Measure(std::string_view utf8, float size) const;

  private:
    Font() = default;

    struct Glyph {
        Vec2 offset, size;  // of the bitmap relative to the pen, in baked pixels, y up
        Vec2 uvMin, uvMax;
        float advance = 0;
        bool present = false;  // the font has it; absent ones draw as "?"
    };
    // One visual line: bytes [begin, end) of the text, `width` in baked pixels (trailing spaces left out).
    struct Line {
        std::size_t begin = 0, end = 0;
        float width = 0;
    };

    int GlyphIndex(char32_t codePoint) const;  // into glyphs_, always a valid index
    float Kerning(int left, int right) const;  // baked pixels; 0 when either is negative
    // Calls emit(const Line&) for every line, breaking words past `maxWidth` (baked pixels) when wrapping.
    template <class Emit>
    void BreakLines(std::string_view utf8, bool wrap, float maxWidth, Emit&& emit) const;

    TextureRef atlas_;
    std::vector<Glyph> glyphs_;   // code points 32..255, then a few typographic marks outside Latin-1
    std::vector<float> kerning_;  // glyphs_.size() squared, left glyph major; empty for a face without kerning
    float bakedLineHeight_ = 0, ascent_ = 0, descent_ = 0;  // baked pixels; descent is negative
    friend struct FontLoader;
};

}  // namespace platform
