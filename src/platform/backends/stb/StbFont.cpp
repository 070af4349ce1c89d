// Placeholder until the font lands.
#include <stdexcept>

#include "platform/Font.h"

namespace platform {

const Font& Font::Default() { throw std::runtime_error("no font yet"); }
void Font::Layout(std::string_view, float, Rect, UiTextAlignment, bool, std::vector<GlyphQuad>& out) const {
    out.clear();
}
Vec2 Font::Measure(std::string_view, float) const { return {}; }

}  // namespace platform
