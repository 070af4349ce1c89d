/*
 * Rasterises shapes and text into an 8-bit RGBA buffer. Polygons, rectangles and lines share one
 * scan converter that reports the coverage of each pixel touched, while rings and glyphs work out
 * their own. Every drawing call ends in Blend, which clips to the picture and mixes by coverage
 * times alpha, so later calls draw over earlier ones. A mask gathers coverage from the same
 * converter first, and is then painted in one pass.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "platform/core/Rect.h"
#include "platform/render/Font.h"
#include "platform/render/Texture.h"

namespace tools {

using platform::Color;
using platform::Vec2;

namespace {

constexpr int kSubRows = 4;       // a polygon's edges are sampled this many times a pixel row
constexpr int kGlyphSamples = 3;  // a glyph's pixel averages this many by this many atlas samples

std::uint8_t Byte(float v) {
    // Clamped before scaling, so 1.2 gives 255 instead of wrapping to a small byte; 0.5 gives 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Calls emit(x, y, coverage) for each pixel of the picture the polygon touches, by the even-odd rule.
template <class Emit>
void ScanPolygon(std::span<const Vec2> corners, int width, int height, Emit&& emit) {
    if (corners.size() < 3) return;
    float top = corners[0].y, bottom = corners[0].y, left = corners[0].x, right = corners[0].x;
    for (Vec2 c : corners) {
        top = std::min(top, c.y), bottom = std::max(bottom, c.y);
        left = std::min(left, c.x), right = std::max(right, c.x);
    }
    // The bounding box is cut to the picture, so emit gets only pixels inside it.
    // CoverageMask::Fill relies on this, as it indexes without a check of its own.
    const int row0 = std::max(0, static_cast<int>(std::floor(top)));
    const int row1 = std::min(height - 1, static_cast<int>(std::floor(bottom)));
    const int column0 = std::max(0, static_cast<int>(std::floor(left)));
    const int column1 = std::min(width - 1, static_cast<int>(std::floor(right)));
    if (row0 > row1 || column0 > column1) return;
    std::vector<float> coverage(static_cast<std::size_t>(column1 - column0 + 2));
    std::vector<float> crossings;
    for (int row = row0; row <= row1; ++row) {
        std::fill(coverage.begin(), coverage.end(), 0.0f);
        for (int sub = 0; sub < kSubRows; ++sub) {
            // Samples sit in the middle of each quarter row: 0.125, 0.375, 0.625 and 0.875 below
            // the row's top.
            const float y = row + (sub + 0.5f) / kSubRows;
            crossings.clear();
            for (std::size_t i = 0; i < corners.size(); ++i) {
                const Vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
                // A corner exactly on the sample line counts with one side only, which keeps the
                // crossings in pairs. The test also drops horizontal edges, which would divide by
                // zero below.
                if ((a.y <= y) == (b.y <= y)) continue;
                crossings.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
            }
            std::sort(crossings.begin(), crossings.end());
            // The shape's inside lies between the two crossings of a pair. Each pixel gets its
            // exact overlap with that span: from 2.25 to 4, column 2 gains 0.75 / 4 and column 3
            // gains 1 / 4.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                const float x0 = std::max(crossings[i], static_cast<float>(column0));
                const float x1 = std::min(crossings[i + 1], static_cast<float>(column1 + 1));
                for (int x = static_cast<int>(std::floor(x0)); x < x1; ++x) {
                    const float inside = std::min(x1, x + 1.0f) - std::max(x0, static_cast<float>(x));
                    if (inside > 0) coverage[static_cast<std::size_t>(x - column0)] += inside / kSubRows;
                }
            }
        }
        for (int x = column0; x <= column1; ++x)
            if (const float c = coverage[static_cast<std::size_t>(x - column0)]; c > 0) emit(x, row, c);
    }
}

}  // namespace

Canvas::Canvas(int width, int height, Color background)
    : width_(width), height_(height), rgba_(static_cast<std::size_t>(width) * height * 4) {
    // The background's alpha is ignored: the picture starts opaque and stays so, since Blend
    // leaves the fourth byte alone.
    for (std::size_t i = 0; i < rgba_.size(); i += 4) {
        rgba_[i] = Byte(background.r), rgba_[i + 1] = Byte(background.g), rgba_[i + 2] = Byte(background.b);
        rgba_[i + 3] = 255;
    }
}

// Ring and Text pass pixels beyond the picture and coverage outside 0 to 1, and count on the
// checks here. White with alpha 0.5 at full coverage over black gives 128.
void Canvas::Blend(int x, int y, Color colour, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float a = std::clamp(coverage, 0.0f, 1.0f) * colour.a;
    if (a <= 0) return;
    std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    const float channels[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
        p[c] = Byte(p[c] / 255.0f * (1 - a) + channels[c] * a);
}

void CoverageMask::Fill(std::span<const Vec2> corners) {
    ScanPolygon(corners, width_, height_, [&](int x, int y, float c) {
        float& cover = cover_[static_cast<std::size_t>(y) * width_ + x];
        // Neighbours covering 0.4 and 0.6 of a pixel fill it here; blended one after the other
        // they would reach only 0.76.
        cover = std::min(1.0f, cover + c);
    });
}

// Only the area both sizes share is painted, with the top-left corners aligned. A hatch of 8 keeps
// the pixels where x + y leaves 0 or 1, so the stripes are two pixels wide along a row, and a
// hatch of 1 or 2 paints solid.
void Canvas::Paint(const CoverageMask& mask, Color colour, int hatch) {
    for (int y = 0; y < std::min(height_, mask.Height()); ++y)
        for (int x = 0; x < std::min(width_, mask.Width()); ++x)
            if (const float c = mask.At(x, y); c > 0 && (hatch <= 0 || (x + y) % hatch < 2))
                Blend(x, y, colour, c);
}

void Canvas::PaintEdge(const CoverageMask& mask, Color colour) {
    // Half coverage is the threshold for inside. Beyond the mask counts as outside, so a shape cut
    // off by the mask's border gets an edge there too.
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < mask.Width() && y < mask.Height() && mask.At(x, y) >= 0.5f;
    };
    for (int y = 0; y < std::min(height_, mask.Height()); ++y)
        for (int x = 0; x < std::min(width_, mask.Width()); ++x)
            if (inside(x, y) &&
                !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1)))
                Blend(x, y, colour, 1);
}

void Canvas::FillPolygon(std::span<const Vec2> corners, Color colour) {
    ScanPolygon(corners, width_, height_, [&](int x, int y, float c) { Blend(x, y, colour, c); });
}

void Canvas::FillRect(Vec2 min, Vec2 max, Color colour) {
    // Listed in order round the rectangle so that the sides don't cross. Swapped min and max fill
    // the same area, as the even-odd rule ignores direction.
    const Vec2 corners[] = {min, {max.x, min.y}, max, {min.x, max.y}};
    FillPolygon(corners, colour);
}

void Canvas::Line(Vec2 from, Vec2 to, float width, Color colour) {
    const Vec2 along = to - from;
    const float length = along.Magnitude();
    // Without a length there is no direction, and the next step would divide by zero.
    if (length <= 0) return;
    // The perpendicular, scaled to half the width: from (0, 0) to (10, 0) with width 2 it is (0,
    // 1), so the quad runs from y = -1 to 1 and ends flush with both points.
    const Vec2 side = Vec2(-along.y, along.x) * (width * 0.5f / length);
    const Vec2 corners[] = {from + side, to + side, to - side, from - side};
    FillPolygon(corners, colour);
}

// Sides are blended one by one, so a translucent colour builds up where they overlap at the
// corners.
void Canvas::Outline(std::span<const Vec2> corners, float width, Color colour) {
    for (std::size_t i = 0; i < corners.size(); ++i)
        Line(corners[i], corners[(i + 1) % corners.size()], width, colour);
}

void Canvas::Disc(Vec2 centre, float radius, Color colour) {
    Ring(centre, radius * 0.5f, radius, colour);
}

void Canvas::Ring(Vec2 centre, float radius, float width, Color colour) {
    // The extra pixel leaves room for the soft edge, which ends half a pixel outside the stroke.
    const float reach = radius + width * 0.5f + 1;
    for (int y = static_cast<int>(std::floor(centre.y - reach)); y <= centre.y + reach; ++y)
        for (int x = static_cast<int>(std::floor(centre.x - reach)); x <= centre.x + reach; ++x) {
            const float d = (Vec2(x + 0.5f, y + 0.5f) - centre).Magnitude();
            // With radius 10 and width 2, a distance of 10 gives 1.5, held to 1 by Blend; 11 gives
            // 0.5 and 11.5 gives 0.
            Blend(x, y, colour, width * 0.5f - std::abs(d - radius) + 0.5f);
        }
}

Vec2 Canvas::MeasureText(std::string_view utf8, float size) {
    return platform::Font::Default().Measure(utf8, size);
}

Vec2 Canvas::Text(std::string_view utf8, Vec2 topLeft, float size, Color colour) {
    const platform::Font& font = platform::Font::Default();
    const platform::Texture& atlas = *font.Atlas();
    std::vector<platform::GlyphQuad> quads;
    // The layout's y runs up from the box's bottom; the picture's runs down from its top.
    font.Layout(utf8, size, platform::Rect(0, 0, 1e5f, size), platform::TextAlignment::UpperLeft, false,
                quads);
    auto sample = [&](Vec2 uv) {
        // Takes the nearest texel; the clamp keeps a coordinate of exactly 1 in the last column or
        // row.
        const int u = std::clamp(static_cast<int>(uv.x * atlas.Width()), 0, atlas.Width() - 1);
        const int v = std::clamp(static_cast<int>(uv.y * atlas.Height()), 0, atlas.Height() - 1);
        return atlas.Rgba()[static_cast<std::size_t>(v) * atlas.Width() + u] / 255.0f;
    };
    for (const platform::GlyphQuad& q : quads) {
        const float left = topLeft.x + q.min.x, right = topLeft.x + q.max.x;
        // With size 20, a glyph from 4 to 18 in the layout runs from 2 to 16 below the text's top.
        const float top = topLeft.y + size - q.max.y, bottom = topLeft.y + size - q.min.y;
        // A quad without area has nothing to draw and would divide by zero when its samples are
        // placed.
        if (right <= left || bottom <= top) continue;
        for (int y = static_cast<int>(std::floor(top)); y < bottom; ++y)
            for (int x = static_cast<int>(std::floor(left)); x < right; ++x) {
                float coverage = 0;
                for (int sy = 0; sy < kGlyphSamples; ++sy)
                    for (int sx = 0; sx < kGlyphSamples; ++sx) {
                        const float px = x + (sx + 0.5f) / kGlyphSamples,
                                    py = y + (sy + 0.5f) / kGlyphSamples;
                        // Samples outside the quad add nothing but still count in the average,
                        // which softens the glyph's border: 6 of 9 inside at full strength gives
                        // 0.67.
                        if (px < left || px >= right || py < top || py >= bottom) continue;
                        // t grows upward from the quad's bottom, so that uvMin falls on the
                        // layout's lower corner.
                        const float s = (px - left) / (right - left), t = (bottom - py) / (bottom - top);
                        coverage += sample({q.uvMin.x + (q.uvMax.x - q.uvMin.x) * s,
                                            q.uvMin.y + (q.uvMax.y - q.uvMin.y) * t});
                    }
                Blend(x, y, colour, coverage / (kGlyphSamples * kGlyphSamples));
            }
    }
    return MeasureText(utf8, size);
}

void Canvas::SavePng(const std::filesystem::path& file) const {
    const std::vector<std::uint8_t> png = platform::EncodePng(width_, height_, rgba_.data());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // An empty encoding counts as a failure too. The file is opened and truncated before this
    // test, so a throw can leave it empty or cut short.
    if (png.empty() || !out) throw std::runtime_error("cannot write the picture " + file.string());
}

}  // namespace tools
