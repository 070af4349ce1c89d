// The drawable side without a screen: built shapes and OBJ files, textures and PNG files, the scene
// fields of the drawables, and what a world hands the render backend each frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/Light.h"
#include "platform/render/LightPicker.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Revision.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::HasSubstr;

namespace {
using testsupport::LogCapture;
using testsupport::TempDir;

// Checks the three components separately and without stopping the test, so one failure shows which
// axis is off. The tolerance is absolute, not scaled to the size of the values.
void ExpectNear(Vec3 v, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

// Counter-clockwise for its viewer means this points back at the viewer in a left-handed frame.
Vec3 FaceDirection(const Mesh& mesh, std::size_t triangle) {
    // The cross product is left unnormalised: its length is twice the triangle's area, and it is
    // zero for a triangle with no area. With a = (0,0,0), b = (1,0,0), c = (1,1,0), Cross(c - a, b
    // - a) gives (0,0,-1). Callers that compare it with a unit normal must normalise it first.
    const Vec3 a = mesh.Vertices()[mesh.Indices()[triangle * 3]].position;
    const Vec3 b = mesh.Vertices()[mesh.Indices()[triangle * 3 + 1]].position;
    const Vec3 c = mesh.Vertices()[mesh.Indices()[triangle * 3 + 2]].position;
    return Vec3::Cross(c - a, b - a);
}

// Signed area in texture space, positive when u runs to the right and v up as one faces the triangle.
float UvArea(const Mesh& mesh, std::size_t triangle) {
    // The result is really twice the area, which is enough because the caller looks at the sign
    // alone. Corners (0,0), (1,0), (0,1) give 1 * 1 - 0 * 0 = 1; swapping the last two gives -1, a
    // mirrored texture.
    const Vec2 a = mesh.Vertices()[mesh.Indices()[triangle * 3]].uv;
    const Vec2 b = mesh.Vertices()[mesh.Indices()[triangle * 3 + 1]].uv;
    const Vec2 c = mesh.Vertices()[mesh.Indices()[triangle * 3 + 2]].uv;
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Every triangle faces where its corners' normals point and (unless it is a mirror image) shows its
// texture unmirrored; on a convex shape around `centre` every face also points away from it.
void ExpectWellFormed(const Mesh& mesh, bool convex, Vec3 centre = {}, bool mirrorImage = false) {
    // These checks come first because the loops below index through what they verify. A failed
    // ASSERT returns from this helper but not from the test that called it, so the calling test
    // carries on.
    ASSERT_FALSE(mesh.Indices().empty());
    ASSERT_EQ(mesh.Indices().size() % 3, 0u);
    for (std::uint32_t i : mesh.Indices())
        ASSERT_LT(i, mesh.Vertices().size());
    // Faults are counted and reported once at the end, so a mesh wound the wrong way gives a few
    // lines instead of one failure for each triangle.
    int wrongWay = 0, mirrored = 0, inwards = 0;
    for (std::size_t t = 0; t < mesh.Indices().size() / 3; ++t) {
        const Vec3 face = FaceDirection(mesh, t);
        Vec3 middle;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = mesh.Vertices()[mesh.Indices()[t * 3 + k]];
            // Zero counts as wrong too, so a triangle without area is caught here. The count goes
            // up per corner, so one reversed triangle can add three.
            if (Vec3::Dot(face, v.normal) <= 0) ++wrongWay;
            middle += v.position / 3;
        }
        // A reflected part with its winding put right still has its texture coordinates running
        // the other way round, so a mirror image is excused from this check and from no other.
        if (!mirrorImage && UvArea(mesh, t) <= 0) ++mirrored;
        // The middle is the average of the three corners. On a convex shape the line from an inner
        // point to it must leave through the front of the face, so `centre` has to lie inside the
        // mesh; a box built round x = 5 needs that centre passed in.
        if (convex && Vec3::Dot(face, middle - centre) <= 0) ++inwards;
    }
    EXPECT_EQ(wrongWay, 0) << "corners whose normal disagrees with the winding";
    EXPECT_EQ(mirrored, 0) << "triangles showing their texture mirrored";
    EXPECT_EQ(inwards, 0) << "faces pointing inwards";
}

// ---------------------------------------------------------------- shapes

TEST(RenderSceneShapes, BuiltInAndBuiltShapesHaveTheirSizeAndFaceOutwards) {
    struct Case {
        const char* what;
        std::function<Mesh()> make;
        Vec3 min, max;
        bool convex;
    };
    // Returns a maker instead of a mesh, so the lookup happens when the case runs, with the case's
    // name already in the trace. A missing name throws, which gtest reports as a failure of the
    // test, where dereferencing the null reference would take down the whole run.
    auto builtIn = [](const char* name) {
        return [name] {
            MeshRef mesh = Meshes::Find(name);
            if (!mesh) throw std::runtime_error(std::string("no built-in ") + name);
            return *mesh;
        };
    };
    // The expected bounds also pin down what the size arguments mean. A capsule of radius 0.3 and
    // height 1.8 must span y from -0.9 to 0.9, so its height includes the round ends; with radius
    // 0.5 and height 1 nothing is left between them. A cone of height 3 is centred on its middle,
    // from -1.5 to 1.5.
    const Case cases[] = {
        {"Cube", builtIn("Cube"), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"Sphere", builtIn("Sphere"), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"Capsule", builtIn("Capsule"), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {"Cylinder", builtIn("Cylinder"), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {"Plane", builtIn("Plane"), {-5, 0, -5}, {5, 0, 5}, false},
        {"Quad", builtIn("Quad"), {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
        {"smooth sphere",
         [] { return MeshBuilder().AddSphere({}, 2, 8, 6, true).Build("s"); },
         {-2, -2, -2},
         {2, 2, 2},
         true},
        {"pointed cone",
         [] { return MeshBuilder().AddCone({}, 1, 0, 3, 8).Build("c"); },
         {-1, -1.5f, -1},
         {1, 1.5f, 1},
         true},
        {"lampshade",
         [] { return MeshBuilder().AddCone({}, 0.5f, 0.2f, 0.4f, 8).Build("l"); },
         {-0.5f, -0.2f, -0.5f},
         {0.5f, 0.2f, 0.5f},
         true},
        {"smooth capsule",
         [] { return MeshBuilder().AddCapsule({}, 0.3f, 1.8f, 12, 6, true).Build("k"); },
         {-0.3f, -0.9f, -0.3f},
         {0.3f, 0.9f, 0.3f},
         true},
        {"capsule no taller than wide",
         [] { return MeshBuilder().AddCapsule({}, 0.5f, 1, 8, 4).Build("b"); },
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Mesh mesh = c.make();
        // Each bound may be off by 0.02, so a side meant to lie at 0.5 may be measured anywhere
        // from 0.48 to 0.52.
        ExpectNear(mesh.BoundsMin(), c.min, 0.02f);
        ExpectNear(mesh.BoundsMax(), c.max, 0.02f);
        ExpectWellFormed(mesh, c.convex);
        if (!c.convex) {
            // Flat shapes face the way their names say.
            const Vec3 facing = std::string(c.what) == "Plane" ? Vec3::Up() : Vec3::Back();
            for (std::size_t t = 0; t < mesh.Indices().size() / 3; ++t)
                EXPECT_GT(Vec3::Dot(FaceDirection(mesh, t), facing), 0) << "triangle " << t;
        }
    }
}

TEST(RenderSceneShapes, BoxFacesAreMappedInMetresAndPlacedByCentreAndRotation) {
    // Three different sizes, so that a mix-up of two axes changes the bounds or a texture span.
    // Around x = 5 a width of 2 runs from 4 to 6.
    const Vec3 size{2, 1, 3};
    const Mesh box = MeshBuilder().AddBox({5, 0, 0}, size, Color::Red()).Build("caja");
    ExpectWellFormed(box, true, {5, 0, 0});
    ExpectNear(box.BoundsMin(), {4, -0.5f, -1.5f});
    ExpectNear(box.BoundsMax(), {6, 0.5f, 1.5f});
    // Each face's texture span is that face's size in metres, so a tiling texture keeps its scale.
    struct Face {
        Vec3 normal;
        Vec2 span;
    };
    // The span is given as u, then v. A side face seen along X shows the 3 m depth across and the
    // 1 m height up; the top and bottom show the 2 m width by the 3 m depth.
    const Face faces[] = {{Vec3::Right(), {3, 1}}, {Vec3::Left(), {3, 1}},    {Vec3::Up(), {2, 3}},
                          {Vec3::Down(), {2, 3}},  {Vec3::Forward(), {2, 1}}, {Vec3::Back(), {2, 1}}};
    for (const Face& f : faces) {
        // Both limits start beyond the opposite end, so the first matching corner replaces them.
        // If no corner matched, the count below would fail as well as the spans.
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        int corners = 0;
        for (const MeshVertex& v : box.Vertices()) {
            // On an unturned box the other faces' normals give a dot product of 0 or -1 here, so
            // this keeps exactly the corners of one face.
            if (Vec3::Dot(v.normal, f.normal) < 0.99f) continue;
            ++corners;
            lo = {std::fmin(lo.x, v.uv.x), std::fmin(lo.y, v.uv.y)};
            hi = {std::fmax(hi.x, v.uv.x), std::fmax(hi.y, v.uv.y)};
            EXPECT_EQ(v.color, Color::Red());
        }
        SCOPED_TRACE(testing::Message() << "face " << f.normal.x << " " << f.normal.y << " " << f.normal.z);
        // The loop walks the vertices, not the indices, so six means that the two triangles of a
        // face share no corners: 36 vertices for the whole box.
        EXPECT_EQ(corners, 6);
        EXPECT_NEAR(hi.x - lo.x, f.span.x, 1e-5f);
        EXPECT_NEAR(hi.y - lo.y, f.span.y, 1e-5f);
        // Each face's mapping starts at zero in its own corner, even though the box stands at x =
        // 5; texture coordinates don't follow the position.
        EXPECT_NEAR(lo.x, 0, 1e-5f);
        EXPECT_NEAR(lo.y, 0, 1e-5f);
    }

    const Quat turn = Quat::Euler(0, 90, 0);
    const Mesh turned = MeshBuilder().AddBox({0, 1, 0}, size, Color::White(), turn).Build("girada");
    // This holds only if the normals turn together with the positions. After a quarter turn an
    // unturned X normal would lie square to its face, the dot product would be 0, and its corners
    // would count as wrong.
    ExpectWellFormed(turned, true, {0, 1, 0});
    // Turned right a quarter, the 3 m depth now lies along X.
    ExpectNear(turned.BoundsMin(), {-1.5f, 0.5f, -1});
    ExpectNear(turned.BoundsMax(), {1.5f, 1.5f, 1});
}

TEST(RenderSceneShapes, AddedMeshesMoveTheirNormalsAndMirroredPartsStillFaceOut) {
    const MeshRef cube = Meshes::Find("Cube");
    ASSERT_TRUE(cube);
    const Vec3 where{1, 2, 3};
    // A stretched, turned and mirrored copy, like the other half of a symmetric piece of furniture.
    const Mat4 transform = Mat4::TRS(where, Quat::Euler(20, 30, 0), {-1, 3, 0.5f});
    const Mesh mesh = MeshBuilder().AddMesh(*cube, transform, {0.5f, 1, 1, 1}).Build("espejo");
    ASSERT_EQ(mesh.Vertices().size(), cube->Vertices().size());
    ExpectWellFormed(mesh, true, where, true);
    // A dot product above 0.999 allows about 2.5 degrees between the normal and the true face
    // direction. It would also fail for a normal left shorter than unit length, such as one scaled
    // by 0.5.
    for (std::size_t t = 0; t < mesh.Indices().size() / 3; ++t) {
        const Vec3 face = FaceDirection(mesh, t).Normalized();
        const Vec3 normal = mesh.Vertices()[mesh.Indices()[t * 3]].normal;
        EXPECT_GT(Vec3::Dot(face, normal), 0.999f) << "normal not square to its stretched face " << t;
    }
    EXPECT_EQ(mesh.Vertices()[0].color, (Color{0.5f, 1, 1, 1}));
}

// ---------------------------------------------------------------- OBJ files

TEST(RenderSceneObj, AWrittenMeshReadsBackTheSame) {
    TempDir dir;
    // Sizes and colours such as 0.1, 0.33 and 0.7 have no exact binary form, so the trip through
    // text shows whether enough digits are written. The flat box and the smooth sphere together
    // cover both kinds of normals.
    const Mesh original = MeshBuilder()
                              .AddBox({0.1f, 0.2f, 0.3f}, {1, 2, 0.7f}, {0.25f, 0.5f, 0.75f, 1})
                              .AddSphere({0, 2, 0}, 0.33f, 7, 5, true, {0.9f, 0.1f, 0.3f, 1})
                              .Build("mesa");
    std::string error;
    ASSERT_TRUE(WriteObj(original, dir.path / "mesa.obj", &error)) << error;
    Mesh read;
    ASSERT_TRUE(ReadObj(dir.path / "mesa.obj", read, error)) << error;
    // The mesh and the file carry the same name here, so this passes whichever of the two the
    // reader takes.
    EXPECT_EQ(read.name, "mesa");
    ASSERT_EQ(read.Vertices().size(), original.Vertices().size());
    // Equal index lists mean that the trip neither merges equal corners nor reorders them; the
    // vertex by vertex comparison below depends on that.
    EXPECT_EQ(read.Indices(), original.Indices());
    for (std::size_t i = 0; i < read.Vertices().size(); ++i) {
        const MeshVertex &a = read.Vertices()[i], &b = original.Vertices()[i];
        SCOPED_TRACE(i);
        // Positions, texture coordinates and colours are compared with ==, while the normals may
        // differ by a millionth in each component.
        EXPECT_EQ(a.position, b.position);
        ExpectNear(a.normal, b.normal, 1e-6f);
        EXPECT_EQ(a.uv, b.uv);
        EXPECT_EQ(a.color, b.color);
    }
    EXPECT_EQ(read.BoundsMin(), original.BoundsMin());
    EXPECT_EQ(read.BoundsMax(), original.BoundsMax());
}

TEST(RenderSceneObj, PolygonsAreFannedAndMissingPartsGetDefaults) {
    TempDir dir;
    // A square facing -Z as one quad, then the same square again through negative indices with a
    // texture coordinate, then a floor triangle sharing two of its corners; comments, groups and
    // materials in between, and Windows line ends.
    dir.Write("cartel.obj",
              "# cartel\r\nmtllib cartel.mtl\r\no Cartel\r\n"
              "v 0 0 0 1 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nv 0 1 0\r\n"
              "g frente\r\nusemtl Madera\r\ns off\r\n"
              "f 1 2 3 4\r\n"
              "vt 0.5 0.25\r\n"
              "f -4/-1 -3/-1 -2/-1 -1/-1   # again\r\n"
              "v 0.5 0 -1\r\n"
              "f 2 1 5\r\n");
    Mesh mesh;
    std::string error;
    ASSERT_TRUE(ReadObj(dir.path / "cartel.obj", mesh, error)) << error;
    // Each square is fanned from its first corner into 1 2 3 and 1 3 4. Two squares make four
    // triangles, the floor makes a fifth, and 5 * 3 = 15. Negative indices count back from what
    // has been read so far: with four positions read, -4 is the first one, even though a fifth
    // follows later in the file.
    ASSERT_EQ(mesh.Indices().size(), 15u);
    for (std::size_t t = 0; t < 4; ++t)
        EXPECT_LT(FaceDirection(mesh, t).z, 0) << "the square faces -Z, as wound";
    // Corners 2, 1, 5 are (1,0,0), (0,0,0) and (0.5,0,-1). Cross((-0.5,0,-1), (-1,0,0)) is
    // (0,1,0), so this winding faces up.
    EXPECT_GT(FaceDirection(mesh, 4).y, 0) << "the floor triangle faces up";
    // No normals in the file: every corner takes its own face's, even where faces share a position.
    for (std::size_t t = 0; t < 5; ++t)
        for (int k = 0; k < 3; ++k)
            ExpectNear(mesh.Vertices()[mesh.Indices()[t * 3 + k]].normal,
                       FaceDirection(mesh, t).Normalized());
    // The first position carries three extra numbers, which are its colour; the second has none
    // and falls back to white.
    EXPECT_EQ(mesh.Vertices()[mesh.Indices()[0]].color, Color::Red());
    EXPECT_EQ(mesh.Vertices()[mesh.Indices()[1]].color, Color::White());
    EXPECT_EQ(mesh.Vertices()[mesh.Indices()[0]].uv, Vec2{});
    // Index 6 is where the third triangle starts, the first corner of the second square and so the
    // first one with a texture coordinate.
    EXPECT_EQ(mesh.Vertices()[mesh.Indices()[6]].uv, (Vec2{0.5f, 0.25f}));
    ExpectNear(mesh.BoundsMin(), {0, 0, -1});
    ExpectNear(mesh.BoundsMax(), {1, 1, 0});
}

TEST(RenderSceneObj, BadFilesNameTheirLineAndAreSkipped) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"two numbers for a position", "v 1 2\n", 1},
        {"a word for a number", tri + "vn 0 0 uno\n", 4},
        {"not a number", "v nan 0 0\n", 1},
        {"index past the end", tri + "f 1 2 4\n", 4},
        {"index zero", tri + "f 0 1 2\n", 4},
        {"negative index before the start", tri + "f -4 1 2\n", 4},
        {"a face of two corners", tri + "f 1 2\n", 4},
        {"a texture index with no coordinates", tri + "f 1/1 2/1 3/1\n", 4},
        {"a normal index with no normals", tri + "f 1//1 2//1 3//1\n", 4},
        {"four parts to a corner", tri + "vt 0 0\nvn 0 0 1\nf 1/1/1/1 2/1/1 3/1/1\n", 6},
        {"text for an index", tri + "f a b c\n", 4},
        {"no faces at all", tri, 3},
    };
    TempDir dir;
    // The good file stays beside each bad one, to show that a bad neighbour is passed over and
    // doesn't stop the rest of the directory.
    dir.Write("bien.obj", tri + "f 1 3 2\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("mal.obj", c.text);
        Mesh mesh;
        std::string error;
        EXPECT_FALSE(ReadObj(dir.path / "mal.obj", mesh, error));
        EXPECT_THAT(error, HasSubstr("mal.obj:" + std::to_string(c.line) + ":"));

        // Captured from here on, so the single line expected below is the directory loader's own
        // and nothing from the direct read above.
        LogCapture log;
        // The registry isn't emptied between cases, so from the second case on "bien" is already
        // known. It still counts as loaded: the result is the number of files read, not of new
        // names.
        EXPECT_EQ(Meshes::LoadDirectory(dir.path), 1);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_THAT(log.lines[0], HasSubstr("mal.obj:" + std::to_string(c.line) + ":"));
        EXPECT_TRUE(Meshes::Find("bien"));
        EXPECT_FALSE(Meshes::Find("mal"));
    }
    Mesh none;
    std::string error;
    // A file that cannot be opened has no line to point at, so only its name is expected in the
    // message.
    EXPECT_FALSE(ReadObj(dir.path / "nadie.obj", none, error));
    EXPECT_THAT(error, HasSubstr("nadie.obj"));
    // The registry outlives this test, so "bien" is taken out again before another test looks
    // names up.
    Meshes::Clear();
}

// ---------------------------------------------------------------- textures and PNG files

void PutBig32(std::string& out, std::uint32_t v) {
    // Highest byte first, the order PNG uses for its numbers: 2 becomes 00 00 00 02. The shift
    // must be signed, because the loop ends when it drops to -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

std::uint32_t Crc32(const std::string& bytes) {
    // The usual CRC-32 starts with all bits set and is inverted at the end, so leading zero bytes
    // change the result as well.
    std::uint32_t c = 0xFFFFFFFFu;
    // Read as unsigned on purpose: a plain char of 0x80 or more may be negative and would then
    // flip the upper 24 bits too.
    for (unsigned char b : bytes) {
        c ^= b;
        // Eight steps, one for each bit, lowest first. 0u - (c & 1u) is all ones when the low bit
        // is set and zero otherwise, so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG one pixel wide and two tall, written byte by byte (stored deflate), top row first.
std::string TwoRowPng(std::array<std::uint8_t, 4> top, std::array<std::uint8_t, 4> bottom) {
    auto chunk = [](const char* type, const std::string& data) {
        std::string out;
        // The length counts the data alone, while the checksum below covers the type and the data.
        // IEND, which has no data, therefore has length 0 and still gets a checksum.
        PutBig32(out, static_cast<std::uint32_t>(data.size()));
        const std::string body = type + data;
        out += body;
        PutBig32(out, Crc32(body));
        return out;
    };
    std::string header;
    PutBig32(header, 1);
    PutBig32(header, 2);
    // The explicit length keeps the three zero bytes; built from the literal alone, the string
    // would end at the first of them.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
    std::string raw;
    // Each row is one filter byte and four colour bytes, so the picture comes to 10 bytes before
    // wrapping.
    for (const auto& row : {top, bottom}) {
        raw.push_back(0);  // no filter
        raw.append(row.begin(), row.end());
    }
    // A zlib stream opens with two bytes that, read as one big-endian number, must divide by 31:
    // 0x7801 is 30721, or 31 * 991.
    std::string zlib = "\x78\x01";
    zlib.push_back(1);  // the last block, stored
    // A stored block gives its length in two bytes, low byte first, and then the same length with
    // its bits inverted. For 10 bytes that is 0A 00 F5 FF.
    const auto n = static_cast<std::uint16_t>(raw.size());
    zlib.push_back(static_cast<char>(n & 0xFF));
    zlib.push_back(static_cast<char>(n >> 8));
    // ~n is worked out as an int and has its upper bits set, so both halves are masked down to one
    // byte.
    zlib.push_back(static_cast<char>(~n & 0xFF));
    zlib.push_back(static_cast<char>((~n >> 8) & 0xFF));
    zlib += raw;
    // Adler-32 over the unwrapped bytes: a is one plus their sum, b the sum of the running values
    // of a, both modulo 65521. Unlike the block length above, it is stored highest byte first.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(zlib, (b << 16) | a);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", "");
}

TEST(RenderSceneTexture, PngRowsAreTopDownInTheFileAndBottomUpInMemory) {
    TempDir dir;
    // The two rows differ in colour and in alpha, so swapped rows, swapped channels and a lost
    // alpha would each show up in the comparison.
    dir.Write("hecho.png", TwoRowPng({255, 0, 0, 255}, {0, 0, 255, 128}));
    Texture t;
    std::string error;
    ASSERT_TRUE(ReadPng(dir.path / "hecho.png", t, error)) << error;
    ASSERT_EQ(t.Width(), 1);
    ASSERT_EQ(t.Height(), 2);
    EXPECT_EQ(t.Rgba(), (std::vector<std::uint8_t>{0, 0, 255, 128, 255, 0, 0, 255})) << "row 0 is the bottom";

    // Written and read again it is the same picture, so writing flips the same way.
    ASSERT_TRUE(WritePng(dir.path / "copia.png", t.Width(), t.Height(), t.Rgba().data(), error)) << error;
    Texture again;
    ASSERT_TRUE(ReadPng(dir.path / "copia.png", again, error)) << error;
    EXPECT_EQ(again.Rgba(), t.Rgba());

    // The directory "no" doesn't exist, so the file cannot be created; the call has to report that
    // and name the path.
    EXPECT_FALSE(WritePng(dir.path / "no" / "existe.png", t.Width(), t.Height(), t.Rgba().data(), error));
    EXPECT_THAT(error, HasSubstr("existe.png"));
}

TEST(RenderSceneTexture, LoadDirectoryFiltersInterfacePicturesAndSkipsBadFiles) {
    TempDir dir;
    const std::vector<std::uint8_t> pixels(2 * 2 * 4, 200);
    std::string error;
    ASSERT_TRUE(WritePng(dir.path / "ui_boton.png", 2, 2, pixels.data(), error)) << error;
    ASSERT_TRUE(WritePng(dir.path / "suelo.png", 2, 2, pixels.data(), error)) << error;
    // This one begins with a proper PNG signature and then breaks off, while the next has no
    // signature at all. The text file isn't a candidate, so it is neither counted nor logged.
    dir.Write("roto.png", "\x89PNG\r\n\x1a\n not really");
    dir.Write("texto.png", "hola");
    dir.Write("notas.txt", "not a picture");

    LogCapture log;
    EXPECT_EQ(Textures::LoadDirectory(dir.path), 2);
    // The checks below expect the two messages in order of file name, so they depend on the order
    // in which the loader visits the files.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_THAT(log.lines[0], HasSubstr("roto.png"));
    EXPECT_THAT(log.lines[1], HasSubstr("texto.png"));
    // Both pictures hold the same pixels, so nothing but the file name can account for the
    // difference: "ui_boton" is smoothed and stops at its edges, "suelo" keeps hard pixels and
    // repeats.
    const TextureRef button = Textures::Find("ui_boton"), floor = Textures::Find("suelo");
    ASSERT_TRUE(button && floor);
    EXPECT_EQ(button->Filtering(), Texture::Filter::Bilinear);
    EXPECT_FALSE(button->Repeats());
    EXPECT_EQ(floor->Filtering(), Texture::Filter::Point);
    EXPECT_TRUE(floor->Repeats());
    EXPECT_EQ(floor->Rgba(), pixels);

    // Clear drops what was loaded from files and keeps the built-in pictures, which the code uses
    // by name throughout.
    Textures::Clear();
    EXPECT_FALSE(Textures::Find("suelo"));
    for (const char* name : {"White", "Circle", "Ring"})
        EXPECT_TRUE(Textures::Find(name)) << name << " survives Clear";
}

TEST(RenderSceneTexture, BuiltInPicturesAreADotADiscAndARing) {
    // Four bytes to a pixel with alpha last, so pixel (x, y) has its alpha at (y * width + x) * 4
    // + 3.
    auto alpha = [](const Texture& t, int x, int y) {
        return t.Rgba()[static_cast<std::size_t>(y * t.Width() + x) * 4 + 3];
    };
    const TextureRef white = Textures::Find("White"), circle = Textures::Find("Circle"),
                     ring = Textures::Find("Ring");
    ASSERT_TRUE(white && circle && ring);
    EXPECT_EQ(white->Rgba(), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    // The middle is taken from the circle and used on the ring as well, so the test counts on both
    // having the same size. Two pixels in from the left edge both must be solid; in the middle
    // only the circle is.
    const int n = circle->Width(), middle = n / 2;
    EXPECT_EQ(alpha(*circle, middle, middle), 255);
    EXPECT_EQ(alpha(*circle, 0, 0), 0);
    EXPECT_EQ(alpha(*circle, 2, middle), 255);
    EXPECT_EQ(alpha(*ring, middle, middle), 0);
    EXPECT_EQ(alpha(*ring, 0, 0), 0);
    EXPECT_EQ(alpha(*ring, 2, middle), 255);
    EXPECT_FALSE(circle->Repeats());
}

// ---------------------------------------------------------------- identity and versions

// What the backends key their uploads on: an id that no other instance ever gets, and a version that
// moves with every change of what is drawn.
TEST(RenderSceneRevision, MeshesKeepTheirIdThroughEveryChangeAndMoveTheirVersion) {
    // Must outlive the changes below, which capture it by reference.
    const Mesh other = MeshBuilder().AddSphere({}, 1).Build("bola");
    struct Change {
        const char* what;
        std::function<void(Mesh&)> apply;
    };
    // The changes run one after another on the same mesh, each on what the one before left. The
    // last two put in the same contents twice, and the version has to rise even then: it counts
    // changes and doesn't compare data.
    const Change changes[] = {
        {"new triangles", [&other](Mesh& m) { m.SetTriangles(other.Vertices(), other.Indices()); }},
        {"one corner edited in place",
         [](Mesh& m) { m.Edit([](std::vector<MeshVertex>& v, auto&) { v[0].color = Color::Red(); }); }},
        {"copied over", [&other](Mesh& m) { m = other; }},
        {"moved over",
         [&other](Mesh& m) {
             // Moving needs a source it may empty, and `other` is const and used by the other
             // changes, so a copy is given up instead.
             Mesh copy = other;
             m = std::move(copy);
         }},
    };
    Mesh mesh = MeshBuilder().AddBox({}, {1, 1, 1}).Build("caja");
    const std::uint64_t id = mesh.Id();
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Read again before each change, so every single step has to raise the version and not
        // just the series as a whole.
        const std::uint64_t before = mesh.Version();
        c.apply(mesh);
        EXPECT_EQ(mesh.Id(), id);
        EXPECT_GT(mesh.Version(), before);
    }

    // The bounds and the sphere lamps are chosen by follow an edit.
    mesh.Edit([](std::vector<MeshVertex>& v, auto&) { v[0].position = {0, 4, 0}; });
    EXPECT_EQ(mesh.BoundsMax().y, 4);
    // The sphere of radius 1 now has one corner at y = 4, so its bounds run from -1 to 4 and their
    // middle is 1.5. The radius reaches to the farthest corner, 4 - 1.5 = 2.5; half the diagonal
    // of the bounds would be about 2.87.
    ExpectNear(mesh.SphereCentre(), {0, (4 - 1) * 0.5f, 0}, 0.02f);
    EXPECT_NEAR(mesh.SphereRadius(), 2.5f, 0.02f);

    // A copy is another mesh; a move leaves the one moved out of changed too.
    const Mesh copy = mesh;
    EXPECT_NE(copy.Id(), mesh.Id());
    EXPECT_EQ(copy.Vertices().size(), mesh.Vertices().size());
    const std::uint64_t before = mesh.Version();
    // The new mesh takes the contents but not the id. The one moved from keeps its id, ends up
    // empty and counts that as a change; reading it afterwards is intended here, because its state
    // after a move is part of what is tested.
    const Mesh moved = std::move(mesh);
    EXPECT_NE(moved.Id(), id);
    EXPECT_GT(mesh.Version(), before);
    EXPECT_TRUE(mesh.Vertices().empty());
    EXPECT_EQ(mesh.SphereRadius(), 0);
}

TEST(RenderSceneRevision, TexturesKeepTheirIdThroughEveryChangeAndMoveTheirVersion) {
    struct Change {
        const char* what;
        std::function<void(Texture&)> apply;
    };
    // Filtering and repeating are part of what is drawn, so they raise the version just as new
    // pixels do. An edit in place is handed a span, which lets it change bytes but not their
    // number.
    const Change changes[] = {
        {"new pixels",
         [](Texture& t) {
             t.SetPixels(1, 1, {1, 2, 3, 4});
         }},
        {"one pixel edited in place",
         [](Texture& t) { t.EditPixels([](std::span<std::uint8_t> p) { p[0] = 9; }); }},
        {"filtered", [](Texture& t) { t.SetFiltering(Texture::Filter::Bilinear); }},
        {"clamped", [](Texture& t) { t.SetRepeats(false); }},
        {"copied over", [](Texture& t) { t = Texture("otra", 2, 1, std::vector<std::uint8_t>(8, 7)); }},
    };
    Texture texture("prueba", 1, 1, {255, 255, 255, 255});
    const std::uint64_t id = texture.Id();
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = texture.Version();
        c.apply(texture);
        EXPECT_EQ(texture.Id(), id);
        EXPECT_GT(texture.Version(), before);
    }
    // The last change leaves its mark here: size and pixels came over with the assignment, while
    // the id checked in the loop stayed.
    EXPECT_EQ(texture.Width(), 2);
    EXPECT_EQ(texture.Rgba(), std::vector<std::uint8_t>(8, 7));
    const Texture copy = texture;
    EXPECT_NE(copy.Id(), id);
}

TEST(RenderSceneRevision, AnObjectMadeWhereAFreedOneWasIsAnotherAndTheFreedIdIsGoneForGood) {
    std::optional<Mesh> slot;
    // An optional builds its value inside itself, so a second emplace destroys the old mesh and
    // makes the new one at the same address. This is the case in which a cache keyed on addresses
    // would take one mesh for the other.
    slot.emplace(MeshBuilder().AddBox({}, {1, 1, 1}).Build("vieja"));
    const std::uint64_t old = slot->Id();
    const Mesh* address = &*slot;
    EXPECT_TRUE(Revision::Alive(old));
    // Has to be read before the replacement, because the old mesh dies inside emplace. The check
    // at the end asks for more rather than for one more, since the temporary that Build returns
    // dies as well.
    const std::uint64_t retired = Revision::Retired();
    slot.emplace(MeshBuilder().AddBox({}, {1, 1, 1}).Build("nueva"));
    // Without this the test would prove nothing: it confirms that the address really is reused
    // before the ids are compared.
    ASSERT_EQ(&*slot, address);
    EXPECT_NE(slot->Id(), old);
    EXPECT_TRUE(Revision::Alive(slot->Id()));
    EXPECT_FALSE(Revision::Alive(old));
    EXPECT_GT(Revision::Retired(), retired);
}

// ---------------------------------------------------------------- scene fields

TEST(RenderSceneFields, SceneTextReachesEveryDrawableSetting) {
    World world;
    // The text names don't always match the members they set: texture ends up in material.baseMap,
    // textureOffset in material.offset, and the prefixed names of the volume in the matching
    // effect of its profile, as crtNoise in profile.crt.noise. Renaming one on either side breaks
    // scenes or this test.
    world.AddSceneText("Sala", R"(
[Mesa]
[Mesa:MeshRenderer]
mesh = Cylinder
color = [0.5, 0.4, 0.3, 1]
texture = Circle
tiling = [2, 3]
textureOffset = [0.25, 0.5]
emission = [1, 0, 0, 1]
unlit = true
transparent = true
doubleSided = true
worldMapping = true
[Mesa:Light]
type = Spot
color = [1, 0.9, 0.8, 1]
intensity = 2
range = 7
spotAngle = 40
innerSpotAngle = 10
[Mesa:Outline]
color = [0, 1, 0, 1]
width = 3
[Mesa:TextMesh]
text = "1234"
color = [1, 0, 0, 1]
characterSize = 0.2
anchor = UpperLeft
unlit = false
[Mesa:PostProcessVolume]
ambientLight = [0.1, 0.2, 0.3, 1]
pixelationActive = false
pixelationHeight = 180
ditherActive = false
ditherLevels = 8
ditherStrength = 0.5
fogActive = false
fogColor = [0.1, 0.1, 0.1, 1]
fogStart = 3
fogEnd = 9
crtActive = false
crtScanlines = 0.5
crtCurvature = 0.1
crtVignette = 0.2
crtNoise = 0.3
crtAberration = 2
)");
    world.LoadSceneNow("Sala");
    GameObject* mesa = world.Find("Mesa");
    ASSERT_TRUE(mesa);
    const auto& r = *mesa->GetComponent<MeshRenderer>();
    EXPECT_EQ(r.mesh, Meshes::Find("Cylinder"));
    EXPECT_EQ(r.material.color, (Color{0.5f, 0.4f, 0.3f, 1}));
    EXPECT_EQ(r.material.baseMap, Textures::Find("Circle"));
    EXPECT_EQ(r.material.tiling, (Vec2{2, 3}));
    EXPECT_EQ(r.material.offset, (Vec2{0.25f, 0.5f}));
    EXPECT_EQ(r.material.emission, Color::Red());
    EXPECT_TRUE(r.material.unlit && r.material.transparent && r.material.doubleSided &&
                r.material.worldMapping);

    const auto& l = *mesa->GetComponent<Light>();
    EXPECT_EQ(l.type, LightType::Spot);
    EXPECT_EQ(l.color, (Color{1, 0.9f, 0.8f, 1}));
    EXPECT_EQ(l.intensity, 2);
    EXPECT_EQ(l.range, 7);
    EXPECT_EQ(l.spotAngle, 40);
    EXPECT_EQ(l.innerSpotAngle, 10);

    const auto& o = *mesa->GetComponent<Outline>();
    EXPECT_EQ(o.color, Color::Green());
    EXPECT_EQ(o.width, 3);

    const auto& t = *mesa->GetComponent<TextMesh>();
    EXPECT_EQ(t.text, "1234");
    EXPECT_EQ(t.color, Color::Red());
    // Compared with a small allowance of a few float steps, unlike the plain equality used for the
    // other numbers.
    EXPECT_FLOAT_EQ(t.characterSize, 0.2f);
    EXPECT_EQ(t.anchor, TextAlignment::UpperLeft);
    EXPECT_FALSE(t.unlit);

    const auto& v = *mesa->GetComponent<PostProcessVolume>();
    EXPECT_EQ(v.ambientLight, (Color{0.1f, 0.2f, 0.3f, 1}));
    const PostProcessProfile& p = v.profile;
    // The scene switches off all four effects, so a single one still active fails this. Their
    // other settings are read even while an effect is off.
    EXPECT_FALSE(p.pixelation.active || p.dithering.active || p.fog.active || p.crt.active);
    EXPECT_EQ(p.pixelation.verticalResolution, 180);
    EXPECT_EQ(p.dithering.levels, 8);
    EXPECT_EQ(p.dithering.strength, 0.5f);
    EXPECT_EQ(p.fog.color, (Color{0.1f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(p.fog.start, 3);
    EXPECT_EQ(p.fog.end, 9);
    EXPECT_EQ(p.crt.scanlines, 0.5f);
    EXPECT_EQ(p.crt.curvature, 0.1f);
    EXPECT_EQ(p.crt.vignette, 0.2f);
    EXPECT_EQ(p.crt.noise, 0.3f);
    EXPECT_EQ(p.crt.aberration, 2);
}

TEST(RenderSceneFields, UnknownMeshOrTextureNamesAreErrorsNamingThem) {
    struct Case {
        const char* what;
        const char* line;
        const char* field;
        const char* name;
    };
    const Case cases[] = {
        {"unknown mesh", "mesh = Mueble", "mesh", "Mueble"},
        {"unknown texture", "texture = Madera", "texture", "Madera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.AddSceneText("Mala", std::string("[Cosa]\n[Cosa:MeshRenderer]\n") + c.line + "\n");
        // Caught by hand rather than with a throw macro, so the message itself can be examined. An
        // exception of another type isn't caught here and fails the test by escaping.
        try {
            world.LoadSceneNow("Mala");
            ADD_FAILURE() << "loaded without an error";
        } catch (const SceneDataError& e) {
            EXPECT_THAT(e.what(), HasSubstr("Mala.scene:3:"));
            EXPECT_THAT(e.what(), HasSubstr("'" + std::string(c.field) + "'"));
            EXPECT_THAT(e.what(), HasSubstr("'" + std::string(c.name) + "'"));
        }
    }
    // Null clears a name, and the dump names what is set.
    World world;
    world.AddSceneText("Bien", "[Cosa]\n[Cosa:MeshRenderer]\nmesh = null\ntexture = Ring\n");
    world.LoadSceneNow("Bien");
    auto& r = *world.Find("Cosa")->GetComponent<MeshRenderer>();
    EXPECT_FALSE(r.mesh);
    std::string texture;
    // The callback returns false and the whole call is still expected to be true, so the result
    // isn't simply handed on from the callback. toName turns the stored reference back into the
    // name a scene would write.
    ASSERT_TRUE(WithField(r, "texture", [&texture](FieldRef ref, FieldRole) {
        texture = ref.type->toName(ref.value);
        return false;
    }));
    EXPECT_EQ(texture, "Ring");
}

// ---------------------------------------------------------------- the lamps of an item

LightItem Bulb(Vec3 position, float range, float intensity = 1) {
    // Type, colour and direction keep the defaults of LightItem; tests that want a sun or a spot
    // set them afterwards.
    LightItem l;
    l.position = position;
    l.range = range;
    l.intensity = intensity;
    return l;
}

TEST(RenderSceneLights, AnItemGetsTheLampsThatReachItAndNoneThatGiveNoLight) {
    // A sphere of 1 m round the origin; its surface is 4 m from a lamp at z = 5.
    const Sphere item{{}, 1};
    LightItem sun;
    // The position is far beyond any range used here, to show that distance doesn't count for a
    // directional light; its direction does, as the last case shows.
    sun.type = LightType::Directional;
    sun.position = {0, 500, 0};
    sun.direction = Vec3::Down();
    LightItem spot = Bulb({0, 0, 3}, 5);
    spot.type = LightType::Spot;
    spot.direction = Vec3::Back();
    // Takes the lamp by value, so `spot` and `sun` stay as they are for the other cases.
    auto with = [](LightItem l, auto change) {
        change(l);
        return l;
    };
    struct Case {
        const char* what;
        LightItem lamp;
        bool chosen;
    };
    // Reach is measured to the item's surface, and touching isn't enough: from 4 m away a range of
    // 4.5 counts and a range of 4 doesn't. At z = -9 the surface is 8 m off, beyond a range of 6.
    // The lamp without range sits inside the item and still gives nothing.
    const Case cases[] = {
        {"a bulb whose range reaches the surface", Bulb({0, 0, 5}, 4.5f), true},
        {"one whose range ends at the surface", Bulb({0, 0, 5}, 4), false},
        {"one farther off", Bulb({0, 0, -9}, 6), false},
        {"the sun, however far", sun, true},
        {"a spot", spot, true},
        {"no intensity", Bulb({0, 0, 2}, 5, 0), false},
        {"black", with(Bulb({0, 0, 2}, 5), [](LightItem& l) { l.color = Color::Black(); }), false},
        {"no range", Bulb({0, 0, 0.5f}, 0), false},
        {"a spot pointing nowhere", with(spot, [](LightItem& l) { l.direction = {}; }), false},
        {"a sun pointing nowhere", with(sun, [](LightItem& l) { l.direction = {}; }), false},
    };
    LightPicker picker;
    std::vector<LightItem> all;
    std::vector<std::uint16_t> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picker.Reset({c.lamp});
        const ItemLights got = picker.Pick(item);
        ASSERT_EQ(got.count, c.chosen ? 1 : 0);
        if (c.chosen) {
            EXPECT_EQ(got.index[0], 0);
            // Taken before the lamp is added, so the size is the place this lamp is about to get.
            // The cases yield 0, 3 and 4.
            expected.push_back(static_cast<std::uint16_t>(all.size()));
        }
        all.push_back(c.lamp);
    }
    // All in one frame: each by its place in the frame's list, in the frame's order.
    picker.Reset(all);
    const ItemLights got = picker.Pick(item);
    EXPECT_EQ(std::vector<std::uint16_t>(got.begin(), got.end()), expected);
}

TEST(RenderSceneLights, PastTheLimitTheBrightestAtTheItemWinBrightestFirst) {
    // Ten lamps side by side a metre from the item, differing only in strength (two alike), and a very
    // bright one far off that is faint by the time it gets there.
    const float intensities[] = {0.5f, 3, 1, 2, 2, 0.1f, 4, 0.2f, 0.3f, 5};
    std::vector<LightItem> lights;
    for (float intensity : intensities)
        lights.push_back(Bulb({0, 0, 1}, 20, intensity));
    lights.push_back(Bulb({0, 0, 15}, 20, 6));
    ASSERT_GT(lights.size(), static_cast<std::size_t>(kMaxItemLights));
    LightPicker picker;
    picker.Reset(lights);
    // An item of radius 0, so each of the ten lamps is exactly 1 m away and intensity alone orders
    // them. The far lamp is number 10; despite its intensity of 6 it must fall behind the 0.3 of
    // number 8 after 15 m. Left out with it are numbers 5 and 7, at 0.1 and 0.2.
    const ItemLights got = picker.Pick({{}, 0});
    EXPECT_EQ(std::vector<std::uint16_t>(got.begin(), got.end()),
              (std::vector<std::uint16_t>{9, 6, 1, 3, 4, 2, 0, 8}))
        << "strongest first, the earlier of two alike first, the faintest three left out";

    // Up to the limit every lamp that reaches is taken, in the frame's order.
    lights.resize(kMaxItemLights);
    picker.Reset(lights);
    const ItemLights all = picker.Pick({{}, 0});
    EXPECT_EQ(std::vector<std::uint16_t>(all.begin(), all.end()),
              (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// ---------------------------------------------------------------- the frame

TEST(RenderSceneFrame, QuadsShareABatchUntilTheirTextureChanges) {
    const TextureRef ring = Textures::Find("Ring");
    DrawList2D list;
    // No texture stands for White, so this quad and the next, which asks for White by name, have
    // to fall into the same batch.
    list.AddQuad({0, 0}, {10, 20}, {0, 0}, {1, 1}, Color::Red(), nullptr);
    list.AddQuad({5, 5}, {6, 6}, {0, 0}, {1, 1}, Color::Red(), Textures::Find("White").get());
    list.AddQuad({5, 5}, {6, 6}, {0, 0}, {1, 1}, Color::Red(), ring.get());
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].texture, Textures::Find("White").get()) << "flat colour draws with White";
    EXPECT_EQ(list.batches[0].indexCount, 12u);
    // Two quads of six indices each come before the ring's batch, so it starts at 12. Each quad
    // adds four corners and reuses two of them, which makes 12 vertices for three quads.
    EXPECT_EQ(list.batches[1].firstIndex, 12u);
    EXPECT_EQ(list.batches[1].texture, ring.get());
    ASSERT_EQ(list.vertices.size(), 12u);
    // Counter-clockwise with y up, like every front face.
    const Vec2 a = list.vertices[list.indices[0]].position, b = list.vertices[list.indices[1]].position,
               c = list.vertices[list.indices[2]].position;
    EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0);
    // The third vertex is the corner opposite the first, where the quad's far position and far
    // texture coordinate meet.
    EXPECT_EQ(list.vertices[2].position, (Vec2{10, 20}));
    EXPECT_EQ(list.vertices[2].uv, (Vec2{1, 1}));
}

std::array<float, 4> Clip(const Mat4& m, Vec3 p) {
    // Treats the point as (x, y, z, 1) and keeps all four results. The division by w is left to
    // the caller, because the tests look at w itself, for instance to see that a point is behind
    // the eye.
    std::array<float, 4> out{};
    for (int row = 0; row < 4; ++row)
        out[static_cast<std::size_t>(row)] =
            m.At(row, 0) * p.x + m.At(row, 1) * p.y + m.At(row, 2) * p.z + m.At(row, 3);
    return out;
}

// A camera at the origin looking along +Z over a 640 × 360 screen, and helpers to place things.
class RenderSceneWorld : public ::testing::Test {
  protected:
    // The eye keeps its default transform, which puts it at the origin facing +Z. Tests move it
    // through `eye` and change its settings through `camera`.
    void SetUp() override {
        eye = &world.CreateObject("Ojo");
        camera = &eye->AddComponent<Camera>();
        world.Awaken();
    }

    // The position is relative to the parent when there is one, so a child made at {} sits exactly
    // on its parent.
    GameObject& Object(const std::string& name, Vec3 position, GameObject* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
        o.transform().SetLocalPosition(position);
        return o;
    }
    // The tests hold on to these references while they add more objects, so they depend on the
    // world not moving its components.
    MeshRenderer& Renderer(const std::string& name, Vec3 position, GameObject* parent = nullptr,
                           bool transparent = false) {
        auto& r = Object(name, position, parent).AddComponent<MeshRenderer>();
        r.mesh = Meshes::Find("Cube");
        r.material.transparent = transparent;
        return r;
    }
    // Awaken comes first, so that objects made since the last frame take part in this one. The
    // same frame is filled again each time, so pointers into it from before the call must not be
    // used after it.
    const RenderFrame& Frame() {
        world.Awaken();
        world.System<RenderSystem>().BuildFrame(frame, 640, 360);
        return frame;
    }
    // Each renderer owns its material, so the material's address tells which renderer an item came
    // from. Null means that the renderer wasn't drawn; the pointer is good until the next call to
    // Frame.
    const DrawItem* ItemOf(const MeshRenderer& r) const {
        for (const DrawItem& item : frame.items)
            if (item.material == &r.material) return &item;
        return nullptr;
    }
    bool Drawn(const MeshRenderer& r) const { return ItemOf(r) != nullptr; }

    World world;
    GameObject* eye = nullptr;
    Camera* camera = nullptr;
    RenderFrame frame;
};

TEST_F(RenderSceneWorld, OnlyEnabledRenderersActiveInTheHierarchyWithAMeshAreDrawn) {
    MeshRenderer& shown = Renderer("Visible", {0, 0, 5});
    MeshRenderer& off = Renderer("Apagado", {1, 0, 5});
    off.SetEnabled(false);
    // The parent is inactive while the child's own renderer stays enabled, so leaving out the
    // child means looking up through its parents.
    GameObject& hidden = Object("Caja", {0, 0, 6});
    hidden.SetActive(false);
    MeshRenderer& inside = Renderer("Dentro", {}, &hidden);
    MeshRenderer& empty = Renderer("Vacio", {-1, 0, 5});
    empty.mesh = nullptr;

    Frame();
    ASSERT_EQ(frame.items.size(), 1u);
    const DrawItem* item = ItemOf(shown);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->mesh, shown.mesh.get());
    EXPECT_EQ(item->model.MultiplyPoint({}), (Vec3{0, 0, 5}));
    EXPECT_FALSE(item->outlined);

    // Neither change needs a step of the world; the next frame already sees both.
    off.SetEnabled(true);
    hidden.SetActive(true);
    Frame();
    EXPECT_TRUE(Drawn(off) && Drawn(inside));

    // Three ways to disappear at once: the whole object, the component alone, and an inactive
    // parent. The step lets the destruction take place before the frame is built. The fourth
    // renderer still has no mesh, so nothing is left.
    world.Destroy(shown.gameObject());
    world.Destroy(off);
    hidden.SetActive(false);
    world.Step(1.0 / 60);
    Frame();
    EXPECT_TRUE(frame.items.empty());
}

TEST_F(RenderSceneWorld, AnOutlineReachesTheChildrenAndTheNearestOneWins) {
    GameObject& cupboard = Object("Armario", {0, 0, 5});
    auto& outer = cupboard.AddComponent<Outline>();
    outer.color = Color::Red();
    outer.width = 3;
    // The outline sits on the cupboard itself, so the body gets it from its parent. The handle has
    // two outlines above it, the door's and the cupboard's.
    MeshRenderer& body = Renderer("Cuerpo", {}, &cupboard);
    GameObject& door = Object("Puerta", {0.5f, 0, 0}, &cupboard);
    MeshRenderer& handle = Renderer("Tirador", {}, &door);
    auto& inner = door.AddComponent<Outline>();
    inner.color = Color::Green();
    inner.width = 1;
    MeshRenderer& other = Renderer("Silla", {2, 0, 5});

    Frame();
    ASSERT_TRUE(Drawn(body) && Drawn(handle) && Drawn(other));
    EXPECT_TRUE(ItemOf(body)->outlined);
    EXPECT_EQ(ItemOf(body)->outlineColor, Color::Red());
    EXPECT_EQ(ItemOf(body)->outlineWidth, 3);
    EXPECT_EQ(ItemOf(handle)->outlineColor, Color::Green()) << "the door's own outline is nearer";
    EXPECT_EQ(ItemOf(handle)->outlineWidth, 1);
    EXPECT_FALSE(ItemOf(other)->outlined);

    inner.SetEnabled(false);
    Frame();
    EXPECT_EQ(ItemOf(handle)->outlineColor, Color::Red()) << "a switched-off outline passes to the parent's";
    // The door's outline is still switched off at this point, so with the cupboard's gone neither
    // renderer finds one on its way up.
    world.Destroy(outer);
    world.Step(1.0 / 60);
    Frame();
    EXPECT_FALSE(ItemOf(body)->outlined || ItemOf(handle)->outlined);
}

TEST_F(RenderSceneWorld, TransparentSurfacesComeAfterTheSolidOnesFarthestFirst) {
    MeshRenderer& glassNear = Renderer("CristalCerca", {0, 0, 4}, nullptr, true);
    MeshRenderer& wall = Renderer("Pared", {0, 0, 10});
    MeshRenderer& glassFar = Renderer("CristalLejos", {0, 0, 12}, nullptr, true);
    MeshRenderer& table = Renderer("Mesa", {1, 0, 3});
    // Its mesh sits off its origin: the middle of its bounds counts, not its position.
    MeshRenderer& glassMiddle = Renderer("CristalMedio", {0, 0, 2}, nullptr, true);
    MeshBuilder shifted;
    shifted.AddBox({0, 0, 6}, {1, 1, 1});
    // Object at z = 2 and box at z = 6 within the mesh put its middle at 8, between the panes at 4
    // and 12. Sorted by object position it would be the nearest of the three and come last.
    glassMiddle.mesh = std::make_shared<const Mesh>(shifted.Build("desplazado"));

    Frame();
    ASSERT_EQ(frame.items.size(), 5u);
    // The wall comes before the nearer table, so the solid items aren't drawn nearest first; the
    // sorting by depth tested below concerns the transparent ones.
    EXPECT_EQ(frame.items[0].material, &wall.material);
    EXPECT_EQ(frame.items[1].material, &table.material);
    EXPECT_EQ(frame.items[2].material, &glassFar.material);
    EXPECT_EQ(frame.items[3].material, &glassMiddle.material);
    EXPECT_EQ(frame.items[4].material, &glassNear.material);

    // Seen from z = 20 the middles are 16, 12 and 8 away for the panes at 4, 8 and 12, so the same
    // rule gives the reverse order.
    eye->transform().SetPosition({0, 0, 20});  // from the other end the order turns round
    eye->transform().SetEulerAngles({0, 180, 0});
    Frame();
    ASSERT_EQ(frame.items.size(), 5u);
    EXPECT_EQ(frame.items[2].material, &glassNear.material);
    EXPECT_EQ(frame.items[4].material, &glassFar.material);
}

TEST_F(RenderSceneWorld, WhatLiesWhollyOutsideTheViewIsLeftOut) {
    camera->farClipPlane = 50;
    MeshRenderer& ahead = Renderer("Delante", {0, 0, 5});
    MeshRenderer& behind = Renderer("Detras", {0, 0, -5});
    MeshRenderer& aside = Renderer("AlLado", {40, 0, 5});
    MeshRenderer& tooFar = Renderer("Lejos", {0, 0, 80});
    // Nothing in this test sets the field of view, so this placement depends on the camera's
    // default and on the 640 by 360 screen. The cube's near side lies at x = 10; a wider or
    // narrower default would move the edge away from it.
    MeshRenderer& corner = Renderer("Esquina", {10.5f, 0, 10});  // its middle just outside, a corner inside
    MeshRenderer& floor = Renderer("Suelo", {0, -1, -30});       // behind the eye, but reaching far ahead
    floor.mesh = Meshes::Find("Plane");
    // The plane is 10 m wide, so scaled by 10 it covers z from -80 to 20 around its place at -30:
    // its origin is behind the eye while its front part is in view.
    floor.transform().SetLocalScale({10, 1, 10});
    MeshRenderer& big = Renderer("Grande", {0, 0, -6});  // a scaled child whose bounds reach the view
    GameObject& scaled = Object("Escala", {0, 0, 0});
    scaled.transform().SetLocalScale({20, 20, 20});
    // With false the object keeps its local values instead of its place in the world. Under a
    // scale of 20 the offset of -0.3 becomes z = -6 and the cube grows to 20 m, so it reaches
    // forward to z = 4. Bounds taken without the parent's scale would leave it out.
    big.transform().SetParent(&scaled.transform(), false);
    big.transform().SetLocalPosition({0, 0, -0.3f});

    Frame();
    EXPECT_TRUE(Drawn(ahead));
    EXPECT_FALSE(Drawn(behind));
    EXPECT_FALSE(Drawn(aside));
    EXPECT_FALSE(Drawn(tooFar));
    EXPECT_TRUE(Drawn(corner));
    EXPECT_TRUE(Drawn(floor));
    EXPECT_TRUE(Drawn(big));

    eye->transform().SetEulerAngles({0, 180, 0});
    Frame();
    EXPECT_FALSE(Drawn(ahead));
    EXPECT_TRUE(Drawn(behind));
}

TEST_F(RenderSceneWorld, TheCameraMatricesPutAPointAheadAtTheMiddleOfClipSpace) {
    // A camera under a turned, scaled parent: the scale must not reach the view.
    GameObject& rig = Object("Soporte", {3, 1, -2});
    rig.transform().SetLocalRotation(Quat::Euler(0, 40, 0));
    rig.transform().SetLocalScale({2, 2, 2});
    eye->transform().SetParent(&rig.transform(), false);
    // The parent's scale does move the eye, to a height of 1 + 2 * 0.8 = 2.6, but it must not
    // stretch distances in the view. The checks of w below would read differently from 5 if it
    // did.
    eye->transform().SetLocalPosition({0, 0.8f, 0});
    eye->transform().SetLocalRotation(Quat::Euler(-15, 10, 0));
    camera->fieldOfView = 70;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 60;
    camera->backgroundColor = Color::Blue();

    Frame();
    ASSERT_TRUE(frame.hasCamera);
    const Transform& t = eye->transform();
    ExpectNear(frame.cameraPosition, t.Position());
    EXPECT_EQ(frame.background, Color::Blue());
    EXPECT_EQ(frame.nearClip, 0.1f);
    EXPECT_EQ(frame.farClip, 60);
    // The view is applied first and the projection second, so the projection stands on the left.
    const Mat4 viewProjection = frame.projection * frame.view;

    const auto ahead = Clip(viewProjection, t.Position() + t.Forward() * 5);
    EXPECT_NEAR(ahead[0], 0, 1e-4f);
    EXPECT_NEAR(ahead[1], 0, 1e-4f);
    EXPECT_NEAR(ahead[3], 5, 1e-4f) << "clip w is the distance ahead";
    EXPECT_GT(ahead[2] / ahead[3], -1);
    EXPECT_LT(ahead[2] / ahead[3], 1);
    // Right stays right and up stays up; the corner of the view lands on the corner of clip space.
    const auto right = Clip(viewProjection, t.Position() + t.Forward() * 5 + t.Right());
    const auto up = Clip(viewProjection, t.Position() + t.Forward() * 5 + t.Up());
    EXPECT_GT(right[0], 0);
    EXPECT_NEAR(right[1], 0, 1e-4f);
    EXPECT_GT(up[1], 0);
    // The field of view is the full vertical angle, so half of it, 35 degrees, gives a half height
    // of 5 * 0.7002 = 3.50 at 5 m. The half width follows from the screen's shape: 3.50 * 640 /
    // 360 = 6.22. After division by w that corner has to be (1, 1).
    const float halfHeight = 5 * std::tan(35 * kDeg2Rad);
    const auto corner = Clip(viewProjection, t.Position() + t.Forward() * 5 + t.Up() * halfHeight +
                                                 t.Right() * halfHeight * 640 / 360);
    EXPECT_NEAR(corner[0] / corner[3], 1, 1e-3f);
    EXPECT_NEAR(corner[1] / corner[3], 1, 1e-3f);
    // Five metres behind the eye w is negative. That sign is what tells such a point from one
    // ahead, since after dividing by w the two could look alike.
    const auto behind = Clip(viewProjection, t.Position() - t.Forward() * 5);
    EXPECT_LT(behind[3], 0);

    camera->SetEnabled(false);
    Frame();
    EXPECT_FALSE(frame.hasCamera);
}

TEST_F(RenderSceneWorld, LightsGiveTheirConesAndDirectionsNearestFirst) {
    GameObject& lamp = Object("Linterna", {0, 1, 5});
    // A quarter turn about Y takes the forward direction from +Z to +X, which is why the spot's
    // direction is expected to be Right.
    lamp.transform().SetLocalRotation(Quat::Euler(0, 90, 0));
    auto& torch = lamp.AddComponent<Light>();
    torch.type = LightType::Spot;
    torch.spotAngle = 50;
    torch.innerSpotAngle = 30;
    torch.range = 4;
    torch.color = Color::Red();
    torch.intensity = 3;
    auto& far = Object("Farola", {0, 0, 30}).AddComponent<Light>();
    far.range = 5;
    auto& moon = Object("Luna", {0, 100, 200}).AddComponent<Light>();
    moon.type = LightType::Directional;
    // At z = -20 with a range of 5 it lights nothing beyond z = -15, and the view begins in front
    // of the origin.
    auto& unseen = Object("Sotano", {0, 0, -20}).AddComponent<Light>();  // behind, out of reach
    unseen.range = 5;
    auto& off = Object("Apagada", {0, 0, 3}).AddComponent<Light>();
    off.SetEnabled(false);

    Frame();
    ASSERT_EQ(frame.lights.size(), 3u);
    // The directional light comes first although its object is more than 200 m away; its place has
    // no say in the order.
    EXPECT_EQ(frame.lights[0].type, LightType::Directional);
    const LightItem& spot = frame.lights[1];
    EXPECT_EQ(spot.type, LightType::Spot);
    ExpectNear(spot.position, {0, 1, 5});
    ExpectNear(spot.direction, Vec3::Right());
    // The component holds full cone angles and the frame holds cosines of the half angles: 50
    // gives cos 25, about 0.906, and 30 gives cos 15, about 0.966.
    EXPECT_NEAR(spot.cosOuter, std::cos(25 * kDeg2Rad), 1e-5f);
    EXPECT_NEAR(spot.cosInner, std::cos(15 * kDeg2Rad), 1e-5f);
    EXPECT_EQ(spot.color, Color::Red());
    EXPECT_EQ(spot.intensity, 3);
    EXPECT_EQ(spot.range, 4);
    ExpectNear(frame.lights[2].position, {0, 0, 30});

    // An inner cone wider than the outer one is brought down to it, so both cosines must come out
    // equal further down.
    torch.innerSpotAngle = 80;  // wider than the cone itself
    unseen.range = 25;          // now it reaches into the view, and nearer than the torch
    Frame();
    ASSERT_EQ(frame.lights.size(), 4u);
    // This lamp stands 20 m away and the torch about 5.1 m, yet it comes first. That fits an order
    // by distance to the edge of each lamp's reach: 20 - 25 = -5 against 5.1 - 4 = 1.1.
    ExpectNear(frame.lights[1].position, {0, 0, -20});
    EXPECT_EQ(frame.lights[2].type, LightType::Spot);
    EXPECT_EQ(frame.lights[2].cosInner, frame.lights[2].cosOuter);
}

TEST_F(RenderSceneWorld, TheFirstEnabledVolumeGivesTheLook) {
    Frame();
    EXPECT_FALSE(frame.post.pixelation.active || frame.post.dithering.active || frame.post.fog.active ||
                 frame.post.crt.active)
        << "no volume: the scene is drawn plainly";
    // Kept to be compared at the end, when no volume is in force any more.
    const Color plainAmbient = frame.ambient;

    auto& first = Object("Ambiente", {}).AddComponent<PostProcessVolume>();
    first.ambientLight = Color::Red();
    first.profile.fog.end = 11;
    auto& second = Object("Otro", {}).AddComponent<PostProcessVolume>();
    second.ambientLight = Color::Green();
    second.profile.fog.end = 22;
    second.profile.crt.active = false;

    Frame();
    EXPECT_EQ(frame.ambient, Color::Red());
    EXPECT_EQ(frame.post.fog.end, 11);
    // The first volume leaves this effect at its default, which is on, while the second switches
    // it off; so the look comes from one volume as a whole and isn't mixed from both.
    EXPECT_TRUE(frame.post.crt.active);

    first.SetEnabled(false);
    Frame();
    EXPECT_EQ(frame.ambient, Color::Green());
    EXPECT_EQ(frame.post.fog.end, 22);
    EXPECT_FALSE(frame.post.crt.active);

    // Effects switched at run time through the profile show in the next frame.
    second.profile.TryGet<FogEffect>()->active = false;
    Frame();
    EXPECT_FALSE(frame.post.fog.active);

    world.Destroy(second.gameObject());
    world.Step(1.0 / 60);
    Frame();
    // The first volume still exists but is switched off, so with the second one gone the frame has
    // to fall back to its plain look rather than keep the last one used.
    EXPECT_EQ(frame.ambient, plainAmbient);
    EXPECT_FALSE(frame.post.fog.active || frame.post.crt.active);
}

TEST_F(RenderSceneWorld, EveryRendererCopyHasItsOwnBaseMapOffset) {
    MeshRenderer& water = Renderer("Agua", {0, 0, 5});
    water.material.baseMap = Textures::Find("Circle");
    water.material.SetTextureOffset("_BaseMap", {0.1f, 0});
    // Instantiating copies the material along with the renderer. The copy starts with the offset
    // of 0.1 and goes its own way from there.
    GameObject& copy = world.Instantiate(water.gameObject(), {1, 0, 5}, Quat::Identity());
    auto& copied = *copy.GetComponent<MeshRenderer>();
    EXPECT_EQ(copied.material.GetTextureOffset(Material::kBaseMap), (Vec2{0.1f, 0}));

    copied.material.SetTextureOffset("_BaseMap", {0.5f, 0.25f});
    copied.material.SetTextureOffset("_MainTex", {9, 9});  // not a property: nothing happens
    EXPECT_EQ(copied.material.GetTextureOffset("_BaseMap"), (Vec2{0.5f, 0.25f}));
    // A name the material doesn't know reads back as zero, and writing to it didn't disturb the
    // offset checked just above.
    EXPECT_EQ(copied.material.GetTextureOffset("_MainTex"), Vec2{});
    EXPECT_EQ(water.material.GetTextureOffset("_BaseMap"), (Vec2{0.1f, 0})) << "the original keeps its own";

    Frame();
    ASSERT_TRUE(Drawn(water) && Drawn(copied));
    EXPECT_EQ(ItemOf(copied)->material->offset, (Vec2{0.5f, 0.25f}));
    EXPECT_EQ(ItemOf(water)->material->offset, (Vec2{0.1f, 0}));
}

TEST_F(RenderSceneWorld, SceneLoadsAndDestructionInAnyOrderLeaveNothingBehind) {
    // The camera would otherwise go with the first scene that is loaded, so the eye and the hand
    // are marked to outlive the loads.
    world.DontDestroyOnLoad(*eye);
    MeshRenderer& kept = Renderer("Mano", {0, 0, 1});
    world.DontDestroyOnLoad(kept.gameObject());
    world.AddSceneText("Casa", R"(
[Cocina]
position = [0, 0, 5]
[Cocina:Outline]
[Cocina:PostProcessVolume]
[Cocina/Nevera]
[Cocina/Nevera:MeshRenderer]
mesh = Cube
transparent = true
[Cocina/Nevera:Light]
[Cocina/Nevera:TextMesh]
[Cocina/Horno]
[Cocina/Horno:MeshRenderer]
mesh = Cube
)");
    world.AddSceneText("Vacia", "[Nada]\n");
    world.LoadSceneNow("Casa");
    Frame();
    // The fridge and the oven from the scene, and the hand that was kept.
    EXPECT_EQ(frame.items.size(), 3u);
    EXPECT_EQ(frame.lights.size(), 1u);

    // A parent, its outline and a child's renderer all go in the same frame, in no tidy order.
    GameObject* kitchen = world.Find("Cocina");
    // The fridge's renderer is asked to go twice, by itself and with the kitchen above it, and the
    // same goes for the outline. Each must be taken out just once. The kitchen is still used after
    // its own Destroy, which depends on the destruction waiting for the step.
    world.Destroy(*world.Find("Cocina/Nevera")->GetComponent<MeshRenderer>());
    world.Destroy(*kitchen);
    world.Destroy(*kitchen->GetComponent<Outline>());
    world.Step(1.0 / 60);
    Frame();
    ASSERT_EQ(frame.items.size(), 1u);
    EXPECT_EQ(frame.items[0].material, &kept.material);
    EXPECT_TRUE(frame.lights.empty());

    world.LoadSceneNow("Casa");
    // Loaded straight after the other scene with no frame in between, so anything that one had
    // registered and not taken back would show up in the frame below.
    world.LoadSceneNow("Vacia");
    Frame();
    ASSERT_EQ(frame.items.size(), 1u) << "only what outlives the scene";
    EXPECT_TRUE(frame.lights.empty());
    EXPECT_TRUE(frame.texts.empty());
    EXPECT_FALSE(frame.post.fog.active);
}

TEST_F(RenderSceneWorld, AWarmFrameKeepsItsMemory) {
    // Twenty boxes, seven of them transparent (0, 3, 6 up to 18), so the solid list and the sorted
    // one both have something to hold.
    for (int i = 0; i < 20; ++i)
        Renderer("Caja" + std::to_string(i), {static_cast<float>(i % 5), 0, 5.f + static_cast<float>(i)},
                 nullptr, i % 3 == 0);
    Object("Bombilla", {0, 2, 5}).AddComponent<Light>();
    Frame();
    // The first frame has made the lists grow. Unchanged addresses after a second frame of the
    // same content mean that its storage was used again and not allocated anew.
    const DrawItem* items = frame.items.data();
    const LightItem* lights = frame.lights.data();
    const std::size_t count = frame.items.size();
    Frame();
    EXPECT_EQ(frame.items.size(), count);
    EXPECT_EQ(frame.items.data(), items);
    EXPECT_EQ(frame.lights.data(), lights);
}

bool HaveFont() {
    // Loading the font throws where it cannot be had, for example on a machine without the file.
    // Tests of text then skip themselves, or do without their text part, instead of failing.
    try {
        Font::Default();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A scrawl in the handwriting draws from the handwriting's atlas, beside a sign in the default face.
TEST_F(RenderSceneWorld, WorldTextsDrawFromTheAtlasOfTheirFace) {
    if (!HaveFont()) GTEST_SKIP() << "the interface font cannot be loaded here";
    auto& scrawl = Object("Pintada", {0, 1, 5}).AddComponent<TextMesh>();
    scrawl.text = "NO TE\nESCONDAS";
    scrawl.font = FontFace::Handwritten;
    auto& sign = Object("Letrero", {1, 1, 5}).AddComponent<TextMesh>();
    sign.text = "Salida";

    Frame();
    ASSERT_EQ(frame.texts.size(), 2u);
    // The order of the two texts isn't part of this test, so they are told apart by place: the
    // scrawl is at x = 0, the sign at x = 1.
    const bool scrawlFirst = frame.texts[0].model.MultiplyPoint({}).x < 0.5f;
    const TextItem& drawnScrawl = frame.texts[scrawlFirst ? 0 : 1];
    const TextItem& drawnSign = frame.texts[scrawlFirst ? 1 : 0];
    // One batch means that all glyphs of a text come from a single atlas, over both lines of the
    // scrawl.
    ASSERT_EQ(drawnScrawl.glyphs.batches.size(), 1u);
    ASSERT_EQ(drawnSign.glyphs.batches.size(), 1u);
    EXPECT_EQ(drawnScrawl.glyphs.batches[0].texture, Font::Get(FontFace::Handwritten).Atlas().get());
    EXPECT_EQ(drawnSign.glyphs.batches[0].texture, Font::Default().Atlas().get());
}

TEST_F(RenderSceneWorld, WorldTextsAreLaidOutInMetresAroundTheirAnchor) {
    if (!HaveFont()) GTEST_SKIP() << "the interface font cannot be loaded here";
    GameObject& wall = Object("Pared", {1, 2, 5});
    wall.transform().SetLocalRotation(Quat::Euler(0, 30, 0));
    auto& code = wall.AddComponent<TextMesh>();
    code.text = "4 8 1";
    code.characterSize = 0.5f;
    code.color = Color::Red();
    auto& corner = Object("Esquina", {0, 0, 5}).AddComponent<TextMesh>();
    corner.text = "AB";
    corner.anchor = TextAlignment::UpperLeft;
    corner.unlit = false;
    // A text component without text adds no item, which is why two are expected below and not
    // three.
    Object("Vacio", {0, 0, 5}).AddComponent<TextMesh>();  // no text: nothing to draw

    Frame();
    ASSERT_EQ(frame.texts.size(), 2u);
    // The wall's text is taken to be first. It was made first and is also the farther one, the
    // square root of 30 or about 5.48 m from the eye against 5 m, so this doesn't show which of
    // the two decides.
    const TextItem& centred = frame.texts[0];
    EXPECT_TRUE(centred.unlit);
    ExpectNear(centred.model.MultiplyPoint({}), {1, 2, 5});
    ExpectNear(centred.model.MultiplyVector(Vec3::Right()), Quat::Euler(0, 30, 0) * Vec3::Right());
    ASSERT_FALSE(centred.glyphs.vertices.empty());
    ASSERT_FALSE(centred.glyphs.batches.empty());
    EXPECT_EQ(centred.glyphs.batches[0].texture, Font::Default().Atlas().get());
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const Vertex2D& v : centred.glyphs.vertices) {
        lo = {std::fmin(lo.x, v.position.x), std::fmin(lo.y, v.position.y)};
        hi = {std::fmax(hi.x, v.position.x), std::fmax(hi.y, v.position.y)};
        EXPECT_EQ(v.color, Color::Red());
    }
    // The text's middle has to fall on the object's origin. The allowance is wider up and down,
    // 0.15 against 0.05, since digits need not fill the height of their line evenly.
    EXPECT_NEAR(lo.x, -hi.x, 0.05f) << "centred across";
    EXPECT_NEAR(lo.y, -hi.y, 0.15f) << "centred up and down";
    EXPECT_GT(hi.x - lo.x, 0.5f) << "five characters half a metre tall";
    // One line of half-metre text, so the glyphs together may not be much taller than the
    // character size.
    EXPECT_LT(hi.y - lo.y, 0.55f);

    const TextItem& hanging = frame.texts[1];
    EXPECT_FALSE(hanging.unlit);
    // With the upper left anchor the origin is the text's top left corner, so x grows from about 0
    // and y falls from about 0. The centimetre of slack lets glyph edges stick out a little.
    for (const Vertex2D& v : hanging.glyphs.vertices) {
        EXPECT_GE(v.position.x, -0.01f) << "hangs right of its origin";
        EXPECT_LE(v.position.y, 0.01f) << "and below it";
    }

    corner.SetEnabled(false);
    Frame();
    EXPECT_EQ(frame.texts.size(), 1u);
}

TEST_F(RenderSceneWorld, EveryLitItemAndTextCarriesTheLampsThatReachIt) {
    MeshRenderer& table = Renderer("Mesa", {0, 0, 5});
    MeshRenderer& far = Renderer("Lejos", {0, 0, 30});
    MeshRenderer& sign = Renderer("Letrero", {1, 0, 5});
    // The sign stands about 2.24 m from the lamp, well within its range of 3, so its empty list
    // can only come from being unlit.
    sign.material.unlit = true;
    // A mesh of its own that will grow towards the lamp.
    auto shelf = std::make_shared<Mesh>(MeshBuilder().AddBox({}, {1, 1, 1}).Build("estante"));
    MeshRenderer& shelves = Renderer("Estanteria", {0, 0, 12});
    shelves.mesh = shelf;
    auto& bulb = Object("Bombilla", {0, 2, 5}).AddComponent<Light>();
    bulb.range = 3;
    Object("Apagada", {0, 0, 4}).AddComponent<Light>().SetEnabled(false);
    // These stay null without a font, and the checks on text are then passed over while the rest
    // of the test still runs.
    TextMesh* lit = nullptr;
    TextMesh* glowing = nullptr;
    if (HaveFont()) {
        lit = &Object("Aviso", {0, 1, 5}).AddComponent<TextMesh>();
        lit->text = "SALIDA";
        lit->unlit = false;
        glowing = &Object("Neon", {0, 1, 5}).AddComponent<TextMesh>();
        glowing->text = "BAR";
    }

    Frame();
    ASSERT_EQ(frame.lights.size(), 1u) << "the switched-off lamp lights nothing";
    // Looks the item up in the current frame at each call, so it can be used again after the next
    // Frame. A missing item is reported and then treated as having no lamps, which keeps the test
    // from following a null pointer.
    auto lamps = [this](const MeshRenderer& r) {
        const DrawItem* item = ItemOf(r);
        EXPECT_TRUE(item) << r.gameObject().Name();
        return item ? std::vector<std::uint16_t>(item->lights.begin(), item->lights.end())
                    : std::vector<std::uint16_t>{};
    };
    EXPECT_EQ(lamps(table), std::vector<std::uint16_t>{0});
    EXPECT_TRUE(lamps(far).empty()) << "out of the lamp's reach";
    EXPECT_TRUE(lamps(sign).empty()) << "unlit";
    EXPECT_TRUE(lamps(shelves).empty());
    if (lit) {
        ASSERT_EQ(frame.texts.size(), 2u);
        // Both texts hang in the same place, so their distance cannot order them; the one made
        // first is expected first.
        EXPECT_EQ(frame.texts[0].lights.count, 1);
        EXPECT_EQ(frame.texts[1].lights.count, 0) << "unlit text";
    }

    // Moved into reach, and a mesh changed in place to reach: the next frame sees both.
    far.transform().SetPosition({0, 0, 6});
    // Moves the box from z = 12 to z = 6 without touching its object. The lamp is then about 2.24
    // m from its middle instead of 7.28, but the lamps are chosen by the mesh's sphere, so the
    // edit has to renew that sphere as well.
    shelf->Edit([](std::vector<MeshVertex>& vertices, auto&) {
        for (MeshVertex& v : vertices)
            v.position.z -= 6;
    });
    Frame();
    EXPECT_EQ(lamps(far), std::vector<std::uint16_t>{0});
    EXPECT_EQ(lamps(shelves), std::vector<std::uint16_t>{0});
    // Made lit before the lamp goes out, so the zero expected below comes from the missing lamp
    // and not from the text being unlit.
    if (glowing) glowing->unlit = false;
    bulb.SetEnabled(false);
    Frame();
    EXPECT_TRUE(lamps(table).empty() && lamps(far).empty());
    for (const TextItem& text : frame.texts)
        EXPECT_EQ(text.lights.count, 0);
}

}  // namespace
