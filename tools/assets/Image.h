#pragma once

// Pictures for the generator: float RGBA pixels, tiling noise over stb_perlin, and the few-colour
// dithered palettes that give surfaces their old-console look.

#include <cstdint>
#include <vector>

namespace assets {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
Rgba Hex(std::uint32_t rgb, float alpha = 1.0f);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Shade(Rgba c, float k);  // scales the colour, keeps alpha

class Image {
  public:
    Image(int width, int height)
        : width(width), height(height), pixels(static_cast<std::size_t>(width * height)) {}
    int width, height;
    std::vector<Rgba> pixels;  // top row first, as in the file
    // Wraps outside the picture, so brushes that cross an edge come back on the other side.
    Rgba& At(int x, int y) {
        x = ((x % width) + width) % width;
        y = ((y % height) + height) % height;
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
};

std::vector<std::uint8_t> EncodePng(const Image& image);

// Noise over u, v in [0, 1) that tiles: `period` cells across (a power of two). About -1..1.
float TileNoise(float u, float v, int period, int seed);
// The same with its own number of cells along each axis: grain, brushed metal, streaks.
float TileNoise(float u, float v, int periodU, int periodV, int seed);
// Octaves of it, each twice as fine: about -1..1.
float TileFbm(float u, float v, int period, int octaves, int seed, float gain = 0.5f);
// Sum of absolute octaves: billows and smoke, about 0..1.
float TileTurbulence(float u, float v, int period, int octaves, int seed);
// Sharp creases where the noise crosses zero: veins, cracks, caustics. 0..1, 1 on the crease.
float TileRidge(float u, float v, int period, int seed, float sharpness = 8.0f);

// Ordered 4 × 4 threshold in [0, 1); tiles with every power-of-two picture.
float Bayer(int x, int y);
// `t` in 0..1 onto a ramp of colours with an ordered dither between neighbours.
Rgba Ramp(const std::vector<Rgba>& ramp, float t, int x, int y, float dither = 1.0f);

}  // namespace assets
