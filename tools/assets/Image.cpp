/*
 * Turns float pictures into PNG bytes and supplies the pattern functions that can fill them. The
 * fractal functions all go through the TileNoise overloads, so they share one way of tiling, and
 * Ramp turns a value into one palette colour with the threshold from Bayer. No state is kept
 * between calls. Colours stay unclamped floats until EncodePng rounds them to bytes.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Noise.h"
#include "platform/render/Texture.h"

namespace assets {

Rgba Hex(std::uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Shade(Rgba c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

namespace {
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(image.pixels.size() * 4);
    for (const Rgba& p : image.pixels) {
        // Fully clear pixels carry no colour, so filtering at edges never drags in stray tints.
        const bool clear = Byte(p.a) == 0;
        rgba.push_back(clear ? 0 : Byte(p.r));
        rgba.push_back(clear ? 0 : Byte(p.g));
        rgba.push_back(clear ? 0 : Byte(p.b));
        rgba.push_back(Byte(p.a));
    }
    return platform::EncodePng(image.width, image.height, rgba.data());
}

float TileNoise(float u, float v, int period, int seed) {
    return TileNoise(u, v, period, period, seed);
}

// The third coordinate picks a slice of the noise from the low three bits of the seed, 0 to 2.59.
// The periods match the scale of u and v, which is what makes the edges at 0 and 1 meet.
float TileNoise(float u, float v, int periodU, int periodV, int seed) {
    return platform::PerlinNoise({u * static_cast<float>(periodU), v * static_cast<float>(periodV),
                                  0.37f * static_cast<float>(seed & 7)},
                                 periodU, periodV, 0, seed) *
           1.4f;
}

float TileFbm(float u, float v, int period, int octaves, int seed, float gain) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // The shift doubles the cells up to 256, the largest period stb_perlin wraps: from 64 the
        // octaves use 64, 128, 256 and 256. The stepped seed keeps those capped octaves different.
        sum += TileNoise(u, v, std::min(period << o, 256), seed + o * 13) * amp;
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}

float TileTurbulence(float u, float v, int period, int octaves, int seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += std::fabs(TileNoise(u, v, std::min(period << o, 256), seed + o * 17)) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return std::clamp(sum / norm, 0.0f, 1.0f);
}

float TileRidge(float u, float v, int period, int seed, float sharpness) {
    const float n = std::fabs(TileNoise(u, v, period, seed));
    return std::exp(-n * sharpness);
}

float Bayer(int x, int y) {
    static constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (static_cast<float>(kMatrix[y & 3][x & 3]) + 0.5f) / 16.0f;
}

Rgba Ramp(const std::vector<Rgba>& ramp, float t, int x, int y, float dither) {
    if (ramp.empty()) return {};
    const float pos = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(ramp.size() - 1);
    const int lo = static_cast<int>(std::floor(pos));
    const float frac = pos - static_cast<float>(lo);
    // With four colours and t = 0.5, pos is 1.5: pixel (0, 0) has threshold 0.03 and takes colour
    // 2, pixel (0, 1) has 0.78 and stays at colour 1. A dither of 0 picks the nearest colour.
    const float threshold = 0.5f + (Bayer(x, y) - 0.5f) * dither;
    const int pick = std::min(static_cast<int>(ramp.size()) - 1, lo + (frac > threshold ? 1 : 0));
    return ramp[static_cast<std::size_t>(pick)];
}

}  // namespace assets
