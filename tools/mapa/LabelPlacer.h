#pragma once

// Where the labels of a map go: beside what each names, clear of every label and mark placed before
// it, trying the sides in turn and then further out (a label set off from its mark gets a leader
// line). A label with no free place left goes on the first side, over whatever is there: a crowded
// corner stays readable in part rather than unnamed.

#include <vector>

#include "platform/core/Math.h"

namespace tools {

// A rectangle of the picture, in pixels, y down.
struct Box {
    platform::Vec2 min, max;
    bool Overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

class LabelPlacer {
  public:
    LabelPlacer(int width, int height);
    // Keeps labels off `box` (a mark, a door, the title).
    void Reserve(Box box) { taken_.push_back(box); }
    // The place of a label of `size` beside `around`, what it names; taken from then on.
    Box Place(Box around, platform::Vec2 size);

  private:
    bool Fits(const Box& box) const;

    float width_, height_;
    std::vector<Box> taken_;
};

}  // namespace tools
