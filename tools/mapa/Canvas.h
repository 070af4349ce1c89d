#pragma once

// A picture drawn on the CPU: filled polygons, lines, discs and small text, each blended over what is
// there with coverage at its edges, so thin strokes and small print stay legible at map scale.
// Pixel coordinates: x right, y down, pixel (i, j) covers [i, i + 1) x [j, j + 1).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace tools {

// How much of each pixel a set of shapes covers, summed and held at full: shapes that touch paint as
// one, with no seam where their soft edges meet.
class CoverageMask {
  public:
    CoverageMask(int width, int height)
        : width_(width), height_(height), cover_(static_cast<std::size_t>(width) * height) {}
    void Fill(std::span<const platform::Vec2> corners);
    float At(int x, int y) const { return cover_[static_cast<std::size_t>(y) * width_ + x]; }
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    int width_, height_;
    std::vector<float> cover_;
};

class Canvas {
  public:
    Canvas(int width, int height, platform::Color background);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Convex or not, by the even-odd rule.
    void FillPolygon(std::span<const platform::Vec2> corners, platform::Color colour);
    void FillRect(platform::Vec2 min, platform::Vec2 max, platform::Color colour);
    void Line(platform::Vec2 from, platform::Vec2 to, float width, platform::Color colour);
    // A closed loop of lines.
    void Outline(std::span<const platform::Vec2> corners, float width, platform::Color colour);
    void Disc(platform::Vec2 centre, float radius, platform::Color colour);
    void Ring(platform::Vec2 centre, float radius, float width, platform::Color colour);
    // Everything the mask covers, in one colour; with `hatch`, only diagonal lines that far apart.
    void Paint(const CoverageMask& mask, platform::Color colour, int hatch = 0);
    // A line a pixel wide just inside the mask's edge, holes included.
    void PaintEdge(const CoverageMask& mask, platform::Color colour);

    // Text in the interface's Sans face, `size` pixels from line to line, its top-left corner at
    // `topLeft`. Returns the box it took.
    platform::Vec2 Text(std::string_view utf8, platform::Vec2 topLeft, float size, platform::Color colour);
    static platform::Vec2 MeasureText(std::string_view utf8, float size);

    // Throws std::runtime_error naming the file when it cannot be written.
    void SavePng(const std::filesystem::path& file) const;
    const std::vector<std::uint8_t>& Rgba() const { return rgba_; }

  private:
    void Blend(int x, int y, platform::Color colour, float coverage);

    int width_, height_;
    std::vector<std::uint8_t> rgba_;  // top row first
};

}  // namespace tools
