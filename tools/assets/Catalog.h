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

void AddTextures(Catalog& out);       // textures/*.png: surfaces
void AddIcons(Catalog& out);          // textures/ui_*.png and textures/icono_*.png
void AddPictures(Catalog& out);       // textures/*.png: full-screen pictures (the scare, the end screens)
void AddMeshes(Catalog& out);         // meshes/*.obj
void AddHouseMeshes(Catalog& out);    // meshes/*.obj: the rest of the house's furniture, room by room
void AddMonsterMeshes(Catalog& out);  // meshes/monstruo_*.obj: the monster, bone by bone
void AddSounds(Catalog& out);         // sounds/*.ogg: effects, music and stings

}  // namespace assets
