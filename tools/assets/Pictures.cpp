// Full-screen pictures: the dark corners that close in during a capture, the backdrops of the end
// screens and the scare. Each is drawn small (320 × 180) and ordered-dithered into a few colours, so on
// a phone it reads as chunky as the pixelated scene behind it.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Image.h"
#include "Rng.h"

namespace assets {

namespace {

constexpr int kWidth = 320, kHeight = 180;

float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
float Gauss(float x, float y, float cx, float cy, float sx, float sy) {
    const float dx = (x - cx) / sx, dy = (y - cy) / sy;
    return std::exp(-(dx * dx + dy * dy));
}

// Picture coordinates: y from -1 (bottom) to 1 (top), x as far as the 16:9 frame goes (±1.78).
struct Pixel {
    int px, py;
    float x, y;
};
template <class Fn>
Image Paint(Fn fn) {
    Image img(kWidth, kHeight);
    const float half = static_cast<float>(kHeight) * 0.5f;
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const Pixel p{px, py, (static_cast<float>(px) + 0.5f - static_cast<float>(kWidth) * 0.5f) / half,
                          (half - static_cast<float>(py) - 0.5f) / half};
            img.At(px, py) = fn(p);
        }
    return img;
}

std::vector<Rgba> Palette(std::initializer_list<std::uint32_t> colours) {
    std::vector<Rgba> p;
    for (std::uint32_t c : colours)
        p.push_back(Hex(c));
    return p;
}

// Noise that needs no tiling: the pictures are shown once, stretched over the screen.
float Noise(float x, float y, int cells, int seed) {
    return TileNoise(x * 0.125f + 0.5f, y * 0.125f + 0.5f, cells, seed);
}

// ------------------------------------------------------------------ the capture's dark corners

// Black that creeps in from the edges, thickest in the corners, its front ragged like smoke; clear in
// the middle so the monster's face stays in view. Alpha comes in dithered steps.
Image DarkCorners(Rng&) {
    return Paint([](const Pixel& p) {
        const float ex = p.x / 1.78f, ey = p.y;
        // A squarish distance: the corners reach further in than the middles of the edges.
        const float r = std::pow(std::pow(std::fabs(ex), 3.0f) + std::pow(std::fabs(ey), 3.0f), 1.0f / 3.0f);
        const float ragged = 0.12f * Noise(p.x, p.y, 16, 7) + 0.06f * Noise(p.x, p.y, 64, 8);
        const float a = Smooth(0.55f, 1.02f, r + ragged);
        // Five steps of alpha with the ordered dither between them.
        const float steps = 4.0f;
        const float level = std::floor(a * steps + Bayer(p.px, p.py)) / steps;
        Rgba c = Mix(Hex(0x1a0202), Hex(0x000000), Smooth(0.3f, 0.8f, a));
        c.a = std::clamp(level, 0.0f, 1.0f);
        return c;
    });
}

// ------------------------------------------------------------------ end screens

// Out of the house: the night sky over the garden, paling towards the horizon, a few stars and a
// veiled moon; the house black against it behind the hedge, and in its one lit window, upstairs, a
// thin figure standing, watching you go.
Image VictoryBackdrop(Rng& rng) {
    const auto sky = Palette({0x020308, 0x05070f, 0x0a0e1a, 0x121a2a, 0x1e2a3c, 0x2e3c4e});
    const auto window = Palette({0x1a0c04, 0x3c1c08, 0x6a3410, 0x9a5418});
    std::vector<std::pair<int, int>> stars;
    for (int i = 0; i < 70; ++i)
        stars.emplace_back(rng.Int(0, kWidth), rng.Int(0, kHeight * 2 / 3));
    const float moonX = 1.2f, moonY = 0.62f;
    auto house = [](float x, float y) {
        // Walls from the left edge to x = -0.45, a gable peaking at -1.05, a chimney.
        if (x > -0.42f) return false;
        const float roof = 0.32f - 0.85f * std::fabs(x + 1.05f);
        const bool chimney = x > -0.78f && x < -0.68f && y < 0.5f;
        return y < std::max(roof, -0.2f) || chimney;
    };
    Image img = Paint([&](const Pixel& p) {
        float t = 0.9f * Smooth(1.0f, -0.75f, p.y) + 0.08f * Noise(p.x, p.y, 8, 21);
        // The moon behind thin cloud, and its haze.
        const float d = std::hypot(p.x - moonX, p.y - moonY);
        const float cloud = Smooth(-0.2f, 0.6f, Noise(p.x * 1.5f, p.y * 3.0f, 16, 24));
        t += 0.5f * std::exp(-d * d / 0.08f) * (1.0f - 0.6f * cloud);
        if (d < 0.11f) t = std::max(t, 0.95f - 0.5f * cloud);
        // The hedge and the house, black against the sky.
        const float hedge = -0.72f + 0.05f * Noise(p.x, 0, 32, 22) + 0.03f * Noise(p.x, 0, 128, 23);
        if (p.y < hedge) return Hex(0x010102);
        if (house(p.x, p.y)) {
            // One lit window upstairs, a figure in it: a narrow head over sloping shoulders.
            const float wx = p.x + 1.05f, wy = p.y + 0.02f;
            if (std::fabs(wx) < 0.1f && std::fabs(wy) < 0.13f) {
                const float head = std::hypot(wx * 1.3f, wy * 0.9f);
                const bool shoulders = wy < -0.02f && std::fabs(wx) < 0.03f + 0.5f * (-0.02f - wy);
                const bool figure = head < 0.045f || shoulders;
                // Two embers where its eyes are.
                if (std::fabs(std::fabs(wx) - 0.014f) < 0.008f && std::fabs(wy - 0.005f) < 0.007f)
                    return Hex(0xb01a06);
                if (figure) return Hex(0x030101);
                return Ramp(window, 0.85f - 1.5f * std::fabs(wx) - 0.8f * std::fabs(wy) + 0.1f * Noise(p.x, p.y, 64, 25),
                            p.px, p.py);
            }
            return Hex(0x020203);
        }
        return Ramp(sky, t, p.px, p.py);
    });
    for (auto [x, y] : stars) {
        const float px = (static_cast<float>(x) + 0.5f - kWidth * 0.5f) / (kHeight * 0.5f);
        const float py = (kHeight * 0.5f - static_cast<float>(y) - 0.5f) / (kHeight * 0.5f);
        if (house(px, py) || std::hypot(px - moonX, py - moonY) < 0.3f) continue;
        img.At(x, y) = rng.Chance(0.2f) ? Hex(0x8a96a8) : Hex(0x3c4656);
    }
    return img;
}

// Caught for good: black, with a dark red glow welling up from below, a grain of dried blood, and
// four claw marks torn down across it.
Image GameOverBackdrop(Rng&) {
    const auto blood = Palette({0x000000, 0x0e0101, 0x1e0303, 0x320606, 0x4a0a08, 0x62100c});
    return Paint([&](const Pixel& p) {
        const float well = Gauss(p.x, p.y, 0, -1.1f, 1.6f, 0.9f);
        const float grain = 0.15f * Noise(p.x, p.y, 32, 31) + 0.1f * Noise(p.x, p.y, 128, 32);
        const float drips =
            Smooth(0.55f, 0.9f, Noise(p.x * 4.0f, 0, 64, 33)) * Smooth(0.2f, 1.0f, p.y) * 0.35f;
        float t = 0.95f * well + grain + drips;
        // The scratches: slanting strokes, ragged, widest in the middle of their run, each with a
        // bright torn edge and black in the furrow.
        for (int k = 0; k < 4; ++k) {
            const float along = p.y * 0.94f + p.x * 0.34f;  // down and to the left
            const float across = p.x * 0.94f - p.y * 0.34f - (-0.36f + 0.24f * static_cast<float>(k));
            const float run = Smooth(-1.1f, -0.4f, along) * Smooth(1.0f, 0.35f, along - 0.05f * static_cast<float>(k));
            const float width = 0.06f * run * (0.8f + 0.4f * Noise(along * 3.0f, static_cast<float>(k), 32, 34 + k));
            const float d = std::fabs(across + 0.02f * Noise(along * 6.0f, static_cast<float>(k), 64, 40 + k));
            if (width > 0.004f && d < width) t = d < width * 0.55f ? 0.02f : std::max(t, 0.85f);
        }
        return Ramp(blood, t, p.px, p.py);
    });
}

// ------------------------------------------------------------------ the menu

// The house from the end of its drive on a moonless night: two storeys and a steep gable, the porch
// roof over the front door, black windows but one upstairs with a weak light behind the curtain; bare
// trees at both edges reaching in, and mist lying on the lawn. Grey-blue throughout, so the menu's
// colour choice tints it as a whole.
Image HouseBackdrop(Rng&) {
    const auto night = Palette({0x030406, 0x07090d, 0x0c1016, 0x131922, 0x1c2430, 0x28323f, 0x3a4654});
    const auto glow = Palette({0x1a1008, 0x3a2410, 0x5e3c1a, 0x866030});
    auto inHouse = [](float x, float y) {
        if (std::fabs(x) > 0.78f || y < -0.62f) return false;
        const float roof = 0.5f - 0.62f * std::fabs(x);           // the gable
        const bool chimney = x > 0.34f && x < 0.46f && y < 0.52f;  // its stack, off to one side
        return y < roof || chimney;
    };
    struct Window {
        float x, y, w, h;
        bool lit;
    };
    const Window windows[] = {{-0.48f, 0.02f, 0.1f, 0.13f, false}, {0.0f, 0.08f, 0.08f, 0.1f, false},
                              {0.48f, 0.02f, 0.1f, 0.13f, true},   {-0.48f, -0.36f, 0.11f, 0.14f, false},
                              {0.48f, -0.36f, 0.11f, 0.14f, false}};
    return Paint([&](const Pixel& p0) {
        // The house stands right of the middle, clear of the menu's column of buttons.
        Pixel p = p0;
        p.x -= 0.5f;
        // The sky: darkest at the top, a dim grey glow at the horizon from a town far off.
        float t = 0.55f * Smooth(0.9f, -0.5f, p.y) + 0.06f * Noise(p.x, p.y, 8, 51);
        const float ground = -0.62f + 0.03f * Noise(p.x, 0, 16, 52);
        if (p.y < ground) {
            // The lawn, and the drive narrowing towards the door.
            t = 0.12f + 0.06f * Noise(p.x * 2, p.y * 4, 64, 53);
            if (std::fabs(p.x) < 0.08f + 0.45f * (ground - p.y)) t += 0.08f;
        }
        if (inHouse(p.x, p.y)) {
            // Clapboard: faint rows, weathered, darker under the eaves.
            const float boards = 0.03f * std::sin(p.y * 90.0f);
            t = 0.16f + boards + 0.05f * Noise(p.x * 3, p.y * 3, 64, 54) - 0.08f * Smooth(0.2f, 0.45f, p.y);
            // The roof: darker slates, and its edge catching a little light.
            const float roof = 0.5f - 0.62f * std::fabs(p.x);
            if (p.y > 0.2f && p.y < roof && !(p.x > 0.34f && p.x < 0.46f)) t = 0.06f + 0.04f * Noise(p.x * 6, p.y * 6, 64, 55);
            if (std::fabs(p.y - roof) < 0.012f) t = 0.3f;
            // The porch roof over the door, on two posts.
            if (std::fabs(p.x) < 0.26f && p.y > -0.22f && p.y < -0.17f) t = 0.3f;
            if (std::fabs(std::fabs(p.x) - 0.22f) < 0.012f && p.y < -0.22f) t = 0.22f;
            // The door, ajar onto the dark.
            if (std::fabs(p.x) < 0.07f && p.y < -0.3f) t = p.x > 0.035f ? 0.0f : 0.09f;
            for (const Window& w : windows) {
                const float dx = std::fabs(p.x - w.x), dy = std::fabs(p.y - w.y);
                if (dx > w.w + 0.015f || dy > w.h + 0.015f) continue;
                if (dx > w.w || dy > w.h) {
                    t = 0.26f;  // the frame
                    break;
                }
                if (std::fabs(p.x - w.x) < 0.006f || std::fabs(p.y - w.y) < 0.006f) {
                    t = 0.2f;  // the cross bars
                    break;
                }
                if (w.lit) {
                    // A curtain drawn almost shut, the light leaking round it.
                    const float leak = Smooth(0.05f, 0.0f, std::fabs(p.x - w.x + 0.03f));
                    return Ramp(glow, 0.3f + 0.7f * leak - 0.5f * (p.y - w.y + w.h) / (2 * w.h) * 0.4f, p.px, p.py);
                }
                t = 0.02f;
                break;
            }
        }
        // Bare trees at both edges: trunks, and branches forking into the sky.
        for (float side : {-1.0f, 1.0f}) {
            const float bx = side * p0.x;  // 1.78 at the edge
            const float trunk = 1.55f + 0.06f * Noise(0, p.y * 2, 16, 56 + static_cast<int>(side));
            if (bx > trunk && p.y < 0.6f) t = 0.01f;
            const float branches = TileRidge(p0.x * 0.1f + 0.5f, p.y * 0.1f + 0.5f, 32, 57 + static_cast<int>(side), 40.0f);
            if (bx > 1.1f && p.y > -0.2f && branches > 0.8f - 0.25f * Smooth(1.1f, 1.7f, bx)) t = 0.01f;
        }
        // Mist on the lawn, drifting in bands.
        const float mist = Smooth(-0.45f, -0.8f, p.y) * (0.5f + 0.5f * Noise(p0.x * 0.6f, p.y * 3, 16, 58));
        t = t + 0.22f * mist;
        return Ramp(night, t * 1.6f, p.px, p.py);
    });
}

// ------------------------------------------------------------------ the scare

// The monster's face thrust against the screen: a long skull under tight, mottled skin, lit from below
// as by a dropped flashlight; black pits for eyes with a pinpoint burning in each; the jaw hanging open
// on two rows of broken teeth; black tears. A few rows torn sideways, as a bad signal does.
struct Face {
    static constexpr float kMouthY = -0.43f, kMouthWidth = 0.38f, kMouthHeight = 0.3f;
    // The head's outline: wide temples, a long narrow jaw. Negative inside.
    static float Outline(float x, float y) {
        const float a = 0.6f + 0.18f * Smooth(-0.9f, 0.5f, y);
        const float dx = x / a, dy = (y - 0.05f) / 1.2f;
        return std::sqrt(dx * dx + dy * dy) - 1.0f;
    }
    // Sockets, slanted so their inner corners drop: an angry, hungry look. Negative inside.
    static float Socket(float x, float y) {
        const float side = x < 0 ? -1.0f : 1.0f;
        const float cx = 0.25f * side, cy = 0.27f;
        const float c = std::cos(0.3f * side), s = std::sin(0.3f * side);
        const float dx = (x - cx) * c + (y - cy) * s, dy = -(x - cx) * s + (y - cy) * c;
        const float size = side < 0 ? 1.08f : 1.0f;  // one a little larger: nothing about it is right
        return std::sqrt((dx / (0.155f * size)) * (dx / (0.155f * size)) + (dy / 0.1f) * (dy / 0.1f)) - 1.0f;
    }
    // The mouth torn open, a little skewed. Negative inside.
    static float Mouth(float x, float y) {
        const float c = std::cos(0.06f), s = std::sin(0.06f);
        const float dx = (x - 0.02f) * c + (y - kMouthY) * s, dy = -(x - 0.02f) * s + (y - kMouthY) * c;
        return std::sqrt((dx / kMouthWidth) * (dx / kMouthWidth) + (dy / kMouthHeight) * (dy / kMouthHeight)) -
               1.0f;
    }
    static float NoseHole(float x, float y) {
        float d = 1e9f;
        for (float side : {-1.0f, 1.0f}) {
            const float dx = (x - 0.045f * side) / 0.03f, dy = (y - 0.02f + 0.3f * std::fabs(x)) / 0.06f;
            d = std::min(d, std::sqrt(dx * dx + dy * dy) - 1.0f);
        }
        return d;
    }
    // The height of the skin over the picture's plane, for the lighting.
    static float Height(float x, float y) {
        const float a = 0.6f + 0.18f * Smooth(-0.9f, 0.5f, y);
        const float dx = x / a, dy = (y - 0.05f) / 1.2f;
        float h = std::sqrt(std::max(0.0f, 1.0f - dx * dx - dy * dy));
        h += 0.16f * std::exp(-std::pow((y - 0.43f + 0.15f * std::fabs(x)) / 0.06f, 2.0f)) *
             std::exp(-std::pow(x / 0.5f, 2.0f));  // the brow ridge
        for (float side : {-1.0f, 1.0f}) {
            h += 0.14f * Gauss(x, y, 0.38f * side, 0.06f, 0.1f, 0.08f);   // cheekbones
            h -= 0.16f * Gauss(x, y, 0.37f * side, -0.2f, 0.1f, 0.14f);   // hollow cheeks
            h -= 0.12f * Gauss(x, y, 0.52f * side, 0.38f, 0.08f, 0.15f);  // sunken temples
            h -= 0.3f * Gauss(x, y, 0.25f * side, 0.26f, 0.16f, 0.12f);   // round the sockets
        }
        h += 0.05f * std::exp(-std::pow(x / 0.035f, 2.0f)) * Smooth(0.05f, 0.2f, y) * Smooth(0.42f, 0.3f, y);
        return h;
    }
    // Teeth hanging from the top of the mouth and rising from the bottom: distance, negative inside.
    static float Teeth(float x, float y, float& shade) {
        float best = 1e9f;
        shade = 0;
        // Upper row: along the mouth's top edge, pointing down.
        const float upper[][3] = {{-0.27f, 0.1f, 0.035f}, {-0.2f, 0.24f, 0.04f}, {-0.125f, 0.12f, 0.035f},
                                  {-0.06f, 0.15f, 0.03f}, {0.0f, 0.11f, 0.03f},  {0.06f, 0.16f, 0.032f},
                                  {0.125f, 0.1f, 0.035f}, {0.2f, 0.27f, 0.042f}, {0.28f, 0.09f, 0.035f}};
        const float lower[][3] = {{-0.24f, 0.12f, 0.035f}, {-0.16f, 0.2f, 0.038f}, {-0.08f, 0.1f, 0.03f},
                                  {-0.015f, 0.13f, 0.03f}, {0.05f, 0.09f, 0.03f},  {0.12f, 0.17f, 0.035f},
                                  {0.2f, 0.22f, 0.04f},    {0.27f, 0.1f, 0.035f}};
        auto tooth = [&](float tx, float length, float width, bool down) {
            // The rim of the mouth at this x, from its ellipse.
            const float u = std::clamp((tx - 0.02f) / kMouthWidth, -0.98f, 0.98f);
            const float rim = kMouthY + (down ? 1.0f : -1.0f) * kMouthHeight * std::sqrt(1.0f - u * u);
            const float base = rim + (down ? 0.03f : -0.03f);
            const float along = down ? (base - y) : (y - base);  // 0 at the root, length at the tip
            if (along < 0 || along > length) return;
            const float lean = 0.25f * tx;  // the teeth splay outwards, as if pushed
            const float halfWidth = width * (1.0f - along / length) + 0.004f;
            const float d = std::fabs(x - tx - lean * along) - halfWidth;
            if (d < best) {
                best = d;
                shade = 1.0f - 0.55f * (along / length) - 0.3f * std::fabs(x - tx - lean * along) / width;
            }
        };
        for (const auto& t : upper)
            tooth(t[0], t[1], t[2], true);
        for (const auto& t : lower)
            tooth(t[0], t[1], t[2], false);
        return best;
    }
};

Image Scare(Rng& rng) {
    const auto skin = Palette({0x000000, 0x120605, 0x2a110d, 0x4a2c24, 0x76604f, 0xa89680, 0xdcd0b8});
    const auto glow = Palette({0x3a0502, 0x9a1406, 0xe8400e, 0xffa050, 0xfff2c0});
    const auto bone = Palette({0x1a120a, 0x4a3c28, 0x8a7a58, 0xc8b890, 0xece2c4});
    // Rows torn sideways: where, how tall and how far.
    struct Tear {
        int row, height, shift;
    };
    std::vector<Tear> tears;
    for (int i = 0; i < 5; ++i)
        tears.push_back({rng.Int(0, kHeight), rng.Int(1, 5), rng.Int(-14, 15)});
    const float lx = 0.15f, ly = -0.5f, lz = 0.85f;  // the light: from below, a little to the right

    Image img = Paint([&](const Pixel& p0) {
        Pixel p = p0;
        for (const Tear& t : tears)
            if (p.py >= t.row && p.py < t.row + t.height) p.x += static_cast<float>(t.shift) / 90.0f;
        // Closer than comfortable: the face overflows the frame, the eyes in its upper third, the
        // open mouth running off the bottom.
        const float x = p.x / 1.55f, y = p.y / 1.55f + 0.04f;
        const float grain = 0.06f * Noise(x, y, 128, 41);

        // Pinpoints deep in the sockets, with a red bloom spilling round them.
        float g = 0;
        for (float side : {-1.0f, 1.0f}) {
            const float d = std::hypot(x - 0.22f * side, y - 0.255f);
            g = std::max(g, std::exp(-d * d / 0.0006f) + 0.35f * std::exp(-d * d / 0.0035f));
        }

        if (Face::Outline(x, y) > 0) {
            // Behind the head only the shoulders, barely there.
            const float shoulders = Smooth(-0.55f, -1.0f, y) * Smooth(0.5f, 1.2f, std::fabs(x));
            return Ramp(skin, 0.12f * shoulders + grain, p.px, p.py);
        }
        float shade = 0;
        if (Face::Teeth(x, y, shade) < 0) {
            const float stain = 0.15f * Noise(x, y, 64, 42);
            return Ramp(bone, 0.25f + 0.75f * shade - stain + grain, p.px, p.py);
        }
        if (Face::Mouth(x, y) < 0) {
            // The throat: black, with the wet red of the gums at the rim and a tongue far down.
            const float rim = Smooth(-0.25f, 0.0f, Face::Mouth(x, y));
            const float tongue = Gauss(x, y, 0.03f, Face::kMouthY - 0.2f, 0.2f, 0.07f);
            return Ramp(skin, 0.28f * rim + 0.22f * tongue + grain * 0.5f, p.px, p.py);
        }
        if (Face::Socket(x, y) < 0) {
            const float t = 0.12f * Smooth(-0.3f, 0.0f, Face::Socket(x, y));
            if (g > 0.2f) return Ramp(glow, (g - 0.2f) * 1.25f, p.px, p.py);
            return Ramp(skin, t + grain * 0.5f, p.px, p.py);
        }
        if (Face::NoseHole(x, y) < 0) return skin[0];

        // Skin: lit from below by the light's angle on the height field.
        const float e = 0.01f;
        const float hx = (Face::Height(x + e, y) - Face::Height(x - e, y)) / (2 * e);
        const float hy = (Face::Height(x, y + e) - Face::Height(x, y - e)) / (2 * e);
        const float nx = -hx * 0.6f, ny = -hy * 0.6f, nz = 1.0f;
        const float nl = (nx * lx + ny * ly + nz * lz) / std::sqrt(nx * nx + ny * ny + nz * nz);
        float light = 0.06f + 1.05f * std::max(nl, 0.0f);
        light *= 0.55f + 0.45f * Smooth(1.15f, 0.2f, y);    // the forehead falls away into the dark
        light *= Smooth(0.0f, -0.3f, Face::Outline(x, y));  // and so do the sides of the head
        // Mottling, veins across the temples and brow, and black running from each eye.
        float albedo = 0.8f + 0.2f * Noise(x, y, 16, 43) - 0.25f * Smooth(0.2f, 0.6f, Noise(x, y, 32, 44));
        const float veins = TileRidge(x * 0.125f + 0.5f, y * 0.125f + 0.5f, 64, 45, 30.0f) *
                            Smooth(0.1f, 0.5f, Noise(x, y, 16, 46));
        albedo -= 0.6f * veins * std::max(Smooth(0.4f, 0.7f, y), Smooth(0.3f, 0.5f, std::fabs(x)));
        for (float side : {-1.0f, 1.0f}) {
            const float cx = 0.24f * side + 0.04f * Noise(0, y, 32, 47 + static_cast<int>(side));
            albedo -= 0.7f * std::exp(-std::pow((x - cx) / 0.025f, 2.0f)) * Smooth(0.2f, 0.0f, y) *
                      Smooth(-0.6f, -0.1f, y);
        }
        // The mouth's edge and the sockets' rims darken into them: skin pulled tight and creased.
        albedo *= Smooth(0.0f, 0.12f, Face::Mouth(x, y)) * 0.7f + 0.3f;
        albedo *= Smooth(0.0f, 0.35f, Face::Socket(x, y)) * 0.75f + 0.25f;
        float v = albedo * light;
        v = Smooth(0.0f, 0.95f, v);  // hard contrast, the mid-tones thinned out
        if (g > 0.12f) return Ramp(glow, g * 0.7f, p.px, p.py);
        return Ramp(skin, v + grain, p.px, p.py);
    });
    return img;
}

void AddPicture(Catalog& out, const std::string& name, Image (*make)(Rng&)) {
    out.push_back({"textures/" + name + ".png", [name, make] {
                       Rng rng(name);
                       return EncodePng(make(rng));
                   }});
}

}  // namespace

void AddPictures(Catalog& out) {
    AddPicture(out, "esquinas_oscuras", DarkCorners);
    AddPicture(out, "fondo_victoria", VictoryBackdrop);
    AddPicture(out, "fondo_game_over", GameOverBackdrop);
    AddPicture(out, "fondo_casa", HouseBackdrop);
    AddPicture(out, "screamer_cara", Scare);
}

}  // namespace assets
