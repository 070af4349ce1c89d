#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Revision.h"
#include "platform/scene/Reflection.h"

namespace platform {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color = Color::White();  // multiplied with the material's colour
};

// Triangles in the object's own space. Flat-shaded low-poly shapes duplicate their corners so each
// face keeps its own normal. The triangles change only through SetTriangles and Edit, which keep the
// bounds and the version (for the caches of uploads) up to date.
class Mesh {
  public:
    std::string name;

    Mesh() = default;
    Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);
    Mesh(const Mesh&) = default;
    Mesh(Mesh&& from) noexcept;
    Mesh& operator=(const Mesh&) = default;
    Mesh& operator=(Mesh&& from) noexcept;

    const std::vector<MeshVertex>& Vertices() const { return vertices_; }
    // Three per triangle, counter-clockwise seen from outside.
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    Vec3 BoundsMin() const { return boundsMin_; }
    Vec3 BoundsMax() const { return boundsMax_; }
    // A sphere round every vertex: centred in the bounds, out to the farthest vertex from there.
    Vec3 SphereCentre() const { return (boundsMin_ + boundsMax_) * 0.5f; }
    float SphereRadius() const { return sphereRadius_; }

    void SetTriangles(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);
    // Changes the triangles in place through edit(vertices, indices).
    template <class F>
    void Edit(F&& edit) {
        // Even an edit that throws halfway has changed something.
        struct Done {
            Mesh& mesh;
            ~Done() { mesh.Changed(); }
        } done{*this};
        edit(vertices_, indices_);
    }

    std::uint64_t Id() const { return revision_.Id(); }
    std::uint64_t Version() const { return revision_.Version(); }

  private:
    void Changed();  // the bounds again, and a new version

    std::vector<MeshVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    Vec3 boundsMin_, boundsMax_;
    float sphereRadius_ = 0;
    Revision revision_;
};
using MeshRef = std::shared_ptr<const Mesh>;

// The process-wide registry of meshes by name, with the built-in shapes always present:
// "Cube" (1 m, centred), "Sphere" (1 m across), "Capsule" (2 m tall, 1 m across, Y up),
// "Cylinder" (2 m tall, 1 m across), "Plane" (10 × 10 m facing +Y), "Quad" (1 × 1 m facing -Z).
class Meshes {
  public:
    static void Register(Mesh mesh);  // replaces any mesh of the same name
    static MeshRef Find(std::string_view name);
    // Registers every .obj in `directory` under its file name without the extension (positions,
    // normals, texture coordinates, vertex colours as "v x y z r g b", triangles and polygons).
    // Files that cannot be read are logged and skipped; returns how many were registered.
    static int LoadDirectory(const std::filesystem::path& directory);
    // Names not registered yet are then looked for in `folder` when first asked for.
    static void SetFolder(const std::filesystem::path& folder);
    static void Clear();  // keeps the built-in shapes
    // Meshes held now, the built-in shapes included.
    static std::size_t Count();
};

// Wavefront OBJ, as the asset tool writes it: "v x y z r g b" (vertex colours), "vt", "vn" and one
// triangle per "f". False, with the reason in `error`, when the file cannot be written.
bool WriteObj(const Mesh& mesh, const std::filesystem::path& file, std::string* error = nullptr);
// Reads positions (with optional "r g b"), texture coordinates, normals and faces of any number of
// corners, fanned into triangles; negative indices count back from the latest. Corners without a
// normal take their face's. Other statements are ignored. False on bad data, with "file:line: why".
bool ReadObj(const std::filesystem::path& file, Mesh& out, std::string& error);

template <>
struct FieldTraits<MeshRef> {
    static FieldType Make();
    static const FieldType type;
};

}  // namespace platform
