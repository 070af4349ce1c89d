/*
 * Builds shapes by appending triangles to one pair of vertex and index lists, which Build copies
 * into a Mesh. Boxes, planes, quads, cones and cylinders are cut into triangles that end in Flat;
 * spheres and capsules are profiles that Lathe turns round the Y axis. These shapes are laid out
 * round the origin, then rotated, then moved to their centre. Each call adds to what is there and
 * returns the builder, so calls chain, and Clear starts afresh.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// In this left-handed frame a triangle that runs counter-clockwise for its viewer has
// Cross(c - a, b - a) pointing back at the viewer: that is its outward normal.
Vec3 Winding(Vec3 a, Vec3 b, Vec3 c) {
    return Vec3::Cross(c - a, b - a);
}

// The squared length is that of twice the area. Two legs of 1 mm at a right angle give 1e-12 and
// stay; legs of 0.1 mm give 1e-16 and are dropped.
bool Degenerate(Vec3 a, Vec3 b, Vec3 c) {
    return Winding(a, b, c).SqrMagnitude() < 1e-14f;
}

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// Gives each triangle three vertices of its own, since a shared corner could hold only one face's
// normal.
void MeshBuilder::Flat(const Vec3 (&p)[3], const Vec2 (&uv)[3], Color color, Vec3 centre, Quat rotation) {
    const Vec3 q[3] = {centre + rotation * p[0], centre + rotation * p[1], centre + rotation * p[2]};
    // Tested before the normal is made, because a triangle without area has no direction to
    // normalize.
    if (Degenerate(q[0], q[1], q[2])) return;  // poles and apexes fold quads into triangles
    const Vec3 normal = Winding(q[0], q[1], q[2]).Normalized();
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    for (int i = 0; i < 3; ++i) {
        vertices_.push_back({q[i], normal, uv[i], color});
        indices_.push_back(first + static_cast<std::uint32_t>(i));
    }
}

// Lays a grid of divisions × divisions cells, two triangles each, over a rectangle. `right` and
// `up` must be unit vectors at right angles; the face looks along Cross(up, right), so swapping
// them turns it round.
void MeshBuilder::Face(Vec3 middle, Vec3 right, Vec3 up, Vec2 size, Color color, Vec3 centre, Quat rotation,
                       int divisions) {
    divisions = std::max(divisions, 1);
    const float n = static_cast<float>(divisions);
    const Vec3 corner = middle - right * (size.x * 0.5f) - up * (size.y * 0.5f);
    for (int j = 0; j < divisions; ++j) {
        for (int i = 0; i < divisions; ++i) {
            // Both edges come from the cell's number, not from a running sum, so one cell's end is
            // exactly the next one's start. Size 10 in 10 divisions puts cell 3 between 3 and 4.
            // These lengths are also the texture coordinates, so a picture repeats once per unit
            // of length.
            const float u0 = size.x * static_cast<float>(i) / n, u1 = size.x * static_cast<float>(i + 1) / n;
            const float v0 = size.y * static_cast<float>(j) / n, v1 = size.y * static_cast<float>(j + 1) / n;
            const Vec3 a = corner + right * u0 + up * v0, b = corner + right * u1 + up * v0;
            const Vec3 c = corner + right * u1 + up * v1, d = corner + right * u0 + up * v1;
            Flat({a, b, c}, {{u0, v0}, {u1, v0}, {u1, v1}}, color, centre, rotation);
            Flat({a, c, d}, {{u0, v0}, {u1, v1}, {u0, v1}}, color, centre, rotation);
        }
    }
}

MeshBuilder& MeshBuilder::AddBox(Vec3 centre, Vec3 size, Color color, Quat rotation) {
    const Vec3 h = size * 0.5f;
    const Vec3 X = Vec3::Right(), Y = Vec3::Up(), Z = Vec3::Forward();
    // Each face's right and up are as one standing outside sees them (their winding gives the normal),
    // so pictures never mirror.
    Face(X * h.x, Z, Y, {size.z, size.y}, color, centre, rotation, 1);
    // The sizes follow `right` and `up`: on the X sides `right` runs along Z, so the width is
    // size.z. A box of no height loses its four sides in Flat and keeps its top and bottom.
    Face(-X * h.x, -Z, Y, {size.z, size.y}, color, centre, rotation, 1);
    Face(Y * h.y, X, Z, {size.x, size.z}, color, centre, rotation, 1);
    Face(-Y * h.y, X, -Z, {size.x, size.z}, color, centre, rotation, 1);
    Face(Z * h.z, -X, Y, {size.x, size.y}, color, centre, rotation, 1);
    Face(-Z * h.z, X, Y, {size.x, size.y}, color, centre, rotation, 1);
    return *this;
}

MeshBuilder& MeshBuilder::AddCylinder(Vec3 centre, float radius, float height, int segments, Color color,
                                      Quat rotation) {
    return AddCone(centre, radius, radius, height, segments, color, rotation);
}

MeshBuilder& MeshBuilder::AddCone(Vec3 centre, float bottomRadius, float topRadius, float height,
                                  int segments, Color color, Quat rotation) {
    // Fewer than three segments would enclose nothing.
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    // The sides are unrolled at this radius: from 1 at the bottom to 0 at the top it is 0.5, so u
    // runs from 0 to about 3.14 around.
    const float meanRadius = (bottomRadius + topRadius) * 0.5f;
    auto at = [](float radius, float angle, float y) {
        return Vec3{radius * std::cos(angle), y, radius * std::sin(angle)};
    };
    for (int i = 0; i < segments; ++i) {
        // The angle grows towards the right of someone looking at the side from outside.
        const float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vec3 b0 = at(bottomRadius, t0, -h), b1 = at(bottomRadius, t1, -h);
        const Vec3 top0 = at(topRadius, t0, h), top1 = at(topRadius, t1, h);
        const float u0 = t0 * meanRadius, u1 = t1 * meanRadius;  // metres around
        Flat({b0, b1, top1}, {{u0, 0}, {u1, 0}, {u1, height}}, color, centre, rotation);
        // With a top radius of 0, top0 and top1 coincide; Flat drops this triangle and the one
        // above closes the side alone.
        Flat({b0, top1, top0}, {{u0, 0}, {u1, height}, {u0, height}}, color, centre, rotation);
        if (topRadius > 0) {
            const Vec3 mid{0, h, 0};
            // Shifted by the radius, so the cap's texture coordinates run from 0 to its diameter.
            Flat({mid, top0, top1},
                 {{topRadius, topRadius},
                  {top0.x + topRadius, top0.z + topRadius},
                  {top1.x + topRadius, top1.z + topRadius}},
                 color, centre, rotation);
        }
        if (bottomRadius > 0) {
            const Vec3 mid{0, -h, 0};
            const float r = bottomRadius;
            // Seen from below, the order around is reversed, so b1 comes before b0, and z is
            // flipped in the texture so that the picture does not mirror.
            Flat({mid, b1, b0}, {{r, r}, {b1.x + r, r - b1.z}, {b0.x + r, r - b0.z}}, color, centre,
                 rotation);
        }
    }
    return *this;
}

// Joins each ring to the next with a band of quads. The rings must run from bottom to top, or the
// faces would look inwards, and the callers must ensure at least 3 segments. Smooth surfaces take
// the normals given with the rings; otherwise Flat works out one per triangle.
void MeshBuilder::Lathe(const std::vector<Ring>& rings, int segments, bool smooth, Color color, Vec3 centre,
                        Quat rotation) {
    for (std::size_t j = 0; j + 1 < rings.size(); ++j) {
        const Ring& lo = rings[j];
        const Ring& hi = rings[j + 1];
        for (int i = 0; i < segments; ++i) {
            const float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            const float u0 = static_cast<float>(i) / static_cast<float>(segments);
            // Reaches 1 in the last segment instead of returning to 0, so the texture does not run
            // backwards across the seam.
            const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
            auto point = [](const Ring& r, float t) {
                return Vec3{r.radius * std::cos(t), r.y, r.radius * std::sin(t)};
            };
            auto normal = [](const Ring& r, float t) {
                return Vec3{r.normalRadial * std::cos(t), r.normalY, r.normalRadial * std::sin(t)};
            };
            const Vec3 p[4] = {point(lo, t0), point(lo, t1), point(hi, t1), point(hi, t0)};
            const Vec3 n[4] = {normal(lo, t0), normal(lo, t1), normal(hi, t1), normal(hi, t0)};
            const Vec2 uv[4] = {{u0, lo.v}, {u1, lo.v}, {u1, hi.v}, {u0, hi.v}};
            for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                if (!smooth) {
                    Flat({p[tri[0]], p[tri[1]], p[tri[2]]}, {uv[tri[0]], uv[tri[1]], uv[tri[2]]}, color,
                         centre, rotation);
                    continue;
                }
                const Vec3 q[3] = {centre + rotation * p[tri[0]], centre + rotation * p[tri[1]],
                                   centre + rotation * p[tri[2]]};
                // At the bottom pole p[0] and p[1] coincide and the first triangle goes; at the
                // top pole p[2] and p[3] do and the second goes.
                if (Degenerate(q[0], q[1], q[2])) continue;
                const auto first = static_cast<std::uint32_t>(vertices_.size());
                for (int k = 0; k < 3; ++k) {
                    vertices_.push_back({q[k], (rotation * n[tri[k]]).Normalized(), uv[tri[k]], color});
                    indices_.push_back(first + static_cast<std::uint32_t>(k));
                }
            }
        }
    }
}

// The profile is a half circle from the bottom pole to the top one, with one more ring than there
// are bands: 8 bands need 9 rings, the fifth at the equator with v = 0.5.
MeshBuilder& MeshBuilder::AddSphere(Vec3 centre, float radius, int segments, int rings, bool smooth,
                                    Color color, Quat rotation) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<Ring> profile;
    for (int j = 0; j <= rings; ++j) {
        const float phi = -kPi / 2 + kPi * static_cast<float>(j) / static_cast<float>(rings);
        const bool pole = j == 0 || j == rings;
        // The poles are set exactly. In floats cos(pi / 2) is about -4e-8, not 0, and the points
        // there would not quite meet.
        const float c = pole ? 0.f : std::cos(phi), s = pole ? (j == 0 ? -1.f : 1.f) : std::sin(phi);
        profile.push_back({radius * c, radius * s, c, s, static_cast<float>(j) / static_cast<float>(rings)});
    }
    Lathe(profile, segments, smooth, color, centre, rotation);
    return *this;
}

MeshBuilder& MeshBuilder::AddCapsule(Vec3 centre, float radius, float height, int segments, int rings,
                                     bool smooth, Color color, Quat rotation) {
    segments = std::max(segments, 3);
    const int half = std::max(rings / 2, 1);
    // A capsule cannot be shorter than its two domes. At exactly twice the radius `reach` is 0,
    // the two middle rings coincide, and the empty band between them is dropped, which leaves a
    // sphere.
    height = std::max(height, 2 * radius);
    const float reach = height * 0.5f - radius;  // half the straight part
    std::vector<Ring> profile;
    for (int end = 0; end < 2; ++end) {
        for (int j = 0; j <= half; ++j) {
            const float f = static_cast<float>(j) / static_cast<float>(half);
            // The lower dome runs from -90 degrees to 0, the upper from 0 to 90. Both have a ring
            // at 0, and the band between these two is the straight wall.
            const float phi = end == 0 ? -kPi / 2 * (1 - f) : kPi / 2 * f;
            const bool pole = (end == 0 && j == 0) || (end == 1 && j == half);
            const float c = pole ? 0.f : std::cos(phi), s = pole ? (end == 0 ? -1.f : 1.f) : std::sin(phi);
            const float y = radius * s + (end == 0 ? -reach : reach);
            // v follows the height, not the ring's number: with height 2 and radius 0.5 the wall
            // starts at y = -0.5, where v is 0.25.
            profile.push_back({radius * c, y, c, s, (y + height * 0.5f) / height});
        }
    }
    Lathe(profile, segments, smooth, color, centre, rotation);
    return *this;
}

MeshBuilder& MeshBuilder::AddPlane(Vec3 centre, Vec2 size, Color color, Quat rotation, int divisions) {
    Face({}, Vec3::Right(), Vec3::Forward(), size, color, centre, rotation, divisions);
    return *this;
}

MeshBuilder& MeshBuilder::AddQuad(Vec3 centre, Vec2 size, Color color, Quat rotation) {
    Face({}, Vec3::Right(), Vec3::Up(), size, color, centre, rotation, 1);
    return *this;
}

// The corners must run counter-clockwise for the viewer; the normal follows from their order. A
// triangle without area adds nothing.
MeshBuilder& MeshBuilder::AddTriangle(Vec3 a, Vec3 b, Vec3 c, Color color, Vec2 uvA, Vec2 uvB, Vec2 uvC) {
    Flat({a, b, c}, {uvA, uvB, uvC}, color, {}, Quat::Identity());
    return *this;
}

// Keeps the mesh's shared vertices and its normals, unlike the shapes above. The transform must be
// invertible.
MeshBuilder& MeshBuilder::AddMesh(const Mesh& mesh, const Mat4& transform, Color tint) {
    // Normals go through the inverse transpose so stretched parts keep them square to their faces.
    const Mat4 inverse = transform.Inverse();
    // Rows and columns are swapped to apply the transpose. Stretched to twice its length in x, a
    // slope with normal (1, 1, 0) gets (0.5, 1, 0) before normalizing, which is square to the
    // stretched slope.
    auto normalOf = [&inverse](Vec3 n) {
        return Vec3{inverse.At(0, 0) * n.x + inverse.At(1, 0) * n.y + inverse.At(2, 0) * n.z,
                    inverse.At(0, 1) * n.x + inverse.At(1, 1) * n.y + inverse.At(2, 1) * n.z,
                    inverse.At(0, 2) * n.x + inverse.At(1, 2) * n.y + inverse.At(2, 2) * n.z}
            .Normalized();
    };
    const Vec3 c0{transform.At(0, 0), transform.At(1, 0), transform.At(2, 0)};
    const Vec3 c1{transform.At(0, 1), transform.At(1, 1), transform.At(2, 1)};
    const Vec3 c2{transform.At(0, 2), transform.At(1, 2), transform.At(2, 2)};
    // A negative determinant means the transform mirrors, as a scale of (-1, 1, 1) does. That
    // reverses the winding, so two corners of each triangle are swapped below to keep the outside
    // out.
    const bool mirrored = Vec3::Dot(Vec3::Cross(c0, c1), c2) < 0;

    // Taken before the vertices are added: the mesh's indices count from 0 and must be shifted
    // past those already here.
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    for (const MeshVertex& v : mesh.Vertices())
        vertices_.push_back(
            {transform.MultiplyPoint(v.position), normalOf(v.normal), v.uv, Multiply(v.color, tint)});
    const std::vector<std::uint32_t>& indices = mesh.Indices();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        indices_.push_back(first + a);
        indices_.push_back(first + (mirrored ? c : b));
        indices_.push_back(first + (mirrored ? b : c));
    }
    return *this;
}

void MeshBuilder::Clear() {
    vertices_.clear();
    indices_.clear();
}

// Copies the lists, so the builder can go on growing and build again.
Mesh MeshBuilder::Build(std::string name) const {
    return Mesh(std::move(name), vertices_, indices_);
}

}  // namespace platform
