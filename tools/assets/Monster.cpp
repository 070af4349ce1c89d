// The monster's body, piece by piece, each in the frame of the bone that carries it (see
// scenes/MonstruoRig.scene): limbs hang along -Y from their joint, the torso and the head grow along
// +Y, the face looks down +Z. The skin is smooth-shaded and lofted over a starved, hunched frame;
// vertex colours darken what light should not reach (the sockets, the throat, between the ribs), so
// the flashlight, which shines from beside the eyes, cannot light them up. Teeth and claws are flat.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Output.h"
#include "platform/render/MeshBuilder.h"

namespace assets {

namespace {

using platform::Color;
using platform::kPi;
using platform::Mesh;
using platform::MeshBuilder;
using platform::MeshVertex;
using platform::Quat;
using platform::Vec2;
using platform::Vec3;

constexpr float kTile = 0.35f;  // metres of skin per repeat of its texture

float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
float Gauss(Vec3 p, Vec3 c, float sigma) {
    return std::exp(-(p - c).SqrMagnitude() / (sigma * sigma));
}
Color Grey(float k) {
    return {k, k, k, 1};
}
Color Scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Six times the enclosed volume; its sign says which way the faces are wound.
double SignedVolume(const std::vector<MeshVertex>& v, const std::vector<std::uint32_t>& idx) {
    double sum = 0;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        sum += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    }
    return sum;
}
// The sign the engine's own closed shapes have: outward faces.
bool OutwardIsPositive() {
    static const bool positive = [] {
        const Mesh cube = MeshBuilder().AddBox({}, {1, 1, 1}).Build("cube");
        return SignedVolume(cube.Vertices(), cube.Indices()) > 0;
    }();
    return positive;
}

// A closed surface over a grid: rows run from one pole to the other, columns round the axis. Shading
// is smooth across the whole grid, the seam and the poles included.
class Surface {
  public:
    Surface(int rows, int columns)
        : rows_(rows),
          columns_(columns),
          points_(static_cast<std::size_t>((rows + 1) * columns)),
          colours_(points_.size(), Color::White()),
          v_(static_cast<std::size_t>(rows + 1)) {}
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    Vec3& Point(int r, int c) { return points_[Index(r, c)]; }
    Color& Colour(int r, int c) { return colours_[Index(r, c)]; }
    float& V(int r) { return v_[static_cast<std::size_t>(r)]; }  // texture row, in repeats
    float uRepeats = 1;

    // Appends the triangles, wound outwards, with smooth normals.
    void AppendTo(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices) const {
        std::vector<std::uint32_t> local;
        auto at = [&](int r, int c) { return static_cast<std::uint32_t>(r * (columns_ + 1) + c); };
        std::vector<MeshVertex> out;
        for (int r = 0; r <= rows_; ++r)
            for (int c = 0; c <= columns_; ++c) {
                const std::size_t i = Index(r, c % columns_);
                out.push_back(
                    {points_[i], {}, {uRepeats * static_cast<float>(c) / columns_, v_[r]}, colours_[i]});
            }
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < columns_; ++c) {
                const std::uint32_t a = at(r, c), b = at(r, c + 1), d = at(r + 1, c + 1), e = at(r + 1, c);
                for (const auto& tri :
                     {std::array<std::uint32_t, 3>{a, b, d}, std::array<std::uint32_t, 3>{a, d, e}}) {
                    const Vec3 p0 = out[tri[0]].position, p1 = out[tri[1]].position,
                               p2 = out[tri[2]].position;
                    if (Vec3::Cross(p2 - p0, p1 - p0).SqrMagnitude() < 1e-16f) continue;  // folded at a pole
                    local.insert(local.end(), tri.begin(), tri.end());
                }
            }
        if ((SignedVolume(out, local) > 0) != OutwardIsPositive())
            for (std::size_t i = 0; i + 2 < local.size(); i += 3)
                std::swap(local[i + 1], local[i + 2]);
        // Normals gathered per grid point, so the seam's two copies and a pole's many agree.
        std::vector<Vec3> normals(points_.size());
        auto key = [&](std::uint32_t vertex) {
            const int r = static_cast<int>(vertex) / (columns_ + 1);
            const int c = static_cast<int>(vertex) % (columns_ + 1);
            return (r == 0 || r == rows_) ? Index(r, 0) : Index(r, c % columns_);
        };
        for (std::size_t i = 0; i + 2 < local.size(); i += 3) {
            const Vec3 a = out[local[i]].position, b = out[local[i + 1]].position,
                       c = out[local[i + 2]].position;
            const Vec3 n = Vec3::Cross(c - a, b - a);  // outward, area-weighted
            for (int k = 0; k < 3; ++k)
                normals[key(local[i + static_cast<std::size_t>(k)])] += n;
        }
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i].normal = normals[key(static_cast<std::uint32_t>(i))].Normalized();
        const auto first = static_cast<std::uint32_t>(vertices.size());
        vertices.insert(vertices.end(), out.begin(), out.end());
        for (std::uint32_t i : local)
            indices.push_back(first + i);
    }

  private:
    std::size_t Index(int r, int c) const { return static_cast<std::size_t>(r * columns_ + c); }
    int rows_, columns_;
    std::vector<Vec3> points_;
    std::vector<Color> colours_;
    std::vector<float> v_;
};

// One cross-section of a loft: its centre and its half-widths along the side and depth axes.
struct Ring {
    Vec3 centre;
    float side, depth;
};
// What a loft asks of each point: how far out (a factor on the ring's radius) and what colour, from
// where it is along the loft (0 to 1), its angle round (0 faces the depth axis) and the plain point.
struct Shaping {
    std::function<float(float along, float angle, Vec3 point)> radius;
    std::function<Color(float along, float angle, Vec3 point)> colour;
};

// A limb, a trunk or a finger: rings between two poles, the sides facing `sideAxis` and `depthAxis`.
Surface Loft(const std::vector<Ring>& rings, Vec3 startPole, Vec3 endPole, int columns, Vec3 sideAxis,
             Vec3 depthAxis, const Shaping& shaping = {}) {
    const int rows = static_cast<int>(rings.size()) + 1;
    Surface s(rows, columns);
    std::vector<Vec3> centres{startPole};
    for (const Ring& r : rings)
        centres.push_back(r.centre);
    centres.push_back(endPole);
    std::vector<float> along(centres.size(), 0.0f);
    for (std::size_t i = 1; i < centres.size(); ++i)
        along[i] = along[i - 1] + (centres[i] - centres[i - 1]).Magnitude();
    float around = 0;
    for (const Ring& r : rings)
        around += 2 * kPi * std::sqrt((r.side * r.side + r.depth * r.depth) * 0.5f);
    s.uRepeats = std::max(1.0f, std::round(around / static_cast<float>(rings.size()) / kTile));
    for (int r = 0; r <= rows; ++r) {
        const float t = along[static_cast<std::size_t>(r)] / along.back();
        s.V(r) = along[static_cast<std::size_t>(r)] / kTile;
        for (int c = 0; c < columns; ++c) {
            const float angle = 2 * kPi * static_cast<float>(c) / static_cast<float>(columns);
            Vec3 p = centres[static_cast<std::size_t>(r)];
            if (r > 0 && r < rows) {
                const Ring& ring = rings[static_cast<std::size_t>(r - 1)];
                const Vec3 plain =
                    p + sideAxis * (ring.side * std::sin(angle)) + depthAxis * (ring.depth * std::cos(angle));
                const float k = shaping.radius ? shaping.radius(t, angle, plain) : 1.0f;
                p = p + (plain - p) * k;
            }
            s.Point(r, c) = p;
            s.Colour(r, c) = shaping.colour ? shaping.colour(t, angle, p) : Color::White();
        }
    }
    return s;
}

Mesh Join(const std::string& name, const std::vector<Surface>& surfaces) {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (const Surface& s : surfaces)
        s.AppendTo(vertices, indices);
    return Mesh(name, std::move(vertices), std::move(indices));
}

// A tooth or a claw: a four-sided spike from `root` along `direction`, `length` long.
void Spike(MeshBuilder& b, Vec3 root, Vec3 direction, float length, float width, Color colour) {
    const Vec3 d = direction.Normalized();
    b.AddCone(root + d * (length * 0.5f), width, 0.0f, length, 4, colour,
              Quat::FromToRotation(Vec3::Up(), d));
}

// ------------------------------------------------------------------ the head

// The skull: a long, narrow egg, the cranium swept back and up, the front pressed flat into a face and
// cut away underneath where the jaw hangs. Head bone frame: the origin on top of the neck.
const Vec3 kSkullCentre{0, 0.13f, 0.0f};
const Vec3 kSkullRadii{0.09f, 0.135f, 0.122f};
constexpr float kPalate = 0.058f;  // the roof of the mouth, where the upper teeth hang from
constexpr float kSocketDepth = 0.055f, kSocketSize = 0.022f;
// The jaw's hinge in the head's frame (MonstruoRig.scene puts the Mandibula bone here).
const Vec3 kHinge{0, kPalate - 0.004f, -0.03f};

// The front of the egg pressed flatter: a face, not a ball. Relative to the skull's centre.
float FlattenFront(float z) {
    return z * (1.0f - 0.32f * Smooth(0.0f, 1.0f, z / kSkullRadii.z));
}
// A point on the plain face at x across and y up: where features are put.
Vec3 OnFace(float x, float y, float out = 0) {
    const float dx = x / kSkullRadii.x, dy = (y - kSkullCentre.y) / kSkullRadii.y;
    const float z = kSkullRadii.z * std::sqrt(std::max(0.0f, 1.0f - dx * dx - dy * dy));
    return {x, y, kSkullCentre.z + FlattenFront(z) + out};
}
// The sockets sit close together under the brow, a little slanted, one larger than the other.
const Vec3 kSocket[2] = {OnFace(-0.043f, 0.146f), OnFace(0.043f, 0.143f)};
const float kSocketScale[2] = {1.06f, 1.0f};

struct Brush {
    Vec3 centre;
    float sigma, amount;  // amount > 0 swells the skin out, < 0 sinks it
};
const std::vector<Brush>& SkullBrushes() {
    static const std::vector<Brush> brushes = [] {
        std::vector<Brush> b;
        for (float side : {-1.0f, 1.0f}) {
            b.push_back({OnFace(0.064f * side, 0.108f), 0.018f, 0.014f});   // cheekbones
            b.push_back({OnFace(0.058f * side, 0.074f), 0.022f, -0.024f});  // hollow cheeks
            b.push_back({{0.086f * side, 0.15f, 0.03f}, 0.026f, -0.01f});   // sunken temples
            b.push_back({{0.08f * side, 0.08f, -0.035f}, 0.026f, 0.012f});   // the jaw's hinge
            b.push_back({{0.03f * side, 0.19f, -0.1f}, 0.05f, 0.022f});      // the cranium swept back
            // The brow, a heavy shelf over the pits, its inner ends pulled down into a scowl.
            for (int k = 0; k < 4; ++k) {
                const float x = (0.008f + 0.021f * static_cast<float>(k)) * side;
                b.push_back({OnFace(x, 0.171f + 0.012f * static_cast<float>(k) / 3.0f), 0.015f,
                             k == 3 ? 0.008f : 0.02f});
            }
        }
        b.push_back({OnFace(0, 0.1f), 0.014f, -0.01f});      // no nose: a flat place with two slits
        b.push_back({OnFace(0, 0.135f), 0.01f, 0.006f});     // the bridge between the eyes
        b.push_back({OnFace(0, 0.068f), 0.02f, 0.006f});     // the gum over the teeth, bared
        return b;
    }();
    return brushes;
}

// The plain egg under the brushes, by angle round (0 faces +Z) and polar angle (0 at the bottom).
Vec3 EggPoint(float angle, float polar, Vec3& normal) {
    const float s = std::sin(polar);
    const Vec3 dir{s * std::sin(angle), -std::cos(polar), s * std::cos(angle)};
    normal = Vec3{dir.x / kSkullRadii.x, dir.y / kSkullRadii.y, dir.z / kSkullRadii.z}.Normalized();
    return kSkullCentre +
           Vec3{dir.x * kSkullRadii.x, dir.y * kSkullRadii.y, FlattenFront(dir.z * kSkullRadii.z)};
}

// How far into a socket a point of the plain egg is, 0 outside to 1 at its bottom.
float SocketAt(Vec3 p) {
    float socket = 0;
    for (int i = 0; i < 2; ++i) {
        Vec3 d = p - kSocket[i];
        d.y *= 1.25f;  // wider than tall
        const float s = kSocketSize * kSocketScale[i];
        socket = std::max(socket, std::exp(-d.SqrMagnitude() / (s * s)));
    }
    return socket;
}

struct SkullPoint {
    Vec3 position;
    float socket;  // how deep into a socket, 0..1
    bool palate;   // on the cut under the face
};
SkullPoint Sculpt(float angle, float polar) {
    Vec3 normal;
    const Vec3 base = EggPoint(angle, polar, normal);
    float push = 0;
    for (const Brush& b : SkullBrushes())
        push += b.amount * Gauss(base, b.centre, b.sigma);
    // A steep-sided pit, not a dent: flat-bottomed, falling away fast at its rim, going in and up
    // under the brow so the beam from below cannot reach its floor.
    const float pit = Smooth(0.2f, 0.55f, SocketAt(base));
    push -= kSocketDepth * pit;
    // The pits sink straight back into the head, not along the egg's slant, so they stay apart.
    const Vec3 into = (normal * 0.35f + Vec3{0, 0, 1} * 0.65f).Normalized();
    SkullPoint p{base + normal * (push + kSocketDepth * pit) - into * (kSocketDepth * pit) + Vec3{0, 0.01f * pit, 0},
                 pit, false};
    if (p.position.z > kHinge.z + 0.02f && p.position.y < kPalate) {
        p.position.y = kPalate;
        p.palate = true;
    }
    return p;
}

// Where the eye lies: at the bottom of its pit, a little proud of the floor.
Vec3 EyeCentre(int side) {
    const Vec3 d = kSocket[side] - kSkullCentre;
    const Vec3 unit{d.x / kSkullRadii.x, d.y / kSkullRadii.y, d.z / kSkullRadii.z};
    const float angle = std::atan2(unit.x, unit.z);
    const float polar = std::acos(std::clamp(-unit.y / unit.Magnitude(), -1.0f, 1.0f));
    return Sculpt(angle, polar).position + Vec3{0, 0, 0.009f};
}

// The front edge of the palate at x across: how far forward the cut under the face reaches there.
float PalateEdge(float x) {
    const float dy = (kPalate - kSkullCentre.y) / kSkullRadii.y;
    const float q = std::max(0.0f, 1.0f - dy * dy - (x / kSkullRadii.x) * (x / kSkullRadii.x));
    return kSkullCentre.z + FlattenFront(kSkullRadii.z * std::sqrt(q));
}

Surface Skull() {
    constexpr int kRows = 40, kColumns = 48;
    Surface s(kRows, kColumns);
    s.uRepeats = 2;
    const Color skin = Color::White();
    const Color pit{0.02f, 0.005f, 0.005f, 1};   // the floor of a socket: black
    const Color throat{0.12f, 0.02f, 0.02f, 1};  // the roof of the mouth
    for (int r = 0; r <= kRows; ++r) {
        // Rows crowd round the middle, where the face is.
        const float v = static_cast<float>(r) / kRows;
        const float polar = kPi * (v + 0.1f * std::sin(2 * kPi * v));
        s.V(r) = 0.32f * static_cast<float>(r) / kRows / kTile;
        for (int c = 0; c < kColumns; ++c) {
            // Columns crowd to the front, where the face needs them.
            const float u = static_cast<float>(c) / kColumns;
            const float angle = 2 * kPi * u - 0.6f * std::sin(2 * kPi * u);
            const SkullPoint p = Sculpt(angle, polar);
            s.Point(r, c) = p.position;
            Color col = skin;
            if (p.palate) {
                col = Scale(throat, 0.4f + 0.6f * Smooth(0.0f, 0.08f, p.position.z));  // darker further in
            } else {
                // The pits go black well before their floor; the skin round them is bruised dark.
                col = Lerp(col, pit, Smooth(0.0f, 0.35f, p.socket));
                const Vec3 q = p.position;
                float shade = 0;
                for (float side : {-1.0f, 1.0f}) {
                    // The nose slits, the creases from them to the mouth's corners, the hollow cheeks.
                    shade = std::max(shade, Gauss(q, OnFace(0.011f * side, 0.098f, -0.01f), 0.007f));
                    shade = std::max(shade, 0.55f * Gauss(q, OnFace(0.055f * side, 0.074f), 0.016f));
                    shade = std::max(shade, 0.5f * Gauss(q, kSocket[side < 0 ? 0 : 1] + Vec3{0, -0.02f, 0}, 0.02f));
                }
                // The lips are gone: the gum over the teeth is dark and wet.
                shade = std::max(shade, 0.8f * Smooth(kPalate + 0.016f, kPalate + 0.002f, q.y) *
                                            Smooth(kHinge.z, kHinge.z + 0.05f, q.z));
                col = Scale(col, 1.0f - 0.85f * shade);
                if (q.y < kPalate + 0.012f && q.z > 0.0f) col = Lerp(col, Color{0.35f, 0.1f, 0.09f, 1}, 0.5f);
            }
            s.Colour(r, c) = col;
        }
    }
    return s;
}

Surface Neck() {
    // From the back of the skull down into the shoulders, behind the jaw, two cords standing out.
    const std::vector<Ring> rings = {{{0, 0.06f, -0.055f}, 0.052f, 0.048f},
                                     {{0, -0.01f, -0.068f}, 0.042f, 0.04f},
                                     {{0, -0.09f, -0.08f}, 0.047f, 0.046f},
                                     {{0, -0.17f, -0.095f}, 0.065f, 0.06f}};
    Shaping shaping;
    shaping.radius = [](float, float angle, Vec3) {
        float k = 1.0f;
        for (float side : {-0.55f, 0.55f})
            k += 0.18f * std::exp(-(angle - side) * (angle - side) / 0.04f) +
                 0.18f * std::exp(-(angle - 2 * kPi - side) * (angle - 2 * kPi - side) / 0.04f);
        return k;
    };
    shaping.colour = [](float, float angle, Vec3) {
        // The throat under the jaw in shadow.
        return Grey(1.0f - 0.4f * std::max(std::cos(angle), 0.0f));
    };
    return Loft(rings, {0, 0.09f, -0.05f}, {0, -0.23f, -0.105f}, 14, Vec3::Right(), Vec3::Forward(), shaping);
}

// Behind the teeth: the gullet, a black, wet sack that the open jaw shows instead of the body behind.
Surface Gullet() {
    const std::vector<Ring> rings = {{{0, kPalate - 0.006f, 0.03f}, 0.045f, 0.02f},
                                     {{0, kPalate - 0.012f, -0.01f}, 0.055f, 0.03f},
                                     {{0, kPalate - 0.025f, -0.045f}, 0.045f, 0.035f}};
    Shaping shaping;
    shaping.colour = [](float along, float, Vec3) {
        return Color{0.1f - 0.08f * along, 0.015f, 0.015f, 1};
    };
    return Loft(rings, {0, kPalate - 0.006f, 0.05f}, {0, kPalate - 0.04f, -0.07f}, 12, Vec3::Right(),
                Vec3::Up(), shaping);
}

Mesh Head() {
    return Join("monstruo_cabeza", {Skull(), Neck(), Gullet()});
}

// The jaw, in its own bone's frame: the hinge at the origin, the chin forward along +Z, long and
// jutting past the face. The floor of the mouth is flat and dark; the teeth stand round its rim.
constexpr float kJawTop = -0.004f;
constexpr float kJawLength = 0.14f;
float JawHalfWidth(float z) {
    return 0.078f - 0.32f * std::max(0.0f, z - 0.02f);
}
// The rim the lower teeth stand on: a U open towards the hinge, `a` from -1 (the left corner) to 1.
Vec3 LowerRim(float a) {
    const float angle = a * 1.35f;
    return {0.046f * std::sin(angle), kJawTop, 0.06f + 0.058f * std::cos(angle)};
}

Mesh Jaw() {
    std::vector<Ring> rings;
    for (float z : {0.0f, 0.03f, 0.06f, 0.09f, 0.115f, 0.13f}) {
        const float w = JawHalfWidth(z);
        const float h = 0.026f + 0.16f * z;  // deeper towards the chin
        rings.push_back({{0, kJawTop - 0.5f * h, z}, w, h});  // the top half is cut flat below
    }
    Surface s = Loft(rings, {0, -0.025f, -0.03f}, {0, -0.04f, kJawLength}, 20, Vec3::Right(), Vec3::Up());
    const Color floor{0.12f, 0.02f, 0.02f, 1};
    for (int r = 0; r <= s.Rows(); ++r)
        for (int c = 0; c < s.Columns(); ++c) {
            Vec3& p = s.Point(r, c);
            // The top of each section is cut flat: the mouth's floor.
            const bool top = p.y > kJawTop;
            if (top) p.y = kJawTop;
            // Inside the rim of teeth the floor is the wet dark of the mouth; outside it, skin; the
            // skin under the chin in shadow.
            const float inside = Smooth(0.95f, 0.65f, std::fabs(p.x) / std::max(0.01f, JawHalfWidth(p.z)));
            s.Colour(r, c) = top ? Lerp(Color{0.4f, 0.12f, 0.1f, 1}, floor, inside)
                                 : Grey(0.95f - 0.35f * Smooth(kJawTop - 0.02f, kJawTop - 0.05f, p.y));
        }
    return Join("monstruo_mandibula", {s});
}

// Upper teeth hang round the palate's front edge; lower ones stand round the jaw's rim. Uneven, crowded,
// a few long and hooked like a dog's.
Mesh UpperTeeth() {
    MeshBuilder b;
    constexpr int kCount = 14;
    for (int i = 0; i < kCount; ++i) {
        const float a = -1.0f + 2.0f * static_cast<float>(i) / (kCount - 1);
        const float x = 0.062f * std::sin(a * 1.25f);
        const Vec3 root{x, kPalate + 0.004f, PalateEdge(x) - 0.008f - 0.02f * a * a};
        const Vec3 dir{0.12f * a, -1.0f, 0.1f};
        const int k = (i * 7 + 3) % 5;
        const bool fang = i == 3 || i == kCount - 4;
        const float length = fang ? 0.05f : 0.018f + 0.006f * static_cast<float>(k);
        const float shade = 0.7f + 0.3f * static_cast<float>((i * 5) % 4) / 3.0f;
        Spike(b, root, dir, length, fang ? 0.008f : 0.0058f, Grey(shade));
    }
    return b.Build("monstruo_dientes");
}

Mesh LowerTeeth() {
    MeshBuilder b;
    constexpr int kCount = 13;
    for (int i = 0; i < kCount; ++i) {
        const float a = -1.0f + 2.0f * static_cast<float>(i) / (kCount - 1);
        const Vec3 root = LowerRim(a) + Vec3{0, -0.004f, 0};
        const Vec3 dir{0.1f * a, 1.0f, 0.12f};
        const int k = (i * 3 + 1) % 4;
        const bool fang = i == 2 || i == kCount - 3;
        const float length = fang ? 0.04f : 0.014f + 0.005f * static_cast<float>(k);
        const float shade = 0.65f + 0.35f * static_cast<float>((i * 7) % 3) / 2.0f;
        Spike(b, root, dir, length, fang ? 0.007f : 0.005f, Grey(shade));
    }
    return b.Build("monstruo_dientes_inferiores");
}

// Two embers at the bottom of the pits: a small lens lying on each floor, hot at its middle and
// cooling to black at its edge so it melts into the dark of the pit; drawn unlit.
Mesh Eyes() {
    std::vector<Surface> lenses;
    for (int side = 0; side < 2; ++side) {
        const Vec3 c = EyeCentre(side);
        const float r = 0.011f * kSocketScale[side];
        const std::vector<Ring> rings = {{c + Vec3{0, 0, -0.002f}, r, r * 0.8f},
                                         {c + Vec3{0, 0, 0.0015f}, r * 0.6f, r * 0.48f},
                                         {c + Vec3{0, 0, 0.003f}, r * 0.25f, r * 0.2f}};
        Shaping shaping;
        shaping.colour = [c, r](float, float, Vec3 p) {
            const float d = std::hypot(p.x - c.x, (p.y - c.y) * 1.25f) / r;  // 0 at the middle, 1 at the edge
            const Color core{1.0f, 0.78f, 0.4f, 1}, hot{0.85f, 0.18f, 0.04f, 1}, edge{0.05f, 0.0f, 0.0f, 1};
            return d < 0.3f ? Lerp(core, hot, d / 0.3f) : Lerp(hot, edge, Smooth(0.3f, 1.0f, d));
        };
        lenses.push_back(Loft(rings, c + Vec3{0, 0, -0.004f}, c + Vec3{0, 0, 0.0035f}, 12, Vec3::Right(),
                              Vec3::Up(), shaping));
    }
    return Join("monstruo_ojos", lenses);
}

// ------------------------------------------------------------------ the body

// The pelvis, round the hip bone's origin: narrow, the hip bones standing out.
Mesh Pelvis() {
    const std::vector<Ring> rings = {{{0, -0.08f, 0}, 0.12f, 0.09f},
                                     {{0, -0.02f, 0}, 0.165f, 0.11f},
                                     {{0, 0.05f, 0}, 0.17f, 0.115f},
                                     {{0, 0.1f, 0}, 0.13f, 0.1f}};
    Shaping shaping;
    shaping.radius = [](float, float, Vec3 p) {
        return 1.0f +
               0.12f * (Gauss(p, {0.15f, 0.06f, 0.04f}, 0.04f) + Gauss(p, {-0.15f, 0.06f, 0.04f}, 0.04f));
    };
    return Join("monstruo_cadera",
                {Loft(rings, {0, -0.11f, 0}, {0, 0.13f, 0}, 16, Vec3::Right(), Vec3::Forward(), shaping)});
}

// The trunk up the torso bone: a wasp waist, ribs under the skin, a spine of knuckles and a back
// that humps over the shoulders, so the head hangs forward from it.
Mesh Torso() {
    const std::vector<Ring> rings = {
        {{0, -0.04f, 0}, 0.13f, 0.095f},     {{0, 0.08f, 0.005f}, 0.11f, 0.08f},
        {{0, 0.2f, 0.01f}, 0.14f, 0.1f},     {{0, 0.32f, 0.01f}, 0.17f, 0.115f},
        {{0, 0.44f, 0.0f}, 0.19f, 0.125f},   {{0, 0.53f, 0.0f}, 0.21f, 0.13f},
        {{0, 0.6f, 0.005f}, 0.225f, 0.12f},  {{0, 0.655f, 0.015f}, 0.19f, 0.105f},
        {{0, 0.7f, 0.03f}, 0.13f, 0.085f},   {{0, 0.74f, 0.045f}, 0.085f, 0.07f},
    };
    Shaping shaping;
    shaping.radius = [](float, float angle, Vec3 p) {
        const float front = std::cos(angle), side = std::fabs(std::sin(angle));
        float k = 1.0f;
        // The hump: the upper back bulges out behind.
        k += 0.28f * std::exp(-std::pow((p.y - 0.52f) / 0.13f, 2.0f)) * std::max(-front, 0.0f);
        // The spine down the middle of the back, one knuckle per vertebra.
        const float spine = std::exp(-std::pow(std::fabs(angle - kPi) / 0.18f, 2.0f));
        k += spine * (0.05f + 0.06f * std::pow(0.5f + 0.5f * std::sin(p.y * 2 * kPi / 0.045f), 3.0f)) *
             Smooth(-0.02f, 0.1f, p.y);
        // Knobs of shoulder over the arms' joints, the trapezius sloping from them to the neck.
        for (float s : {-1.0f, 1.0f})
            k += 0.16f * Gauss(p, {0.2f * s, 0.6f, 0.0f}, 0.055f);
        // Shoulder blades.
        for (float s : {-1.0f, 1.0f})
            k += 0.12f * Gauss(p, {0.1f * s, 0.5f, -0.12f}, 0.06f);
        // Ribs round the sides and front, a starved belly beneath them.
        const float ribs = std::pow(0.5f + 0.5f * std::cos(p.y * 2 * kPi / 0.055f), 4.0f);
        k += 0.05f * ribs * Smooth(0.15f, 0.25f, p.y) * Smooth(0.52f, 0.42f, p.y) * (0.4f + 0.6f * side);
        k -= 0.1f * std::max(front, 0.0f) * Smooth(0.26f, 0.12f, p.y) * Smooth(-0.04f, 0.06f, p.y);
        // Collarbones.
        k += 0.06f * std::max(front, 0.0f) * std::exp(-std::pow((p.y - 0.64f) / 0.02f, 2.0f)) * side;
        return k;
    };
    shaping.colour = [](float, float angle, Vec3 p) {
        // Darker in the hollows between ribs and beside the spine: light never gets in there.
        const float ribs = std::pow(0.5f + 0.5f * std::cos(p.y * 2 * kPi / 0.055f), 4.0f);
        float k = 1.0f - 0.35f * (1.0f - ribs) * Smooth(0.15f, 0.25f, p.y) * Smooth(0.52f, 0.42f, p.y);
        const float beside = std::exp(-std::pow((std::fabs(angle - kPi) - 0.3f) / 0.12f, 2.0f));
        k -= 0.3f * beside;
        k -= 0.3f * std::max(std::cos(angle), 0.0f) * Smooth(0.26f, 0.12f, p.y) * Smooth(-0.04f, 0.06f, p.y);
        return Grey(std::clamp(k, 0.3f, 1.0f));
    };
    return Join("monstruo_torso", {Loft(rings, {0, -0.09f, 0}, {0, 0.77f, 0.05f}, 24, Vec3::Right(),
                                        Vec3::Forward(), shaping)});
}

// A limb bone with a knob at each end, narrowing between; `knobBack` pushes the far joint's knob
// behind (an elbow) or in front (a knee).
Surface Limb(float length, float r0, float rMid, float r1, float knobBack) {
    std::vector<Ring> rings;
    const float steps[] = {0.0f, 0.12f, 0.3f, 0.55f, 0.78f, 0.92f, 1.0f};
    for (float t : steps) {
        // Swells near the top (the muscle left on it), thin below, a joint at the end.
        float r = t < 0.3f ? r0 + (rMid - r0) * (t / 0.3f) : rMid + (r1 * 0.8f - rMid) * ((t - 0.3f) / 0.6f);
        if (t > 0.9f) r = r1;
        rings.push_back({{0, -length * t, 0}, r, r * 0.95f});
    }
    Shaping shaping;
    shaping.radius = [length, knobBack](float, float angle, Vec3 p) {
        const float knob = std::exp(-std::pow((p.y + length * 0.97f) / (length * 0.06f), 2.0f));
        const float dir = knobBack > 0 ? -std::cos(angle) : std::cos(angle);
        return 1.0f + std::fabs(knobBack) * knob * std::max(dir, 0.0f);
    };
    shaping.colour = [length](float, float, Vec3 p) {
        return Grey(0.85f + 0.15f * Smooth(-length, -length * 0.5f, p.y));
    };
    return Loft(rings, {0, r0 * 0.7f, 0}, {0, -length - r1 * 0.8f, 0}, 12, Vec3::Right(), Vec3::Forward(),
                shaping);
}

Mesh UpperArm() {
    return Join("monstruo_brazo", {Limb(0.6f, 0.062f, 0.05f, 0.042f, 0.4f)});
}
Mesh Forearm() {
    return Join("monstruo_antebrazo", {Limb(0.58f, 0.044f, 0.04f, 0.026f, 0.0f)});
}
Mesh Thigh() {
    return Join("monstruo_muslo", {Limb(0.5f, 0.085f, 0.075f, 0.055f, -0.45f)});
}
Mesh Shin() {
    return Join("monstruo_espinilla", {Limb(0.5f, 0.058f, 0.055f, 0.032f, 0.0f)});
}

// A finger or a toe: joints along a path that curls, thinning to the tip. Returns the tip and the way
// it points, for the claw.
Surface Digit(Vec3 root, Vec3 direction, float curlDegrees, const float (&segments)[3], float radius,
              Vec3 curlAxis, Vec3& tip, Vec3& tipDirection) {
    std::vector<Ring> rings;
    Vec3 p = root, d = direction.Normalized();
    rings.push_back({p, radius, radius});
    float r = radius;
    for (float len : segments) {
        p = p + d * len;
        r *= 0.82f;
        rings.push_back({p, r * 1.1f, r});  // a knuckle
        d = (Quat::AngleAxis(curlDegrees, curlAxis) * d).Normalized();
    }
    tip = p;
    tipDirection = d;
    // The rings lie across the limb's main line; fingers bend only a little so that is enough.
    const Vec3 across = Vec3::Cross(direction.Normalized(), curlAxis).Normalized();
    return Loft(rings, root - direction.Normalized() * radius, p + d * (r * 0.8f), 8, curlAxis, across);
}

struct Hand {
    std::vector<Surface> skin;
    std::vector<std::pair<Vec3, Vec3>> tips;  // where each claw grows and which way
};

// Long, bony fingers hooked forward, four of them and no thumb. In the forearm's frame: the wrist at
// the origin, the hand hanging down -Y, the palm facing +Z.
Hand MakeHand() {
    Hand h;
    h.skin.push_back(Loft({{{0, -0.02f, 0}, 0.03f, 0.016f},
                           {{0, -0.06f, 0.004f}, 0.04f, 0.017f},
                           {{0, -0.09f, 0.008f}, 0.038f, 0.016f}},
                          {0, 0.01f, 0}, {0, -0.105f, 0.01f}, 12, Vec3::Right(), Vec3::Forward()));
    const float xs[] = {-0.03f, -0.01f, 0.01f, 0.03f};
    const float lengths[][3] = {
        {0.045f, 0.035f, 0.03f}, {0.055f, 0.045f, 0.035f}, {0.058f, 0.046f, 0.036f}, {0.05f, 0.04f, 0.032f}};
    for (int i = 0; i < 4; ++i) {
        Vec3 tip, dir;
        const Vec3 root{xs[i], -0.095f, 0.008f};
        const Vec3 down{xs[i] * 1.2f, -1.0f, 0.0f};
        h.skin.push_back(Digit(root, down, -22.0f, lengths[i], 0.009f, Vec3::Right(), tip, dir));
        h.tips.emplace_back(tip, dir);
    }
    return h;
}

Mesh HandSkin() {
    return Join("monstruo_mano", MakeHand().skin);
}

// A foot with three long toes, splayed, in the shin's frame with the ankle at the origin. The foot's
// sole lies 0.05 m below the ankle; the toes point along +Z.
Hand MakeFoot() {
    Hand h;
    h.skin.push_back(Loft({{{0, -0.035f, -0.04f}, 0.035f, 0.025f},
                           {{0, -0.035f, 0.02f}, 0.045f, 0.022f},
                           {{0, -0.035f, 0.08f}, 0.05f, 0.018f}},
                          {0, -0.025f, -0.075f}, {0, -0.035f, 0.1f}, 12, Vec3::Right(), Vec3::Up()));
    for (int i = -1; i <= 1; ++i) {
        Vec3 tip, dir;
        const float x = 0.03f * static_cast<float>(i);
        const float lengths[3] = {0.04f, 0.035f, 0.025f};
        h.skin.push_back(Digit({x, -0.04f, 0.085f}, {x * 1.5f, -0.1f, 1.0f}, 14.0f, lengths, 0.012f,
                               Vec3::Right(), tip, dir));
        h.tips.emplace_back(tip, dir);
    }
    return h;
}

Mesh FootSkin() {
    return Join("monstruo_pie", MakeFoot().skin);
}

Mesh Claws(const std::string& name, const Hand& hand, float length, float width) {
    MeshBuilder b;
    for (const auto& [tip, dir] : hand.tips) {
        // Hooked: a short spike along the digit, then one bent further.
        const Vec3 bend = dir.Normalized();
        Spike(b, tip - bend * 0.004f, bend, length * 0.55f, width, Color::White());
        const Vec3 hooked = (bend + Vec3{0, 0, 0.6f} * (bend.y < -0.5f ? 1.0f : 0.0f) +
                             Vec3{0, -0.6f, 0} * (bend.y < -0.5f ? 0.0f : 1.0f))
                                .Normalized();
        Spike(b, tip + bend * (length * 0.45f), hooked, length * 0.55f, width * 0.7f, Color::White());
    }
    return b.Build(name);
}

void AddMonsterMesh(Catalog& out, const std::string& name, Mesh (*make)()) {
    out.push_back({"meshes/" + name + ".obj", [make] { return ObjBytes(make()); }});
}

}  // namespace

void AddMonsterMeshes(Catalog& out) {
    AddMonsterMesh(out, "monstruo_cabeza", Head);
    AddMonsterMesh(out, "monstruo_mandibula", Jaw);
    AddMonsterMesh(out, "monstruo_dientes", UpperTeeth);
    AddMonsterMesh(out, "monstruo_dientes_inferiores", LowerTeeth);
    AddMonsterMesh(out, "monstruo_ojos", Eyes);
    AddMonsterMesh(out, "monstruo_cadera", Pelvis);
    AddMonsterMesh(out, "monstruo_torso", Torso);
    AddMonsterMesh(out, "monstruo_brazo", UpperArm);
    AddMonsterMesh(out, "monstruo_antebrazo", Forearm);
    AddMonsterMesh(out, "monstruo_mano", HandSkin);
    AddMonsterMesh(out, "monstruo_garras_mano",
                   [] { return Claws("monstruo_garras_mano", MakeHand(), 0.05f, 0.006f); });
    AddMonsterMesh(out, "monstruo_muslo", Thigh);
    AddMonsterMesh(out, "monstruo_espinilla", Shin);
    AddMonsterMesh(out, "monstruo_pie", FootSkin);
    AddMonsterMesh(out, "monstruo_garras_pie",
                   [] { return Claws("monstruo_garras_pie", MakeFoot(), 0.035f, 0.007f); });
}

}  // namespace assets
