/*
 * Reads and writes the base map's offset by property name; other names read as zero.
 */
#include "platform/render/Material.h"

namespace platform {

void Material::SetTextureOffset(std::string_view property, Vec2 value) {
    if (property == kBaseMap) offset = value;
}

Vec2 Material::GetTextureOffset(std::string_view property) const {
    return property == kBaseMap ? offset : Vec2{};
}

}  // namespace platform
