// Surfaces: floors, walls, ceilings, metal and the monster's skin. Each tiles, and each is a few
// dark, grimy colours with an ordered dither between them.

#include <algorithm>
#include <cmath>
#include <string>

#include "Catalog.h"
#include "Image.h"
#include "Rng.h"

namespace assets {

namespace {

constexpr int kSize = 128;

float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
float Frac(float x) {
    return x - std::floor(x);
}

template <class Fn>
void Each(Image& img, Fn fn) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(img.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(img.height);
            img.At(x, y) = fn(x, y, u, v);
        }
    }
}

std::vector<Rgba> Palette(std::initializer_list<std::uint32_t> colours) {
    std::vector<Rgba> p;
    for (std::uint32_t c : colours)
        p.push_back(Hex(c));
    return p;
}

// Grime that gathers in blotches: 0 clean, 1 filthy.
float Grime(float u, float v, int seed) {
    return Smooth(0.05f, 0.6f, TileFbm(u, v, 2, 4, seed) * 0.5f + 0.3f);
}

// The light on a glazed tile's edges: its near bevel catches it, its far edge falls into shadow.
float Bevel(int ix, int iy, int tile, int grout) {
    float t = 0;
    if (ix == grout || iy == grout) t += 0.1f;
    if (ix == tile - 1 || iy == tile - 1) t -= 0.12f;
    return t;
}

// The pixel's distance along the wrapped picture from a point, in pixels.
float WrapDistance(int x, int y, float cx, float cy) {
    auto d = [](float a, float b) {
        const float raw = std::fabs(a - b);
        return std::min(raw, static_cast<float>(kSize) - raw);
    };
    return std::hypot(d(static_cast<float>(x), cx), d(static_cast<float>(y), cy));
}

Image Wood(Rng& rng) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x120a05, 0x21140a, 0x311e10, 0x432a17, 0x573820, 0x6b482b});
    constexpr int kRows = 8, kPlank = kSize / kRows, kLength = kSize / 2;
    int offset[kRows];
    float tone[kRows][2];
    for (int r = 0; r < kRows; ++r) {
        offset[r] = rng.Int(0, kSize);
        tone[r][0] = rng.Range(-0.14f, 0.12f);
        tone[r][1] = rng.Range(-0.14f, 0.12f);
    }
    const int knotRow = rng.Int(0, kRows), knotX = rng.Int(0, kSize);
    Each(img, [&](int x, int y, float u, float v) {
        const int row = y / kPlank, inRow = y % kPlank;
        const int along = ((x - offset[row]) % kSize + kSize) % kSize;
        const int seg = along / kLength;
        float grain =
            Frac(static_cast<float>(inRow) * 0.21f + 2.5f * TileNoise(u, v, 2, 16, 3 + row) + row * 0.37f);
        grain = Smooth(0.0f, 0.5f, grain) * (1.0f - Smooth(0.55f, 1.0f, grain));
        const float fine = TileNoise(u, v, 32, 128, 11);
        float t = 0.55f + 0.18f * grain + 0.1f * fine + tone[row][seg];
        const int dx = std::abs(((x - knotX + kSize / 2) % kSize + kSize) % kSize - kSize / 2);
        if (row == knotRow && dx < 6) {
            const float d =
                std::hypot(static_cast<float>(dx) / 5.0f, (static_cast<float>(inRow) - 8.0f) / 3.5f);
            if (d < 1.0f) t -= 0.35f * (1.0f - d) + 0.1f * std::sin(d * 14.0f);
        }
        t -= 0.3f * Grime(u, v, 5);
        if (inRow == 0 || along == 0)
            t = 0.02f;  // the gaps between boards
        else if (inRow == 1 || along == 1)
            t -= 0.15f;  // worn edges
        else if (inRow == kPlank - 1)
            t += 0.08f;  // the lit lip
        return Ramp(ramp, t, x, y);
    });
    return img;
}

Image Wallpaper(Rng&) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x1c1d12, 0x2a2b19, 0x393a22, 0x4a4a2c, 0x5c5a37, 0x6d6a44});
    Each(img, [&](int x, int y, float u, float v) {
        // A faded damask: a diamond lattice with a bloom in each cell, 32 px apart, and stripes.
        const float cx = Frac(u * 4.0f) - 0.5f, cy = Frac(v * 4.0f) - 0.5f;
        const float diamond = std::fabs(cx) + std::fabs(cy);
        const float petal = std::cos(std::atan2(cy, cx) * 4.0f) * 0.08f + 0.2f;
        const float r = std::hypot(cx, cy);
        float motif = (std::fabs(diamond - 0.48f) < 0.03f ? 1.0f : 0.0f) + (r < petal ? 0.8f : 0.0f) +
                      (std::fabs(r - 0.32f) < 0.015f ? 0.5f : 0.0f);
        const float stripe = (x % 32 == 15 || x % 32 == 16) ? 0.4f : 0.0f;
        const float fade = Smooth(-0.4f, 0.6f, TileFbm(u, v, 4, 3, 21));
        float t = 0.55f + 0.1f * TileNoise(u, v, 16, 22) + (motif + stripe) * 0.22f * fade;
        // Water stains: darker blotches with a tide mark round them.
        const float stain = TileFbm(u, v, 2, 5, 23);
        t -= 0.35f * Smooth(0.1f, 0.35f, stain);
        t -= 0.25f * std::exp(-std::pow((stain - 0.1f) * 22.0f, 2.0f));
        t -= 0.25f * Smooth(0.35f, 0.9f, TileFbm(u, v, 8, 3, 24) * 0.5f + 0.5f) * 0.8f;
        // Drips running down.
        t -= 0.2f * Smooth(0.6f, 0.9f, TileNoise(u, v, 32, 2, 25)) *
             Smooth(-0.2f, 0.4f, TileNoise(u, v, 4, 26));
        return Ramp(ramp, t, x, y);
    });
    return img;
}

Image Tiles(Rng& rng) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x1b1e1b, 0x353a34, 0x5a6158, 0x7b8478, 0x98a294, 0xb1b9a9});
    constexpr int kTile = 32, kGrout = 2;
    float tone[4][4];
    bool cracked[4][4];
    for (auto& row : tone)
        for (float& t : row)
            t = rng.Range(-0.08f, 0.06f);
    for (auto& row : cracked)
        for (bool& c : row)
            c = rng.Chance(0.2f);
    Each(img, [&](int x, int y, float u, float v) {
        const int tx = x / kTile, ty = y / kTile, ix = x % kTile, iy = y % kTile;
        const float dirt = Grime(u, v, 31);
        if (ix < kGrout || iy < kGrout)
            return Ramp(ramp, 0.12f - 0.1f * dirt + 0.05f * TileNoise(u, v, 64, 32), x, y);
        float t = 0.78f + tone[ty][tx] + 0.04f * TileNoise(u, v, 32, 33) + Bevel(ix, iy, kTile, kGrout);
        t -= 0.4f * dirt * (0.6f + 0.4f * TileNoise(u, v, 16, 34));
        if (cracked[ty][tx]) {
            const float lx = static_cast<float>(ix) / kTile, ly = static_cast<float>(iy) / kTile;
            if (std::fabs(ly - lx * 0.7f - 0.15f - 0.08f * std::sin(lx * 17.0f)) < 0.025f) t = 0.15f;
        }
        return Ramp(ramp, t, x, y);
    });
    return img;
}

Image Concrete(Rng& rng) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x161616, 0x242423, 0x333331, 0x43423f, 0x53524e, 0x63615c});
    Each(img, [&](int x, int y, float u, float v) {
        float t = 0.55f + 0.25f * TileFbm(u, v, 4, 5, 41);
        t -= 0.35f * Grime(u, v, 42);
        const float crack = TileRidge(u, v, 4, 43, 30.0f) * Smooth(0.1f, 0.4f, TileNoise(u, v, 2, 44));
        t -= 0.5f * crack;
        return Ramp(ramp, t, x, y);
    });
    for (int i = 0; i < 160; ++i) {  // pores
        const int x = rng.Int(0, kSize), y = rng.Int(0, kSize);
        img.At(x, y) = ramp[rng.Chance(0.7f) ? 0 : 1];
        if (rng.Chance(0.3f)) img.At(x + 1, y) = ramp[1];
    }
    return img;
}

Image Grass(Rng& rng) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x0a0f07, 0x121b0c, 0x1b2812, 0x253618, 0x30451f, 0x3d5427});
    std::vector<float> shade(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
            shade[static_cast<std::size_t>(y * kSize + x)] = 0.3f + 0.2f * TileFbm(u, v, 4, 4, 51);
        }
    // Blades: short strokes leaning with the wind, lighter at the tip. They wrap at the edges.
    for (int i = 0; i < 1400; ++i) {
        const int x0 = rng.Int(0, kSize), y0 = rng.Int(0, kSize);
        const int len = rng.Int(4, 10);
        const float lean = rng.Range(-0.5f, 0.5f);
        const float base = rng.Range(0.25f, 0.55f);
        for (int k = 0; k < len; ++k) {
            const int x = x0 + static_cast<int>(std::lround(lean * static_cast<float>(k)));
            const int y = y0 - k;
            const int xi = ((x % kSize) + kSize) % kSize, yi = ((y % kSize) + kSize) % kSize;
            float& s = shade[static_cast<std::size_t>(yi * kSize + xi)];
            s = std::max(s, base + 0.45f * static_cast<float>(k) / static_cast<float>(len));
        }
    }
    Each(img, [&](int x, int y, float u, float v) {
        const float t = shade[static_cast<std::size_t>(y * kSize + x)] - 0.25f * Grime(u, v, 52);
        return Ramp(ramp, t, x, y);
    });
    return img;
}

Image Water(Rng&) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x03080a, 0x071216, 0x0c1d22, 0x12292e, 0x1b3a3e, 0x2a5153, 0x4a7472});
    Each(img, [&](int x, int y, float u, float v) {
        // Caustic-like creases of two noises at different scales, on deep murk.
        const float ripple = TileRidge(u + 0.05f * TileNoise(u, v, 4, 61), v, 4, 62, 10.0f);
        const float fine = TileRidge(u, v + 0.03f * TileNoise(u, v, 8, 63), 8, 64, 12.0f);
        const float depth = 0.5f + 0.5f * TileFbm(u, v, 2, 3, 65);
        const float t = 0.15f + 0.25f * depth + 0.35f * ripple * depth + 0.2f * fine;
        return Ramp(ramp, t, x, y);
    });
    return img;
}

Image Rust(Rng& rng) {
    Image img(kSize, kSize);
    const auto metal = Palette({0x1a1c1e, 0x2c2f31, 0x3e4244, 0x505557});
    const auto rust = Palette({0x1c0c05, 0x3a1a0a, 0x5a2c10, 0x7a4218, 0x965a24});
    std::vector<std::pair<int, int>> pits;
    for (int i = 0; i < 60; ++i)
        pits.emplace_back(rng.Int(0, kSize), rng.Int(0, kSize));
    Each(img, [&](int x, int y, float u, float v) {
        const float amount =
            TileFbm(u, v, 4, 5, 71) + 0.25f * TileNoise(u, v, 2, 16, 72);  // streaks run down
        if (amount > -0.05f) {
            const float t =
                0.45f + 0.5f * TileFbm(u, v, 16, 3, 73) - 0.4f * Smooth(-0.05f, 0.05f, -amount + 0.05f);
            return Ramp(rust, t, x, y);
        }
        return Ramp(metal, 0.55f + 0.3f * TileNoise(u, v, 64, 4, 74) + amount * 0.3f, x, y);
    });
    for (auto [px, py] : pits) {
        img.At(px, py) = rust[0];
        img.At(px + 1, py) = rust[1];
        img.At(px, py + 1) = rust[1];
    }
    return img;
}

// Dead, mottled skin: grey-brown blotched with bruise-purple and a jaundiced olive, dark veins
// branching through it, fine creases and pores. The contrast is strong and the tones are kept off
// the top of the ramp, so the grain still shows where the flashlight is brightest.
Image MonsterSkin(Rng&) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x0b0a08, 0x191612, 0x2a251e, 0x3c352b, 0x51483a, 0x675c4a, 0x7e725c});
    const Rgba bruise = Hex(0x3a2230), bile = Hex(0x4a4c2a), vein = Hex(0x120a10);
    Each(img, [&](int x, int y, float u, float v) {
        float t = 0.6f + 0.14f * TileFbm(u, v, 4, 4, 81);
        const float blotch = Smooth(0.05f, 0.45f, TileFbm(u, v, 4, 3, 82));
        t -= 0.28f * blotch;                                               // dark mottling
        t += 0.12f * Smooth(0.2f, 0.6f, TileFbm(u, v, 8, 3, 87));          // paler patches
        t += 0.1f * TileNoise(u, v, 64, 83);                                // pores and grain
        t -= 0.12f * Smooth(0.4f, 0.9f, TileRidge(u, v, 16, 88, 10.0f));    // creases
        const float veins =
            std::max(TileRidge(u, v, 4, 84, 24.0f) * Smooth(-0.1f, 0.3f, TileNoise(u, v, 2, 85)),
                     0.6f * TileRidge(u, v, 8, 86, 30.0f) * Smooth(0.0f, 0.4f, TileNoise(u, v, 4, 89)));
        t -= 0.45f * veins;
        Rgba c = Ramp(ramp, t, x, y);
        // Tints in blotches of their own: bruising in the dark ones, a sick olive in others.
        const float tint = TileFbm(u, v, 2, 3, 90);
        if (tint > 0.15f) c = Mix(c, Shade(bruise, 1.0f + t), 0.22f * Smooth(0.15f, 0.4f, tint));
        if (tint < -0.2f) c = Mix(c, Shade(bile, 0.6f + t), 0.3f * Smooth(-0.2f, -0.45f, tint));
        if (veins > 0.5f) c = Mix(c, vein, 0.6f);
        return c;
    });
    return img;
}

Image Plaster(Rng&) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x2b2822, 0x3d3930, 0x504b40, 0x625c50, 0x736d5f, 0x837c6c});
    Each(img, [&](int x, int y, float u, float v) {
        float t = 0.75f + 0.12f * TileFbm(u, v, 8, 4, 91);
        const float stain = TileFbm(u, v, 2, 5, 92);
        t -= 0.3f * Smooth(0.15f, 0.4f, stain);                          // brown water damage
        t -= 0.3f * std::exp(-std::pow((stain - 0.15f) * 18.0f, 2.0f));  // its ring
        t -= 0.2f * Smooth(0.3f, 0.8f, TileFbm(u, v, 4, 3, 93));         // soot
        t -= 0.4f * TileRidge(u, v, 2, 94, 60.0f) *
             Smooth(0.2f, 0.5f, TileNoise(u, v, 2, 95));  // hairline cracks
        Rgba c = Ramp(ramp, t, x, y);
        if (stain > 0.15f) c = Mix(c, Hex(0x4a3418), 0.25f);
        return c;
    });
    return img;
}

Image DoorPanel(Rng&) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x120905, 0x1f110a, 0x2e1a0f, 0x3e2415, 0x4f301c, 0x603c24});
    Each(img, [&](int x, int y, float u, float v) {
        float grain = Frac(static_cast<float>(x) * 0.16f + 3.0f * TileNoise(u, v, 8, 2, 101));
        grain = Smooth(0.0f, 0.4f, grain) * (1.0f - Smooth(0.5f, 1.0f, grain));
        float t = 0.6f + 0.15f * grain + 0.08f * TileNoise(u, v, 64, 32, 102);
        // Two sunk panels per tile: bevels lit from above-left.
        const int px = x % 64, py = y;
        const int l = 10, r = 54, top = 12, bottom = 116;
        if (px >= l && px <= r && py >= top && py <= bottom) {
            const int edge = std::min({px - l, r - px, py - top, bottom - py});
            if (edge < 4) {
                const bool lit = (px - l < 4 && px - l <= py - top) || (py - top < 4 && py - top < px - l);
                t += lit ? 0.18f : -0.22f;
            } else {
                t -= 0.06f;
            }
        }
        t -= 0.25f * Grime(u, v, 103);
        return Ramp(ramp, t, x, y);
    });
    return img;
}

Image Metal(Rng& rng) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x15181b, 0x24282c, 0x343a3f, 0x454c52, 0x575f66, 0x6b747b, 0x838c92});
    std::vector<float> scratch(kSize * kSize, 0.0f);
    for (int i = 0; i < 70; ++i) {  // scratches, wrapping round the tile
        float x = rng.Range(0, kSize), y = rng.Range(0, kSize);
        const float angle = rng.Range(-0.6f, 0.6f) + (rng.Chance(0.3f) ? 1.57f : 0.0f);
        const int len = rng.Int(6, 40);
        const float depth = rng.Range(0.3f, 1.0f);
        for (int k = 0; k < len; ++k) {
            const int xi = ((static_cast<int>(x) % kSize) + kSize) % kSize;
            const int yi = ((static_cast<int>(y) % kSize) + kSize) % kSize;
            scratch[static_cast<std::size_t>(yi * kSize + xi)] = depth;
            x += std::cos(angle);
            y += std::sin(angle);
        }
    }
    Each(img, [&](int x, int y, float u, float v) {
        float t =
            0.5f + 0.12f * TileNoise(u, v, 2, 64, 111) + 0.06f * TileNoise(u, v, 4, 128, 112);  // brushed
        t += 0.15f * TileFbm(u, v, 2, 3, 113);
        t -= 0.3f * Grime(u, v, 114);
        t += 0.3f * scratch[static_cast<std::size_t>(y * kSize + x)];
        return Ramp(ramp, t, x, y);
    });
    return img;
}

Image Carpet(Rng& rng) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x140607, 0x220a0b, 0x33100f, 0x461815, 0x5a231c, 0x6b3424});
    const auto trim = Palette({0x1a1408, 0x2c230f, 0x3f3317, 0x54451f});
    Each(img, [&](int x, int y, float u, float v) {
        // Medallions in a lattice, a border band round each, all worn through in a path.
        const float cx = Frac(u * 2.0f) - 0.5f, cy = Frac(v * 2.0f) - 0.5f;
        const float d = std::fabs(cx) + std::fabs(cy);
        const float ring = std::fabs(d - 0.3f) < 0.035f || std::fabs(d - 0.18f) < 0.02f ? 1.0f : 0.0f;
        const float band = (std::fabs(cx) > 0.46f || std::fabs(cy) > 0.46f) ? 1.0f : 0.0f;
        const float wear = Smooth(0.0f, 0.5f, TileFbm(u, v, 2, 4, 121) * 0.5f + 0.35f);
        const float fibre = 0.08f * TileNoise(u, v, 128, 122) + 0.05f * (rng.Float() - 0.5f);
        if ((ring > 0 || band > 0) && wear < 0.6f) return Ramp(trim, 0.5f + fibre * 2.0f - wear * 0.5f, x, y);
        float t = 0.55f + fibre - 0.25f * wear + (d < 0.12f ? 0.15f : 0.0f);
        t -= 0.25f * Grime(u, v, 123);
        return Ramp(ramp, t, x, y);
    });
    return img;
}

Image Brick(Rng& rng) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x140806, 0x26100b, 0x381810, 0x4b2015, 0x5e2a1b, 0x703624});
    const auto mortar = Palette({0x1a1917, 0x2a2926, 0x3a3834});
    constexpr int kW = 32, kH = 16;
    float tone[kSize / kH][kSize / kW];
    for (auto& row : tone)
        for (float& t : row)
            t = rng.Range(-0.15f, 0.12f);
    Each(img, [&](int x, int y, float u, float v) {
        const int row = y / kH;
        const int shifted = x + (row % 2) * (kW / 2);
        const int col = (shifted / kW) % (kSize / kW);
        const int ix = shifted % kW, iy = y % kH;
        const float chip = TileNoise(u, v, 32, 131);
        if (ix < 2 || iy < 2 || (chip > 0.55f && (ix < 4 || iy < 4)))
            return Ramp(mortar, 0.4f + 0.3f * TileNoise(u, v, 64, 132) - 0.4f * Grime(u, v, 133), x, y);
        float t = 0.6f + tone[row][col] + 0.12f * TileFbm(u, v, 16, 3, 134);
        if (iy == 2) t += 0.1f;
        if (iy == kH - 1) t -= 0.12f;
        t -= 0.35f * Grime(u, v, 133);
        t -= 0.2f * Smooth(0.4f, 0.9f, TileTurbulence(u, v, 4, 3, 135));  // efflorescence and soot
        return Ramp(ramp, t, x, y);
    });
    return img;
}

// ---------------------------------------------------------------- the house's other rooms

// Nursery paper gone grey: rows of small stars, moons and balloons in faded pink, blue and yellow, every
// other row shifted by half a motif, with the damp creeping in as on the other walls.
Image ChildWallpaper(Rng&) {
    Image img(kSize, kSize);
    const auto ground = Palette({0x1e1c1a, 0x2c2a26, 0x3c3a34, 0x4e4b43, 0x5f5b51, 0x6e6a5e});
    const std::vector<Rgba> inks[] = {Palette({0x301818, 0x50302c, 0x704640, 0x8a5a50}),
                                      Palette({0x18202c, 0x283850, 0x3a5070, 0x4e6688}),
                                      Palette({0x302a14, 0x504620, 0x70642e, 0x8a7c3a})};
    constexpr int kCell = 32;
    Each(img, [&](int x, int y, float u, float v) {
        const int row = y / kCell, sx = x + (row % 2) * (kCell / 2), col = (sx / kCell) % (kSize / kCell);
        const float cx = static_cast<float>(sx % kCell) - 15.5f, cy = static_cast<float>(y % kCell) - 15.5f;
        const float r = std::hypot(cx, cy), a = std::atan2(cy, cx);
        const int kind = (row + col) % 3;
        bool ink = false;
        if (kind == 0) {  // a five-pointed star, a point upwards
            ink = r < 3.0f + 4.0f * std::pow(0.5f + 0.5f * std::cos(5.0f * (a + 1.5708f)), 2.0f);
        } else if (kind == 1) {  // a crescent moon
            ink = r < 6.5f && std::hypot(cx - 3.0f, cy - 1.5f) > 5.5f;
        } else {  // a balloon on its string
            ink = std::pow(cx / 4.5f, 2.0f) + std::pow((cy + 3.0f) / 5.5f, 2.0f) < 1.0f ||
                  (std::fabs(cx - 0.8f * std::sin(cy * 0.6f)) < 0.6f && cy > 2.5f && cy < 12.0f);
        }
        const bool dot = std::hypot(std::fabs(cx) - 16.0f, std::fabs(cy) - 16.0f) < 1.6f;
        float t = 0.62f + 0.08f * TileNoise(u, v, 16, 141);
        const float stain = TileFbm(u, v, 2, 5, 142);
        t -= 0.35f * Smooth(0.1f, 0.35f, stain);
        t -= 0.25f * std::exp(-std::pow((stain - 0.1f) * 22.0f, 2.0f));
        t -= 0.2f * Smooth(0.3f, 0.9f, TileFbm(u, v, 8, 3, 143) * 0.5f + 0.5f);
        const float fade = Smooth(-0.7f, 0.1f, TileFbm(u, v, 4, 3, 144));  // worn off in places
        if ((ink || dot) && fade > Bayer(x, y) * 0.8f + 0.1f) return Ramp(inks[dot ? 1 : kind], t, x, y);
        return Ramp(ground, t, x, y);
    });
    return img;
}

// Black and white kitchen tiles, the white ones yellowed, grime in the grout and worn into the middle.
Image CheckerTiles(Rng& rng) {
    Image img(kSize, kSize);
    const auto white = Palette({0x2e2c26, 0x4a473e, 0x666256, 0x827d6c, 0x9a9480});
    const auto black = Palette({0x080808, 0x111110, 0x1a1a18, 0x262522, 0x32302c});
    const auto grout = Palette({0x0e0d0b, 0x1c1a16, 0x2a2822});
    constexpr int kTile = 32, kGrout = 2, kN = kSize / kTile;
    float tone[kN][kN];
    int chip[kN][kN];
    for (int ty = 0; ty < kN; ++ty)
        for (int tx = 0; tx < kN; ++tx) {
            tone[ty][tx] = rng.Range(-0.08f, 0.06f);
            chip[ty][tx] = rng.Chance(0.3f) ? rng.Int(3, 8) : 0;  // a knocked-off corner
        }
    Each(img, [&](int x, int y, float u, float v) {
        const int tx = x / kTile, ty = y / kTile, ix = x % kTile, iy = y % kTile;
        const float dirt = Grime(u, v, 151);
        const bool broken = chip[ty][tx] > 0 && (kTile - 1 - ix) + iy < chip[ty][tx];
        if (ix < kGrout || iy < kGrout || broken)
            return Ramp(grout, 0.5f - 0.4f * dirt + 0.15f * TileNoise(u, v, 64, 152), x, y);
        float t = 0.75f + tone[ty][tx] + 0.05f * TileNoise(u, v, 32, 153) + Bevel(ix, iy, kTile, kGrout);
        t -= 0.45f * dirt * (0.6f + 0.4f * TileNoise(u, v, 16, 154));
        t -= 0.2f * Smooth(0.3f, 0.8f, TileNoise(u, v, 2, 8, 155));  // scuffs where feet went
        return Ramp((tx + ty) % 2 ? black : white, t, x, y);
    });
    return img;
}

// Terrazzo for the hall: chips of marble in five colours set in grey cement, dulled by dirt.
Image Terrazzo(Rng& rng) {
    Image img(kSize, kSize);
    const auto cement = Palette({0x26241f, 0x34312b, 0x423f37, 0x504c43, 0x5e594e});
    const Rgba chips[] = {Hex(0x161412), Hex(0x7a7466), Hex(0x6a4430), Hex(0x46503f), Hex(0x8e866e)};
    std::vector<int> chipAt(kSize * kSize, -1);
    for (int i = 0; i < 1000; ++i) {
        const float cx = rng.Range(0, kSize), cy = rng.Range(0, kSize);
        const float r = rng.Range(0.6f, 2.4f), phase = rng.Range(0, 6.28f);
        const int colour = rng.Int(0, 5);
        for (int y = static_cast<int>(cy - 3); y <= static_cast<int>(cy + 3); ++y)
            for (int x = static_cast<int>(cx - 3); x <= static_cast<int>(cx + 3); ++x) {
                const int xi = ((x % kSize) + kSize) % kSize, yi = ((y % kSize) + kSize) % kSize;
                const float a = std::atan2(static_cast<float>(yi) - cy, static_cast<float>(xi) - cx);
                if (WrapDistance(xi, yi, cx, cy) < r * (0.75f + 0.25f * std::cos(3.0f * a + phase)))
                    chipAt[static_cast<std::size_t>(yi * kSize + xi)] = colour;
            }
    }
    Each(img, [&](int x, int y, float u, float v) {
        const float dirt = Grime(u, v, 161);
        float t = 0.6f + 0.12f * TileFbm(u, v, 8, 3, 162) - 0.4f * dirt;
        t -= 0.3f * TileRidge(u, v, 2, 163, 50.0f) * Smooth(0.2f, 0.5f, TileNoise(u, v, 2, 164));  // a crack
        const int chip = chipAt[static_cast<std::size_t>(y * kSize + x)];
        if (chip < 0) return Ramp(cement, t, x, y);
        // Chips keep their colour; dirt over them comes in as an ordered dither towards dark.
        return Bayer(x, y) < 0.1f + 0.8f * (0.55f - t) ? Shade(chips[chip], 0.65f) : chips[chip];
    });
    return img;
}

// Garden soil after rain: dark clods, wet hollows with a sheen, pebbles and the odd root.
Image Soil(Rng& rng) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x0a0805, 0x130e09, 0x1d150d, 0x281d12, 0x342618, 0x41301f});
    const auto stone = Palette({0x1e1c18, 0x35322b, 0x4a463c});
    Each(img, [&](int x, int y, float u, float v) {
        float t = 0.5f + 0.22f * TileFbm(u, v, 8, 4, 171);
        t += 0.2f * (TileTurbulence(u, v, 4, 3, 172) - 0.4f);  // clods
        const float wet = Smooth(0.15f, 0.4f, TileFbm(u, v, 2, 4, 173));
        t -= 0.3f * wet;
        t += 0.25f * wet * Smooth(0.6f, 0.9f, TileNoise(u, v, 16, 174));  // the sheen on puddles
        t -= 0.35f * TileRidge(u, v, 4, 175, 40.0f) * Smooth(0.2f, 0.5f, TileNoise(u, v, 2, 176));  // roots
        return Ramp(ramp, t, x, y);
    });
    for (int i = 0; i < 45; ++i) {  // pebbles, lit from above, a shadow under each
        const float cx = rng.Range(0, kSize), cy = rng.Range(0, kSize), r = rng.Range(0.8f, 2.2f);
        for (int y = static_cast<int>(cy - 3); y <= static_cast<int>(cy + 4); ++y)
            for (int x = static_cast<int>(cx - 3); x <= static_cast<int>(cx + 3); ++x) {
                const float d = WrapDistance(x, y, cx, cy);
                if (d < r) {
                    img.At(x, y) =
                        Ramp(stone, 0.7f - 0.5f * (static_cast<float>(y) - cy + r) / (2 * r), x, y);
                } else if (WrapDistance(x, y, cx, cy - 1.2f) < r + 0.4f && y > cy) {
                    img.At(x, y) = ramp[0];
                }
            }
    }
    return img;
}

// A clipped hedge up close: small leaves laid over each other at every angle, dark gaps between.
Image HedgeLeaves(Rng& rng) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x050804, 0x0c1308, 0x141f0d, 0x1d2b12, 0x273918, 0x32481e, 0x3e5626});
    std::vector<float> shade(kSize * kSize);
    Each(img, [&](int x, int y, float u, float v) {
        shade[static_cast<std::size_t>(y * kSize + x)] = 0.08f + 0.08f * TileNoise(u, v, 16, 181);
        return Rgba{};
    });
    for (int i = 0; i < 900; ++i) {  // later leaves lie over earlier ones
        const float cx = rng.Range(0, kSize), cy = rng.Range(0, kSize), angle = rng.Range(0, 6.28f);
        const float length = rng.Range(3.0f, 5.5f), width = rng.Range(1.4f, 2.4f);
        const float base = rng.Range(0.35f, 0.8f);
        const float ca = std::cos(angle), sa = std::sin(angle);
        for (int y = static_cast<int>(cy - 6); y <= static_cast<int>(cy + 6); ++y)
            for (int x = static_cast<int>(cx - 6); x <= static_cast<int>(cx + 6); ++x) {
                const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
                const float along = dx * ca + dy * sa, across = -dx * sa + dy * ca;
                if (std::pow(along / length, 2.0f) + std::pow(across / width, 2.0f) >= 1.0f) continue;
                const int xi = ((x % kSize) + kSize) % kSize, yi = ((y % kSize) + kSize) % kSize;
                // Lit on one side of its midrib, and darker towards its tip.
                shade[static_cast<std::size_t>(yi * kSize + xi)] =
                    base + (across < 0 ? 0.1f : -0.05f) - 0.1f * std::fabs(along) / length;
            }
    }
    Each(img, [&](int x, int y, float u, float v) {
        const float t = shade[static_cast<std::size_t>(y * kSize + x)] - 0.3f * Grime(u, v, 182);
        return Ramp(ramp, t, x, y);
    });
    return img;
}

// Slates in courses, each course shifted by half a slate: the ragged lower edge of each casts a shadow
// on the course below, the stone splits in fine layers and lichen grows on it. Roofs and garden paths.
Image Slate(Rng& rng) {
    Image img(kSize, kSize);
    const auto ramp = Palette({0x090b0d, 0x121519, 0x1c2024, 0x262b30, 0x31373d, 0x3d444b});
    constexpr int kW = 32, kH = 32, kN = kSize / kW;
    float tone[kN][kN];
    for (auto& row : tone)
        for (float& t : row)
            t = rng.Range(-0.12f, 0.1f);
    Each(img, [&](int x, int y, float u, float v) {
        const int row = y / kH, sx = x + (row % 2) * (kW / 2);
        const int col = (sx / kW) % kN, ix = sx % kW, iy = y % kH;
        // The ragged edge at the bottom of each slate, then the dark gap under it.
        const int edge = kH - 2 - static_cast<int>(2.5f * (0.5f + 0.5f * TileNoise(u, v, 32, 4, 191)));
        if (iy > edge || ix == 0) return Ramp(ramp, 0.04f, x, y);
        float t =
            0.6f + tone[row][col] + 0.1f * TileNoise(u, v, 2, 32, 192) + 0.06f * TileNoise(u, v, 32, 193);
        if (iy < 4) t -= 0.25f * (1.0f - static_cast<float>(iy) / 4.0f);  // shadow of the course above
        if (iy == edge) t += 0.12f;                                       // the lit lip
        t -= 0.3f * Grime(u, v, 194);
        Rgba c = Ramp(ramp, t, x, y);
        const float lichen = TileFbm(u, v, 8, 3, 195);
        if (lichen > 0.35f && Bayer(x, y) < Smooth(0.35f, 0.6f, lichen))
            c = Shade(Hex(0x4a5040), 0.6f + 0.5f * t);
        return c;
    });
    return img;
}

// ---------------------------------------------------------------- worn interface plates

struct Scratch {
    float x0, y0, x1, y1;
};

float SegmentDistance(float px, float py, const Scratch& s) {
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float h =
        std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / (dx * dx + dy * dy + 1e-6f), 0.0f, 1.0f);
    return std::hypot(px - s.x0 - dx * h, py - s.y0 - dy * h);
}

struct Stain {
    float x, y, r;
};

// A dark sheet worn by hands and years: blotchy grime, fine scratches, stains that crept in from the
// edges, a darker rim and chipped corners, all on a few colours with an ordered dither. Small on
// purpose: stretched over a panel its texels stay as coarse as the house's walls.
Image WornPlate(Rng& rng, int width, int height, float light, int scratches, bool raised) {
    Image img(width, height);
    // A button is drawn lighter, so that the tints of its states (the held row in blue) have room.
    const auto ramp = raised
                          ? Palette({0x0e0c0b, 0x231e1b, 0x3a322c, 0x53483f, 0x6c5f54, 0x85776a, 0x9d8e80})
                          : Palette({0x060505, 0x0d0b0a, 0x15110f, 0x1e1815, 0x29211c, 0x362b24, 0x463830});
    const Rgba stainColour = Hex(0x2a0d08);
    std::vector<Scratch> marks;
    for (int i = 0; i < scratches; ++i) {
        const float x = rng.Range(0, static_cast<float>(width)), y = rng.Range(0, static_cast<float>(height));
        const float angle = rng.Range(-0.5f, 0.5f) + (rng.Chance(0.3f) ? 1.4f : 0.0f);
        const float length = rng.Range(0.08f, 0.3f) * static_cast<float>(width);
        marks.push_back({x, y, x + std::cos(angle) * length, y + std::sin(angle) * length});
    }
    std::vector<Stain> stains;
    for (int i = 0; i < 4; ++i) {
        const bool side = rng.Chance(0.5f);  // along a long edge or a short one
        const float along = rng.Float();
        const float x = side ? along * static_cast<float>(width) : (rng.Chance(0.5f) ? 0.0f : 1.0f) * width;
        const float y = side ? (rng.Chance(0.5f) ? 0.0f : 1.0f) * height : along * static_cast<float>(height);
        stains.push_back({x, y, rng.Range(0.15f, 0.35f) * static_cast<float>(std::min(width, height))});
    }
    // Corners knocked off by a texel or three, each its own.
    int chip[4];
    for (int& c : chip)
        c = rng.Int(1, 4);
    const int seed = rng.Int(0, 1000);

    Each(img, [&](int x, int y, float u, float v) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const int fromLeft = x, fromRight = width - 1 - x, fromTop = y, fromBottom = height - 1 - y;
        const int edge = std::min({fromLeft, fromRight, fromTop, fromBottom});
        const int corner = (fromTop < height / 2 ? 0 : 2) + (fromLeft < width / 2 ? 0 : 1);
        const int cx = std::min(fromLeft, fromRight), cy = std::min(fromTop, fromBottom);
        if (cx + cy < chip[corner]) return Rgba{0, 0, 0, 0};

        float t = light + 0.1f * TileFbm(u, v, 4, 4, seed) + 0.05f * TileNoise(u, v, 32, seed + 1);
        t -= 0.22f * Grime(u, v, seed + 2);
        // A slight vignette: the middle a shade lighter than the rim.
        const float du = u - 0.5f, dv = v - 0.5f;
        t -=
            0.28f * Smooth(0.12f, 0.5f, std::max(std::fabs(du), std::fabs(dv)) + 0.15f * (du * du + dv * dv));
        for (const Scratch& s : marks) {
            const float d = SegmentDistance(px, py, s);
            if (d < 0.7f) t += 0.2f * (1.0f - d / 0.7f);
        }
        float stain = 0;
        for (const Stain& st : stains) {
            const float d = std::hypot(px - st.x, py - st.y) / st.r;
            if (d < 1.0f) stain = std::max(stain, (1.0f - d) * (0.6f + 0.4f * TileNoise(u, v, 8, seed + 3)));
            if (std::fabs(d - 0.85f) < 0.07f) stain = std::max(stain, 0.7f);  // the dried ring
        }
        if (raised) {
            if (fromTop == 1) t += 0.18f;
            if (fromBottom == 1) t -= 0.12f;
        } else if (edge == 1) {
            t += 0.12f;  // a worn lip inside the rim
        }
        if (edge == 0) t = 0.02f;
        Rgba c = Ramp(ramp, std::clamp(t, 0.0f, 1.0f), x, y);
        c = Mix(c, Shade(stainColour, 0.6f + 0.8f * std::clamp(t, 0.0f, 1.0f)),
                std::clamp(stain, 0.0f, 1.0f) * 0.55f);
        c.a = 1;
        return c;
    });
    return img;
}

Image UiPanel(Rng& rng) {
    return WornPlate(rng, 128, 96, 0.5f, 16, false);
}

Image UiButtonWorn(Rng& rng) {
    return WornPlate(rng, 96, 32, 0.62f, 6, true);
}

void AddTexture(Catalog& out, const std::string& name, Image (*make)(Rng&)) {
    out.push_back({"textures/" + name + ".png", [name, make] {
                       Rng rng(name);
                       return EncodePng(make(rng));
                   }});
}

}  // namespace

// A dead channel on an old set: grey snow in coarse grains, with a few brighter scan lines, dim enough
// for the digits drawn over it to stand out.
Image TvStatic(Rng& rng) {
    Image img(64, 64);
    for (int y = 0; y < img.height; ++y) {
        const float linea = rng.Chance(0.12f) ? 0.12f : 0.0f;
        for (int x = 0; x < img.width; ++x) {
            const float g = 0.08f + 0.3f * rng.Float() * rng.Float() + linea;
            img.At(x, y) = {g, g, g * 1.05f, 1};
        }
    }
    return img;
}

void AddTextures(Catalog& out) {
    AddTexture(out, "madera", Wood);
    AddTexture(out, "papel_pintado", Wallpaper);
    AddTexture(out, "azulejo", Tiles);
    AddTexture(out, "hormigon", Concrete);
    AddTexture(out, "cesped", Grass);
    AddTexture(out, "agua", Water);
    AddTexture(out, "oxido", Rust);
    AddTexture(out, "piel_monstruo", MonsterSkin);
    AddTexture(out, "yeso", Plaster);
    AddTexture(out, "puerta", DoorPanel);
    AddTexture(out, "metal", Metal);
    AddTexture(out, "alfombra", Carpet);
    AddTexture(out, "ladrillo", Brick);
    AddTexture(out, "papel_infantil", ChildWallpaper);
    AddTexture(out, "baldosa_cocina", CheckerTiles);
    AddTexture(out, "terrazo", Terrazzo);
    AddTexture(out, "tierra", Soil);
    AddTexture(out, "seto", HedgeLeaves);
    AddTexture(out, "pizarra", Slate);
    AddTexture(out, "estatica_tv", TvStatic);
    AddTexture(out, "ui_panel", UiPanel);
    AddTexture(out, "ui_boton_gastado", UiButtonWorn);
}

}  // namespace assets
