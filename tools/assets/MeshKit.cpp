/*
 * Builds solids by appending boxes, cones, cylinders and triangles to a MeshBuilder that the
 * caller owns. Legs, Sides, BlockAround and WallFrame are arrangements of Block, while Slab
 * flattens its outline and hands it to Prism. The shape functions only add, so a model is simply a
 * run of calls, and AddMesh registers such a model in the catalogue.
 */
#include "MeshKit.h"

namespace assets::kit {

void Block(MeshBuilder& b, Vec3 lo, Vec3 hi, Color c) {
    b.AddBox((lo + hi) * 0.5f, hi - lo, c);
}

void Legs(MeshBuilder& b, float x, float z, float y0, float y1, float thick, Color c) {
    const float h = thick / 2;
    for (float lx : {-x, x})
        for (float lz : {-z, z})
            Block(b, {lx - h, y0, lz - h}, {lx + h, y1, lz + h}, c);
}

void Sides(MeshBuilder& b, float edge, float thick, float y0, float y1, float z0, float z1, Color c) {
    Block(b, {-edge, y0, z0}, {-edge + thick, y1, z1}, c);
    Block(b, {edge - thick, y0, z0}, {edge, y1, z1}, c);
}

void Prism(MeshBuilder& b, const std::vector<Vec3>& outline, Vec3 depth, Color c) {
    const std::size_t n = outline.size();
    // The builder winds a face's normal as (c - a) × (b - a): the fan (0, i, i + 1) faces away from the
    // outline's area vector, so turn the outline until that is along `depth`.
    Vec3 area{};
    for (std::size_t i = 1; i + 1 < n; ++i)
        area += Vec3::Cross(outline[i] - outline[0], outline[i + 1] - outline[0]);
    std::vector<Vec3> p = outline;
    if (Vec3::Dot(area, depth) > 0) p.assign(outline.rbegin(), outline.rend());
    // Both caps are fans from p[0], so the whole outline must be visible from its first point. The
    // cap at the base swaps two corners to face against `depth`.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        b.AddTriangle(p[0] + depth, p[i] + depth, p[i + 1] + depth, c);
        b.AddTriangle(p[0], p[i + 1], p[i], c);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 a = p[i], z = p[(i + 1) % n];
        b.AddTriangle(a, z + depth, a + depth, c);
        b.AddTriangle(a, z, z + depth, c);
    }
}

void Slab(MeshBuilder& b, const std::vector<Vec3>& outline, float y0, float y1, Color c) {
    std::vector<Vec3> base;
    base.reserve(outline.size());
    for (const Vec3& p : outline)
        base.push_back({p.x, y0, p.z});
    Prism(b, base, {0, y1 - y0, 0}, c);
}

void RoundedBlock(MeshBuilder& b, Vec3 lo, Vec3 hi, float r, Color c, int segments) {
    // The lower box stops r below the top and the upper one is r shorter at front and back; a
    // cylinder in each notch rounds the edge. Keep r within half the depth, or the upper box gets
    // a negative size.
    Block(b, lo, {hi.x, hi.y - r, hi.z}, c);
    Block(b, {lo.x, hi.y - r, lo.z + r}, {hi.x, hi.y, hi.z - r}, c);
    const float cx = (lo.x + hi.x) / 2, length = hi.x - lo.x;
    for (float z : {lo.z + r, hi.z - r})
        b.AddCylinder({cx, hi.y - r, z}, r, length, segments, c, Rz(90));
}

void BlockAround(MeshBuilder& b, Vec3 lo, Vec3 hi, float holeX0, float holeX1, float holeZ0, float holeZ1,
                 Color c) {
    // The first two pieces run the full depth and the last two only fill the strip between them,
    // so none overlap. The hole must lie inside the box.
    Block(b, lo, {holeX0, hi.y, hi.z}, c);
    Block(b, {holeX1, lo.y, lo.z}, hi, c);
    Block(b, {holeX0, lo.y, lo.z}, {holeX1, hi.y, holeZ0}, c);
    Block(b, {holeX0, lo.y, holeZ1}, {holeX1, hi.y, hi.z}, c);
}

void Beam(MeshBuilder& b, Vec3 from, Vec3 to, platform::Vec2 section, Color c) {
    const Vec3 along = to - from;
    b.AddBox((from + to) * 0.5f, {section.x, along.Magnitude(), section.y}, c,
             Quat::FromToRotation(Vec3::Up(), along));
}

void Branch(MeshBuilder& b, Vec3 from, Vec3 to, float r0, float r1, int segments, Color c) {
    const Vec3 along = to - from;
    // The rotation takes the cone's lower end to `from`, which is why r0 comes first.
    b.AddCone((from + to) * 0.5f, r0, r1, along.Magnitude(), segments, c,
              Quat::FromToRotation(Vec3::Up(), along));
}

void WallFrame(MeshBuilder& b, float width, float height, float depth, float border, float inset, Color frame,
               Color backing) {
    const float x = width / 2;
    // The top and bottom bars take the corners; the uprights fit between them.
    Block(b, {-x, 0, -depth}, {x, border, 0}, frame);
    Block(b, {-x, height - border, -depth}, {x, height, 0}, frame);
    Block(b, {-x, border, -depth}, {-x + border, height - border, 0}, frame);
    Block(b, {x - border, border, -depth}, {x, height - border, 0}, frame);
    Block(b, {-x + border, border, -depth + inset}, {x - border, height - border, 0}, backing);
}

void AddMesh(Catalog& out, const std::string& name, MeshBuilder (*make)()) {
    // The name is captured by copy because the reference may be gone when the entry runs. The
    // model is built at that moment, not here.
    out.push_back({"meshes/" + name + ".obj", [name, make] { return ObjBytes(make().Build(name)); }});
}

}  // namespace assets::kit
