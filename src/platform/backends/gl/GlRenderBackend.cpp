/*
 * Draws one RenderFrame at a time with OpenGL 3.3: solids, world texts and transparent items
 * first, then optional post effects, then the interface on top. With no effect on, the scene goes
 * straight to the window; otherwise it goes to an offscreen image that post passes or a blit carry
 * there. Meshes and textures are uploaded when first drawn, cached by id and version, and swept at
 * the end of Draw. Cached GL state is forgotten at the start of a frame, so code that binds behind
 * the setters must keep those fields right. Init has to succeed before Draw, and the GL context
 * must be current for all of it.
 */
#include "platform/backends/gl/GlRenderBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backends/gl/GlShaders.h"
#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/render/Revision.h"

namespace platform {

namespace {

// Fifteen tightly packed floats, 60 bytes. ToGpu fills it by memcpy in exactly this order and
// SetMeshLayout takes its offsets from here, so a new or moved field means changing both. World
// texts use the same layout, which lets them go through the surface program.
struct GpuVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
    float hullNormal[3];  // averaged over corners that share a position, so the outline hull stays closed
};

static_assert(sizeof(Vertex2D) == 8 * sizeof(float), "interface vertices upload as they are");

// FNV-1a: xor a byte in, then multiply by the prime, wrapping at 64 bits. The running hash is
// passed in, so a hash can be continued over several blocks; a fresh one starts from kFnvStart.
std::uint64_t Fnv(std::uint64_t h, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}
constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

// Trailing breaks and blanks are cut first, so they do not turn into spaces at the end: "a\nb\n"
// becomes "a b".
std::string OneLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// Returns 0 on failure, with the reason both logged and left in `error`; the failed shader object
// is deleted here, so the caller has nothing to free.
GLuint CompileShader(GLenum type, const std::string& source, const char* name, std::string& error) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one character is kept, so an absent log (length 0) still gives a valid empty
    // string.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    // Going through c_str() cuts the string at its first zero, which drops the terminator that GL
    // counts in the log length.
    log = OneLine(log.c_str());
    Log::Error(std::string("gl: the ") + name + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
               " shader does not build: " + log);
    error = std::string("the ") + name + " shader does not build: " + log;
    return 0;
}

// Compiles both stages and links them; 0 means failure, with `error` filled in. The caller owns
// the returned program.
GLuint BuildProgram(const std::string& vertex, const std::string& fragment, const char* name,
                    std::string& error) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name, error);
    if (!vs) return 0;
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name, error);
    if (!fs) {
        // The vertex stage did build, so it has to be freed by hand before giving up.
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion and goes with the program, so it
    // can be released here whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    glDeleteProgram(program);
    log = OneLine(log.c_str());
    Log::Error(std::string("gl: the ") + name + " shader does not link: " + log);
    error = std::string("the ") + name + " shader does not link: " + log;
    return 0;
}

// One build of the scene shader with its uniform locations and a note of what was last sent to it.
// Uniform values belong to a program, so the surface and the hull each need their own record.
struct SceneProgram {
    GLuint id = 0;
    GLint model, normalMatrix, viewProjection, targetSize, snap, outlineWidth;
    GLint color, emission, uvTransform, worldUv, lit, ambient, cameraPosition, fog, fogColor;
    GLint lightCount, lightPosition, lightShape, lightAxis, lightColor;
    // Starts at 0 while Draw counts from 1, so a new program is out of date at its first use.
    std::uint64_t frame = 0;  // the frame its per-frame uniforms were last set for
    ItemLights lights;        // the lamps uploaded this frame
    bool lightsSet = false;

    // Needs `id` set. A name the linker dropped gives -1, which glUniform calls ignore, so the
    // hull and surface builds can share this list.
    void Locate() {
        auto at = [this](const char* n) { return glGetUniformLocation(id, n); };
        model = at("uModel");
        normalMatrix = at("uNormalMatrix");
        viewProjection = at("uViewProjection");
        targetSize = at("uTargetSize");
        snap = at("uSnap");
        outlineWidth = at("uOutlineWidth");
        color = at("uColor");
        emission = at("uEmission");
        uvTransform = at("uUvTransform");
        worldUv = at("uWorldUv");
        lit = at("uLit");
        ambient = at("uAmbient");
        cameraPosition = at("uCameraPosition");
        fog = at("uFog");
        fogColor = at("uFogColor");
        lightCount = at("uLightCount");
        lightPosition = at("uLightPosition");
        lightShape = at("uLightShape");
        lightAxis = at("uLightAxis");
        lightColor = at("uLightColor");
        // glUniform writes to the program in use, so it must be current before the sampler is tied
        // to unit 0. It stays current afterwards.
        glUseProgram(id);
        glUniform1i(glGetUniformLocation(id, "uBaseMap"), 0);
    }
};

// The text goes in front of both stages, since #version must come before the rest of the source.
// `hull` picks the outline build of the same shader.
std::string SceneDefines(bool hull) {
    return "#version 330 core\n#define MAX_LIGHTS " + std::to_string(glshaders::kMaxLights) +
           "\n#define HULL " + (hull ? "1" : "0") + "\n";
}

// Turns the bits of a post_ index into shader switches: variant 5 is 4 + 1, so DITHER and FRINGE
// are 1 and CRT is 0. PostFor must build its index with the same bits.
std::string PostDefines(int variant) {
    auto flag = [variant](int bit) { return (variant & bit) ? "1" : "0"; };
    return std::string("#version 330 core\n#define DITHER ") + flag(4) + "\n#define CRT " + flag(2) +
           "\n#define FRINGE " + flag(1) + "\n";
}

// A lamp as the scene shader takes it.
struct GpuLight {
    // The fourth value is 1 for a lamp at a point and 0 for a directional one, where the first
    // three hold the direction towards the light.
    float position[4];
    // In order: one over the range squared, the fall-off factor, the cosine of the outer cone
    // angle and that of the inner one.
    float shape[4];
    float axis[3];
    float color[3];
};

constexpr GLenum kUnknownCull = 0xFFFF;  // forces the next SetCull to touch GL

struct PostProgram {
    GLuint id = 0;
    bool failed = false;  // logged once, then its passes are left out
    GLint scene, sceneSize, screenSize, dither, crt, fringe, lift, time;

    void Locate() {
        auto at = [this](const char* n) { return glGetUniformLocation(id, n); };
        scene = at("uScene");
        sceneSize = at("uSceneSize");
        screenSize = at("uScreenSize");
        dither = at("uDither");
        crt = at("uCrt");
        fringe = at("uFringe");
        lift = at("uLift");
        time = at("uTime");
        glUseProgram(id);
        glUniform1i(scene, 0);
    }
};

// Unlike the other two programs, Locate here leaves the sampler unset; Init ties it to unit 0
// afterwards.
struct UiProgram {
    GLuint id = 0;
    GLint screenSize, texture;

    void Locate() {
        screenSize = glGetUniformLocation(id, "uScreenSize");
        texture = glGetUniformLocation(id, "uTexture");
    }
};

// An offscreen image with its depth.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;

    // Can be called on an empty or already released target, since zero handles are skipped and
    // everything is zeroed at the end.
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        width = height = 0;
    }
    // Rebuilds only when the size changes, so calling it every frame costs nothing while the
    // window stays the same. A rebuild leaves its texture and framebuffer bound, so callers bind
    // their own before drawing.
    void Ensure(int w, int h) {
        if (fbo && w == width && h == height) return;
        Release();
        width = w;
        height = h;
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Nearest filtering keeps the small image's pixels sharp when enlarged. The colour fringe
        // overrides it with the bilinear_ sampler for its own pass.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("gl: an offscreen image of " + std::to_string(w) + "x" + std::to_string(h) +
                       " is incomplete");
    }
};

// Uploads by the id of what they hold, with the version they were made from.
struct MeshEntry {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    std::uint64_t version = 0;
    std::uint64_t lastUsed = 0;
};

struct TextureEntry {
    GLuint id = 0;
    std::uint64_t version = 0;
    std::uint64_t lastUsed = 0;
};

// A dynamic vertex and index buffer pair, regrown as needed.
struct StreamBuffers {
    GLuint vao = 0, vbo = 0, ebo = 0;

    // The vertex array must be bound first: it remembers the index buffer attached in Init, and
    // that is the one the second glBufferData fills. It is still bound on return, ready for
    // drawing.
    void Upload(const void* vertices, std::size_t vertexBytes, const void* indices, std::size_t indexBytes) {
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Orphaning keeps the driver from waiting on last frame's draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, GL_STREAM_DRAW);
    }
};

// With a buffer bound, GL reads these pointer arguments as byte offsets into it.
const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Records the attributes in the bound vertex array, reading from the buffer bound to
// GL_ARRAY_BUFFER at that moment, so both must be bound before the call. Slots 0 to 4 have to
// agree with the scene shader's inputs.
void SetMeshLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(GpuVertex, hullNormal)));
}

// The counterpart for Vertex2D, with the same need for a bound vertex array and buffer; colour
// sits in slot 2 here, not 3.
void SetUiLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex2D, color)));
}

// Key for finding corners at the same place. The floats are compared exactly, with no rounding, so
// corners that merely lie close together are not merged.
struct QuantisedPosition {
    float x, y, z;
    bool operator==(const QuantisedPosition& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionHash {
    std::size_t operator()(const QuantisedPosition& p) const {
        // Hashing the raw bytes works because three floats leave no padding between them.
        return static_cast<std::size_t>(Fnv(kFnvStart, &p, sizeof p));
    }
};

// Takes two passes: the first adds up the normals of corners that share a position, the second
// writes each vertex with that sum as its hull direction. A cube corner stored three times with
// normals along x, y and z sums to (1, 1, 1), so its copies move along about (0.58, 0.58, 0.58)
// together and the hull does not split at the edge. The shading normal stays as it was.
std::vector<GpuVertex> ToGpu(const Mesh& mesh) {
    const std::vector<MeshVertex>& vertices = mesh.Vertices();
    std::vector<GpuVertex> out(vertices.size());
    std::unordered_map<QuantisedPosition, Vec3, PositionHash> sums;
    sums.reserve(vertices.size());
    for (const MeshVertex& v : vertices)
        sums[{v.position.x, v.position.y, v.position.z}] += v.normal;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const MeshVertex& v = vertices[i];
        GpuVertex& g = out[i];
        const Vec3 hull = sums[{v.position.x, v.position.y, v.position.z}].Normalized();
        const float values[] = {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                v.normal.z,   v.uv.x,       v.uv.y,       v.color.r,  v.color.g,
                                v.color.b,    v.color.a,    hull.x,       hull.y,     hull.z};
        // Catches a field added to GpuVertex but not to this list.
        static_assert(sizeof values == sizeof(GpuVertex));
        std::memcpy(&g, values, sizeof values);
    }
    return out;
}

// Inverse transpose of the model's 3x3 part, column-major for glUniformMatrix3fv; false when singular.
bool NormalMatrix(const Mat4& m, float out[9], bool& mirrored) {
    // The crosses of the columns, divided by the determinant, are the columns of the inverse
    // transpose. Scaling x by 2 gives det 2 and columns (0.5, 0, 0), (0, 1, 0), (0, 0, 1), which
    // keeps normals at right angles to a stretched surface.
    const Vec3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
    const Vec3 x = Vec3::Cross(c1, c2), y = Vec3::Cross(c2, c0), z = Vec3::Cross(c0, c1);
    const float det = Vec3::Dot(c0, x);
    // A model squashed to a plane or a line has no inverse. `out` and `mirrored` are left as they
    // were, so callers must not use them after false.
    if (std::fabs(det) < 1e-12f) return false;
    // A negative determinant means the model turns left into right, which reverses the winding of
    // its triangles; SetFrontFace takes this.
    mirrored = det < 0;
    const float inv = 1.0f / det;
    const Vec3 cols[3] = {x * inv, y * inv, z * inv};
    for (int c = 0; c < 3; ++c) {
        out[c * 3 + 0] = cols[c].x;
        out[c * 3 + 1] = cols[c].y;
        out[c * 3 + 2] = cols[c].z;
    }
    return true;
}

// Owns every GL object it makes and frees them in Release, unless the context is already gone. The
// frame's pointers are read during Draw and not kept past it; the caches hold ids and versions
// instead.
class GlRenderBackend final : public RenderBackend {
  public:
    explicit GlRenderBackend(std::shared_ptr<const GlContextLink> link) : link_(std::move(link)) {}
    ~GlRenderBackend() override {
        if (link_ && !link_->alive) return;  // the context took every object with it
        Release();
    }

    bool Init(std::string& error);
    void Draw(const RenderFrame& frame) override;
    bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) override;

  private:
    void Release();
    // Null when there is nothing to draw from. The pointer leads into meshes_ and holds until
    // SweepCaches or Release erases the entry; adding other meshes does not move it.
    const MeshEntry* MeshFor(const Mesh* mesh);
    // Returns the name to pass to BindTexture, and white_ for a missing or too short picture, so
    // the caller has no error case. A cached texture is returned without being bound.
    GLuint TextureFor(const Texture* texture);
    // Drops the uploads of objects that are gone, and of those not drawn for a while.
    void SweepCaches();

    // Into `target`, or the window's own framebuffer when null.
    void DrawScene(const RenderFrame& frame, const Target* target, int width, int height, bool snap);
    // The frame's lamps as the shader takes them, by the same index.
    void PrepareLights(const RenderFrame& frame);
    // The lamps of `lights` that the frame has: a frame put together by hand may name others.
    ItemLights Known(const ItemLights& lights) const;
    // Binds the program, bringing its per-frame uniforms up to date.
    void UseScene(SceneProgram& p);
    // The surface program, set for a material of that kind lit by `lights`.
    SceneProgram& UseSurface(bool lit, bool worldUv, const ItemLights& lights);
    void SetTransform(const SceneProgram& p, const Mat4& model, const float normalMatrix[9]);
    // `transparent` tells which half of the scene is being drawn: it decides the order of outline
    // and surface, and assumes that depth writes are off when true.
    void DrawMesh(const DrawItem& item, bool transparent);
    void DrawTexts(const RenderFrame& frame);
    // `source` into `target` (the window when null) through the post shader of those effects; false
    // when that shader does not build. `lift` is the brightness lift for this pass: only the first pass
    // over the scene takes it.
    bool PostPass(const RenderFrame& frame, const Target& source, const Target* target, bool dither, bool crt,
                  float fringe, float lift);
    // The post program of those effects, built the first time a frame needs it; null if it cannot build.
    const PostProgram* PostFor(bool dither, bool crt, bool fringe);
    void DrawUi(const RenderFrame& frame);

    // Only the state that changes between items is tracked.
    void SetCull(GLenum face);  // GL_NONE: off
    void SetFrontFace(bool mirrored);
    void BindTexture(GLuint id);

    // When null, the destructor takes the context to be alive and current and frees the objects.
    std::shared_ptr<const GlContextLink> link_;

    SceneProgram surface_, hull_;
    // The program known to be in use, 0 when unknown. Code calling glUseProgram directly during a
    // frame must set it too, or UseScene will skip a switch it needs.
    GLuint currentProgram_ = 0;
    // This frame's scene-wide values, applied to each program the first time it is used in the frame.
    const RenderFrame* frame_ = nullptr;
    Mat4 viewProjection_;
    float targetWidth_ = 0, targetHeight_ = 0;
    bool snap_ = false;
    // Same order and length as the frame's lamps, so an item's light index works on both.
    std::vector<GpuLight> lights_;
    // By (dither ? 4 : 0) + (crt ? 2 : 0) + (fringe ? 1 : 0); [0] is a plain copy, used only to lift
    // the dark tones (without a lift a plain copy is a blit).
    std::array<PostProgram, 8> post_;
    GLuint bilinear_ = 0;  // sampler for the colour fringe
    UiProgram ui_;
    // The first holds the scene when it does not go straight to the window; the second holds the
    // dithered or fringed copy of a pixelated scene, as a pass cannot read the image it writes.
    Target sceneTarget_, gradeTarget_;
    int screenWidth_ = 0, screenHeight_ = 0;  // of the last frame drawn
    // One white pixel: sampled in place of a missing picture, it leaves the other colours
    // unchanged when multiplied.
    GLuint white_ = 0;
    // The core profile refuses to draw without a vertex array, even when no attribute is read, as
    // in the post passes.
    GLuint emptyVao_ = 0;
    StreamBuffers uiBuffers_, textBuffers_;

    std::unordered_map<std::uint64_t, MeshEntry> meshes_;
    std::unordered_map<std::uint64_t, TextureEntry> textures_;
    std::uint64_t retiredSeen_ = 0;  // Revision::Retired() when the caches were last swept of the dead
    std::uint64_t frameNumber_ = 0;
    // Set at the end of the first completed Draw; until then ReadPixels has nothing to give.
    bool drawn_ = false;

    GLenum cull_ = kUnknownCull;
    // -1 means unknown; otherwise 0 or 1, as the `mirrored` last set.
    int frontFace_ = -1;
    GLuint boundTexture_ = 0;

    // Kept between frames only to reuse their memory; each is cleared before it is filled.
    std::vector<std::size_t> solidOrder_;
    std::vector<GpuVertex> textVertices_;
    std::vector<std::uint32_t> textIndices_;
};

bool GlRenderBackend::Init(std::string& error) {
    // epoxy gives the version as ten times the major number plus the minor one, so 33 is 3.3 and
    // 21 prints below as "2.1".
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        const int v = epoxy_gl_version();
        error = "OpenGL 3.3 is needed; this context offers " + std::to_string(v / 10) + "." +
                std::to_string(v % 10) + (epoxy_is_desktop_gl() ? "" : " ES");
        return false;
    }
    using namespace glshaders;
    // Every item is drawn by these from the first frame on, so none is ever built in the middle of
    // play. The post programs wait for the first frame that needs them: only the effects switched on
    // are built, and another set only comes with a change of settings.
    for (auto [p, hull] : {std::pair{&surface_, false}, std::pair{&hull_, true}}) {
        p->id = BuildProgram(SceneDefines(hull) + kSceneVertex, SceneDefines(hull) + kSceneFragment,
                             hull ? "outline" : "scene", error);
        // Leaving early needs no cleanup here: Make drops the backend, and Release passes over the
        // handles that are still 0.
        if (!p->id) return false;
        p->Locate();
    }
    ui_.id = BuildProgram(kUiVertex, kUiFragment, "interface", error);
    if (!ui_.id) return false;
    ui_.Locate();

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &emptyVao_);
    for (StreamBuffers* b : {&uiBuffers_, &textBuffers_}) {
        glGenVertexArrays(1, &b->vao);
        glGenBuffers(1, &b->vbo);
        glGenBuffers(1, &b->ebo);
        glBindVertexArray(b->vao);
        // Both buffers are bound while their vertex array is, so it remembers the index buffer and
        // the layout call picks up the vertex buffer. Upload relies on this.
        glBindBuffer(GL_ARRAY_BUFFER, b->vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->ebo);
        if (b == &uiBuffers_)
            SetUiLayout();
        else
            SetMeshLayout();
    }
    glBindVertexArray(0);

    glUseProgram(ui_.id);
    glUniform1i(ui_.texture, 0);
    glGenSamplers(1, &bilinear_);
    glSamplerParameteri(bilinear_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(bilinear_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(bilinear_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(bilinear_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glUseProgram(0);
    // Rows are packed without padding. With GL's default of 4, a one-channel picture 5 pixels wide
    // would be read as 8 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

// Needs the context current. Handles and caches are reset as they go, so a second call finds
// nothing left to delete.
void GlRenderBackend::Release() {
    for (auto& [mesh, e] : meshes_) {
        glDeleteVertexArrays(1, &e.vao);
        glDeleteBuffers(1, &e.vbo);
        glDeleteBuffers(1, &e.ebo);
    }
    meshes_.clear();
    for (auto& [texture, e] : textures_)
        glDeleteTextures(1, &e.id);
    textures_.clear();
    for (StreamBuffers* b : {&uiBuffers_, &textBuffers_}) {
        if (b->vao) glDeleteVertexArrays(1, &b->vao);
        if (b->vbo) glDeleteBuffers(1, &b->vbo);
        if (b->ebo) glDeleteBuffers(1, &b->ebo);
        *b = {};
    }
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (white_) glDeleteTextures(1, &white_);
    if (bilinear_) glDeleteSamplers(1, &bilinear_);
    bilinear_ = 0;
    emptyVao_ = white_ = 0;
    sceneTarget_.Release();
    gradeTarget_.Release();
    for (GLuint program : {surface_.id, hull_.id, ui_.id})
        if (program) glDeleteProgram(program);
    surface_ = hull_ = {};
    ui_ = {};
    for (PostProgram& p : post_)
        if (p.id) glDeleteProgram(p.id);
    post_ = {};
}

const MeshEntry* GlRenderBackend::MeshFor(const Mesh* mesh) {
    if (!mesh || mesh->Indices().empty() || mesh->Vertices().empty()) return nullptr;
    auto [it, added] = meshes_.try_emplace(mesh->Id());
    MeshEntry& e = it->second;
    // Stamped before the early return, or a mesh that is drawn but does not change would look idle
    // to SweepCaches.
    e.lastUsed = frameNumber_;
    if (!added && e.version == mesh->Version()) return &e;
    if (added) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ebo);
    }
    // Recorded even if the indices turn out bad, so the warning below comes once for a version and
    // not once a frame.
    e.version = mesh->Version();
    const std::vector<std::uint32_t>& indices = mesh->Indices();
    // Indices past the vertex list would read outside the buffer; such a mesh draws nothing.
    const std::uint32_t count = static_cast<std::uint32_t>(mesh->Vertices().size());
    const bool valid =
        std::all_of(indices.begin(), indices.end(), [count](std::uint32_t i) { return i < count; });
    if (!valid) Log::Warning("gl: the mesh \"" + mesh->name + "\" has indices past its vertices; not drawn");
    const std::vector<GpuVertex> vertices = ToGpu(*mesh);
    // The vertex array is bound before the index buffer because it stores that binding; it is
    // unbound at the end so that later index buffer binds do not alter it.
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    SetMeshLayout();
    glBindVertexArray(0);
    // Rounded down to whole triangles: 8 indices draw 6. Zero marks a mesh that DrawMesh passes
    // over.
    e.indexCount = valid ? static_cast<GLsizei>(indices.size() / 3 * 3) : 0;
    return &e;
}

GLuint GlRenderBackend::TextureFor(const Texture* texture) {
    // GL reads width times height pixels from the pointer whatever the vector holds, so short data
    // has to be turned away first. The product is widened before multiplying so that large sizes
    // do not overflow an int.
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0 ||
        texture->Rgba().size() <
            static_cast<std::size_t>(texture->Width()) * texture->Height() * texture->BytesPerPixel())
        return white_;
    auto [it, added] = textures_.try_emplace(texture->Id());
    TextureEntry& e = it->second;
    e.lastUsed = frameNumber_;
    if (!added && e.version == texture->Version()) return e.id;
    if (added) glGenTextures(1, &e.id);
    e.version = texture->Version();
    glBindTexture(GL_TEXTURE_2D, e.id);
    // This bind goes round BindTexture, so the cache is told; the caller's BindTexture then finds
    // the texture already in place.
    boundTexture_ = e.id;
    if (texture->PixelFormat() == Texture::Format::Alpha) {
        // One channel on the card too; the swizzle makes it sample as white with that alpha, so the
        // shaders need not know.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, texture->Width(), texture->Height(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, texture->Rgba().data());
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->Rgba().data());
        // The swizzle stays with the texture object, so it is put back in case an earlier version
        // of this picture had one channel.
        const GLint straight[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, straight);
    }
    // Point-filtered pictures go without mipmaps, like the old consoles (and llvmpipe samples them
    // faster); smooth interface pictures get them so they shrink cleanly.
    const bool point = texture->Filtering() == Texture::Filter::Point;
    if (!point) glGenerateMipmap(GL_TEXTURE_2D);
    // A mipmap filter on a texture without mipmaps would make it incomplete and sample as black,
    // so this choice must follow the same condition as glGenerateMipmap.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture->Repeats() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return e.id;
}

// The uploads of an object that is gone can never be drawn again (its id is never reused): they go as
// soon as it does, so reloading scenes does not pile up GPU memory. Live objects not drawn for a while go
// too, and come back when next drawn.
void GlRenderBackend::SweepCaches() {
    // The idle check runs on frames that are multiples of this. A picture last drawn in frame 500
    // survives frame 600 (100 idle) and goes at 1200 (700 idle), so a live upload goes after 600
    // to 1199 frames without use.
    constexpr std::uint64_t kIdleFrames = 600;
    const std::uint64_t retired = Revision::Retired();
    // Asking whether an id is alive is left to frames where the retired count has moved, so an
    // ordinary frame ends after these few comparisons.
    const bool dead = retired != retiredSeen_;
    const bool idle = frameNumber_ % kIdleFrames == 0;
    if (!dead && !idle) return;
    retiredSeen_ = retired;
    auto stale = [&](std::uint64_t id, std::uint64_t lastUsed) {
        return (idle && frameNumber_ - lastUsed >= kIdleFrames) || (dead && !Revision::Alive(id));
    };
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (stale(it->first, it->second.lastUsed)) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (stale(it->first, it->second.lastUsed)) {
            // Deleting a bound texture unbinds it, and GL may give its name to the next one; a
            // stale cache would then skip the bind that one needs.
            if (boundTexture_ == it->second.id) boundTexture_ = 0;
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderBackend::SetCull(GLenum face) {
    if (face == cull_) return;
    if (face == GL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        // Between front and back, culling is already on and only the face changes. From off or
        // unknown it has to be enabled as well.
        if (cull_ == GL_NONE || cull_ == kUnknownCull) glEnable(GL_CULL_FACE);
        glCullFace(face);
    }
    cull_ = face;
}

void GlRenderBackend::SetFrontFace(bool mirrored) {
    if (frontFace_ == static_cast<int>(mirrored)) return;
    // Counter-clockwise seen from outside; the left-handed view maps to GL's window space without a
    // mirror, so that stays counter-clockwise on screen. A mirroring model matrix turns it round.
    glFrontFace(mirrored ? GL_CW : GL_CCW);
    frontFace_ = static_cast<int>(mirrored);
}

// Works on texture unit 0, which Draw makes active. 0 in the cache stands for unknown, so callers
// pass real texture names.
void GlRenderBackend::BindTexture(GLuint id) {
    if (id == boundTexture_) return;
    glBindTexture(GL_TEXTURE_2D, id);
    boundTexture_ = id;
}

void GlRenderBackend::Draw(const RenderFrame& frame) {
    const int width = frame.width, height = frame.height;
    if (width <= 0 || height <= 0) return;
    // Counted before anything is drawn: the caches and the programs compare against this number to
    // tell this frame from the last.
    ++frameNumber_;
    // GL state may have been touched between frames (another renderer, a resize): forget the cache.
    cull_ = kUnknownCull;
    frontFace_ = -1;
    currentProgram_ = 0;
    boundTexture_ = 0;
    glActiveTexture(GL_TEXTURE0);

    const PixelationEffect& pixelation = frame.post.pixelation;
    // A vertical resolution at or above the window's height has nothing to enlarge, so the effect
    // counts as off.
    const bool pixelate =
        pixelation.active && pixelation.verticalResolution > 0 && pixelation.verticalResolution < height;
    const int sceneHeight = pixelate ? pixelation.verticalResolution : height;
    const int sceneWidth =
        pixelate
            ? std::max(1, static_cast<int>(std::lround(static_cast<double>(sceneHeight) * width / height)))
            : width;
    const bool dither = frame.post.dithering.active && frame.post.dithering.levels >= 2;
    const bool crt = frame.post.crt.active;
    // The fringe belongs to the CRT effect, so it is 0 when that is off, whatever the setting
    // says.
    const float fringe = crt ? std::max(frame.post.crt.aberration, 0.0f) : 0.0f;  // output pixels
    // Not-a-number reads as no lift.
    const float lift = frame.post.brightness.lift > 0 ? std::min(frame.post.brightness.lift, 1.0f) : 0.0f;
    const bool direct = !pixelate && !dither && !crt && lift == 0;

    // Full-screen passes are what llvmpipe pays for most, so the window gets one: the scene itself
    // when nothing is on, else the upscale with the screen's glass when on. Dithering and the colour
    // fringe work on the small image before that.
    Target* scene = nullptr;
    if (!direct) {
        sceneTarget_.Ensure(sceneWidth, sceneHeight);
        scene = &sceneTarget_;
    }
    // The window's size is passed here, but DrawScene takes the target's own size when there is
    // one.
    DrawScene(frame, scene, width, height, pixelate);
    // A pass whose shader does not build is left out: the picture goes on without those effects.
    auto blit = [width, height](const Target& source) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, source.width, source.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    };
    if (scene && pixelate) {
        const Target* source = scene;
        // The lift must be applied once. It goes to the first pass that works: if the small pass
        // cannot build, the value is still here for the window pass.
        float liftLeft = lift;
        if (dither || fringe > 0) {
            gradeTarget_.Ensure(sceneWidth, sceneHeight);
            if (PostPass(frame, *scene, &gradeTarget_, dither, false,
                         fringe * static_cast<float>(sceneHeight) / static_cast<float>(height), liftLeft)) {
                source = &gradeTarget_;
                liftLeft = 0;
            }
        }
        // A window pass is worth it only for the screen effect or a lift still owed; otherwise, or
        // if its shader fails, a plain blit enlarges the image.
        if (!((crt || liftLeft > 0) && PostPass(frame, *source, nullptr, false, crt, 0, liftLeft)))
            blit(*source);
    } else if (scene) {
        // Here the scene image is as large as the window, so one pass does all the effects at
        // once.
        if (!PostPass(frame, *scene, nullptr, dither, crt, fringe, lift)) blit(*scene);
    }
    DrawUi(frame);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // ReadPixels sizes its copy by these.
    screenWidth_ = width;
    screenHeight_ = height;
    drawn_ = true;
    // Comes last, when everything drawn in this frame carries its number and no MeshEntry pointer
    // is still in use.
    SweepCaches();
}

void GlRenderBackend::PrepareLights(const RenderFrame& frame) {
    lights_.clear();
    // One entry for each lamp, skipping none, or the indices held by items would point at the
    // wrong lamp.
    for (const LightItem& l : frame.lights) {
        const bool directional = l.type == LightType::Directional;
        const Vec3 axis = l.direction.Normalized();
        GpuLight g{};
        if (directional) {
            const Vec3 towards = -axis;
            g.position[0] = towards.x;
            g.position[1] = towards.y;
            g.position[2] = towards.z;
            g.position[3] = 0;
            g.shape[0] = 0;  // no range, no fall-off
            g.shape[1] = 0;
        } else {
            g.position[0] = l.position.x;
            g.position[1] = l.position.y;
            g.position[2] = l.position.z;
            g.position[3] = 1;
            // A range of 10 is stored as 0.01. Zero or less is stored as 0, the same as for
            // directional light, and so means no limit.
            g.shape[0] = l.range > 0 ? 1.0f / (l.range * l.range) : 0;
            g.shape[1] = l.type == LightType::Spot ? kSpotFalloff : kBulbFalloff;
        }
        if (l.type == LightType::Spot) {
            g.shape[2] = l.cosOuter;
            // With both cosines at 0.9 the inner one becomes 0.901.
            g.shape[3] = std::max(l.cosInner, l.cosOuter + 1e-3f);  // smoothstep needs distinct edges
            g.axis[0] = axis.x;
            g.axis[1] = axis.y;
            g.axis[2] = axis.z;
        } else {
            // A cosine is never below -1, so it lies past both edges and the cone factor comes out
            // as 1; lamps that are not spots can share the same formula.
            g.shape[2] = -3;  // every direction is inside this cone
            g.shape[3] = -2;
        }
        g.color[0] = l.color.r * l.intensity;
        g.color[1] = l.color.g * l.intensity;
        g.color[2] = l.color.b * l.intensity;
        lights_.push_back(g);
    }
}

// Survivors are packed to the front: indices 0, 9, 2 in a frame with 3 lamps become 0, 2 with a
// count of 2. UseSurface counts on this, as it does no checks of its own before indexing lights_
// and filling fixed arrays. PrepareLights must have run for the frame.
ItemLights GlRenderBackend::Known(const ItemLights& lights) const {
    ItemLights known;
    for (int k = 0; k < std::min(lights.count, kMaxItemLights); ++k) {
        const std::uint16_t index = lights.index[static_cast<std::size_t>(k)];
        if (index < lights_.size()) known.index[static_cast<std::size_t>(known.count++)] = index;
    }
    return known;
}

void GlRenderBackend::UseScene(SceneProgram& p) {
    if (currentProgram_ != p.id) {
        glUseProgram(p.id);
        currentProgram_ = p.id;
    }
    // Comes after the bind, because the caller sets more uniforms on this program even when the
    // shared values are current.
    if (p.frame == frameNumber_) return;
    const RenderFrame& f = *frame_;
    p.frame = frameNumber_;
    // The lamps are rebuilt for each frame, so equal indices may now mean different lamps and have
    // to be sent again.
    p.lightsSet = false;
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, viewProjection_.m);
    glUniform2f(p.targetSize, targetWidth_, targetHeight_);
    glUniform1f(p.snap, snap_ ? 1.0f : 0.0f);
    glUniform3f(p.ambient, f.ambient.r, f.ambient.g, f.ambient.b);
    glUniform3f(p.cameraPosition, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
    const FogEffect& fog = f.post.fog;
    // The second value is one over the fog's depth: from 10 to 30 it is 0.05. The floor keeps
    // equal or reversed distances from dividing by zero, and 0 switches the fog off.
    glUniform2f(p.fog, fog.start, fog.active ? 1.0f / std::max(fog.end - fog.start, 1e-4f) : 0.0f);
    glUniform3f(p.fogColor, fog.color.r, fog.color.g, fog.color.b);
}

SceneProgram& GlRenderBackend::UseSurface(bool lit, bool worldUv, const ItemLights& lights) {
    SceneProgram& p = surface_;
    UseScene(p);
    glUniform1i(p.lit, lit ? 1 : 0);
    glUniform1i(p.worldUv, worldUv ? 1 : 0);
    const int count = lights.count;
    // Neighbouring items are often lit by the same lamps, and then the four arrays need not be
    // sent again. The order of the indices counts as a difference too.
    if (p.lightsSet && p.lights.count == count && std::equal(lights.begin(), lights.end(), p.lights.begin()))
        return p;
    // GL takes uniform arrays as one tight block, so the chosen lamps are gathered field by field.
    // With no lamps only the count is sent, and what the arrays still hold does not matter.
    if (count > 0) {
        constexpr int kMax = kMaxItemLights;
        float position[kMax * 4], shape[kMax * 4], axis[kMax * 3], color[kMax * 3];
        for (int k = 0; k < count; ++k) {
            const GpuLight& l = lights_[lights.index[static_cast<std::size_t>(k)]];
            std::memcpy(position + k * 4, l.position, sizeof l.position);
            std::memcpy(shape + k * 4, l.shape, sizeof l.shape);
            std::memcpy(axis + k * 3, l.axis, sizeof l.axis);
            std::memcpy(color + k * 3, l.color, sizeof l.color);
        }
        glUniform4fv(p.lightPosition, count, position);
        glUniform4fv(p.lightShape, count, shape);
        glUniform3fv(p.lightAxis, count, axis);
        glUniform3fv(p.lightColor, count, color);
    }
    glUniform1i(p.lightCount, count);
    p.lights = lights;
    p.lightsSet = true;
    return p;
}

// `p` only supplies the locations: the values go to whichever program is in use, so UseScene or
// UseSurface must come first.
void GlRenderBackend::SetTransform(const SceneProgram& p, const Mat4& model, const float normalMatrix[9]) {
    glUniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normalMatrix);
}

void GlRenderBackend::DrawScene(const RenderFrame& frame, const Target* target, int width, int height,
                                bool snap) {
    if (target) {
        width = target->width;
        height = target->height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->fbo : 0);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Must come before glClear, which leaves the depth buffer alone while depth writes are off.
    glDepthMask(GL_TRUE);
    const Color bg = frame.hasCamera ? frame.background : Color::Black();
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera the picture is just black, and the post passes and the interface still run
    // over it.
    if (!frame.hasCamera) return;

    frame_ = &frame;
    viewProjection_ = frame.projection * frame.view;
    targetWidth_ = static_cast<float>(width);
    targetHeight_ = static_cast<float>(height);
    snap_ = snap;
    // Must come before the first item or text, since Known checks their lamp indices against this
    // list.
    PrepareLights(frame);

    // Solids grouped by kind, texture and mesh: fewer switches. Transparent ones keep their
    // back-to-front order.
    solidOrder_.clear();
    for (std::size_t i = 0; i < frame.items.size(); ++i)
        if (!frame.items[i].material || !frame.items[i].material->transparent) solidOrder_.push_back(i);
    auto sortKey = [&frame](std::size_t i) {
        const DrawItem& d = frame.items[i];
        const Material* m = d.material;
        // 0 is lit, 1 lit with world mapping, 2 unlit and 3 unlit with world mapping. A missing
        // material counts as 0, as DrawMesh gives it a default one.
        const int kind = m ? (m->unlit ? 2 : 0) + (m->worldMapping ? 1 : 0) : 0;
        // The item's index comes last, so no two keys are equal and items that match otherwise
        // keep their order in the frame.
        return std::tuple(kind, m ? m->baseMap.get() : nullptr, d.mesh, i);
    };
    std::sort(solidOrder_.begin(), solidOrder_.end(),
              [&sortKey](std::size_t a, std::size_t b) { return sortKey(a) < sortKey(b); });
    for (std::size_t i : solidOrder_)
        DrawMesh(frame.items[i], false);

    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque picture stays opaque: half-clear over 1 gives
    // 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still tested against the solids but leave no depth, so they do not
    // block what is drawn after them.
    glDepthMask(GL_FALSE);
    DrawTexts(frame);
    for (const DrawItem& item : frame.items)
        if (item.material && item.material->transparent) DrawMesh(item, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // UseScene reads the frame through this pointer, so it is valid only between here and where it
    // was set above.
    frame_ = nullptr;
}

void GlRenderBackend::DrawMesh(const DrawItem& item, bool transparent) {
    // Comes before the vertex array is bound, because an upload leaves none bound.
    const MeshEntry* mesh = MeshFor(item.mesh);
    if (!mesh || mesh->indexCount == 0) return;
    static const Material kDefault;
    const Material& material = item.material ? *item.material : kDefault;
    float normalMatrix[9];
    bool mirrored = false;
    if (!NormalMatrix(item.model, normalMatrix, mirrored)) return;  // squashed flat: nothing to see

    glBindVertexArray(mesh->vao);
    SetFrontFace(mirrored);

    const bool outlined = item.outlined && item.outlineWidth > 0;
    auto drawHull = [&] {
        UseScene(hull_);
        SetTransform(hull_, item.model, normalMatrix);
        // With the front faces culled, what is left is the far side of the swollen hull, which
        // shows as a rim around the mesh.
        SetCull(GL_FRONT);
        glUniform1f(hull_.outlineWidth, item.outlineWidth);
        glUniform4f(hull_.color, item.outlineColor.r, item.outlineColor.g, item.outlineColor.b, 1);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    };
    // A solid hides the hull's inside by drawing over it; a see-through one cannot, so it goes first
    // and writes depth, and the hull only shows around it.
    if (outlined && !transparent) drawHull();

    const ItemLights lights = material.unlit ? ItemLights{} : Known(item.lights);
    // Has to follow the hull of a solid: that switched to hull_, and the uniforms below belong to
    // the surface program.
    const SceneProgram& p = UseSurface(!material.unlit, material.worldMapping, lights);
    SetTransform(p, item.model, normalMatrix);
    SetCull(material.doubleSided ? GL_NONE : GL_BACK);
    BindTexture(TextureFor(material.baseMap.get()));
    const Color c = material.color;
    glUniform4f(p.color, c.r, c.g, c.b, c.a);
    glUniform3f(p.emission, material.emission.r, material.emission.g, material.emission.b);
    // Scale in the first two values, shift in the last two.
    glUniform4f(p.uvTransform, material.tiling.x, material.tiling.y, material.offset.x, material.offset.y);
    if (outlined && transparent) glDepthMask(GL_TRUE);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    if (outlined && transparent) {
        drawHull();
        // Depth writes go back off for the transparent items that follow, which expect them so.
        glDepthMask(GL_FALSE);
    }
}

void GlRenderBackend::DrawTexts(const RenderFrame& frame) {
    if (frame.texts.empty()) return;
    textVertices_.clear();
    textIndices_.clear();
    for (const TextItem& text : frame.texts) {
        // If the first text has 8 vertices, index 0 of the second becomes 8 in the shared buffer.
        const auto base = static_cast<std::uint32_t>(textVertices_.size());
        for (const Vertex2D& v : text.glyphs.vertices) {
            // The text faces -Z of its plane: towards whoever reads it.
            textVertices_.push_back({{v.position.x, v.position.y, 0},
                                     {0, 0, -1},
                                     {v.uv.x, v.uv.y},
                                     {v.color.r, v.color.g, v.color.b, v.color.a},
                                     {0, 0, 0}});
        }
        // One buffer for every text: indices move past the texts before.
        for (std::uint32_t i : text.glyphs.indices)
            textIndices_.push_back(base + i);
    }
    if (textIndices_.empty()) return;
    textBuffers_.Upload(textVertices_.data(), textVertices_.size() * sizeof(GpuVertex), textIndices_.data(),
                        textIndices_.size() * sizeof(std::uint32_t));

    // 0 means not looked up yet. The default font is fetched only when a batch needs it, and at
    // most once in a call.
    GLuint atlas = 0;  // for batches that name no picture
    // Text is a flat sheet; without culling it also shows from behind, and mirrored models need no
    // change of winding.
    SetCull(GL_NONE);
    SetFrontFace(false);
    // Texts sit flush on walls: pull them forward in depth so they do not flicker into the surface.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    std::size_t baseIndex = 0;
    for (const TextItem& text : frame.texts) {
        const DrawList2D& g = text.glyphs;
        float normalMatrix[9];
        bool mirrored = false;
        if (!g.indices.empty() && NormalMatrix(text.model, normalMatrix, mirrored)) {
            const ItemLights lights = text.unlit ? ItemLights{} : Known(text.lights);
            const SceneProgram& p = UseSurface(!text.unlit, false, lights);
            glBindVertexArray(textBuffers_.vao);
            SetTransform(p, text.model, normalMatrix);
            glUniform4f(p.color, 1, 1, 1, 1);
            glUniform3f(p.emission, 0, 0, 0);
            glUniform4f(p.uvTransform, 1, 1, 0, 0);
            for (const Batch2D& batch : g.batches) {
                // The sum is widened so that it cannot wrap at 32 bits. Checking against this
                // text's own indices keeps a bad batch from drawing glyphs of the next text.
                if (batch.indexCount == 0 ||
                    static_cast<std::size_t>(batch.firstIndex) + batch.indexCount > g.indices.size())
                    continue;
                GLuint texture = 0;
                if (batch.texture) {
                    texture = TextureFor(batch.texture);
                } else {
                    if (!atlas) {
                        try {
                            atlas = TextureFor(Font::Default().Atlas().get());
                        } catch (const std::exception& e) {
                            Log::Error(std::string("gl: no font for world text: ") + e.what());
                            // White is not 0, so later batches use it and the font is not tried,
                            // or the error logged, again in this call.
                            atlas = white_;
                        }
                    }
                    texture = atlas;
                }
                BindTexture(texture);
                // The offset is in bytes: with 12 indices before this text and a batch starting at
                // 6, it is 18 * 4 = 72.
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                               Offset((baseIndex + batch.firstIndex) * sizeof(std::uint32_t)));
            }
        }
        // Must advance for skipped texts as well, because their indices were packed into the
        // buffer all the same.
        baseIndex += g.indices.size();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

const PostProgram* GlRenderBackend::PostFor(bool dither, bool crt, bool fringe) {
    const int variant = (dither ? 4 : 0) + (crt ? 2 : 0) + (fringe ? 1 : 0);
    PostProgram& p = post_[static_cast<std::size_t>(variant)];
    // A failed build is remembered, so a broken shader is not compiled and logged again in each
    // frame.
    if (!p.id && !p.failed) {
        std::string error;
        p.id = BuildProgram(glshaders::kPostVertex, PostDefines(variant) + glshaders::kPostFragment, "post",
                            error);
        p.failed = !p.id;
        if (p.id) p.Locate();
    }
    return p.id ? &p : nullptr;
}

// `source` and `target` must be different images, as reading a texture while drawing into it is
// undefined. On false nothing has been drawn, and the caller picks another way to show the
// picture.
bool GlRenderBackend::PostPass(const RenderFrame& frame, const Target& source, const Target* target,
                               bool dither, bool crt, float fringe, float lift) {
    const PostProgram* found = PostFor(dither, crt, fringe > 0);
    if (!found) return false;
    const PostProgram& p = *found;
    const int width = target ? target->width : frame.width, height = target ? target->height : frame.height;
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->fbo : 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    SetCull(GL_NONE);
    glUseProgram(p.id);
    // Bound directly because post programs carry no per-frame record; the cache is kept in step by
    // hand.
    currentProgram_ = p.id;
    glUniform2f(p.sceneSize, static_cast<float>(source.width), static_cast<float>(source.height));
    glUniform2f(p.screenSize, static_cast<float>(width), static_cast<float>(height));
    const DitheringEffect& d = frame.post.dithering;
    // Four levels are sent as 3, the number of steps between them. The floor of 2 keeps this at 1
    // or more even when dithering is off and the setting is too low.
    glUniform2f(p.dither, static_cast<float>(std::max(d.levels, 2) - 1), Mathf::Clamp01(d.strength));
    const CrtEffect& c = frame.post.crt;
    glUniform4f(p.crt, Mathf::Clamp01(c.scanlines), std::max(c.curvature, 0.0f), Mathf::Clamp01(c.vignette),
                std::max(c.noise, 0.0f));
    glUniform1f(p.fringe, fringe);
    glUniform1f(p.lift, lift);
    // Wrapped at 3600, so 7325 is sent as 125: a float has fewer digits left for fractions as it
    // grows, and animation driven by a large time would start to jerk.
    glUniform1f(p.time, std::fmod(frame.time, 3600.0f));
    BindTexture(source.color);
    // A sampler object overrides the texture's own filters while bound to the unit. It must be
    // removed after the draw, or the interface's pictures would be sampled with it too.
    if (fringe > 0) glBindSampler(0, bilinear_);
    glBindVertexArray(emptyVao_);
    // One triangle from three bare vertex numbers; no buffer is read, so the vertex shader has to
    // work out the corners itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    if (fringe > 0) glBindSampler(0, 0);
    return true;
}

void GlRenderBackend::DrawUi(const RenderFrame& frame) {
    const DrawList2D& ui = frame.overlay;
    if (ui.indices.empty() || ui.batches.empty()) return;
    // Goes to the window at its full size after the post passes, so interface text is neither
    // pixelated nor dithered.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Goes through the cache, since PostPass or the scene may have left culling in either state.
    SetCull(GL_NONE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    uiBuffers_.Upload(ui.vertices.data(), ui.vertices.size() * sizeof(Vertex2D), ui.indices.data(),
                      ui.indices.size() * sizeof(std::uint32_t));
    glUseProgram(ui_.id);
    currentProgram_ = ui_.id;
    glUniform2f(ui_.screenSize, static_cast<float>(frame.width), static_cast<float>(frame.height));
    // Batches are drawn in list order with no depth test, so later ones cover earlier ones.
    for (const Batch2D& batch : ui.batches) {
        if (batch.indexCount == 0 ||
            static_cast<std::size_t>(batch.firstIndex) + batch.indexCount > ui.indices.size())
            continue;
        // A batch without a picture gets the white pixel and so shows its vertex colours.
        BindTexture(TextureFor(batch.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       Offset(batch.firstIndex * sizeof(std::uint32_t)));
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

bool GlRenderBackend::ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    if (!drawn_) {
        width = height = 0;
        rgba.clear();
        return false;
    }
    // Nothing is copied while drawing, which would cost a full-screen pass every frame: the back buffer
    // holds the frame until the window shows it (and after that only where the driver keeps it, as
    // Mesa's software renderer does).
    width = screenWidth_;
    height = screenHeight_;
    // Four bytes a pixel with no padding at row ends, which matches the pack alignment set in
    // Init. GL counts rows from the bottom, so the first row in `rgba` is the lowest one on
    // screen.
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

// Null on failure, with the reason in `error`. The context must be current, as Init makes GL calls
// at once.
std::unique_ptr<RenderBackend> Make(std::shared_ptr<const GlContextLink> link, std::string& error) {
    auto backend = std::make_unique<GlRenderBackend>(std::move(link));
    if (!backend->Init(error)) return nullptr;
    return backend;
}

}  // namespace

// With no link there is no way to learn that the context has died, so the backend must be
// destroyed while its context is still current.
std::unique_ptr<RenderBackend> MakeGlRenderBackend(std::string& error) {
    return Make(nullptr, error);
}

// If the link says the context is gone when the backend is destroyed, no GL call is made;
// otherwise the objects are freed as usual.
std::unique_ptr<RenderBackend> MakeGlRenderBackend(std::shared_ptr<const GlContextLink> link,
                                                   std::string& error) {
    return Make(std::move(link), error);
}

}  // namespace platform
