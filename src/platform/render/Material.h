#pragma once

#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace platform {

// How a surface looks. Every renderer holds its own, so changing one (a scrolling water texture)
// never changes another.
struct Material {
    static constexpr std::string_view kBaseMap = "_BaseMap";

    Color color = Color::White();
    TextureRef baseMap;  // none: the flat colour
    Vec2 tiling{1, 1};
    Vec2 offset;                      // of baseMap, in texture widths
    Color emission = Color::Black();  // light of its own: lamps, screens, eyes
    bool unlit = false;               // ignores lights and fog (screens in the dark)
    bool transparent = false;         // blended by colour alpha, drawn after the solid surfaces
    bool doubleSided = false;
    // Texture coordinates from the world position (metres, along the face's main axis) instead of
    // the mesh's: scaled boxes of level geometry keep one texel size everywhere.
    bool worldMapping = false;

    // Texture properties by name, as surfaces address them; only "_BaseMap" exists, others do nothing.
    void SetTextureOffset(std::string_view property, Vec2 value);
    Vec2 GetTextureOffset(std::string_view property) const;
};

}  // namespace platform
