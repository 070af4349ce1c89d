#pragma once

// The look of the maps, in one place: colours, the symbol of each kind of mark and its line in the
// legend. Light paper, so a printed map takes notes.

#include <array>
#include <cstddef>

#include "MapContents.h"
#include "platform/core/Math.h"

namespace tools::style {

using platform::Color;

constexpr Color Hex(unsigned rgb, float alpha = 1) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

inline constexpr Color kPaper = Hex(0xf6f3ec);
inline constexpr Color kGridMetre = Hex(0x000000, 0.05f);
inline constexpr Color kGridFive = Hex(0x000000, 0.13f);
inline constexpr Color kFloor = Hex(0xd9d2c3, 0.55f);
inline constexpr Color kWalkable = Hex(0x5fb36a, 0.38f);
inline constexpr Color kWalkableEdge = Hex(0x3c8a48, 0.7f);
inline constexpr Color kSolid = Hex(0x3b4049);
inline constexpr Color kBelow = Hex(0x3b4049, 0.12f);    // the storey below's walls, seen through the floor
inline constexpr Color kOverhead = Hex(0x4a5260, 0.8f);  // hatched: low beams and ceilings, crouch under
inline constexpr Color kDoor = Hex(0x9a6a3a);
inline constexpr Color kLockedDoor = Hex(0xc0392b);
inline constexpr Color kExit = Hex(0xd0206a);
inline constexpr Color kNoiseArea = Hex(0xe67e22, 0.25f);
inline constexpr Color kInk = Hex(0x22252b);
inline constexpr Color kLabelBack = Hex(0xffffff, 0.78f);
inline constexpr Color kUnpooled = Hex(0x9aa0a6);

enum class Symbol { Disc, Square, Diamond, Triangle, Ring, Cross, Glow, Battery, WideBox, TallBox };

struct MarkStyle {
    Symbol symbol;
    Color colour;
    float radius;  // pixels at 24 px a metre; maps at other scales keep it
    const char* legend;
};

inline constexpr int kMarkKinds = static_cast<int>(MarkKind::Light) + 1;

// In the order of MarkKind.
inline const MarkStyle& StyleOf(MarkKind kind) {
    static const std::array<MarkStyle, kMarkKinds> styles{{
        {Symbol::Disc, Hex(0x5b3fa8), 7, "patrol waypoint, in patrol order"},
        {Symbol::Ring, Hex(0x5b3fa8), 7, "waypoint a door hands over when first opened"},
        {Symbol::Square, kUnpooled, 3.5f, "spawn point in no pool (the pools' colours below)"},
        {Symbol::Diamond, Hex(0xe0a800), 6, "item where the seed put it; (hidden): in a drawer"},
        {Symbol::Square, Hex(0xb07d00), 5, "thing used where it lies"},
        {Symbol::Battery, Hex(0x18a0c0), 5, "battery"},
        {Symbol::Cross, Hex(0xe67e22), 6, "noise trap (broken glass)"},
        {Symbol::WideBox, Hex(0x2471a3), 7, "hiding place: under a bed"},
        {Symbol::TallBox, Hex(0x2471a3), 7, "hiding place: locker"},
        {Symbol::Triangle, Hex(0x0e7c61), 7, "mechanism"},
        {Symbol::Disc, Hex(0x27ae60), 8, "bed: the player wakes here"},
        {Symbol::Triangle, Hex(0xa01818), 8, "the monster's restart point"},
        {Symbol::Glow, Hex(0xf4c430), 3, "light"},
    }};
    return styles[static_cast<std::size_t>(kind)];
}

// Spawn pools, told apart by hue; past the last the colours come round again.
inline Color PoolColour(int pool) {
    static constexpr std::array<Color, 10> kPools{Hex(0x1f77b4), Hex(0xd62728), Hex(0x2ca02c), Hex(0x9467bd),
                                                  Hex(0xff7f0e), Hex(0x17becf), Hex(0xe377c2), Hex(0x8c564b),
                                                  Hex(0xbcbd22), Hex(0x7f7f7f)};
    return pool < 0 ? kUnpooled : kPools[static_cast<std::size_t>(pool) % kPools.size()];
}

}  // namespace tools::style
