/*
 * Greedy placing of labels: a call to Place tries eight positions at each of five growing gaps and
 * keeps the first that lies inside the picture and overlaps no box taken so far. Taken boxes are
 * never given back, so the result depends on the order of the calls, and whatever must stay
 * uncovered has to be reserved before the first label is placed.
 */
#include "LabelPlacer.h"

#include <algorithm>
#include <array>

namespace tools {

using platform::Vec2;

LabelPlacer::LabelPlacer(int width, int height)
    : width_(static_cast<float>(width)), height_(static_cast<float>(height)) {}

Box LabelPlacer::Place(Box around, Vec2 size) {
    const Vec2 mid = (around.min + around.max) * 0.5f;
    // The fallback is the right side at gap 3. It is not tested by Fits, so it may reach past the
    // picture's edge.
    Box chosen{{around.max.x + 3, mid.y - size.y / 2}, {around.max.x + 3 + size.x, mid.y + size.y / 2}};
    for (float gap : {3.0f, 10.0f, 20.0f, 32.0f, 48.0f}) {
        const float right = around.max.x + gap, left = around.min.x - gap - size.x;
        const float above = around.min.y - gap - size.y, below = around.max.y + gap;
        // Right and left first, where a label reads as the mark's own; then above, below, the corners.
        const std::array<Vec2, 8> corners{Vec2(right, mid.y - size.y / 2),
                                          Vec2(left, mid.y - size.y / 2),
                                          Vec2(mid.x - size.x / 2, above),
                                          Vec2(mid.x - size.x / 2, below),
                                          Vec2(right, above),
                                          Vec2(right, below),
                                          Vec2(left, above),
                                          Vec2(left, below)};
        const auto free = std::find_if(corners.begin(), corners.end(), [&](Vec2 corner) {
            return Fits({corner, corner + size});
        });
        if (free != corners.end()) {
            chosen = {*free, *free + size};
            break;
        }
    }
    taken_.push_back(chosen);
    return chosen;
}

bool LabelPlacer::Fits(const Box& box) const {
    if (box.min.x < 0 || box.min.y < 0 || box.max.x > width_ || box.max.y > height_) return false;
    // Overlaps compares strictly, so boxes that only share an edge both fit.
    return std::none_of(taken_.begin(), taken_.end(), [&](const Box& t) { return t.Overlaps(box); });
}

}  // namespace tools
