/*
 * Keeps triangle meshes with their bounds, shares them through one process-wide table by name, and
 * turns them to and from OBJ text. Setting, editing or moving away a mesh's triangles ends in
 * Changed(), which renews the bounds and the revision together. A lookup tries the table first and
 * then the folder, where a matching file goes through ReadObj and Register before it is handed
 * out. The table and the folder are built on first use, and meshes in the table are const, so
 * replacing one leaves earlier holders with the mesh they had.
 */
#include "platform/render/Mesh.h"

#include "platform/core/AssetFolder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <system_error>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/render/MeshBuilder.h"

namespace platform {

// The indices are stored as given, so the caller must keep them below the vertex count.
Mesh::Mesh(std::string meshName, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices)
    : name(std::move(meshName)), vertices_(std::move(vertices)), indices_(std::move(indices)) {
    Changed();
}

// The bounds and the revision travel with the triangles they describe, so nothing is recomputed
// for the new mesh.
Mesh::Mesh(Mesh&& from) noexcept
    : name(std::move(from.name)),
      vertices_(std::move(from.vertices_)),
      indices_(std::move(from.indices_)),
      boundsMin_(from.boundsMin_),
      boundsMax_(from.boundsMax_),
      sphereRadius_(from.sphereRadius_),
      revision_(std::move(from.revision_)) {
    // Emptied before Changed(), which works from vertices_: the source ends as a valid empty mesh
    // with zero bounds.
    from.vertices_.clear();
    from.indices_.clear();
    from.Changed();
}

Mesh& Mesh::operator=(Mesh&& from) noexcept {
    // Without this, moving a mesh onto itself would reach the clear() calls below and lose its own
    // triangles.
    if (&from == this) return *this;
    name = std::move(from.name);
    vertices_ = std::move(from.vertices_);
    indices_ = std::move(from.indices_);
    boundsMin_ = from.boundsMin_;
    boundsMax_ = from.boundsMax_;
    sphereRadius_ = from.sphereRadius_;
    revision_ = std::move(from.revision_);
    from.vertices_.clear();
    from.indices_.clear();
    from.Changed();
    return *this;
}

void Mesh::SetTriangles(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    Changed();
}

void Mesh::Changed() {
    // Bumped before the early return, so becoming empty counts as a change too.
    revision_.Bump();
    sphereRadius_ = 0;
    if (vertices_.empty()) {
        boundsMin_ = boundsMax_ = Vec3::Zero();
        return;
    }
    // Starts from a real vertex, not from zero: a mesh lying between x = 5 and x = 7 must get 5 as
    // its minimum, not 0.
    boundsMin_ = boundsMax_ = vertices_.front().position;
    for (const MeshVertex& v : vertices_) {
        boundsMin_ = Vec3::Min(boundsMin_, v.position);
        boundsMax_ = Vec3::Max(boundsMax_, v.position);
    }
    // Needs a second pass, because the centre is known only once the bounds are final. A 1 m cube
    // has its centre at 0 and a radius of about 0.87, the distance to a corner.
    const Vec3 centre = SphereCentre();
    for (const MeshVertex& v : vertices_)
        sphereRadius_ = std::max(sphereRadius_, Vec3::Distance(v.position, centre));
}

// ---------------------------------------------------------------- the registry

namespace {

// Built once and kept for the life of the process, so Clear() puts back the very same objects and
// a MeshRef to a built-in stays equal to the one in the table.
const std::vector<MeshRef>& BuiltIns() {
    static const std::vector<MeshRef> shapes = [] {
        std::vector<MeshRef> out;
        auto add = [&out](const MeshBuilder& b, const char* name) {
            out.push_back(std::make_shared<const Mesh>(b.Build(name)));
        };
        add(MeshBuilder().AddBox({}, {1, 1, 1}), "Cube");
        add(MeshBuilder().AddSphere({}, 0.5f, 12, 8), "Sphere");
        // Height 2 and radius 0.5 leave a straight part 1 m long, and 8 rings give each dome 4
        // bands.
        add(MeshBuilder().AddCapsule({}, 0.5f, 2, 12, 8), "Capsule");
        add(MeshBuilder().AddCylinder({}, 0.5f, 2, 12), "Cylinder");
        // One-metre cells, so lights that work per vertex still reach the middle of a floor.
        add(MeshBuilder().AddPlane({}, {10, 10}, Color::White(), Quat::Identity(), 10), "Plane");
        add(MeshBuilder().AddQuad({}, {1, 1}), "Quad");
        return out;
    }();
    return shapes;
}

// The std::less<> comparator lets Find search with a string_view without building a string. The
// table has no lock of its own, and even Find may insert, so calls from several threads must not
// overlap.
std::map<std::string, MeshRef, std::less<>>& Table() {
    static std::map<std::string, MeshRef, std::less<>> table = [] {
        std::map<std::string, MeshRef, std::less<>> t;
        for (const MeshRef& mesh : BuiltIns())
            t[mesh->name] = mesh;
        return t;
    }();
    return table;
}

}  // namespace

namespace {

AssetFolder& Folder() {
    static AssetFolder folder({".obj"}, "mesh");
    return folder;
}

// Reads into a mesh of its own, so a bad file leaves the table as it was. True means the mesh is
// now registered under the file's stem, which Find relies on.
bool LoadMeshFile(const std::filesystem::path& file) {
    Mesh mesh;
    std::string error;
    if (!ReadObj(file, mesh, error)) {
        Log::Error("mesh: " + error + "; skipped");
        return false;
    }
    Meshes::Register(std::move(mesh));
    return true;
}

}  // namespace

void Meshes::SetFolder(const std::filesystem::path& folder) {
    Folder().Set(folder);
}

void Meshes::Register(Mesh mesh) {
    // Copied, not moved: the right side of the assignment below runs first and moves the mesh
    // away, and its name with it, before the key is used.
    std::string name = mesh.name;
    Table()[std::move(name)] = std::make_shared<const Mesh>(std::move(mesh));
}

MeshRef Meshes::Find(std::string_view name) {
    auto& table = Table();
    if (auto it = table.find(name); it != table.end()) return it->second;
    // The second lookup counts on the file's stem being `name`, since ReadObj names the mesh after
    // its file.
    if (auto file = Folder().FileFor(name); file && LoadMeshFile(*file)) return table.find(name)->second;
    return nullptr;
}

// A mesh registered over a built-in name goes as well: "Cube" means the original cube again.
void Meshes::Clear() {
    auto& table = Table();
    table.clear();
    for (const MeshRef& mesh : BuiltIns())
        table[mesh->name] = mesh;
}

std::size_t Meshes::Count() {
    return Table().size();
}

int Meshes::LoadDirectory(const std::filesystem::path& directory) {
    int loaded = 0;
    for (const auto& file : Folder().List(directory))
        loaded += LoadMeshFile(file);
    return loaded;
}

// A mesh field is written as its name. Null becomes the empty name and the empty name becomes null
// again, so an unset field survives the round trip.
FieldType FieldTraits<MeshRef>::Make() {
    FieldType t = detail::Scalar<MeshRef>(FieldKind::Named, "mesh");
    t.toName = [](const void* v) {
        const auto& mesh = *static_cast<const MeshRef*>(v);
        return mesh ? mesh->name : std::string();
    };
    t.fromName = [](void* v, std::string_view name, std::string& error) {
        auto& mesh = *static_cast<MeshRef*>(v);
        if (name.empty()) {
            mesh = nullptr;
            return true;
        }
        // An unknown name also leaves the field null; the mesh it held before is not kept.
        mesh = Meshes::Find(name);
        if (!mesh) error = "no mesh named '" + std::string(name) + "'";
        return mesh != nullptr;
    };
    return t;
}
const FieldType FieldTraits<MeshRef>::type = FieldTraits<MeshRef>::Make();

// ---------------------------------------------------------------- OBJ files

namespace {

void AppendFloat(std::string& out, float value) {
    // Shortest float texts stay well below this: -1.1754944e-38 takes 14 characters, so the result
    // needs no check for overflow.
    char buffer[32];
    // The shortest text that reads back as the same float: files round-trip exactly.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The pieces are views into `line` and live only as long as its text. Runs of blanks give no empty
// pieces, so the count of tokens can be trusted as the count of arguments.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// from_chars takes no leading '+', so one is dropped first. The whole text must be used up: "1.5x"
// fails, and so do "nan", "inf" and "1e99".
bool ParseFloat(std::string_view text, float& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

// A 1-based index, or a negative one counting back from `count`; -1 when absent. False when it points
// at nothing.
bool ParseIndex(std::string_view text, std::size_t count, int& out) {
    if (text.empty()) {
        out = -1;
        return true;
    }
    long long value = 0;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) return false;
    const long long n = static_cast<long long>(count);
    // With a count of 8, "3" gives 2, "-1" gives 7 and "-8" gives 0, while "0", "9" and "-9" are
    // refused.
    const long long index = value > 0 ? value - 1 : n + value;
    if (value == 0 || index < 0 || index >= n) return false;
    out = static_cast<int>(index);
    return true;
}

// Zero-based places in the lists read so far, with -1 for a missing vt or vn. Corners alike in all
// three can share one vertex.
struct CornerKey {
    int v, vt, vn;
    bool operator==(const CornerKey&) const = default;
};
struct CornerHash {
    std::size_t operator()(const CornerKey& k) const {
        std::size_t h = static_cast<std::size_t>(k.v) * 73856093u;
        // Adding 1 turns the -1 of a missing index into 0. Keys that still collide are told apart
        // by operator==.
        h ^= static_cast<std::size_t>(k.vt + 1) * 19349663u;
        h ^= static_cast<std::size_t>(k.vn + 1) * 83492791u;
        return h;
    }
};

}  // namespace

// Writes one v, vt and vn line per vertex, in the same order, so a single number serves for all
// three in a face. Alpha is not written; ReadObj gives every vertex an alpha of 1.
bool WriteObj(const Mesh& mesh, const std::filesystem::path& file, std::string* error) {
    std::string text;
    text.reserve(mesh.Vertices().size() * 96 + mesh.Indices().size() * 12 + 64);
    // ReadObj skips this as a comment and takes the name from the file.
    text += "# " + mesh.name + "\n";
    for (const MeshVertex& v : mesh.Vertices()) {
        text += "v ";
        for (float f : {v.position.x, v.position.y, v.position.z, v.color.r, v.color.g, v.color.b}) {
            AppendFloat(text, f);
            text += ' ';
        }
        text.back() = '\n';
    }
    for (const MeshVertex& v : mesh.Vertices()) {
        text += "vt ";
        AppendFloat(text, v.uv.x);
        text += ' ';
        AppendFloat(text, v.uv.y);
        text += '\n';
    }
    for (const MeshVertex& v : mesh.Vertices()) {
        text += "vn ";
        AppendFloat(text, v.normal.x);
        text += ' ';
        AppendFloat(text, v.normal.y);
        text += ' ';
        AppendFloat(text, v.normal.z);
        text += '\n';
    }
    // OBJ counts from 1, so the triangle 0, 1, 2 becomes "f 1/1/1 2/2/2 3/3/3". One or two indices
    // left over at the end are dropped.
    for (std::size_t i = 0; i + 2 < mesh.Indices().size(); i += 3) {
        text += 'f';
        for (std::size_t k = 0; k < 3; ++k) {
            const std::string n = std::to_string(mesh.Indices()[i + k] + 1);
            text += ' ' + n + '/' + n + '/' + n;
        }
        text += '\n';
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Pushes the buffered text out before the test below; an error on closing would come too late
    // to report.
    out.flush();
    if (!out) {
        if (error) *error = "cannot write '" + file.string() + "'";
        return false;
    }
    return true;
}

// Gathers everything in local lists and fills `out` only at the very end, so a failed read leaves
// it untouched. Faces can refer only to statements above them, because indices are checked against
// the lists as they stand.
bool ReadObj(const std::filesystem::path& file, Mesh& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open '" + file.string() + "'";
        return false;
    }
    std::vector<Vec3> positions;
    std::vector<Color> colours;
    std::vector<Vec2> uvs;
    std::vector<Vec3> normals;
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::unordered_map<CornerKey, std::uint32_t, CornerHash> corners;

    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = file.string() + ":" + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    std::string line;
    std::vector<CornerKey> face;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string_view view = line;
        if (auto hash = view.find('#'); hash != std::string_view::npos) view = view.substr(0, hash);
        // The file is opened as binary, so lines ending in CR LF keep their '\r', which would
        // spoil the last number.
        while (!view.empty() && (view.back() == '\r' || view.back() == ' ' || view.back() == '\t'))
            view.remove_suffix(1);
        const std::vector<std::string_view> tokens = Tokens(view);
        if (tokens.empty()) continue;
        const std::string_view kind = tokens[0];
        const std::size_t args = tokens.size() - 1;
        // Zeroed for each line, so "vt 0.5" gets 0 as its second coordinate.
        float f[6] = {};
        // Reads tokens 1 to n without checking that they exist: the number of arguments must be
        // tested first.
        auto numbers = [&](std::size_t n) {
            for (std::size_t i = 0; i < n; ++i)
                if (!ParseFloat(tokens[i + 1], f[i])) return false;
            return true;
        };
        if (kind == "v") {
            // x y z, x y z w, or x y z r g b
            if (args != 3 && args != 4 && args != 6)
                return fail("a position needs 3 numbers (or 6 with colour)");
            if (!numbers(args == 4 ? 3 : args)) return fail("bad number in a position");
            positions.push_back({f[0], f[1], f[2]});
            // One colour per position, even when the line has none, so the same index serves both
            // lists.
            colours.push_back(args == 6 ? Color{f[3], f[4], f[5], 1} : Color::White());
        } else if (kind == "vt") {
            if (args < 1 || args > 3) return fail("a texture coordinate needs 1 to 3 numbers");
            if (!numbers(args)) return fail("bad number in a texture coordinate");
            uvs.push_back({f[0], f[1]});
        } else if (kind == "vn") {
            if (args != 3) return fail("a normal needs 3 numbers");
            if (!numbers(3)) return fail("bad number in a normal");
            normals.push_back(Vec3{f[0], f[1], f[2]}.Normalized());
        } else if (kind == "f") {
            if (args < 3) return fail("a face needs at least 3 corners");
            face.clear();
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                std::string_view corner = tokens[i];
                std::string_view parts[3];
                int part = 0;
                // "7/2/3" fills all three parts, "7//3" leaves the middle one empty, and "7" only
                // fills the first.
                while (true) {
                    const std::size_t slash = corner.find('/');
                    parts[part] = corner.substr(0, slash);
                    if (slash == std::string_view::npos) break;
                    corner.remove_prefix(slash + 1);
                    // Leaves before a fourth part could be written past the end of the array.
                    if (++part == 3) return fail("a corner has more than 3 indices");
                }
                CornerKey key{};
                // ParseIndex accepts an empty text as absent, but a corner cannot do without its
                // position.
                if (parts[0].empty() || !ParseIndex(parts[0], positions.size(), key.v))
                    return fail("bad position index '" + std::string(parts[0]) + "'");
                if (!ParseIndex(parts[1], uvs.size(), key.vt))
                    return fail("bad texture coordinate index '" + std::string(parts[1]) + "'");
                if (!ParseIndex(parts[2], normals.size(), key.vn))
                    return fail("bad normal index '" + std::string(parts[2]) + "'");
                face.push_back(key);
            }
            // The face's own normal, for corners that bring none: the sum over its fan, so a
            // slightly bent polygon still gets a fair one.
            Vec3 faceNormal;
            for (std::size_t k = 1; k + 1 < face.size(); ++k) {
                const Vec3 a = positions[static_cast<std::size_t>(face[0].v)];
                const Vec3 b = positions[static_cast<std::size_t>(face[k].v)];
                const Vec3 c = positions[static_cast<std::size_t>(face[k + 1].v)];
                // Each cross product is as long as twice its triangle's area, so larger triangles
                // weigh more in the sum.
                faceNormal += Vec3::Cross(c - a, b - a);
            }
            faceNormal = faceNormal.Normalized();
            // The fan's first vertex and the one before the current corner.
            std::uint32_t fan[2] = {0, 0};
            for (std::size_t k = 0; k < face.size(); ++k) {
                const CornerKey& key = face[k];
                std::uint32_t index;
                auto found = key.vn >= 0 ? corners.find(key) : corners.end();
                if (found != corners.end()) {
                    index = found->second;
                } else {
                    if (vertices.size() >= std::numeric_limits<std::uint32_t>::max())
                        return fail("too many vertices");
                    index = static_cast<std::uint32_t>(vertices.size());
                    MeshVertex v;
                    v.position = positions[static_cast<std::size_t>(key.v)];
                    v.color = colours[static_cast<std::size_t>(key.v)];
                    v.uv = key.vt >= 0 ? uvs[static_cast<std::size_t>(key.vt)] : Vec2{};
                    v.normal = key.vn >= 0 ? normals[static_cast<std::size_t>(key.vn)] : faceNormal;
                    vertices.push_back(v);
                    // Corners without a normal carry their face's, so they are never shared.
                    if (key.vn >= 0) corners.emplace(key, index);
                }
                if (k == 0) {
                    fan[0] = index;
                } else if (k >= 2) {
                    // A face with vertices 0, 1, 2, 3 gives 0, 1, 2 at k = 2 and 0, 2, 3 at k = 3.
                    indices.push_back(fan[0]);
                    indices.push_back(fan[1]);
                    indices.push_back(index);
                }
                // Moves on only after the triangle is stored, which still needs the previous
                // corner.
                fan[1] = index;
            }
        }
        // o, g, s, usemtl, mtllib, l, p and the rest say nothing we draw.
    }
    // getline stops in the same way at the end of the file and on a failed read; only bad() tells
    // them apart.
    if (in.bad()) return fail("read error");
    if (indices.empty()) {
        lineNumber = std::max(lineNumber, 1);
        return fail("no faces");
    }
    out = Mesh(file.stem().string(), std::move(vertices), std::move(indices));
    return true;
}

}  // namespace platform
