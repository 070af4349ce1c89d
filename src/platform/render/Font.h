#pragma once

#include <cstddef>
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

struct GlyphQuad {
    Vec2 min, max;      // in the layout's units, y up
    Vec2 uvMin, uvMax;  // in the atlas
};

// The interface font (DejaVu Sans from the system's fonts), baked once into an atlas that covers
// Latin-1, so Spanish accents, "ñ", "¡" and "¿" render. Characters it lacks draw as "?".
class Font {
  public:
    // Loaded on first use; throws std::runtime_error naming the file when it cannot be read.
    static const Font& Default();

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
    std::vector<float> kerning_;  // glyphs_.size() squared, left glyph major
    float bakedLineHeight_ = 0, ascent_ = 0, descent_ = 0;  // baked pixels; descent is negative
    friend struct FontLoader;
};

}  // namespace platform
