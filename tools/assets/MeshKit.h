#pragma once

// The shapes and colours every piece of furniture is built from, so that the house's pieces share one
// palette and one way of putting boxes together. Metres; fronts face -Z.

#include <cstdint>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Output.h"
#include "platform/render/MeshBuilder.h"

namespace assets::kit {

using platform::Color;
using platform::Mat4;
using platform::MeshBuilder;
using platform::Quat;
using platform::Vec3;

constexpr Color C(std::uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}
inline Quat Rx(float degrees) {
    return Quat::Euler(degrees, 0, 0);
}
inline Quat Ry(float degrees) {
    return Quat::Euler(0, degrees, 0);
}
inline Quat Rz(float degrees) {
    return Quat::Euler(0, 0, degrees);
}

inline constexpr Color kWood = C(0x6b4a30), kDarkWood = C(0x4a3222), kPaleWood = C(0x8a6a48);
inline constexpr Color kMetal = C(0x7c838a), kDarkMetal = C(0x464b50), kBrass = C(0xb08a3c),
                       kRust = C(0x7a4a2c);
inline constexpr Color kCloth = C(0x6e6a5c), kSheet = C(0x9a968a), kRed = C(0x8c2a22), kBlack = C(0x1c1c1e);
inline constexpr Color kPorcelain = C(0xc8c6bc), kGlass = C(0x4a5a58), kGreen = C(0x4e6a4a);
inline constexpr Color kEnamel = C(0xb0ac9e), kGrime = C(0x8e8a72);

// A box between two corners.
void Block(MeshBuilder& b, Vec3 lo, Vec3 hi, Color c);

// Four legs, one at each corner (±x, ±z) of a rectangle, `thick` square, from y0 up to y1.
void Legs(MeshBuilder& b, float x, float z, float y0, float y1, float thick, Color c);

// Two upright panels `thick` wide just inside x = ±edge, between two heights and two depths: the sides
// of a carcass, the rails of a bed.
void Sides(MeshBuilder& b, float edge, float thick, float y0, float y1, float z0, float z1, Color c);

// A flat outline (a convex or star-shaped polygon, either winding) pushed along `depth` into a solid.
void Prism(MeshBuilder& b, const std::vector<Vec3>& outline, Vec3 depth, Color c);
// The same for an outline in the XZ plane, made solid between two heights.
void Slab(MeshBuilder& b, const std::vector<Vec3>& outline, float y0, float y1, Color c);

// A box whose top front and top back edges (along X) are rounded over with radius r.
void RoundedBlock(MeshBuilder& b, Vec3 lo, Vec3 hi, float r, Color c, int segments = 12);

// The four pieces of a box around a rectangular hole through it from top to bottom: a worktop round a
// sink, a rim round a basin.
void BlockAround(MeshBuilder& b, Vec3 lo, Vec3 hi, float holeX0, float holeX1, float holeZ0, float holeZ1,
                 Color c);

// A box of `section` (across X, then across the third axis) running from one point to another: a strut,
// a slat laid along a slope.
void Beam(MeshBuilder& b, Vec3 from, Vec3 to, platform::Vec2 section, Color c);
// A cone from one point to another, radius r0 at `from` and r1 at `to`: a limb, a pipe.
void Branch(MeshBuilder& b, Vec3 from, Vec3 to, float r0, float r1, int segments, Color c);

// A flat frame on a wall: `width` × `height` standing on y = 0, its back on z = 0, `depth` deep towards
// -Z, a border `border` wide, with a backing board inside it, set `inset` back from the front.
void WallFrame(MeshBuilder& b, float width, float height, float depth, float border, float inset, Color frame,
               Color backing);

void AddMesh(Catalog& out, const std::string& name, MeshBuilder (*make)());

}  // namespace assets::kit
