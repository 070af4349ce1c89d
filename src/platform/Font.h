#pragma once

#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Texture.h"
#include "platform/UiRect.h"
#include "platform/UiText.h"

namespace platform {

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
    void Layout(std::string_view utf8, float size, Rect box, UiTextAlignment alignment, bool wrap,
                std::vector<GlyphQuad>& out) const;
    // Width and height the text takes at `size`, without wrapping.
    Vec2 Measure(std::string_view utf8, float size) const;

  private:
    Font() = default;
    TextureRef atlas_;
    // (filled by the implementation: per-glyph metrics and atlas rectangles)
    struct Glyph {
        Vec2 offset, size;  // of the bitmap relative to the pen, in baked pixels, y up
        Vec2 uvMin, uvMax;
        float advance = 0;
    };
    std::vector<Glyph> glyphs_;  // indexed by code point below 256
    float bakedLineHeight_ = 0, ascent_ = 0, descent_ = 0;
    friend struct FontLoader;
};

}  // namespace platform
