#pragma once

// Every file the generator makes, by its path under the output folder. Each entry renders its own
// bytes from nothing but its name's seed, so entries can be made in any order or in parallel.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assets {

struct Asset {
    std::string path;  // relative to the output folder: "textures/madera.png"
    std::function<std::vector<std::uint8_t>()> make;
};
using Catalog = std::vector<Asset>;

void AddTextures(Catalog& out);  // textures/*.png: surfaces
void AddIcons(Catalog& out);     // textures/ui_*.png and textures/icono_*.png
void AddMeshes(Catalog& out);    // meshes/*.obj
void AddSounds(Catalog& out);    // sounds/*.wav: effects
void AddMusic(Catalog& out);     // sounds/*.wav: music and stings

}  // namespace assets
