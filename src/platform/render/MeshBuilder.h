#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace platform {

// Composes low-poly meshes out of simple shapes, each placed by its centre and an optional rotation
// in the mesh's own space. Faces come out flat-shaded (corners duplicated) unless a shape says
// otherwise, counter-clockwise seen from outside. Boxes, planes and quads get texture coordinates
// in metres from the corner of each face, so a tiling texture keeps its size on any box.
class MeshBuilder {
  public:
    // A box of `size` metres.
    MeshBuilder& AddBox(Vec3 centre, Vec3 size, Color color = Color::White(),
                        Quat rotation = Quat::Identity());
    // A faceted cylinder along the local Y axis, `height` tall, capped at both ends.
    MeshBuilder& AddCylinder(Vec3 centre, float radius, float height, int segments = 12,
                             Color color = Color::White(), Quat rotation = Quat::Identity());
    // A faceted cone (or a truncated one when topRadius > 0) along the local Y axis, base down.
    MeshBuilder& AddCone(Vec3 centre, float bottomRadius, float topRadius, float height, int segments = 12,
                         Color color = Color::White(), Quat rotation = Quat::Identity());
    // A UV sphere: `segments` around, `rings` from pole to pole; smooth shares normals across faces.
    MeshBuilder& AddSphere(Vec3 centre, float radius, int segments = 12, int rings = 8, bool smooth = false,
                           Color color = Color::White(), Quat rotation = Quat::Identity());
    // A capsule along the local Y axis, `height` tall including both rounded ends.
    MeshBuilder& AddCapsule(Vec3 centre, float radius, float height, int segments = 12, int rings = 8,
                            bool smooth = false, Color color = Color::White(),
                            Quat rotation = Quat::Identity());
    // A rectangle facing local +Y (a floor), `size` along X and Z, split into divisions × divisions
    // cells so per-vertex light still reaches its middle.
    MeshBuilder& AddPlane(Vec3 centre, Vec2 size, Color color = Color::White(),
                          Quat rotation = Quat::Identity(), int divisions = 1);
    // A rectangle facing local -Z (a sign one faces from the front), `size` along X and Y.
    MeshBuilder& AddQuad(Vec3 centre, Vec2 size, Color color = Color::White(),
                         Quat rotation = Quat::Identity());
    // One flat triangle, counter-clockwise seen from the side it faces.
    MeshBuilder& AddTriangle(Vec3 a, Vec3 b, Vec3 c, Color color = Color::White(), Vec2 uvA = {},
                             Vec2 uvB = {}, Vec2 uvC = {});
    // Another mesh, moved by `transform` and its vertex colours multiplied by `tint`. A mirroring
    // transform keeps the faces pointing outwards.
    MeshBuilder& AddMesh(const Mesh& mesh, const Mat4& transform = Mat4::Identity(),
                         Color tint = Color::White());

    int VertexCount() const { return static_cast<int>(vertices_.size()); }
    int TriangleCount() const { return static_cast<int>(indices_.size() / 3); }
    void Clear();

    // The mesh so far, named, with its bounds; the builder keeps its contents.
    Mesh Build(std::string name) const;

  private:
    // Appends a flat triangle (normal from its winding), placed by centre + rotation.
    void Flat(const Vec3 (&p)[3], const Vec2 (&uv)[3], Color color, Vec3 centre, Quat rotation);
    // A rectangle spanned by `right` and `up` as one sees it from outside (it faces that viewer).
    void Face(Vec3 middle, Vec3 right, Vec3 up, Vec2 size, Color color, Vec3 centre, Quat rotation,
              int divisions);
    struct Ring {
        float radius, y;
        float normalRadial, normalY;  // for smooth shading
        float v;                      // texture row
    };
    // A surface of revolution about local Y through the rings, bottom to top.
    void Lathe(const std::vector<Ring>& rings, int segments, bool smooth, Color color, Vec3 centre,
               Quat rotation);

    std::vector<MeshVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace platform
