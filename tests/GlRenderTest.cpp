#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/Window.h"
#include "platform/render/LightPicker.h"
#include "platform/render/RenderBackend.h"

using namespace platform;

// Leaks the sanitizer would fail the run over that are not ours: SDL's video talks to D-Bus, which
// keeps a buffer no pointer reaches, and Mesa's software driver drops a little state of its own.
// GL objects of ours stay reachable from the live context, so nothing of ours hides behind this.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libgallium\n";
}

namespace {

// One flat face centred on `centre` facing `normal`, wound counter-clockwise as seen from the side the
// normal points to.
void AddFace(Mesh& mesh, Vec3 centre, Vec3 normal, float half, Color color) {
    const Vec3 look = -normal;
    const Vec3 hint = std::fabs(normal.y) > 0.9f ? Vec3::Forward() : Vec3::Up();
    const Vec3 right = Vec3::Cross(hint, look).Normalized() * half;
    const Vec3 up = Vec3::Cross(look, right).Normalized() * half;
    const Vec3 corners[4] = {centre - right - up, centre + right - up, centre + right + up,
                             centre - right + up};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.Edit([&](std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (int i = 0; i < 4; ++i)
            vertices.push_back({corners[i], normal, uvs[i], color});
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(base + i);
    });
}

// A square in the XY plane facing -Z, towards a camera on the -Z side.
Mesh Quad(float half = 0.5f, Color color = Color::White()) {
    Mesh m;
    m.name = "TestQuad";
    AddFace(m, {0, 0, 0}, Vec3::Back(), half, color);
    return m;
}

// A cube with one colour per face: -Z red, +Z green, the other four blue.
Mesh Cube(float half) {
    Mesh m;
    m.name = "TestCube";
    const Vec3 normals[6] = {Vec3::Back(),  Vec3::Forward(), Vec3::Left(),
                             Vec3::Right(), Vec3::Up(),      Vec3::Down()};
    const Color colors[6] = {Color::Red(),  Color::Green(), Color::Blue(),
                             Color::Blue(), Color::Blue(),  Color::Blue()};
    for (int i = 0; i < 6; ++i)
        AddFace(m, normals[i] * half, normals[i], half, colors[i]);
    return m;
}

Texture MakeTexture(int width, int height, const std::vector<std::array<std::uint8_t, 4>>& texels) {
    std::vector<std::uint8_t> rgba;
    for (const auto& texel : texels)
        rgba.insert(rgba.end(), texel.begin(), texel.end());
    return Texture("TestTexture", width, height, std::move(rgba));
}

// A camera at `eye` looking at `target`, every effect off, a dark blue background.
// One textured rectangle of the interface, its texture's whole picture across it.
void AddQuad(DrawList2D& ui, Vec2 min, Vec2 max, Color color, const Texture* texture) {
    const auto base = static_cast<std::uint32_t>(ui.vertices.size());
    ui.vertices.push_back({min, {0, 0}, color});
    ui.vertices.push_back({{max.x, min.y}, {1, 0}, color});
    ui.vertices.push_back({max, {1, 1}, color});
    ui.vertices.push_back({{min.x, max.y}, {0, 1}, color});
    ui.batches.push_back({texture, static_cast<std::uint32_t>(ui.indices.size()), 6});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        ui.indices.push_back(base + i);
}

RenderFrame SceneFrame(int width, int height, Vec3 eye = {0, 0, -3}, Vec3 target = {0, 0, 0}) {
    RenderFrame f;
    f.width = width;
    f.height = height;
    f.hasCamera = true;
    f.view = Mat4::LookAt(eye, target, Vec3::Up());
    f.projection = Mat4::Perspective(60, static_cast<float>(width) / static_cast<float>(height), 0.1f, 100);
    f.cameraPosition = eye;
    f.background = Color(0, 0, 0.5f, 1);
    f.post.pixelation.active = false;
    f.post.dithering.active = false;
    f.post.fog.active = false;
    f.post.crt.active = false;
    return f;
}

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    // Row 0 is the bottom.
    std::array<int, 4> At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    int Luma(int x, int y) const {
        const auto p = At(x, y);
        return p[0] + p[1] + p[2];
    }
};

// Where a world point lands on the frame's screen, pixels from the bottom left.
std::array<int, 2> ToPixel(const RenderFrame& f, Vec3 world) {
    const Vec3 ndc = (f.projection * f.view).MultiplyPoint(world);
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(f.width)),
            static_cast<int>((ndc.y * 0.5f + 0.5f) * static_cast<float>(f.height))};
}

::testing::AssertionResult Near(std::array<int, 4> actual, std::array<int, 3> expected, int tolerance = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(actual[i] - expected[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << "), expected ("
                   << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
    return ::testing::AssertionSuccess();
}

const std::array<int, 3> kBackground{0, 0, 128};

class GlRender : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Window::Settings settings;
        settings.title = "GlRenderTest";
        settings.width = 640;  // larger than any frame drawn here
        settings.height = 360;
        settings.vsync = false;
        settings.focusCounts = false;  // other tests' windows on the display take the focus at random
        // Kept open until the process ends: closing SDL's video unloads the GL driver, and what the
        // driver and D-Bus keep for themselves would then show up as leaks under the sanitizer.
        if (!window_) window_ = Window::Open(settings, reason_).release();
    }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no window: " << reason_;
        std::string error;
        backend_ = window_->MakeRenderer(error);
        ASSERT_TRUE(backend_) << error;
    }
    void TearDown() override { backend_.reset(); }

    Image Render(const RenderFrame& frame) {
        backend_->Draw(frame);
        Image image;
        EXPECT_TRUE(backend_->ReadPixels(image.width, image.height, image.rgba));
        EXPECT_EQ(image.width, frame.width);
        EXPECT_EQ(image.height, frame.height);
        return image;
    }

    static Window* window_;
    static std::string reason_;
    std::unique_ptr<RenderBackend> backend_;
};
Window* GlRender::window_ = nullptr;
std::string GlRender::reason_;

DrawItem Item(const Mesh& mesh, const Material& material, const Mat4& model = Mat4::Identity()) {
    DrawItem item;
    item.mesh = &mesh;
    item.material = &material;
    item.model = model;
    return item;
}

Material Unlit(Color color) {
    Material m;
    m.color = color;
    m.unlit = true;
    return m;
}

TEST(NullRenderBackend, DrawsNothingAndHasNoPixels) {
    auto backend = MakeNullRenderBackend();
    RenderFrame frame = SceneFrame(32, 32);
    backend->Draw(frame);
    int w = 1, h = 1;
    std::vector<std::uint8_t> rgba(4);
    EXPECT_FALSE(backend->ReadPixels(w, h, rgba));
    EXPECT_TRUE(rgba.empty());
}

TEST_F(GlRender, NothingToReadBeforeTheFirstFrame) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_FALSE(backend_->ReadPixels(w, h, rgba));
}

TEST_F(GlRender, WindowPumpsEventsIntoInputUntilAskedToClose) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_e;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    EXPECT_TRUE(window_->PumpEvents(1.0f / 60));
    EXPECT_TRUE(Input::GetKeyDown("E"));
    EXPECT_GT(window_->DrawableWidth(), 0);
    EXPECT_EQ(Input::ScreenWidth(), static_cast<float>(window_->DrawableWidth()));
    EXPECT_EQ(Input::ScreenHeight(), static_cast<float>(window_->DrawableHeight()));
    Input::EndFrame();

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(window_->PumpEvents(1.0f / 60));
    Input::Reset();
}

// The minimising and the phone's background each send the window away (the focus too, but not in
// this window: see AwayState's test); away, the mouse button held down comes up and the sticks go back
// to rest.
TEST_F(GlRender, WindowTellsWhenTheApplicationIsAwayAndLetsGoOfTheMouse) {
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    auto app = [](Uint32 what) {
        SDL_Event e{};
        e.type = what;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    auto pump = [&] {
        Input::EndFrame();
        window_->PumpEvents(1.0f / 60);
    };
    window(SDL_WINDOWEVENT_RESTORED);
    app(SDL_APP_DIDENTERFOREGROUND);
    pump();
    ASSERT_FALSE(window_->InBackground());
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 100;
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    pump();
    ASSERT_EQ(Input::Touches().size(), 1u);

    // Minimised (no window manager on a test display sends that by itself).
    window(SDL_WINDOWEVENT_MINIMIZED);
    pump();
    EXPECT_TRUE(window_->InBackground());
    ASSERT_EQ(Input::Touches().size(), 1u);
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Ended) << "the finger is let go";
    pump();
    EXPECT_TRUE(Input::Touches().empty()) << "and stays up";
    window(SDL_WINDOWEVENT_RESTORED);
    pump();
    EXPECT_FALSE(window_->InBackground());

    window(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    EXPECT_FALSE(window_->InBackground()) << "this window was told the focus does not count";

    // A phone's notice is caught as it is pushed.
    app(SDL_APP_WILLENTERBACKGROUND);
    EXPECT_TRUE(window_->InBackground());
    pump();
    app(SDL_APP_DIDENTERFOREGROUND);
    pump();
    EXPECT_FALSE(window_->InBackground());
    Input::Reset();
}

TEST_F(GlRender, UnlitQuadShowsItsColourOverTheBackground) {
    const Mesh quad = Quad();
    const Material red = Unlit(Color::Red());
    RenderFrame frame = SceneFrame(160, 90);
    frame.items.push_back(Item(quad, red));
    const Image image = Render(frame);
    EXPECT_TRUE(Near(image.At(80, 45), {255, 0, 0}));
    EXPECT_TRUE(Near(image.At(2, 2), kBackground));
    EXPECT_TRUE(Near(image.At(157, 87), kBackground));
    EXPECT_EQ(image.At(80, 45)[3], 255);

    // Read again before the window shows it: the same picture.
    Image again;
    ASSERT_TRUE(backend_->ReadPixels(again.width, again.height, again.rgba));
    EXPECT_EQ(again.rgba, image.rgba);
    window_->Present();
}

TEST_F(GlRender, FacesSeenFromBehindAreCulledUnlessDoubleSided) {
    struct Case {
        const char* name;
        Vec3 eye;
        bool doubleSided;
        Vec3 scale;
        bool visible;
    };
    const Case cases[] = {
        {"front", {0, 0, -3}, false, {1, 1, 1}, true},
        {"behind", {0, 0, 3}, false, {1, 1, 1}, false},
        {"behind, double-sided", {0, 0, 3}, true, {1, 1, 1}, true},
        {"front, mirrored", {0, 0, -3}, false, {-1, 1, 1}, true},
        {"behind, mirrored", {0, 0, 3}, false, {-1, 1, 1}, false},
    };
    const Mesh quad = Quad();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material material = Unlit(Color::Red());
        material.doubleSided = c.doubleSided;
        RenderFrame frame = SceneFrame(64, 64, c.eye);
        frame.items.push_back(Item(quad, material, Mat4::TRS({}, Quat::Identity(), c.scale)));
        const Image image = Render(frame);
        EXPECT_TRUE(Near(image.At(32, 32), c.visible ? std::array<int, 3>{255, 0, 0} : kBackground));
    }
}

TEST_F(GlRender, ClosedMeshShowsItsOutsideFromEverySide) {
    const Mesh cube = Cube(0.5f);
    Material material = Unlit(Color::White());
    // From -Z the red face is the near one; from +Z the green one. Wrong winding shows the far face's
    // inside instead.
    for (auto [eye, expected] : {std::pair{Vec3{0, 0, -3}, std::array<int, 3>{255, 0, 0}},
                                 std::pair{Vec3{0, 0, 3}, std::array<int, 3>{0, 255, 0}}}) {
        RenderFrame frame = SceneFrame(64, 64, eye);
        frame.items.push_back(Item(cube, material, Mat4::Identity()));
        const Image image = Render(frame);
        EXPECT_TRUE(Near(image.At(32, 32), expected));
    }
}

TEST_F(GlRender, LightsFallOffWithDistanceAndStopAtTheirRange) {
    const Mesh wall = Quad(5);
    const Material white;  // lit
    RenderFrame frame = SceneFrame(160, 90, {0, 0, -3});
    frame.ambient = Color(0.1f, 0.1f, 0.1f, 1);
    frame.items.push_back(Item(wall, white));
    LightItem lamp;
    lamp.position = {-2, 0, -0.5f};
    lamp.range = 6;
    frame.lights.push_back(lamp);
    const auto nearLamp = ToPixel(frame, {-2, 0, 0});
    const auto farLamp = ToPixel(frame, {2, 0, 0});
    PickLights(frame);
    Image image = Render(frame);
    const int ambient = 3 * 26;
    EXPECT_GT(image.Luma(nearLamp[0], nearLamp[1]), image.Luma(farLamp[0], farLamp[1]) + 100);
    EXPECT_GT(image.Luma(farLamp[0], farLamp[1]), ambient + 6);  // 4 m away, still inside the range

    frame.lights[0].range = 3;  // the far point is past it now
    PickLights(frame);
    image = Render(frame);
    EXPECT_TRUE(Near(image.At(farLamp[0], farLamp[1]), {26, 26, 26}, 2));
    EXPECT_GT(image.Luma(nearLamp[0], nearLamp[1]), ambient + 100);
}

TEST_F(GlRender, SpotAndDirectionalLightsLightOnlyWhereTheyShine) {
    const Mesh wall = Quad(5);
    const Material white;
    struct Case {
        const char* name;
        LightItem light;
        Vec3 probe;  // on the wall
        bool lit;
    };
    LightItem spot;
    spot.type = LightType::Spot;
    spot.position = {0, 0, -2};
    spot.direction = {0, 0, 1};
    spot.range = 8;
    spot.cosOuter = std::cos(20 * kDeg2Rad);
    spot.cosInner = std::cos(10 * kDeg2Rad);
    LightItem sun;
    sun.type = LightType::Directional;
    sun.direction = {0, 0, 1};  // onto the wall's front
    LightItem sunBehind = sun;
    sunBehind.direction = {0, 0, -1};
    const Case cases[] = {
        {"spot, inside the cone", spot, {0, 0, 0}, true},
        {"spot, outside the cone", spot, {2, 0, 0}, false},
        {"sun on the front", sun, {1, 1, 0}, true},
        {"sun behind", sunBehind, {1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFrame frame = SceneFrame(160, 90);
        frame.ambient = Color(0.1f, 0.1f, 0.1f, 1);
        frame.items.push_back(Item(wall, white));
        frame.lights.push_back(c.light);
        PickLights(frame);
        const auto p = ToPixel(frame, c.probe);
        const Image image = Render(frame);
        if (c.lit)
            EXPECT_GT(image.Luma(p[0], p[1]), 3 * 26 + 150);
        else
            EXPECT_TRUE(Near(image.At(p[0], p[1]), {26, 26, 26}, 2));
    }
}

TEST_F(GlRender, EachItemIsLitByTheLampsThatReachIt) {
    const Mesh panel = Quad(0.75f);
    const Material white;
    RenderFrame frame = SceneFrame(160, 90, {0, 0, -4});
    frame.ambient = Color::Black();
    frame.items.push_back(Item(panel, white, Mat4::TRS({-1.5f, 0, 0}, Quat::Identity(), Vec3::One())));
    frame.items.push_back(Item(panel, white, Mat4::TRS({1.5f, 0, 0}, Quat::Identity(), Vec3::One())));
    // More faint lamps than the shader holds, listed first; each panel's own lamp must still count.
    for (int i = 0; i < 9; ++i) {
        LightItem faint;
        faint.position = {static_cast<float>(i) - 4, 8, -3};
        faint.color = Color::Blue();
        faint.intensity = 0.3f;
        faint.range = 20;
        frame.lights.push_back(faint);
    }
    for (auto [x, color] : {std::pair{-1.5f, Color::Red()}, std::pair{1.5f, Color::Green()}}) {
        LightItem lamp;
        lamp.position = {x, 0, -0.5f};
        lamp.color = color;
        lamp.range = 1.5f;  // reaches its own panel only
        frame.lights.push_back(lamp);
    }
    PickLights(frame);
    Image image = Render(frame);
    const auto left = ToPixel(frame, {-1.5f, 0, 0}), right = ToPixel(frame, {1.5f, 0, 0});
    const auto l = image.At(left[0], left[1]), r = image.At(right[0], right[1]);
    EXPECT_GT(l[0], 150);
    EXPECT_LT(l[1], 10);
    EXPECT_GT(r[1], 150);
    EXPECT_LT(r[0], 10);

    // The backend lights an item with the lamps it carries and no others, whatever reaches it.
    frame.items[0].lights.count = 0;
    image = Render(frame);
    EXPECT_TRUE(Near(image.At(left[0], left[1]), {0, 0, 0}, 2));
    EXPECT_EQ(image.At(right[0], right[1]), r);
}

TEST_F(GlRender, FogCoversDistantSurfacesButNotUnlitOnes) {
    const Mesh wall = Quad(20);
    struct Case {
        const char* name;
        bool unlit;
        float start, end;
        std::array<int, 3> expected;
    };
    // The wall is 3 m from the eye; lit, it is white under a white ambient.
    const Case cases[] = {
        {"past the end", false, 0.5f, 2.5f, {0, 255, 0}},
        {"before the start", false, 4, 10, {255, 255, 255}},
        {"halfway", false, 2, 4, {128, 255, 128}},
        {"unlit past the end", true, 0.5f, 2.5f, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material material;
        material.unlit = c.unlit;
        RenderFrame frame = SceneFrame(64, 64);
        frame.ambient = Color::White();
        frame.post.fog.active = true;
        frame.post.fog.color = Color::Green();
        frame.post.fog.start = c.start;
        frame.post.fog.end = c.end;
        frame.items.push_back(Item(wall, material));
        const Image image = Render(frame);
        EXPECT_TRUE(Near(image.At(32, 32), c.expected, 4));
    }
}

TEST_F(GlRender, ItemsOfEveryKindInOneFrameDrawAsEachWouldAlone) {
    // Eight white suns straight onto the panels, a tenth each: an item shows the ambient tenth plus a
    // tenth for every lamp it carries, so a count left over from the item before shows.
    Texture stripes = MakeTexture(2, 1, {{0, 0, 0, 255}, {255, 255, 255, 255}});  // black | white
    stripes.SetRepeats(true);
    const Mesh panel = Quad(0.4f);
    const Material white;
    const Material grey = Unlit(Color(0.6f, 0.6f, 0.6f, 1));
    Material worldMapped;
    worldMapped.baseMap = std::make_shared<Texture>(stripes);
    worldMapped.worldMapping = true;
    struct Case {
        const char* name;
        const Material* material;
        float x;  // of the panel's centre
        int lamps;
        // Where on the panel to look, along x, and the stripe seen there (unstriped: 1).
        std::vector<std::pair<float, float>> probes;
    };
    // By world position the probes near the middle both fall on black stripes; by the mesh's own
    // coordinates one of them would be white.
    const Case cases[] = {
        {"every lamp", &white, -3.2f, kMaxItemLights, {{0, 1}}},
        {"no lamp after every lamp", &white, -1.6f, 0, {{0, 1}}},
        {"three lamps", &white, 0, 3, {{0, 1}}},
        {"unlit, neither lamps nor fog", &grey, 1.6f, kMaxItemLights, {{0, 1}}},
        {"world mapped, one lamp", &worldMapped, 3.2f, 1, {{-0.1f, 0}, {0.1f, 0}, {0.35f, 1}}},
    };
    for (bool fog : {false, true}) {
        RenderFrame frame = SceneFrame(200, 100, {0, 0, -4});
        frame.ambient = Color(0.1f, 0.1f, 0.1f, 1);
        frame.post.fog.active = fog;
        frame.post.fog.color = Color::Green();
        frame.post.fog.start = 3;
        frame.post.fog.end = 6;
        for (int i = 0; i < kMaxItemLights; ++i) {
            LightItem sun;
            sun.type = LightType::Directional;
            sun.direction = {0, 0, 1};
            sun.intensity = 0.1f;
            frame.lights.push_back(sun);
        }
        for (const Case& c : cases) {
            DrawItem item = Item(panel, *c.material, Mat4::TRS({c.x, 0, 0}, Quat::Identity(), Vec3::One()));
            item.lights.count = c.lamps;
            for (int k = 0; k < c.lamps; ++k)
                item.lights.index[static_cast<std::size_t>(k)] =
                    static_cast<std::uint16_t>(kMaxItemLights - 1 - k);
            frame.items.push_back(item);
        }
        // The second frame finds every uniform as the first left it.
        for (int pass = 0; pass < 2; ++pass) {
            const Image image = Render(frame);
            for (const Case& c : cases) {
                for (auto [dx, stripe] : c.probes) {
                    SCOPED_TRACE(std::string(c.name) + (fog ? ", fog" : "") + (pass ? ", second frame" : "") +
                                 ", at " + std::to_string(dx));
                    const Vec3 at{c.x + dx, 0, 0};
                    const bool lit = !c.material->unlit;
                    const float light = lit ? 0.1f * static_cast<float>(1 + c.lamps) : 0.6f;
                    const float t =
                        fog && lit ? Mathf::Clamp01(((at - frame.cameraPosition).Magnitude() - 3) / 3) : 0.0f;
                    const float v = stripe * light * (1 - t);
                    const auto p = ToPixel(frame, at);
                    EXPECT_TRUE(Near(
                        image.At(p[0], p[1]),
                        {static_cast<int>(std::lround(v * 255)), static_cast<int>(std::lround((v + t) * 255)),
                         static_cast<int>(std::lround(v * 255))},
                        4));
                }
            }
        }
    }
}

TEST_F(GlRender, TextureTilingOffsetAndWrapping) {
    Texture stripes = MakeTexture(2, 1, {{0, 0, 0, 255}, {255, 255, 255, 255}});  // black | white
    const Mesh quad = Quad(0.5f);
    struct Case {
        const char* name;
        Vec2 tiling, offset;
        bool repeat;
        std::array<int, 4> quarters;  // red at x = 1/8, 3/8, 5/8, 7/8 of the quad
    };
    const Case cases[] = {
        {"plain", {1, 1}, {0, 0}, true, {0, 0, 255, 255}},
        {"half offset wraps round", {1, 1}, {0.5f, 0}, true, {255, 255, 0, 0}},
        {"tiled twice", {2, 1}, {0, 0}, true, {0, 255, 0, 255}},
        {"clamped", {2, 1}, {0, 0}, false, {0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stripes.SetRepeats(c.repeat);
        Material material = Unlit(Color::White());
        material.baseMap = std::make_shared<Texture>(stripes);
        material.tiling = c.tiling;
        material.offset = c.offset;
        RenderFrame frame = SceneFrame(128, 128);
        frame.items.push_back(Item(quad, material));
        const Image image = Render(frame);
        for (int q = 0; q < 4; ++q) {
            const auto p = ToPixel(frame, {-0.5f + 0.125f + 0.25f * static_cast<float>(q), 0, 0});
            EXPECT_NEAR(image.At(p[0], p[1])[0], c.quarters[static_cast<std::size_t>(q)], 3)
                << "quarter " << q;
        }
    }
}

TEST_F(GlRender, UploadsFollowAnObjectReplacedAtTheSameAddress) {
    std::optional<Mesh> mesh;
    std::optional<Texture> texture;
    Material material = Unlit(Color::White());
    RenderFrame frame = SceneFrame(32, 32);
    for (auto [meshColor, texel, expected] :
         {std::tuple{Color::Red(), std::array<std::uint8_t, 4>{255, 255, 255, 255},
                     std::array<int, 3>{255, 0, 0}},
          std::tuple{Color::White(), std::array<std::uint8_t, 4>{0, 255, 0, 255},
                     std::array<int, 3>{0, 255, 0}}}) {
        mesh.emplace(Quad(0.5f, meshColor));
        texture.emplace(MakeTexture(1, 1, {texel}));
        // No ownership: a stand-in for a registry entry that is replaced and freed.
        material.baseMap = TextureRef(&*texture, [](const Texture*) {});
        frame.items.assign(1, Item(*mesh, material));
        const Image image = Render(frame);
        EXPECT_TRUE(Near(image.At(16, 16), expected));
    }
}

TEST_F(GlRender, AMeshMadeWhereAFreedOneWasDrawsItsOwnTriangles) {
    // Meshes alike in every position, colour and texture coordinate, differing only in their normals,
    // each freed before the next is made in its place: each must draw with its own.
    std::optional<Mesh> mesh;
    const Material white;  // lit
    RenderFrame frame = SceneFrame(32, 32);
    frame.ambient = Color::Black();
    LightItem lamp;
    lamp.position = {0, 0, -1};
    lamp.range = 5;
    frame.lights.push_back(lamp);
    const Mesh* address = nullptr;
    for (auto [facing, lit] :
         {std::pair{Vec3::Back(), true}, std::pair{Vec3::Forward(), false}, std::pair{Vec3::Back(), true}}) {
        SCOPED_TRACE(lit ? "facing the lamp" : "facing away");
        mesh.reset();
        mesh.emplace(Quad());
        mesh->Edit([normal = facing](std::vector<MeshVertex>& vertices, auto&) {
            for (MeshVertex& v : vertices)
                v.normal = normal;
        });
        if (address) {
            ASSERT_EQ(&*mesh, address);
        }
        address = &*mesh;
        frame.items.assign(1, Item(*mesh, white));
        PickLights(frame);
        const Image image = Render(frame);
        if (lit) {
            EXPECT_GT(image.Luma(16, 16), 3 * 150);
        } else {
            EXPECT_TRUE(Near(image.At(16, 16), {0, 0, 0}, 2));
        }
    }
}

TEST_F(GlRender, ATextureChangedInPlaceIsUploadedAgain) {
    auto texture = std::make_shared<Texture>(
        MakeTexture(16, 16, std::vector<std::array<std::uint8_t, 4>>(16 * 16, {255, 255, 255, 255})));
    Material material = Unlit(Color::White());
    material.baseMap = texture;
    const Mesh quad = Quad(0.5f);
    RenderFrame frame = SceneFrame(128, 128);
    frame.items.push_back(Item(quad, material));
    // Where the middle of texel (x, y) lands: the quad shows the picture once over its square metre.
    auto texel = [&frame](int x, int y) {
        return ToPixel(frame, {-0.5f + (static_cast<float>(x) + 0.5f) / 16,
                               -0.5f + (static_cast<float>(y) + 0.5f) / 16, 0});
    };
    const auto changed = texel(5, 3), beside = texel(6, 3);
    Image image = Render(frame);
    EXPECT_TRUE(Near(image.At(changed[0], changed[1]), {255, 255, 255}));

    texture->EditPixels([](std::span<std::uint8_t> rgba) {
        const std::size_t at = (3 * 16 + 5) * 4;
        rgba[at + 1] = rgba[at + 2] = 0;
    });
    image = Render(frame);
    EXPECT_TRUE(Near(image.At(changed[0], changed[1]), {255, 0, 0})) << "one texel edited";
    EXPECT_TRUE(Near(image.At(beside[0], beside[1]), {255, 255, 255}));

    texture->SetPixels(1, 1, {0, 255, 0, 255});
    image = Render(frame);
    EXPECT_TRUE(Near(image.At(changed[0], changed[1]), {0, 255, 0})) << "new pixels of another size";
    EXPECT_TRUE(Near(image.At(beside[0], beside[1]), {0, 255, 0}));
}

TEST_F(GlRender, TheUploadsOfMeshesAndTexturesThatAreGoneAreDropped) {
    // GL's own count of what lives in the context: every buffer and texture name in use.
    auto live = [] {
        int n = 0;
        for (GLuint name = 1; name < (1u << 16); ++name)
            n += (glIsBuffer(name) ? 1 : 0) + (glIsTexture(name) ? 1 : 0);
        return n;
    };
    RenderFrame frame = SceneFrame(32, 32);
    Render(frame);
    const int before = live();
    {
        // As a scene brings: meshes and pictures of its own, each drawn.
        std::vector<Mesh> meshes(20, Quad());
        std::vector<Material> materials(meshes.size(), Unlit(Color::White()));
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            materials[i].baseMap = std::make_shared<Texture>(MakeTexture(1, 1, {{255, 255, 255, 255}}));
            frame.items.push_back(Item(meshes[i], materials[i]));
        }
        Render(frame);
        EXPECT_GE(live(), before + 20 * 3) << "a vertex and an index buffer per mesh, and its picture";
        frame.items.clear();
    }
    Render(frame);
    EXPECT_EQ(live(), before) << "the next frame after they went";
}

TEST_F(GlRender, PixelationDrawsEqualBlocks) {
    // One-texel checks, fine enough that the full-size picture has detail inside every block.
    std::vector<std::array<std::uint8_t, 4>> texels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t v = ((x + y) & 1) ? 230 : 20;
            texels.push_back({v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(x * 4), 255});
        }
    Material material = Unlit(Color::White());
    material.baseMap = std::make_shared<Texture>(MakeTexture(64, 64, texels));
    const Mesh quad = Quad(1.5f);

    for (bool pixelate : {true, false}) {
        SCOPED_TRACE(pixelate ? "pixelated" : "full size");
        RenderFrame frame = SceneFrame(360, 180);
        frame.post.pixelation.active = pixelate;
        frame.post.pixelation.verticalResolution = 60;  // 120 × 60: blocks of 3 × 3
        frame.items.push_back(
            Item(quad, material, Mat4::TRS({0.2f, 0.1f, 0}, Quat::Euler(0, 0, 10), Vec3::One())));
        const Image image = Render(frame);
        int uneven = 0;
        std::set<std::array<int, 4>> colours;
        for (int by = 0; by < 60; ++by)
            for (int bx = 0; bx < 120; ++bx) {
                const auto first = image.At(bx * 3, by * 3);
                colours.insert(first);
                bool same = true;
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx)
                        same = same && image.At(bx * 3 + dx, by * 3 + dy) == first;
                uneven += same ? 0 : 1;
            }
        EXPECT_GT(colours.size(), 10u);
        if (pixelate)
            EXPECT_EQ(uneven, 0);
        else
            EXPECT_GT(uneven, 1000);
    }
}

TEST_F(GlRender, DitheringQuantisesInTheLowResolutionGrid) {
    const Mesh quad = Quad(5);
    struct Case {
        const char* name;
        float grey, strength;
        double minWhiteShare, maxWhiteShare;
    };
    const Case cases[] = {
        {"no dither rounds down", 0.3f, 0, 0, 0},
        {"no dither rounds up", 0.7f, 0, 1, 1},
        {"full dither mixes half and half", 0.5f, 1, 0.4, 0.6},
        {"full dither, a quarter", 0.25f, 1, 0.15, 0.35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Material material = Unlit(Color(c.grey, c.grey, c.grey, 1));
        RenderFrame frame = SceneFrame(160, 80);
        frame.post.pixelation.active = true;
        frame.post.pixelation.verticalResolution = 40;
        frame.post.dithering.active = true;
        frame.post.dithering.levels = 2;
        frame.post.dithering.strength = c.strength;
        frame.items.push_back(Item(quad, material));
        const Image image = Render(frame);
        int white = 0, other = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 160; ++x) {
                const int v = image.At(x, y)[0];
                if (v == 255)
                    ++white;
                else if (v != 0)
                    ++other;
                // The pattern's cells are the scene's pixels, not the screen's.
                if (x % 2 == 1) {
                    EXPECT_EQ(v, image.At(x - 1, y)[0]) << x << ", " << y;
                }
            }
        EXPECT_EQ(other, 0);
        const double share = white / (160.0 * 80.0);
        EXPECT_GE(share, c.minWhiteShare);
        EXPECT_LE(share, c.maxWhiteShare);
    }
}

TEST_F(GlRender, CrtBendsDarkensAndLinesTheGlass) {
    const Mesh quad = Quad(5);
    const Material white = Unlit(Color::White());
    RenderFrame frame = SceneFrame(200, 100);
    frame.post.crt.active = true;
    frame.post.crt.curvature = 0.2f;
    frame.post.crt.scanlines = 0.5f;
    frame.post.crt.vignette = 0.4f;
    frame.post.crt.noise = 0;
    frame.post.crt.aberration = 0;
    frame.items.push_back(Item(quad, white));
    const Image image = Render(frame);
    EXPECT_TRUE(Near(image.At(0, 0), {0, 0, 0}));  // bent off the glass
    EXPECT_TRUE(Near(image.At(199, 99), {0, 0, 0}));
    EXPECT_TRUE(Near(image.At(100, 50), {255, 255, 255}));  // even line, the centre: untouched
    EXPECT_TRUE(Near(image.At(100, 51), {128, 128, 128}));  // odd line: a scanline
    EXPECT_LT(image.Luma(30, 50), image.Luma(100, 50));     // vignette towards the sides
    EXPECT_GT(image.Luma(30, 50), 0);
}

TEST_F(GlRender, TheBrightnessLiftOpensTheShadowsOnceAndAtZeroChangesNothing) {
    // Four unlit greys side by side, from nearly black to white.
    const float greys[4] = {0.02f, 0.1f, 0.5f, 1.0f};
    std::vector<Mesh> quads;
    std::vector<Material> materials;
    for (float g : greys) {
        quads.push_back(Quad(0.45f));
        materials.push_back(Unlit(Color(g, g, g, 1)));
    }
    // What one lift of 1 makes of a grey: the shader's curve, worked by hand.
    auto lifted = [](float g) { return (0.03f + 0.97f * std::sqrt(g)) * 255.0f; };
    struct Case {
        const char* name;
        bool pixelate, dither, crt;
    };
    const Case cases[] = {
        {"no effect at all (no pass of its own at 0)", false, false, false},
        {"pixelated (a plain blit at 0)", true, false, false},
        {"pixelated and dithered (two passes: lifted in the first only)", true, true, false},
        {"the glass alone", false, false, true},
    };
    for (const Case& c : cases) {
        for (float lift : {0.0f, 1.0f}) {
            SCOPED_TRACE(std::string(c.name) + (lift > 0 ? ", lift 1" : ", lift 0"));
            RenderFrame frame = SceneFrame(240, 120, {0, 0, -2.2f});
            frame.post.pixelation.active = c.pixelate;
            frame.post.pixelation.verticalResolution = 60;
            frame.post.dithering.active = c.dither;
            frame.post.dithering.levels = 256;  // steps too fine to move a grey
            frame.post.dithering.strength = 0;
            frame.post.crt.active = c.crt;
            frame.post.crt.scanlines = frame.post.crt.curvature = frame.post.crt.vignette = 0;
            frame.post.crt.noise = frame.post.crt.aberration = 0;
            frame.post.brightness.lift = lift;
            for (int i = 0; i < 4; ++i)
                frame.items.push_back(
                    Item(quads[static_cast<std::size_t>(i)], materials[static_cast<std::size_t>(i)],
                         Mat4::TRS({-1.5f + static_cast<float>(i), 0, 0}, Quat::Identity(), Vec3::One())));
            const Image image = Render(frame);
            for (int i = 0; i < 4; ++i) {
                const auto p = ToPixel(frame, {-1.5f + static_cast<float>(i), 0, 0});
                const int want =
                    static_cast<int>(std::lround(lift > 0 ? lifted(greys[i]) : greys[i] * 255.0f));
                EXPECT_TRUE(Near(image.At(p[0], p[1]), {want, want, want}, 3)) << "grey " << greys[i];
            }
        }
    }
    // Not-a-number from a broken setting reads as no lift.
    RenderFrame frame = SceneFrame(64, 32);
    frame.post.brightness.lift = std::nanf("");
    frame.items.push_back(
        Item(quads[0], materials[0], Mat4::TRS({0, 0, 0}, Quat::Identity(), Vec3::One() * 4)));
    const Image image = Render(frame);
    EXPECT_TRUE(Near(image.At(32, 16), {5, 5, 5}, 2));
}

TEST_F(GlRender, PostEffectsSwitchedOnAndOffBetweenFramesShowFromTheirFirstFrame) {
    // A grey of 0.7 on an even and an odd line of the window, through one backend, effect after effect.
    const Mesh quad = Quad(5);
    const Material grey = Unlit(Color(0.7f, 0.7f, 0.7f, 1));
    struct Step {
        const char* name;
        bool pixelate, dither, crt;
        int even, odd;
    };
    const Step steps[] = {
        {"nothing", false, false, false, 179, 179},
        {"the glass's scanlines", false, false, true, 179, 89},
        {"two steps of dither round up", true, true, false, 255, 255},
        {"dither and the glass", true, true, true, 255, 128},
        {"the glass again", false, false, true, 179, 89},
        {"nothing again", false, false, false, 179, 179},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        RenderFrame frame = SceneFrame(160, 80);
        frame.post.pixelation.active = s.pixelate;
        frame.post.pixelation.verticalResolution = 40;
        frame.post.dithering.active = s.dither;
        frame.post.dithering.levels = 2;
        frame.post.dithering.strength = 0;
        frame.post.crt.active = s.crt;
        frame.post.crt.scanlines = 0.5f;
        frame.post.crt.curvature = frame.post.crt.vignette = 0;
        frame.post.crt.noise = frame.post.crt.aberration = 0;
        frame.items.push_back(Item(quad, grey));
        const Image image = Render(frame);
        EXPECT_TRUE(Near(image.At(80, 40), {s.even, s.even, s.even}));
        EXPECT_TRUE(Near(image.At(80, 41), {s.odd, s.odd, s.odd}));
    }
}

TEST_F(GlRender, InterfaceDrawsOnTopFromTheBottomLeft) {
    const Mesh quad = Quad(5);
    const Material red = Unlit(Color::Red());
    const Texture white = MakeTexture(1, 1, {{255, 255, 255, 255}});
    const Texture halves = MakeTexture(2, 1, {{0, 0, 255, 255}, {255, 255, 0, 255}});  // blue | yellow
    RenderFrame frame = SceneFrame(160, 90);
    frame.post.pixelation.active = true;  // the interface still draws at full resolution
    frame.post.pixelation.verticalResolution = 30;
    frame.items.push_back(Item(quad, red));
    DrawList2D& ui = frame.overlay;
    auto addQuad = [&ui](Vec2 min, Vec2 max, Color color, const Texture* texture) {
        AddQuad(ui, min, max, color, texture);
    };
    addQuad({10, 10}, {41, 31}, Color::Green(), &white);
    addQuad({100, 60}, {140, 80}, Color::White(), &halves);
    addQuad({5, 5}, {155, 85}, Color(1, 1, 1, 0.5f), &white);  // a veil over it all
    const Image image = Render(frame);
    EXPECT_TRUE(Near(image.At(10, 10), {128, 255, 128}));  // the rectangle's first pixel, bottom left
    EXPECT_TRUE(Near(image.At(40, 30), {128, 255, 128}));
    EXPECT_TRUE(Near(image.At(41, 20), {255, 128, 128}));  // just past it: the scene under the veil
    EXPECT_TRUE(Near(image.At(20, 90 - 20), {255, 128, 128}));
    EXPECT_TRUE(Near(image.At(105, 70), {128, 128, 255}));
    EXPECT_TRUE(Near(image.At(135, 70), {255, 255, 128}));
    EXPECT_TRUE(Near(image.At(2, 2), {255, 0, 0}));  // outside the veil
}

// A one-channel picture (a font's atlas) samples as white with its byte as the alpha, tinted by the
// quad's colour: covered texels show the colour, clear ones the scene. An RGBA picture uploaded after it
// keeps its own channels.
TEST_F(GlRender, CoveragePicturesDrawAsTheirColourWhereCovered) {
    const Texture coverage =
        Texture::Coverage("TestCoverage", 2, 1, {255, 0}, Texture::Filter::Point, false);  // covered | clear
    const Texture halves = MakeTexture(2, 1, {{0, 0, 255, 255}, {255, 255, 0, 255}});      // blue | yellow
    RenderFrame frame = SceneFrame(160, 90);
    DrawList2D& ui = frame.overlay;
    auto addQuad = [&ui](Vec2 min, Vec2 max, Color color, const Texture* texture) {
        AddQuad(ui, min, max, color, texture);
    };
    addQuad({10, 10}, {70, 40}, Color(1, 0.5f, 0, 1), &coverage);
    addQuad({10, 50}, {70, 80}, Color::White(), &halves);
    const Image image = Render(frame);
    EXPECT_TRUE(Near(image.At(20, 25), {255, 128, 0})) << "covered: the quad's colour";
    EXPECT_TRUE(Near(image.At(60, 25), {0, 0, 128})) << "clear: the background";
    EXPECT_TRUE(Near(image.At(20, 65), {0, 0, 255}));
    EXPECT_TRUE(Near(image.At(60, 65), {255, 255, 0}));
}

TEST_F(GlRender, TransparentItemsBlendOverSolidOnesWithoutHidingThem) {
    const Mesh back = Quad(2), front = Quad(0.5f);
    const Material blue = Unlit(Color::Blue());
    Material glass = Unlit(Color(1, 0, 0, 0.5f));
    glass.transparent = true;
    Material farGlass = Unlit(Color(0, 1, 0, 0.5f));
    farGlass.transparent = true;
    RenderFrame frame = SceneFrame(64, 64);
    // Glass listed before the wall behind it: solids must still go first, or the wall would paint over
    // the glass. The two panes come back to front, as the frame lists them.
    frame.items.push_back(Item(front, farGlass, Mat4::TRS({0, 0, -0.5f}, Quat::Identity(), Vec3::One())));
    frame.items.push_back(Item(front, glass, Mat4::TRS({0, 0, -1}, Quat::Identity(), Vec3::One())));
    frame.items.push_back(Item(back, blue));
    const Image image = Render(frame);
    // blue, then half green, then half red over it.
    EXPECT_TRUE(Near(image.At(32, 32), {128, 64, 64}, 4));
    EXPECT_TRUE(Near(image.At(2, 2), {0, 0, 255}));
}

TEST_F(GlRender, OutlineSurroundsTheOutlinedItem) {
    const Mesh cube = Cube(0.5f);
    const Material material = Unlit(Color::White());
    for (bool outlined : {true, false}) {
        SCOPED_TRACE(outlined ? "outlined" : "plain");
        RenderFrame frame = SceneFrame(120, 120, {0.4f, 0.6f, -3});
        DrawItem item = Item(cube, material, Mat4::TRS({}, Quat::Euler(0, 20, 0), Vec3::One()));
        item.outlined = outlined;
        item.outlineColor = Color(1, 1, 0, 1);
        item.outlineWidth = 2;
        frame.items.push_back(item);
        const Image image = Render(frame);
        // Walk out from the centre in four directions; the first pixel past the cube is the outline.
        int found = 0;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            int x = 60, y = 60;
            while (x > 0 && x < 119 && y > 0 && y < 119 && !Near(image.At(x, y), kBackground, 8) &&
                   !Near(image.At(x, y), {255, 255, 0}, 8))
                x += s[0], y += s[1];
            if (Near(image.At(x, y), {255, 255, 0}, 8)) {
                ++found;
                // About two pixels wide, then the background.
                EXPECT_TRUE(Near(image.At(x + s[0] * 4, y + s[1] * 4), kBackground, 8));
            }
        }
        EXPECT_EQ(found, outlined ? 4 : 0);
        EXPECT_FALSE(Near(image.At(60, 60), {255, 255, 0}, 8));  // the item is drawn over its hull
    }
}

TEST_F(GlRender, WorldTextIsDepthTestedAndTinted) {
    const Texture glyph = MakeTexture(1, 1, {{255, 255, 255, 255}});
    const Mesh wall = Quad(2);
    const Material blue = Unlit(Color::Blue());
    for (float textZ : {-0.5f, 0.5f}) {  // in front of the wall, then behind it
        SCOPED_TRACE(textZ);
        RenderFrame frame = SceneFrame(64, 64);
        frame.items.push_back(Item(wall, blue));
        TextItem text;
        text.model = Mat4::TRS({0, 0, textZ}, Quat::Identity(), Vec3::One());
        const Color yellow(1, 1, 0, 1);
        text.glyphs.vertices = {{{-0.3f, -0.3f}, {0, 0}, yellow},
                                {{0.3f, -0.3f}, {1, 0}, yellow},
                                {{0.3f, 0.3f}, {1, 1}, yellow},
                                {{-0.3f, 0.3f}, {0, 1}, yellow}};
        text.glyphs.indices = {0, 1, 2, 0, 2, 3};
        text.glyphs.batches = {{&glyph, 0, 6}};
        frame.texts.push_back(text);
        const Image image = Render(frame);
        EXPECT_TRUE(Near(image.At(32, 32),
                         textZ < 0 ? std::array<int, 3>{255, 255, 0} : std::array<int, 3>{0, 0, 255}));
    }
}

}  // namespace
