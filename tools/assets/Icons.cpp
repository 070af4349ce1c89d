// Interface pictures and item icons, drawn from signed distances so edges stay clean at any size.
// ui_* are white on clear, for the game to tint; icono_* are coloured, outlined and bevel-lit.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "Catalog.h"
#include "Image.h"

namespace assets {

namespace {

// Shapes below are laid out in absolute pixels for this size, with {64, 64} as the centre. A
// different value would crop the drawings or leave empty space round them, not scale them.
constexpr int kSize = 128;

// A point or a vector in pixels. y grows downwards, so a smaller y is higher in the picture.
struct P {
    float x, y;
};
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
float Len(P a) {
    return std::hypot(a.x, a.y);
}
float Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}

using Sdf = std::function<float(P)>;

float Circle(P p, P c, float r) {
    return Len(p - c) - r;
}
// `half` is the outer half size, rounding included: the box is shrunk by `round` and the final
// subtraction grows it back with curved corners. The first term is the distance outside, the
// second the negative depth inside.
float Box(P p, P c, P half, float round = 0) {
    const float dx = std::fabs(p.x - c.x) - half.x + round, dy = std::fabs(p.y - c.y) - half.y + round;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - round;
}
// Projects p on the line from a to b and clamps to the ends, which gives a capsule with round caps
// reaching `r` past each end. a and b must differ, or the division is by zero.
float Segment(P p, P a, P b, float r) {
    const P pa = p - a, ba = b - a;
    const float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return Len({pa.x - ba.x * h, pa.y - ba.y * h}) - r;
}
// `width` is half the band's thickness: r 56 with width 3.5 covers radii 52.5 to 59.5.
float Ring(P p, P c, float r, float width) {
    return std::fabs(Len(p - c) - r) - width;
}
// Takes the nearest of the three edges for the distance and the cross products for the sign. The
// corners must be distinct, since a zero-length edge would divide by zero.
float Triangle(P p, P a, P b, P c) {
    const P e0 = b - a, e1 = c - b, e2 = a - c;
    const P v0 = p - a, v1 = p - b, v2 = p - c;
    auto push = [](P v, P e) {
        const float h = std::clamp(Dot(v, e) / Dot(e, e), 0.0f, 1.0f);
        return P{v.x - e.x * h, v.y - e.y * h};
    };
    const P pq0 = push(v0, e0), pq1 = push(v1, e1), pq2 = push(v2, e2);
    // The winding of the corners, so that they may be given clockwise or anticlockwise and the
    // inside still comes out negative.
    const float s = (e0.x * e2.y - e0.y * e2.x) > 0 ? 1.0f : -1.0f;
    const float d = std::min({Dot(pq0, pq0), Dot(pq1, pq1), Dot(pq2, pq2)});
    // Positive only when p is on the inner side of all three edges, hence the smallest of the
    // three.
    const float side = std::min(
        {s * (v0.x * e0.y - v0.y * e0.x), s * (v1.x * e1.y - v1.y * e1.x), s * (v2.x * e2.y - v2.y * e2.x)});
    return side > 0 ? -std::sqrt(d) : std::sqrt(d);
}
// Turns the point about `c`, so a shape drawn upright is shown at `degrees`.
P Turn(P p, P c, float degrees) {
    // The sample point is turned the opposite way, which makes the shape appear turned by
    // +degrees. With y down, positive is clockwise: at -45 a shape pointing right points to the
    // upper right.
    const float a = -degrees * 3.14159265f / 180.0f;
    const P d = p - c;
    return {c.x + d.x * std::cos(a) - d.y * std::sin(a), c.y + d.x * std::sin(a) + d.y * std::cos(a)};
}

// Turns a distance in pixels into an edge one pixel wide: -0.5 or less gives 1, 0 gives 0.5, and
// 0.5 or more gives 0. Shapes must therefore return distances close to true pixels near their
// edges, or the edge turns harder or softer.
float Coverage(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// White picture: the shape's coverage is the alpha; `dim` parts are half see-through.
Image White(const Sdf& shape, const Sdf& dim = nullptr) {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples at the pixel's centre, so a shape centred on 64 comes out symmetric between
            // columns 63 and 64.
            const P p{x + 0.5f, y + 0.5f};
            float a = Coverage(shape(p));
            // The larger alpha wins instead of the sum, so a dim part lying under the solid shape
            // doesn't change it. On its own a dim part reaches 0.35.
            if (dim) a = std::max(a, 0.35f * Coverage(dim(p)));
            // Clear pixels stay white too, so filtering the texture doesn't pull a dark fringe
            // into the edges.
            img.At(x, y) = {1, 1, 1, a};
        }
    return img;
}

// One painted part of an icon. Order in the list matters: later layers cover earlier ones. The
// colour's alpha is the strength of the paint, not the transparency of the finished icon.
struct Layer {
    Sdf shape;
    Rgba colour;
};

// Coloured icon: a dark outline round everything, then each layer bevelled against a light from the
// top left, in three flat steps like a hand-pixelled sprite.
Image Coloured(const std::vector<Layer>& layers) {
    Image img(kSize, kSize);
    const Rgba outline = Hex(0x0b0908);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const P p{x + 0.5f, y + 0.5f};
            // The smallest distance is the union of all layers, so the outline follows the whole
            // silhouette and not each part. With no layers the huge start value leaves the picture
            // clear.
            float all = 1e9f;
            for (const Layer& l : layers)
                all = std::min(all, l.shape(p));
            Rgba c = outline;
            // Moves the edge 3 pixels outwards: at 3 pixels from the nearest layer the outline is
            // at half alpha. Under the layers themselves it is already opaque.
            c.a = Coverage(all - 3.0f);
            for (const Layer& l : layers) {
                const float d = l.shape(p);
                const float cover = Coverage(d);
                if (cover <= 0) continue;
                float k = 1.0f;
                // Only the outer 5 pixels of a layer are bevelled; deeper in it keeps its flat
                // colour. Parts less than 5 pixels from edge to middle are shaded right through.
                if (d > -5.0f) {
                    // Differences between neighbouring samples give the direction in which the
                    // distance grows, which is outwards from the nearest edge.
                    const float gx = l.shape({p.x + 1, p.y}) - l.shape({p.x - 1, p.y});
                    const float gy = l.shape({p.x, p.y + 1}) - l.shape({p.x, p.y - 1});
                    // The cosine between that outward direction and the light at the top left. A
                    // top edge has gx 0 and gy -2, so lit is about 0.71 and k is 1.3; a bottom
                    // edge gives -0.71 and 0.65; an edge facing top right gives 0 and stays at 1.
                    // The tiny addend avoids dividing by zero where the slope vanishes.
                    const float lit = -(gx + gy) / (std::hypot(gx, gy) + 1e-6f) * 0.7071f;
                    k = lit > 0.35f ? 1.3f : (lit < -0.35f ? 0.65f : 1.0f);
                }
                Rgba fill = Shade(l.colour, k);
                fill.a = 1.0f;
                // A colour alpha below 1 lets the layers beneath, or the dark outline colour, show
                // through. The pixel itself stays opaque, so the game's background doesn't.
                c = Mix(c, fill, cover * l.colour.a);
                c.a = std::max(c.a, cover);
            }
            img.At(x, y) = c;
        }
    return img;
}

// ------------------------------------------------------------------ interface

Image Hand() {
    // In the shapes below, min joins two parts, max keeps their overlap, and max with a negated
    // part cuts it away. A cut affects only what has been joined before it, so the finger gaps
    // come last.
    return White([](P p) {
        float d = Box(p, {66, 82}, {23, 22}, 11);
        // Fingertips are 13 apart with a radius of 6.5, so neighbours just touch: 47 + 6.5 = 60 -
        // 6.5 = 53.5. The gaps are cut on those contact lines.
        const float tips[4][2] = {{47, 34}, {60, 24}, {73, 26}, {86, 38}};
        for (const auto& t : tips)
            d = std::min(d, Segment(p, {t[0], 78}, {t[0], t[1]}, 6.5f));
        d = std::min(d, Segment(p, {48, 88}, {26, 64}, 7.0f));
        // A little gap between the fingers keeps them readable when small.
        for (float gx : {53.5f, 66.5f, 79.5f})
            d = std::max(d, -Box(p, {gx, 40}, {0.8f, 22}));
        return d;
    });
}

Image Backpack() {
    return White([](P p) {
        float body = Box(p, {64, 74}, {32, 40}, 15);
        // Keeps the part of the ring above y 32, which leaves an arch.
        const float handle = std::max(Ring(p, {64, 32}, 11, 3.5f), p.y - 32);
        const float pocket = std::fabs(Box(p, {64, 92}, {21, 15}, 6)) - 2.2f;
        const float flap = std::fabs(p.y - 60) - 1.8f;
        // Pocket line and flap line are carved out of the body as clear grooves. The flap's box is
        // 30 to each side against the body's 32, so 2 pixels of body remain at both ends and the
        // groove doesn't cut it in two.
        body = std::max(body, -std::min(pocket, std::max(flap, Box(p, {64, 60}, {30, 3}))));
        return std::min(body, handle);
    });
}

Image Flashlight() {
    const P c{64, 64};
    // Drawn lying flat and pointing right, then turned to aim at the upper right. The beam uses
    // the same turn and must keep it to stay in line with the head.
    auto body = [c](P q) {
        const P p = Turn(q, c, -45);
        float d = Box(p, {44, 64}, {28, 11}, 4);
        d = std::min(d, Box(p, {80, 64}, {9, 16}, 3));
        d = std::max(d, -Box(p, {52, 64}, {4, 5}, 2));  // the switch
        return d;
    };
    auto beam = [c](P q) {
        const P p = Turn(q, c, -45);
        // The two triangles together form a beam widening from 16 pixels at the lens to 56 at its
        // far end. They only decide whether a point is inside; the distance comes from the box.
        // Outside, 1.0 is beyond the 0.5 where Coverage reaches zero, so nothing is drawn.
        return Triangle(p, {89, 56}, {89, 72}, {128, 92}) < 0 ||
                       Triangle(p, {89, 56}, {128, 36}, {128, 92}) < 0
                   ? std::max(Box(p, {108, 64}, {19, 36}), -Box(p, {89, 64}, {1, 1}))
                   : 1.0f;
    };
    return White(body, beam);
}

Image Crouch() {
    // Limbs are capsules whose ends overlap, so the joined figure reads as one silhouette with
    // round joints.
    return White([](P p) {
        float d = Circle(p, {74, 30}, 11);
        d = std::min(d, Segment(p, {66, 48}, {50, 76}, 11));     // back, bent forward
        d = std::min(d, Segment(p, {50, 80}, {78, 84}, 10));     // thigh
        d = std::min(d, Segment(p, {78, 84}, {72, 110}, 8.5f));  // shin
        d = std::min(d, Segment(p, {72, 112}, {86, 112}, 5));    // foot
        d = std::min(d, Segment(p, {64, 54}, {86, 70}, 6.5f));   // arm to the knee
        d = std::min(d, Segment(p, {46, 84}, {40, 108}, 8));     // the other leg, behind
        d = std::min(d, Segment(p, {40, 110}, {52, 112}, 5));
        return d;
    });
}

// The crouched figure stood up: shown while crouched, press to rise.
Image StandUp() {
    return White([](P p) {
        float d = Circle(p, {64, 20}, 11);
        d = std::min(d, Segment(p, {64, 38}, {64, 70}, 11));     // back, straight
        d = std::min(d, Segment(p, {58, 74}, {54, 110}, 8.5f));  // legs
        d = std::min(d, Segment(p, {70, 74}, {74, 110}, 8.5f));
        d = std::min(d, Segment(p, {54, 112}, {44, 114}, 5));  // feet
        d = std::min(d, Segment(p, {74, 112}, {84, 114}, 5));
        d = std::min(d, Segment(p, {56, 42}, {46, 72}, 6.5f));  // arms down the sides
        d = std::min(d, Segment(p, {72, 42}, {82, 72}, 6.5f));
        // An arrow up beside the figure: this button rises.
        d = std::min(d, Triangle(p, {96, 44}, {124, 44}, {110, 24}));
        d = std::min(d, Box(p, {110, 58}, {4.5f, 14}));
        return d;
    });
}

Image Pause() {
    // Two bars 24 wide, at x 34 to 58 and 70 to 94, equally far from the centre.
    return White([](P p) { return std::min(Box(p, {46, 64}, {12, 36}, 4), Box(p, {82, 64}, {12, 36}, 4)); });
}

Image DropArrow() {
    return White([](P p) {
        float d = Box(p, {64, 44}, {10, 24}, 2);
        // The head starts at y 64 while the shaft runs down to 68; the overlap prevents a seam
        // between them.
        d = std::min(d, Triangle(p, {32, 64}, {96, 64}, {64, 96}));
        d = std::min(d, Box(p, {64, 110}, {38, 5}, 3));
        return d;
    });
}

// Out from under the bed: an arrow sliding out, to the right, from under the bed's edge.
Image ExitArrow() {
    return White([](P p) {
        float d = Box(p, {64, 30}, {52, 7}, 3);               // the bed's edge
        d = std::min(d, Box(p, {22, 44}, {6, 20}, 2));        // and its leg
        d = std::min(d, Box(p, {56, 82}, {30, 11}, 2));       // the shaft, from under it
        d = std::min(d, Triangle(p, {82, 56}, {82, 108}, {114, 82}));
        return d;
    });
}

Image Button() {
    // Reaches from 4 to 124, leaving a 4 pixel margin on each side.
    return White([](P p) { return Box(p, {64, 64}, {60, 60}, 22); });
}

Image JoystickBase() {
    // A solid rim over a dim disc. The disc's edge at 58 lies under the rim, which covers 52.5 to
    // 59.5, so it never shows as a second edge.
    return White(
        [](P p) {
            return Ring(p, {64, 64}, 56, 3.5f);
        },
        [](P p) {
            return Circle(p, {64, 64}, 58);
        });
}

Image JoystickKnob() {
    // A disc with a clear groove 3 pixels wide cut into it at radius 30.
    return White([](P p) { return std::max(Circle(p, {64, 64}, 44), -Ring(p, {64, 64}, 30, 1.5f)); });
}

Image BatteryOutline() {
    return White([](P p) {
        const float outer = Box(p, {58, 64}, {46, 26}, 7);
        const float inner = Box(p, {58, 64}, {39, 19}, 3);
        // Outer less inner leaves a wall 7 pixels thick round a hollow; the terminal is joined
        // after the cut.
        return std::min(std::max(outer, -inner), Box(p, {111, 64}, {6, 11}, 2));
    });
}

// The flashlight's gauge: the battery's outline with `bars` of its four cells lit, the full end by the
// terminal. Empty, a thin slash across the hollow says so at a glance.
Image BatteryGauge(int bars) {
    // Expects 0 to 4 bars: a fifth cell would be centred at x 12, on the battery's left wall.
    return White([bars](P p) {
        const float outer = Box(p, {58, 64}, {46, 26}, 7);
        const float inner = Box(p, {58, 64}, {39, 19}, 3);
        float d = std::min(std::max(outer, -inner), Box(p, {111, 64}, {6, 11}, 2));
        for (int i = 0; i < bars; ++i)
            d = std::min(d, Box(p, {88.0f - 19.0f * static_cast<float>(i), 64}, {7, 14}, 1.5f));
        // The max with `inner` clips the slash to the hollow, so its ends don't run into the wall.
        if (bars == 0) d = std::min(d, std::max(Segment(p, {30, 84}, {86, 44}, 3), inner));
        return d;
    });
}
// The number in these five names counts cells gone, not cells left: 0 is the full battery and 4
// the empty one. They exist as separate functions because AddIcon takes a plain function without
// arguments, which cannot carry a bar count.
Image BatteryGauge0() {
    return BatteryGauge(4);
}
Image BatteryGauge1() {
    return BatteryGauge(3);
}
Image BatteryGauge2() {
    return BatteryGauge(2);
}
Image BatteryGauge3() {
    return BatteryGauge(1);
}
Image BatteryGauge4() {
    return BatteryGauge(0);
}

// ------------------------------------------------------------------ items

Image Key() {
    const P c{64, 64};
    // Each icon built with `at` is laid out upright or flat and tilted as a whole, so coordinates
    // inside its layers are those before the turn.
    auto at = [c](P q) { return Turn(q, c, -35); };
    return Coloured({
        {[at](P q) {
             const P p = at(q);
             float d = Ring(p, {36, 64}, 15, 6);
             // The shaft begins at x 48, inside the bow's band but clear of its hole, which ends
             // at 45.
             d = std::min(d, Box(p, {74, 64}, {26, 5}, 2));
             d = std::min(d, Box(p, {92, 76}, {4, 10}, 1));
             d = std::min(d, Box(p, {104, 74}, {4, 8}, 1));
             return d;
         },
         Hex(0xb58a36)},
    });
}

Image BatteryItem() {
    const P c{64, 64};
    auto at = [c](P q) { return Turn(q, c, 25); };
    // The body comes first, then the coloured band over its upper end, the terminal, and the plus
    // sign made of two crossed bars.
    return Coloured({
        {[at](P q) {
             return Box(at(q), {64, 70}, {19, 38}, 5);
         },
         Hex(0x2f3a32)},
        {[at](P q) {
             return Box(at(q), {64, 40}, {19, 9}, 4);
         },
         Hex(0xc2772c)},
        {[at](P q) {
             return Box(at(q), {64, 26}, {7, 5}, 2);
         },
         Hex(0x9a9a96)},
        {[at](P q) {
             const P p = at(q);
             return std::min(Box(p, {64, 80}, {9, 2.5f}), Box(p, {64, 80}, {2.5f, 9}));
         },
         Hex(0xd8d2b8)},
    });
}

Image Fuse() {
    const P c{64, 64};
    auto at = [c](P q) { return Turn(q, c, -30); };
    return Coloured({
        {[at](P q) {
             return Box(at(q), {64, 64}, {30, 14}, 6);
         },
         Hex(0x8aa6ad, 0.8f)},
        {[at](P q) {
             return Segment(at(q), {38, 64}, {90, 64}, 1.5f);
         },
         Hex(0x3a3026)},
        {[at](P q) {
             // The caps come last to hide the ends of both glass and wire: this one covers x 21 to
             // 39, while the glass starts at 34 and the wire at 36.5.
             return Box(at(q), {30, 64}, {9, 16}, 3);
         },
         Hex(0xa4a4a0)},
        {[at](P q) {
             return Box(at(q), {98, 64}, {9, 16}, 3);
         },
         Hex(0xa4a4a0)},
    });
}

Image Card() {
    const P c{64, 64};
    auto at = [c](P q) { return Turn(q, c, -12); };
    return Coloured({
        {[at](P q) {
             return Box(at(q), {64, 64}, {48, 31}, 6);
         },
         Hex(0xc9c6ba)},
        {[at](P q) {
             // As wide as the card, so the stripe runs from edge to edge. It starts at y 40, just
             // below the card's rounded corners, which end at 39, so it doesn't stick out past
             // them.
             return Box(at(q), {64, 46}, {48, 6});
         },
         Hex(0x24262a)},
        {[at](P q) {
             return Box(at(q), {36, 74}, {10, 8}, 2);
         },
         Hex(0xc59b3c)},
        {[at](P q) {
             return Box(at(q), {82, 76}, {20, 3});
         },
         Hex(0x6b6d70)},
        {[at](P q) {
             return Box(at(q), {76, 86}, {14, 2.5f});
         },
         Hex(0x6b6d70)},
    });
}

Image Crowbar() {
    return Coloured({
        {[](P p) {
             float d = Segment(p, {40, 100}, {88, 36}, 6.5f);
             // The hooked end: a ring with its lower left quarter cut away.
             d = std::min(d, std::max(Ring(p, {98, 36}, 11, 6), -Box(p, {49, 82}, {49, 46})));
             d = std::min(d, Segment(p, {40, 100}, {28, 106}, 5.5f));  // the claw
             return d;
         },
         Hex(0x9c2219)},
        {[](P p) {
             // A dark band across the claw, clipped to a capsule slightly thicker than the claw so
             // that it covers its full width.
             return std::max(Box(p, {32, 104}, {2, 8}), Segment(p, {40, 100}, {26, 107}, 6));
         },
         Hex(0x2a0c08)},
    });
}

// A red fire axe on its side: a wooden handle, the head at the top with its bright steel edge.
Image Axe() {
    const P c{64, 64};
    auto at = [c](P q) { return Turn(q, c, 35); };
    // The blade flares out to the left of the handle to an edge curved about the handle.
    auto blade = [](P p) {
        const float d =
            std::min(Triangle(p, {70, 28}, {70, 44}, {30, 16}), Triangle(p, {70, 44}, {30, 54}, {30, 16}));
        // The two triangles share a diagonal and make one four-sided blade; the circle then trims
        // its outer corners.
        return std::max(d, Circle(p, {80, 35}, 52));
    };
    return Coloured({
        {[at](P q) {
             return Segment(at(q), {64, 116}, {64, 24}, 5.5f);
         },
         Hex(0x8a6a48)},
        {[at](P q) {
             return Segment(at(q), {64, 116}, {64, 100}, 6.5f);  // the grip
         },
         Hex(0x2a1c14)},
        {[at, blade](P q) {
             const P p = at(q);
             return std::min(blade(p), Box(p, {72, 36}, {10, 11}, 2));  // with the eye and the poll
         },
         Hex(0x9c2219)},
        {[at, blade](P q) {
             const P p = at(q);
             // The steel is the part of the blade more than 44 from {80, 35}. At y 35 that is x 30
             // to 36, a strip 6 pixels wide. It must follow the red layer, which covers the whole
             // blade.
             return std::max(blade(p), -Circle(p, {80, 35}, 44));
         },
         Hex(0xb8bcc0)},
    });
}

// The pool's red valve wheel seen face on: a rim, three spokes and a hub.
Image Valve() {
    return Coloured({
        {[](P p) {
             float d = Ring(p, {64, 64}, 40, 7);
             // Each bar runs through the centre from rim to rim, so three turns give six arms 60
             // degrees apart; 180 would repeat the first.
             for (float a : {0.0f, 60.0f, 120.0f}) {
                 const P q = Turn(p, {64, 64}, a);
                 d = std::min(d, Box(q, {64, 64}, {40, 4.5f}));
             }
             return d;
         },
         Hex(0xb02418)},
        {[](P p) {
             return Circle(p, {64, 64}, 13);
         },
         Hex(0x464b50)},
        {[](P p) {
             return Circle(p, {64, 64}, 5);
         },
         Hex(0x8a9096)},
    });
}

Image Book() {
    return Coloured({
        {[](P p) {
             // The pages lie beneath the cover and are shifted right: they reach x 104 and the
             // cover 98, which leaves 6 pixels showing.
             return Box(p, {70, 66}, {34, 42}, 3);
         },
         Hex(0xcdc4a4)},
        {[](P p) {
             return Box(p, {62, 64}, {36, 44}, 4);
         },
         Hex(0x5b1f1a)},
        {[](P p) {
             return Box(p, {30, 64}, {5, 44}, 2);
         },
         Hex(0x3d1411)},
        {[](P p) {
             return std::min(Ring(p, {66, 56}, 12, 2.2f), Box(p, {66, 88}, {16, 2.5f}));
         },
         Hex(0xb89140)},
    });
}

Image Gear() {
    return Coloured({
        {[](P p) {
             const P d = p - P{64, 64};
             const float r = Len(d);
             const float a = std::atan2(d.y, d.x);
             // Nine teeth round the circle. Multiplying by 3 and clamping flattens the wave into
             // level tops and gaps with steep sides: at angle 0 the radius is 38 + 8 = 46, at 20
             // degrees it is 30. The factor 9 must stay a whole number, or the teeth would break
             // where atan2 jumps from pi to -pi.
             const float tooth = std::clamp(std::cos(a * 9.0f) * 3.0f, -1.0f, 1.0f);
             float g = r - (38.0f + 8.0f * tooth);
             g = std::max(g, -Circle(p, {64, 64}, 12));
             // On the sides of the teeth the radial difference overstates the real distance;
             // scaling it down softens those edges.
             return g * 0.8f;
         },
         Hex(0x8a8c8e)},
        {[](P p) {
             return std::max(Ring(p, {64, 64}, 24, 3), -Circle(p, {64, 64}, 12));
         },
         Hex(0x5d6062)},
    });
}

// Registers the path with a function that draws and encodes on demand; no picture is made here.
// `make` is a plain function pointer copied into the lambda, so the entry doesn't depend on
// anything local to this call.
void AddIcon(Catalog& out, const std::string& name, Image (*make)()) {
    out.push_back({"textures/" + name + ".png", [make] { return EncodePng(make()); }});
}

}  // namespace

// Appends every picture to the catalog, keeping what is already there. The name becomes the file
// name under textures/, so renaming one changes the path under which it is found.
void AddIcons(Catalog& out) {
    AddIcon(out, "ui_mano", Hand);
    AddIcon(out, "ui_mochila", Backpack);
    AddIcon(out, "ui_linterna", Flashlight);
    AddIcon(out, "ui_agachar", Crouch);
    AddIcon(out, "ui_levantarse", StandUp);
    AddIcon(out, "ui_pausa", Pause);
    AddIcon(out, "ui_soltar", DropArrow);
    AddIcon(out, "ui_salir", ExitArrow);
    AddIcon(out, "ui_boton", Button);
    AddIcon(out, "ui_joystick_base", JoystickBase);
    AddIcon(out, "ui_joystick_palanca", JoystickKnob);
    AddIcon(out, "ui_bateria", BatteryOutline);
    // The suffix rises as the battery drains: _0 is full with four bars, _4 is empty with the
    // slash.
    AddIcon(out, "ui_bateria_0", BatteryGauge0);
    AddIcon(out, "ui_bateria_1", BatteryGauge1);
    AddIcon(out, "ui_bateria_2", BatteryGauge2);
    AddIcon(out, "ui_bateria_3", BatteryGauge3);
    AddIcon(out, "ui_bateria_4", BatteryGauge4);
    AddIcon(out, "icono_llave", Key);
    AddIcon(out, "icono_pila", BatteryItem);
    AddIcon(out, "icono_fusible", Fuse);
    AddIcon(out, "icono_tarjeta", Card);
    AddIcon(out, "icono_palanca", Crowbar);
    AddIcon(out, "icono_hacha", Axe);
    AddIcon(out, "icono_valvula", Valve);
    AddIcon(out, "icono_libro", Book);
    AddIcon(out, "icono_engranaje", Gear);
}

}  // namespace assets
