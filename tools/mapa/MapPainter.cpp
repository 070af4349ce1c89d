/*
 * Paints a SceneMap into pictures: PaintStorey makes the map of one storey and PaintLegend the key
 * to its colours and symbols. A MapFrame turns world metres into pixels, and storeys painted with
 * the same frame line up. Later strokes cover earlier ones, so the order of the calls in
 * PaintStorey is the stacking of the map. Doors and marks are drawn at once and reserve their
 * boxes in a LabelPlacer, while their labels wait in a list until all of them are in place.
 */
#include "MapPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

#include "LabelPlacer.h"
#include "MapStyle.h"

namespace tools {

using platform::Color;
using platform::Vec2;
using platform::Vec3;
using namespace style;

namespace {

constexpr float kLabelSize = 11;  // pixels from line to line
constexpr float kTitleSize = 16;
constexpr float kSmallSize = 9;
constexpr float kLeaderFrom = 6;  // a label further than this from what it names points to it
constexpr int kHatch = 5;         // pixels between the diagonal lines of what is overhead

// Heights above a storey's floor that sort what stands on it: below the knee it is floor (a step, a
// rug), through the chest it stops a body, from a crouch's height to a standing head it is overhead.
constexpr float kKnee = 0.3f;
constexpr float kCrouch = 1.0f;
constexpr float kHead = 1.9f;
constexpr float kFloorTop = 0.6f;  // the highest floor top still drawn as floor rather than solid
constexpr float kSlab = 1.0f;      // a floor is a slab: a thicker thing rising from below (a tree) is not

// How one storey shows a footprint. It is worked out afresh for each storey, so a wall two storeys
// high can be Solid on both.
enum class Layer { None, Floor, Solid, Overhead };

// Heights are taken from the storey's floor, and the first test that holds decides. A table from 0
// to 0.8 is Solid; a shelf whose underside is at 1.2 is Overhead; a rug from 0 to 0.02 is Floor; a
// lamp whose underside is at 2.1 is None, as a standing head clears it. A step up to 0.3 is still
// Floor, one up to 0.31 is Solid.
Layer LayerOf(const Footprint& f, const Storey& s) {
    if (f.top < s.low || f.bottom >= s.high) return Layer::None;
    const float bottom = f.bottom - s.floor, top = f.top - s.floor;
    if (bottom < kCrouch && top > kKnee) return Layer::Solid;
    if (bottom >= kCrouch && bottom < kHead) return Layer::Overhead;
    // The thickness counts only for shapes that start below the storey: a slab from -0.2 to 0 is
    // floor, while a trunk from -3 to 0.1 is 3.1 thick and is left out.
    if (s.Holds(f.top) && top < kFloorTop && (f.bottom >= s.low || f.top - f.bottom <= kSlab))
        return Layer::Floor;
    return Layer::None;
}

std::vector<Vec2> Pixels(const MapFrame& frame, const std::vector<Vec2>& ground) {
    std::vector<Vec2> out;
    for (Vec2 p : ground)
        out.push_back(frame.ToPixel(p));
    return out;
}

// The symbol is centred on c, and r is about half its size. Where there is a wider backing shape
// it is drawn first, so that the colour stands out from whatever lies beneath.
void DrawSymbol(Canvas& canvas, Symbol symbol, Vec2 c, float r, Color colour) {
    const Color white = Hex(0xffffff);
    switch (symbol) {
        case Symbol::Disc:
            canvas.Disc(c, r + 1, white);
            canvas.Disc(c, r, colour);
            break;
        case Symbol::Ring:
            canvas.Disc(c, r + 1, white);
            canvas.Ring(c, r - 1, 2, colour);
            break;
        case Symbol::Square:
            canvas.FillRect(c - Vec2(r + 1, r + 1), c + Vec2(r + 1, r + 1), white);
            canvas.FillRect(c - Vec2(r, r), c + Vec2(r, r), colour);
            break;
        case Symbol::Diamond: {
            const Vec2 outer[] = {c + Vec2(0, -r - 1.5f), c + Vec2(r + 1.5f, 0), c + Vec2(0, r + 1.5f),
                                  c + Vec2(-r - 1.5f, 0)};
            const Vec2 inner[] = {c + Vec2(0, -r), c + Vec2(r, 0), c + Vec2(0, r), c + Vec2(-r, 0)};
            canvas.FillPolygon(outer, Hex(0x000000, 0.7f));
            canvas.FillPolygon(inner, colour);
            break;
        }
        case Symbol::Triangle: {
            // Pixel y runs down, so the corner at minus r is the tip at the top.
            const Vec2 outer[] = {c + Vec2(0, -r - 2), c + Vec2(r + 2, r + 1), c + Vec2(-r - 2, r + 1)};
            const Vec2 inner[] = {c + Vec2(0, -r), c + Vec2(r, r * 0.75f), c + Vec2(-r, r * 0.75f)};
            canvas.FillPolygon(outer, white);
            canvas.FillPolygon(inner, colour);
            break;
        }
        case Symbol::Cross:
            canvas.Line(c + Vec2(-r, -r), c + Vec2(r, r), 2.5f, colour);
            canvas.Line(c + Vec2(-r, r), c + Vec2(r, -r), 2.5f, colour);
            break;
        case Symbol::Battery: {
            const Vec2 body[] = {c + Vec2(-r, -r * 0.55f), c + Vec2(r, -r * 0.55f), c + Vec2(r, r * 0.55f),
                                 c + Vec2(-r, r * 0.55f)};
            canvas.FillPolygon(body, colour);
            canvas.Outline(body, 1, Hex(0x0b4f5e));
            canvas.FillRect(c + Vec2(r, -r * 0.25f), c + Vec2(r + 2, r * 0.25f), Hex(0x0b4f5e));
            break;
        }
        case Symbol::WideBox:
        case Symbol::TallBox: {
            // One shape with its sides swapped: for r = 5 the box is 10 by 6 or 6 by 10. The
            // corners below go round in order, so that the outline does not cross itself.
            const Vec2 half = symbol == Symbol::WideBox ? Vec2(r, r * 0.6f) : Vec2(r * 0.6f, r);
            const Vec2 box[] = {c - half, c + Vec2(half.x, -half.y), c + half, c + Vec2(-half.x, half.y)};
            canvas.FillPolygon(box, Hex(0xffffff, 0.85f));
            canvas.Outline(box, 2, colour);
            canvas.Disc(c, 1.5f, colour);
            break;
        }
        case Symbol::Glow:
            // The faint halo reaches four times the radius, well past the size the style gives.
            canvas.Disc(c, r * 4, Color(colour.r, colour.g, colour.b, 0.22f));
            canvas.Disc(c, r, colour);
            canvas.Ring(c, r, 1, Hex(0x7a5c00));
            break;
    }
}

// The order marks are drawn in: what matters most on top.
int DrawOrder(MarkKind kind) {
    // A kind's place in this list is its rank. DrawMarks also walks the ranks backwards to hand
    // out label places, so moving a kind changes both what covers it and how good a place its
    // label gets. A kind not listed would rank after the rest and be drawn on top.
    static constexpr std::array<MarkKind, kMarkKinds> kOrder{
        MarkKind::Light,        MarkKind::SpawnPoint, MarkKind::NoiseTrap,      MarkKind::HidingBed,
        MarkKind::HidingLocker, MarkKind::Battery,    MarkKind::ThingOnTheSpot, MarkKind::Mechanism,
        MarkKind::Item,         MarkKind::Bed,        MarkKind::MonsterRestart, MarkKind::DoorWaypoint,
        MarkKind::Waypoint};
    return static_cast<int>(std::find(kOrder.begin(), kOrder.end(), kind) - kOrder.begin());
}

// Spawn points take the colour of their pool, and one in no pool passes -1 to PoolColour.
Color ColourOf(const Mark& mark) {
    return mark.kind == MarkKind::SpawnPoint ? PoolColour(mark.pool) : StyleOf(mark.kind).colour;
}

// Places, backs and writes one label. The box it gets is taken at once, so labels drawn earlier
// have the better choice.
void DrawLabel(Canvas& canvas, LabelPlacer& placer, Box around, const std::string& text, Color ink) {
    // Two pixels of backing on either side of the text, matched by the shift of 2 where it is
    // written.
    const Vec2 size = Canvas::MeasureText(text, kLabelSize) + Vec2(4, 1);
    const Box box = placer.Place(around, size);
    const Vec2 mark = (around.min + around.max) * 0.5f;
    // The point of the label's box closest to the mark's centre, where the leader line ends.
    const Vec2 nearest(std::clamp(mark.x, box.min.x, box.max.x), std::clamp(mark.y, box.min.y, box.max.y));
    // With the mark's box widened by 6 pixels, a label at the placer's first gap of 3 still
    // overlaps it and needs no line; from the next gap, 10, it is clear of it and gets one.
    if (!box.Overlaps(
            {around.min - Vec2(kLeaderFrom, kLeaderFrom), around.max + Vec2(kLeaderFrom, kLeaderFrom)}))
        canvas.Line(mark, nearest, 1, Color(ink.r, ink.g, ink.b, 0.6f));
    canvas.FillRect(box.min, box.max, kLabelBack);
    canvas.Text(text, box.min + Vec2(2, 0), kLabelSize, ink);
}

Box Around(Vec2 centre, float radius) {
    return {centre - Vec2(radius, radius), centre + Vec2(radius, radius)};
}

// Needs at least one point, as it starts from the first. DrawDoors calls it only for outlines of
// three or more.
Box Bounds(const std::vector<Vec2>& points) {
    Box box{points.front(), points.front()};
    for (Vec2 p : points)
        box = {{std::min(box.min.x, p.x), std::min(box.min.y, p.y)},
               {std::max(box.max.x, p.x), std::max(box.max.y, p.y)}};
    return box;
}

// The alpha is set to 1, so text and edges stay opaque whatever the colour's own alpha.
Color Darker(Color c) {
    return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1};
}

void DrawGrid(Canvas& canvas, const MapFrame& frame) {
    for (int x = static_cast<int>(frame.min.x); x <= frame.max.x; ++x) {
        const float px = frame.ToPixel(Vec2(static_cast<float>(x), 0)).x;
        // The remainder of a negative multiple of 5 is zero as well, so the heavier lines also
        // fall right at -5 and -10.
        canvas.Line({px, 0}, {px, static_cast<float>(canvas.Height())}, 1, x % 5 ? kGridMetre : kGridFive);
        // Numbers keep more than a metre away from the ends of the frame.
        if (x % 5 == 0 && x > frame.min.x + 1 && x < frame.max.x - 1)
            canvas.Text(std::to_string(x), {px + 2, canvas.Height() - kSmallSize - 3}, kSmallSize, kGridFive);
    }
    // The frame's y holds world z, so these lines run across the picture.
    for (int z = static_cast<int>(frame.min.y); z <= frame.max.y; ++z) {
        const float py = frame.ToPixel(Vec2(0, static_cast<float>(z))).y;
        canvas.Line({0, py}, {static_cast<float>(canvas.Width()), py}, 1, z % 5 ? kGridMetre : kGridFive);
        if (z % 5 == 0 && z > frame.min.y + 1 && z < frame.max.y - 1)
            canvas.Text(std::to_string(z), {3, py - kSmallSize - 1}, kSmallSize, kGridFive);
    }
}

// Whole metres alternating dark and light, long enough to read and short enough to fit the margin.
void DrawScaleBar(Canvas& canvas, const MapFrame& frame) {
    const float ppm = frame.pixelsPerMetre;
    // Five metres need at least 60 pixels, that is 12 pixels a metre. At 24 the bar is 5 m and 120
    // pixels long; at 4 it would be only 20 pixels, so it becomes 10 m and 40 pixels.
    const int metres = ppm * 5 >= 60 ? 5 : 10;
    // The bar stays at least 8 pixels clear of the bottom edge, even at a small scale where the
    // margin shrinks.
    const Vec2 origin(ppm * 0.5f + 4,
                      canvas.Height() - std::max(8.0f, ppm * MapFrame::kMarginMetres * 0.3f) - 5);
    for (int m = 0; m < metres; ++m)
        canvas.FillRect(origin + Vec2(m * ppm, 0), origin + Vec2((m + 1) * ppm, 5),
                        m % 2 ? Hex(0xffffff) : kInk);
    const Vec2 end = origin + Vec2(metres * ppm, 5);
    const Vec2 corners[] = {origin, {end.x, origin.y}, end, {origin.x, end.y}};
    canvas.Outline(corners, 1, kInk);
    const float above = origin.y - kLabelSize - 1;
    canvas.Text("0", {origin.x - 3, above}, kLabelSize, kInk);
    canvas.Text(std::to_string(metres) + " m", {end.x - 6, above}, kLabelSize, kInk);
}

// The arrow can point straight up on any map, because ToPixel puts greater z higher in the
// picture.
void DrawNorth(Canvas& canvas, LabelPlacer& placer) {
    const Vec2 tip(canvas.Width() - 18.0f, 8);
    const Vec2 arrow[] = {tip, tip + Vec2(7, 18), tip + Vec2(0, 13), tip + Vec2(-7, 18)};
    canvas.FillPolygon(arrow, kInk);
    canvas.Text("N", tip + Vec2(-4, 20), kLabelSize, kInk);
    // Covers the letter too: from the top edge down to 8 + 22 + 11 = 41 pixels.
    placer.Reserve({tip - Vec2(10, 8), tip + Vec2(10, 22 + kLabelSize)});
}

// Tests whether there is a seed and not its value, so seed 0 is reported like any other.
std::string SeedLine(const MapTitle& title) {
    return title.seed ? "items where seed " + std::to_string(*title.seed) + " put them"
                      : "no seed: items not placed, spawn pools only";
}

// The scene, the storey and its floor's height, and what the seed did, in the top left corner.
void DrawHeading(Canvas& canvas, LabelPlacer& placer, const MapTitle& title, const Storey& storey) {
    char floor[32];
    std::snprintf(floor, sizeof floor, "%.2f", storey.floor);
    const std::string heading =
        title.scene + " - storey " + std::to_string(storey.number) + " (floor at " + floor + " m)";
    // A small map's heading steps down a size rather than run under the north arrow.
    const float size =
        Canvas::MeasureText(heading, kTitleSize).x + 40 < canvas.Width() ? kTitleSize : kLabelSize;
    const float headingWidth = canvas.Text(heading, {6, 4}, size, kInk).x;
    const float seedWidth = canvas.Text(SeedLine(title), {6, 6 + size}, kLabelSize, kInk).x;
    // Spans both lines from the corner of the picture, as wide as the longer one. With the large
    // title it is 8 + 16 + 11 = 35 pixels high.
    placer.Reserve({{0, 0}, {6 + std::max(headingWidth, seedWidth), 8 + size + kLabelSize}});
}

// The triangles are gathered in one mask and painted together, so the edge is drawn from the mask
// as a whole and not round each triangle.
void DrawWalkable(Canvas& canvas, const MapFrame& frame, const SceneMap& map, const Storey& storey) {
    CoverageMask mask(canvas.Width(), canvas.Height());
    // Three entries make a triangle, and an incomplete group at the end is ignored.
    for (std::size_t i = 0; i + 2 < map.walkable.size(); i += 3) {
        const Vec3 a = map.walkable[i], b = map.walkable[i + 1], c = map.walkable[i + 2];
        // The mean height picks the storey, so a ramp between two storeys is shared out triangle
        // by triangle.
        if (!storey.Holds((a.y + b.y + c.y) / 3)) continue;
        const Vec2 corners[] = {frame.ToPixel(a), frame.ToPixel(b), frame.ToPixel(c)};
        mask.Fill(corners);
    }
    canvas.Paint(mask, kWalkable);
    canvas.PaintEdge(mask, kWalkableEdge);
}

void DrawShapes(Canvas& canvas, const MapFrame& frame, const SceneMap& map, const Storey& storey, Layer layer,
                Color colour, int hatch = 0) {
    // One mask for the whole layer: shapes that overlap, such as walls meeting at a corner, are
    // painted in a single coat.
    CoverageMask mask(canvas.Width(), canvas.Height());
    for (const Footprint& f : map.solids)
        if (LayerOf(f, storey) == layer) mask.Fill(Pixels(frame, f.outline));
    canvas.Paint(mask, colour, hatch);
}

// A label waiting for every mark to be drawn and reserved, so that none is drawn over.
struct PendingLabel {
    Box around;
    std::string text;
    Color ink;
};

// Doors are drawn before marks and queue their labels first, so a lock's name gets its place ahead
// of the marks' labels.
void DrawDoors(Canvas& canvas, LabelPlacer& placer, const MapFrame& frame, const SceneMap& map,
               const Storey& storey, std::vector<PendingLabel>& labels) {
    for (const DoorMark& door : map.doors) {
        if (!storey.Holds(door.position.y)) continue;
        // The way out keeps its own colour even when locked; its locks then show only in the
        // label.
        const Color colour = door.exit ? kExit : door.locks.empty() ? kDoor : kLockedDoor;
        // The same radius as the disc drawn when there is no leaf; a leaf replaces this box below.
        Box drawn = Around(frame.ToPixel(door.position), 5);
        if (door.leaf.outline.size() >= 3) {
            // A leaf is a few centimetres thick: a stroke round it keeps it visible at any scale.
            const std::vector<Vec2> leaf = Pixels(frame, door.leaf.outline);
            const float stroke = door.exit ? 6.0f : 4.0f;
            canvas.FillPolygon(leaf, colour);
            canvas.Outline(leaf, stroke, colour);
            drawn = Bounds(leaf);
            // Takes in the part of the stroke outside the leaf: 2 pixels on each side for a stroke
            // of 4, 3 for the exit's 6.
            drawn = {drawn.min - Vec2(stroke, stroke) * 0.5f, drawn.max + Vec2(stroke, stroke) * 0.5f};
        } else {
            canvas.Disc(frame.ToPixel(door.position), 5, colour);
        }
        placer.Reserve(drawn);
        if (door.exit)
            labels.push_back({drawn, door.locks.empty() ? "SALIDA" : "SALIDA: " + door.locks, Darker(kExit)});
        else if (!door.locks.empty())
            labels.push_back({drawn, door.locks, Darker(kLockedDoor)});
    }
}

void DrawMarks(Canvas& canvas, LabelPlacer& placer, const MapFrame& frame, const SceneMap& map,
               const Storey& storey, std::vector<PendingLabel>& labels) {
    std::vector<const Mark*> marks;
    for (const Mark& m : map.marks)
        if (storey.Holds(m.position.y)) marks.push_back(&m);
    // A stable sort keeps marks of the same kind in the order they were gathered, so where two
    // waypoints meet the later number is on top.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark* a, const Mark* b) { return DrawOrder(a->kind) < DrawOrder(b->kind); });
    for (const Mark* m : marks) {
        const MarkStyle& s = StyleOf(m->kind);
        const Vec2 at = frame.ToPixel(m->position);
        DrawSymbol(canvas, s.symbol, at, s.radius, ColourOf(*m));
        // Lights and spawn points reserve nothing, so labels may cover them and the places near
        // them stay usable.
        if (m->kind != MarkKind::Light && m->kind != MarkKind::SpawnPoint)
            placer.Reserve(Around(at, s.radius));
        // Waypoint numbers are written on the symbol itself, which is why the loop below passes
        // over these two kinds.
        const bool numbered = m->kind == MarkKind::Waypoint || m->kind == MarkKind::DoorWaypoint;
        if (numbered) {
            const Vec2 size = Canvas::MeasureText(m->label, kSmallSize);
            canvas.Text(m->label, at - size * 0.5f, kSmallSize,
                        m->kind == MarkKind::Waypoint ? Hex(0xffffff) : s.colour);
        }
    }
    // The most important first, so that they get the best places.
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        const Mark& m = **it;
        if (m.label.empty() || m.kind == MarkKind::Waypoint || m.kind == MarkKind::DoorWaypoint) continue;
        labels.push_back({Around(frame.ToPixel(m.position), StyleOf(m.kind).radius), m.label,
                          Darker(StyleOf(m.kind).colour)});
    }
}

}  // namespace

// Rounds outwards to whole metres before adding the margin, for negative values too: a map from
// -3.4 to 7.2 becomes -4 to 8.
MapFrame MapFrame::Of(const SceneMap& map, float pixelsPerMetre) {
    MapFrame frame;
    frame.min = {std::floor(map.min.x) - kMarginMetres, std::floor(map.min.y) - kMarginMetres};
    frame.max = {std::ceil(map.max.x) + kMarginMetres, std::ceil(map.max.y) + kMarginMetres};
    frame.pixelsPerMetre = pixelsPerMetre;
    return frame;
}

int MapFrame::Width() const {
    // Rounded, because a product that comes out just under a whole number would lose a pixel if it
    // were cut off.
    return static_cast<int>(std::lround((max.x - min.x) * pixelsPerMetre));
}

int MapFrame::Height() const {
    return static_cast<int>(std::lround((max.y - min.y) * pixelsPerMetre));
}

Vec2 MapFrame::ToPixel(Vec2 ground) const {
    // Turns the vertical axis over, since pixel y grows downwards. With min.x = -4, max.y = 10 and
    // 24 pixels a metre, the ground point (-3, 9) lands on (24, 24).
    return {(ground.x - min.x) * pixelsPerMetre, (max.y - ground.y) * pixelsPerMetre};
}

Vec2 MapFrame::ToPixel(Vec3 world) const {
    // The height is dropped, so callers must pick what belongs to the storey before converting.
    return ToPixel(Vec2(world.x, world.z));
}

Canvas PaintStorey(const SceneMap& map, const Storey& storey, const Storey* below, const MapFrame& frame,
                   const MapTitle& title) {
    Canvas canvas(frame.Width(), frame.Height(), kPaper);
    DrawGrid(canvas, frame);
    // Painted first of the shapes, so this storey's own floors and walls cover it. A null `below`
    // means there is no lower storey to show.
    if (below) DrawShapes(canvas, frame, map, *below, Layer::Solid, kBelow);
    DrawShapes(canvas, frame, map, storey, Layer::Floor, kFloor);
    DrawShapes(canvas, frame, map, storey, Layer::Solid, kSolid);
    // Over the solids: a raised floor, a ramp or a landing shows as walkable on dark.
    DrawWalkable(canvas, frame, map, storey);
    DrawShapes(canvas, frame, map, storey, Layer::Overhead, kOverhead, kHatch);
    // A noise area belongs to the storey that holds its underside, however high it reaches.
    for (const Footprint& area : map.triggers)
        if (storey.Holds(area.bottom)) canvas.FillPolygon(Pixels(frame, area.outline), kNoiseArea);

    // From here on the order decides which space is taken: the heading and the arrow, then doors
    // and marks, and labels only in the last loop.
    LabelPlacer placer(canvas.Width(), canvas.Height());
    DrawHeading(canvas, placer, title, storey);
    DrawNorth(canvas, placer);
    DrawScaleBar(canvas, frame);
    std::vector<PendingLabel> labels;
    DrawDoors(canvas, placer, frame, map, storey, labels);
    DrawMarks(canvas, placer, frame, map, storey, labels);
    for (const PendingLabel& label : labels)
        DrawLabel(canvas, placer, label.around, label.text, label.ink);
    return canvas;
}

// The rows are collected before the canvas is made, because its size depends on their number and
// on the longest text.
Canvas PaintLegend(const SceneMap& map, const MapTitle& title) {
    struct Row {
        std::string text;
        // Draws the sample centred on the point it is given.
        std::function<void(Canvas&, Vec2)> swatch;
    };
    std::vector<Row> rows;
    auto area = [](Color fill, Color edge) {
        // Captures the colours by copy, since the function is kept in a row and runs after this
        // call has returned.
        return [=](Canvas& c, Vec2 at) {
            c.FillRect(at - Vec2(9, 6), at + Vec2(9, 6), fill);
            const Vec2 box[] = {at - Vec2(9, 6), at + Vec2(9, -6), at + Vec2(9, 6), at + Vec2(-9, 6)};
            c.Outline(box, 1, edge);
        };
    };
    rows.push_back({"walkable (the monster's navigation mesh)", area(kWalkable, kWalkableEdge)});
    rows.push_back({"floor", area(kFloor, kFloor)});
    rows.push_back({"wall, furniture: anything that stops a body", area(kSolid, kSolid)});
    rows.push_back(
        {"overhead: crouch to pass under", [](Canvas& c, Vec2 at) {
             // The hatching comes from Paint, which works on a mask, so this sample cannot use the
             // plain filled box of the others. Sharing kHatch with PaintStorey keeps the two
             // patterns alike.
             CoverageMask mask(c.Width(), c.Height());
             const Vec2 box[] = {at - Vec2(9, 6), at + Vec2(9, -6), at + Vec2(9, 6), at + Vec2(-9, 6)};
             mask.Fill(box);
             c.Paint(mask, kOverhead, kHatch);
             c.Outline(box, 1, kOverhead);
         }});
    rows.push_back({"the storey below's walls, seen through the floor", area(kBelow, kBelow)});
    rows.push_back({"door", area(kDoor, Darker(kDoor))});
    rows.push_back({"locked door, with what locks it", area(kLockedDoor, Darker(kLockedDoor))});
    rows.push_back({"the way out (SALIDA)", area(kExit, Darker(kExit))});
    rows.push_back({"noise trap's area", area(kNoiseArea, kNoiseArea)});
    // Counts through the enum by value, so the kinds must stay numbered from zero without gaps.
    // Their order in the enum is the order of the rows.
    for (int k = 0; k < kMarkKinds; ++k) {
        const MarkStyle& s = StyleOf(static_cast<MarkKind>(k));
        rows.push_back(
            {s.legend, [s](Canvas& c, Vec2 at) { DrawSymbol(c, s.symbol, at, s.radius, s.colour); }});
    }
    for (std::size_t pool = 0; pool < map.pools.size(); ++pool) {
        // The row's index is the one stored in Mark::pool, so the sample has the same colour that
        // ColourOf gives the points on the map.
        const Color colour = PoolColour(static_cast<int>(pool));
        rows.push_back({"spawn pool: " + map.pools[pool],
                        [colour](Canvas& c, Vec2 at) { DrawSymbol(c, Symbol::Square, at, 4, colour); }});
    }

    constexpr float kRow = 22, kTextX = 40;
    const std::string heading = "Map of " + title.scene;
    float width = Canvas::MeasureText(heading, kTitleSize).x;
    for (const Row& row : rows)
        width = std::max(width, kTextX + Canvas::MeasureText(row.text, kLabelSize).x);
    // With 24 rows the height is 60 + 528 + 12 = 600 pixels; the 60 leaves room for the two
    // heading lines.
    Canvas canvas(static_cast<int>(width) + 24, static_cast<int>(60 + kRow * rows.size() + 12), kPaper);
    canvas.Text(heading, {12, 8}, kTitleSize, kInk);
    canvas.Text(SeedLine(title) + "; north up, grid 1 m", {12, 30}, kLabelSize, kInk);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float y = 60 + kRow * static_cast<float>(i);
        // Half a line down from the top of the text, which centres the sample on its row.
        rows[i].swatch(canvas, {24, y + kLabelSize / 2});
        canvas.Text(rows[i].text, {kTextX, y}, kLabelSize, kInk);
    }
    return canvas;
}

}  // namespace tools
