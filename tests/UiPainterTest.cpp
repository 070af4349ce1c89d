// The interface font's layout and the painter that turns canvases into triangles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/input/Input.h"
#include "platform/render/Font.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiPainter.h"

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr float kTolerance = 1e-3f;

struct Bounds {
    Vec2 min{1e30f, 1e30f}, max{-1e30f, -1e30f};
    void Add(Vec2 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
};

Bounds BoundsOf(const std::vector<GlyphQuad>& quads) {
    Bounds b;
    for (const GlyphQuad& q : quads) {
        b.Add(q.min);
        b.Add(q.max);
    }
    return b;
}

std::vector<GlyphQuad> LayOut(std::string_view text, float size, Rect box, TextAlignment alignment,
                              bool wrap = false) {
    std::vector<GlyphQuad> out;
    Font::Default().Layout(text, size, box, alignment, wrap, out);
    return out;
}

// The same glyphs in the same places, give or take float noise.
void ExpectSameQuads(const std::vector<GlyphQuad>& actual, const std::vector<GlyphQuad>& expected,
                     Vec2 shift = {}) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "glyph " << i);
        EXPECT_NEAR(actual[i].min.x, expected[i].min.x + shift.x, kTolerance);
        EXPECT_NEAR(actual[i].min.y, expected[i].min.y + shift.y, kTolerance);
        EXPECT_NEAR(actual[i].max.x, expected[i].max.x + shift.x, kTolerance);
        EXPECT_NEAR(actual[i].max.y, expected[i].max.y + shift.y, kTolerance);
        EXPECT_EQ(actual[i].uvMin, expected[i].uvMin);
        EXPECT_EQ(actual[i].uvMax, expected[i].uvMax);
    }
}

// ---------------------------------------------------------------- font

// Every face: its own one-channel atlas (a quarter of the memory of RGBA), registered under its name.
// For Sans, "T": its bar covers the top of its box from side to side, its stem only the middle of the
// bottom. Reading it back through the quad's coordinates catches an atlas stored upside down. (The
// typewriter's "T" has feet and the handwriting's leans, so the bottom corners are not clear there.)
TEST(UiPainterFont, AtlasIsRegisteredWhiteCoverageClampedAndBilinear) {
    const struct {
        FontFace face;
        const char* atlasName;
        bool plainT;
    } faces[] = {
        {FontFace::Sans, "FontAtlas", true},
        {FontFace::Typewriter, "FontAtlas_Typewriter", false},
        {FontFace::Handwritten, "FontAtlas_Handwritten", false},
    };
    for (const auto& row : faces) {
        SCOPED_TRACE(row.atlasName);
        const Font& font = Font::Get(row.face);
        const TextureRef& atlas = font.Atlas();
        ASSERT_TRUE(atlas);
        EXPECT_EQ(Textures::Find(row.atlasName), atlas);
        EXPECT_EQ(atlas->Filtering(), Texture::Filter::Bilinear);
        EXPECT_FALSE(atlas->Repeats());
        EXPECT_EQ(atlas->PixelFormat(), Texture::Format::Alpha);
        ASSERT_EQ(atlas->Rgba().size(), static_cast<std::size_t>(atlas->Width()) * atlas->Height());
        if (!row.plainT) continue;

        std::vector<GlyphQuad> t;
        font.Layout("T", 64, {0, 0, 200, 64}, TextAlignment::UpperLeft, false, t);
        ASSERT_EQ(t.size(), 1u);
        const auto alphaAt = [&](float u, float v) {
            const int x = std::clamp(static_cast<int>(u * atlas->Width()), 0, atlas->Width() - 1);
            const int y = std::clamp(static_cast<int>(v * atlas->Height()), 0, atlas->Height() - 1);
            return atlas->Rgba()[static_cast<std::size_t>(y) * atlas->Width() + x];
        };
        const Vec2 lo = t[0].uvMin, hi = t[0].uvMax, span = hi - lo;
        EXPECT_GT(span.x, 0);
        EXPECT_GT(span.y, 0);
        EXPECT_GE(lo.x, 0);
        EXPECT_GE(lo.y, 0);
        EXPECT_LE(hi.x, 1);
        EXPECT_LE(hi.y, 1);
        const float nearTop = hi.y - span.y * 0.05f, nearBottom = lo.y + span.y * 0.1f;
        EXPECT_GT(alphaAt(lo.x + span.x * 0.15f, nearTop), 128);
        EXPECT_GT(alphaAt(lo.x + span.x * 0.5f, nearBottom), 128);
        EXPECT_LT(alphaAt(lo.x + span.x * 0.15f, nearBottom), 16);
    }
}

TEST(UiPainterFont, GlyphsLandInTheLineBoxForEveryAlignment) {
    const std::string text = "¡Día 1!";  // six visible glyphs and a space
    const float size = 40;
    const Rect box{100, 200, 600, 300};
    const float width = Font::Default().Measure(text, size).x;
    ASSERT_GT(width, size);
    ASSERT_LT(width, box.width);
    const float left = box.x, centre = box.x + (box.width - width) / 2, right = box.x + box.width - width;
    const float top = box.y + box.height, middle = box.y + (box.height + size) / 2, bottom = box.y + size;
    struct Row {
        TextAlignment alignment;
        float lineLeft, lineTop;
    };
    const Row rows[] = {
        {TextAlignment::UpperLeft, left, top},         {TextAlignment::UpperCenter, centre, top},
        {TextAlignment::UpperRight, right, top},       {TextAlignment::MiddleLeft, left, middle},
        {TextAlignment::MiddleCenter, centre, middle}, {TextAlignment::MiddleRight, right, middle},
        {TextAlignment::LowerLeft, left, bottom},      {TextAlignment::LowerCenter, centre, bottom},
        {TextAlignment::LowerRight, right, bottom},
    };
    const std::vector<GlyphQuad> reference = LayOut(text, size, box, TextAlignment::UpperLeft);
    ASSERT_EQ(reference.size(), 6u);
    for (std::size_t i = 1; i < reference.size(); ++i)
        EXPECT_GT(reference[i].min.x, reference[i - 1].min.x) << "left to right";
    for (const Row& row : rows) {
        SCOPED_TRACE(EnumNames<TextAlignment>::info.NameOf(static_cast<int>(row.alignment)));
        const std::vector<GlyphQuad> quads = LayOut(text, size, box, row.alignment);
        // Ink may stick out of the advance by a hair (side bearings, the oversampling filter).
        const Bounds b = BoundsOf(quads);
        EXPECT_GE(b.min.x, row.lineLeft - 0.05f * size);
        EXPECT_LE(b.max.x, row.lineLeft + width + 0.05f * size);
        EXPECT_GE(b.min.y, row.lineTop - size);
        EXPECT_LE(b.max.y, row.lineTop);
        // Alignment only moves the line: the glyphs keep their shapes and spacing.
        ExpectSameQuads(quads, reference, {row.lineLeft - left, row.lineTop - top});
        // Spaces at the end of a line do not push it off its alignment.
        ExpectSameQuads(LayOut(text + "  ", size, box, row.alignment), quads);
    }
}

TEST(UiPainterFont, NewlinesAndWrappingStackLinesOneLineHeightApart) {
    const float size = 30;
    const Rect wide{0, 0, 2000, 400};
    const Font& font = Font::Default();

    // Two lines: the second is the first moved down by exactly one line height.
    const std::vector<GlyphQuad> twice = LayOut("Uno\nUno", size, wide, TextAlignment::UpperLeft);
    ASSERT_EQ(twice.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(twice[i + 3].min.x, twice[i].min.x, kTolerance);
        EXPECT_NEAR(twice[i + 3].min.y, twice[i].min.y - size, kTolerance);
    }
    EXPECT_NEAR(font.Measure("Uno\nDos", size).y, 2 * size, kTolerance);
    EXPECT_NEAR(font.Measure("Uno\nDos", size).x,
                std::max(font.Measure("Uno", size).x, font.Measure("Dos", size).x), kTolerance);
    // "\r\n" breaks like "\n".
    ExpectSameQuads(LayOut("Uno\r\nUno", size, wide, TextAlignment::UpperLeft), twice);

    // A box too narrow for both words sends the second down, aligned on its own; the space where the
    // line broke counts for neither line.
    const float both = font.Measure("hola mundo", size).x;
    const float first = font.Measure("hola", size).x;
    const Rect narrow{50, 20, (first + both) / 2, 200};
    for (TextAlignment alignment :
         {TextAlignment::UpperLeft, TextAlignment::MiddleCenter, TextAlignment::LowerRight}) {
        SCOPED_TRACE(EnumNames<TextAlignment>::info.NameOf(static_cast<int>(alignment)));
        ExpectSameQuads(LayOut("hola mundo", size, narrow, alignment, true),
                        LayOut("hola\nmundo", size, narrow, alignment));
        // Not wrapping, it stays on one line and spills.
        const Bounds unwrapped = BoundsOf(LayOut("hola mundo", size, narrow, alignment));
        EXPECT_LT(unwrapped.max.y - unwrapped.min.y, size);
        EXPECT_GT(unwrapped.max.x - unwrapped.min.x, narrow.width);
    }
    // A box exactly as wide as the text keeps it on one line; a word wider than the box stays whole.
    const Rect exact{0, 0, both, 100};
    ExpectSameQuads(LayOut("hola mundo", size, exact, TextAlignment::UpperLeft, true),
                    LayOut("hola mundo", size, exact, TextAlignment::UpperLeft));
    const Rect tiny{0, 0, 5, 100};
    ExpectSameQuads(LayOut("hola mundo", size, tiny, TextAlignment::UpperLeft, true),
                    LayOut("hola\nmundo", size, tiny, TextAlignment::UpperLeft));
}

TEST(UiPainterFont, MalformedOrMissingCharactersDrawAsQuestionMarks) {
    struct Row {
        const char* what;
        std::string text, drawnAs;
    };
    const Row rows[] = {
        {"a stray continuation byte",
         "\x80"
         "ab",
         "?ab"},
        {"a byte that never starts a character",
         "a\xFF"
         "b",
         "a?b"},
        {"a sequence cut short by the end", "ab\xC3", "ab?"},
        {"a sequence cut short by a plain character", "\xE2\x82(b", "?(b"},
        {"a sequence cut short by a newline", "a\xC3\nb", "a?\nb"},
        {"an overlong slash", "\xC0\xAF", "??"},
        {"an overlong three-byte form", "\xE0\x80\xAF", "?"},
        {"a surrogate", "\xED\xA0\x80", "?"},
        {"past the last code point", "\xF4\x90\x80\x80", "?"},
        {"a character the font lacks", "\xE6\xBC\xA2", "?"},
        {"a control code Latin-1 reserves",
         "a\xC2\x85"
         "b",
         "a?b"},
    };
    const Rect box{0, 0, 1000, 100};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectSameQuads(LayOut(row.text, 20, box, TextAlignment::MiddleCenter, true),
                        LayOut(row.drawnAs, 20, box, TextAlignment::MiddleCenter, true));
    }
    // Latin-1 and the marks Spanish uses beyond it have glyphs of their own.
    const std::vector<GlyphQuad> question = LayOut("?", 20, box, TextAlignment::UpperLeft);
    for (const char* own : {"ñ", "Ñ", "¿", "ü", "…", "—", "“", "€"}) {
        SCOPED_TRACE(own);
        const std::vector<GlyphQuad> quads = LayOut(own, 20, box, TextAlignment::UpperLeft);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_NE(quads[0].uvMin, question[0].uvMin);
    }
}

// ---------------------------------------------------------------- painter

// One rectangle of the painted list.
struct Painted {
    Rect rect;
    Vec2 uvMin, uvMax;
    Color color;
    const Texture* texture = nullptr;
};

std::vector<Painted> QuadsOf(const DrawList2D& list) {
    std::vector<Painted> out;
    for (const Batch2D& batch : list.batches) {
        EXPECT_NE(batch.texture, nullptr);
        EXPECT_EQ(batch.indexCount % 6, 0u);
        for (std::uint32_t q = 0; q < batch.indexCount; q += 6) {
            Bounds position, uv;
            Painted p;
            for (std::uint32_t i = 0; i < 6; ++i) {
                const Vertex2D& v = list.vertices.at(list.indices.at(batch.firstIndex + q + i));
                position.Add(v.position);
                uv.Add(v.uv);
                p.color = v.color;
            }
            p.rect = {position.min.x, position.min.y, position.max.x - position.min.x,
                      position.max.y - position.min.y};
            p.uvMin = uv.min;
            p.uvMax = uv.max;
            p.texture = batch.texture;
            out.push_back(p);
        }
    }
    return out;
}

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.width, expected.width, kTolerance);
    EXPECT_NEAR(actual.height, expected.height, kTolerance);
}

class UiPainterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize(1920, 1080);
    }
    void TearDown() override { Input::Reset(); }

    GameObject& MakeCanvas(const std::string& name, int sortOrder = 0, Transform* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent);
        o.AddComponent<UiCanvas>().sortOrder = sortOrder;
        return o;
    }
    // Placed by its bottom-left corner, in reference pixels from its parent's bottom-left.
    GameObject& Place(const std::string& name, GameObject& parent, Rect at = {0, 0, 10, 10}) {
        GameObject& o = world.CreateObject(name, &parent.transform());
        UiRect& rect = o.AddComponent<UiRect>();
        rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0, 0);
        rect.anchoredPosition = at.Min();
        rect.sizeDelta = at.Size();
        return o;
    }
    // An image whose colour names it, so that the painted list reads back as names.
    UiImage& Image(const std::string& name, GameObject& parent, Rect at = {0, 0, 10, 10}) {
        GameObject& o = Place(name, parent, at);
        UiImage& image = o.AddComponent<UiImage>();
        image.color = {static_cast<float>(names_.size() + 1) / 256.f, 0.5f, 0.25f, 1};
        names_.push_back(name);
        return image;
    }
    std::vector<Painted> Paint(int width = 1920, int height = 1080) {
        Input::SetScreenSize(static_cast<float>(width), static_cast<float>(height));
        world.Awaken();
        PaintInterface(world, width, height, list);
        return QuadsOf(list);
    }
    std::vector<std::string> PaintedNames() {
        std::vector<std::string> out;
        for (const Painted& p : Paint()) {
            const int index = static_cast<int>(p.color.r * 256.f + 0.5f) - 1;
            out.push_back(index >= 0 && index < static_cast<int>(names_.size()) ? names_[index] : "?");
        }
        return out;
    }

    World world;
    DrawList2D list;
    std::vector<std::string> names_;
};

TEST_F(UiPainterTest, ImageFillsItsScreenRectangleWithItsColourAndPicture) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& panel = Place("Panel", canvas, {300, 150, 900, 600});
    UiImage& image = Image("Image", panel, {60, 30, 600, 300});
    image.color = {0.2f, 0.4f, 0.6f, 0.8f};

    // At 1280×720 one reference pixel is two thirds of a screen pixel.
    std::vector<Painted> quads = Paint(1280, 720);
    ASSERT_EQ(quads.size(), 1u);
    ExpectRect(quads[0].rect, {240, 120, 400, 200});
    EXPECT_EQ(quads[0].color, image.color);
    EXPECT_EQ(quads[0].uvMin, Vec2(0, 0));
    EXPECT_EQ(quads[0].uvMax, Vec2(1, 1));

    struct Row {
        const char* picture;
        const char* texture;
    };
    const Row rows[] = {{"", "White"}, {"Circle", "Circle"}, {"NoSuchPicture", "White"}};
    testsupport::LogCapture log;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        image.picture = row.picture;
        quads = Paint();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].texture, Textures::Find(row.texture).get());
    }
    // A missing picture is worth one warning, not one a frame.
    Paint();
    EXPECT_EQ(
        std::count_if(log.lines.begin(), log.lines.end(),
                      [](const std::string& l) { return l.find("NoSuchPicture") != std::string::npos; }),
        1);
}

TEST_F(UiPainterTest, GroupAlphasMultiplyDownTheTree) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& outer = Place("Outer", canvas);
    UiGroup& outerGroup = outer.AddComponent<UiGroup>();
    outerGroup.alpha = 0.5f;
    GameObject& inner = Place("Inner", outer);
    inner.AddComponent<UiGroup>().alpha = 0.5f;
    UiImage& image = Image("Image", inner);
    UiImage& translucent = Image("Translucent", inner);
    translucent.color.a = 0.8f;
    Image("Beside", canvas);

    std::vector<Painted> quads = Paint();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_NEAR(quads[0].color.a, 0.25f, 1e-6);
    EXPECT_NEAR(quads[1].color.a, 0.2f, 1e-6);
    EXPECT_NEAR(quads[2].color.a, 1, 1e-6);
    EXPECT_EQ(quads[0].color.r, image.color.r);  // only alpha changes

    // A disabled group has no say; a transparent one hides everything under it.
    outerGroup.SetEnabled(false);
    quads = Paint();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_NEAR(quads[0].color.a, 0.5f, 1e-6);
    outerGroup.SetEnabled(true);
    outerGroup.alpha = 0;
    EXPECT_THAT(PaintedNames(), ElementsAre("Beside"));
}

TEST_F(UiPainterTest, InactiveObjectsAndDisabledImagesDrawNothing) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& panel = Place("Panel", canvas);
    Image("Child", panel);
    UiImage& mark = Image("Mark", canvas);
    UiToggle& toggle = canvas.AddComponent<UiToggle>();
    toggle.graphic = Ref<UiImage>(&mark);
    Image("Other", canvas);
    EXPECT_THAT(PaintedNames(), ElementsAre("Child", "Other"));  // the toggle starts off

    toggle.SetIsOn(true);
    EXPECT_THAT(PaintedNames(), ElementsAre("Child", "Mark", "Other"));
    panel.SetActive(false);
    EXPECT_THAT(PaintedNames(), ElementsAre("Mark", "Other"));
    panel.SetActive(true);
    mark.SetEnabled(false);
    EXPECT_THAT(PaintedNames(), ElementsAre("Child", "Other"));
    canvas.GetComponent<UiCanvas>()->SetEnabled(false);
    EXPECT_THAT(PaintedNames(), IsEmpty());
    canvas.GetComponent<UiCanvas>()->SetEnabled(true);
    canvas.SetActive(false);
    EXPECT_THAT(PaintedNames(), IsEmpty());
}

TEST_F(UiPainterTest, CanvasesPaintBySortOrderThenHierarchy) {
    GameObject& top = MakeCanvas("Top", 5);
    Image("OnTop", top);
    GameObject& first = MakeCanvas("First");
    Image("InFirst", first);
    // A canvas under a plain object, and one inside another canvas: each paints once, the nested one
    // where it sits in its parent, whatever its own order says.
    GameObject& holder = world.CreateObject("Holder");
    GameObject& held = MakeCanvas("Held", 0, &holder.transform());
    Image("InHeld", held);
    GameObject& nested = MakeCanvas("Nested", 9, &first.transform());
    Image("InNested", nested);
    Image("AfterNested", first);
    // Hierarchy order inside a canvas: a parent, then its children in order, then its next sibling.
    GameObject& last = MakeCanvas("Last");
    UiImage& parent = Image("Parent", last);
    Image("Child1", parent.gameObject());
    Image("Child2", parent.gameObject());
    Image("Sibling", last);

    EXPECT_THAT(PaintedNames(), ElementsAre("InFirst", "InNested", "AfterNested", "InHeld", "Parent",
                                            "Child1", "Child2", "Sibling", "OnTop"));
    top.GetComponent<UiCanvas>()->sortOrder = -1;
    EXPECT_THAT(PaintedNames(), ElementsAre("OnTop", "InFirst", "InNested", "AfterNested", "InHeld", "Parent",
                                            "Child1", "Child2", "Sibling"));
}

TEST_F(UiPainterTest, TextDrawsThroughTheFontInItsColourAtTheCanvasScale) {
    GameObject& canvas = MakeCanvas("Canvas");
    UiCanvas& settings = *canvas.GetComponent<UiCanvas>();
    GameObject& label = Place("Label", canvas, {200, 100, 400, 300});
    label.AddComponent<UiGroup>().alpha = 0.5f;
    UiText& text = label.AddComponent<UiText>();
    text.text = "Encuentra la llave del sótano";  // too long for one line of the box
    text.fontSize = 60;
    text.color = {1, 0.9f, 0.7f, 0.8f};
    text.alignment = TextAlignment::MiddleCenter;

    struct Row {
        int width, height;
        bool scaleWithScreen;
        float scale;
    };
    const Row rows[] = {{1920, 1080, true, 1}, {960, 540, true, 0.5f}, {960, 540, false, 1}};
    const Font& font = Font::Default();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        settings.scaleWithScreenSize = row.scaleWithScreen;
        const std::vector<Painted> quads = Paint(row.width, row.height);
        const Rect box{200 * row.scale, 100 * row.scale, 400 * row.scale, 300 * row.scale};
        std::vector<GlyphQuad> expected;
        font.Layout(text.text, 60 * row.scale, box, text.alignment, true, expected);
        ASSERT_EQ(quads.size(), expected.size());
        for (std::size_t i = 0; i < quads.size(); ++i) {
            ExpectRect(quads[i].rect,
                       {expected[i].min.x, expected[i].min.y, expected[i].max.x - expected[i].min.x,
                        expected[i].max.y - expected[i].min.y});
            EXPECT_EQ(quads[i].texture, font.Atlas().get());
            EXPECT_EQ(quads[i].color, Color(1, 0.9f, 0.7f, 0.4f));
        }
        // It wrapped inside its box: more than one line.
        EXPECT_GT(BoundsOf(expected).max.y - BoundsOf(expected).min.y, 60 * row.scale * 1.5f);
    }
}

// Each label in its own face: the painter lays it out with that face's metrics and draws it from that
// face's atlas, and a face is baked only once some label asks for it.
TEST_F(UiPainterTest, TextDrawsInItsOwnFaceFromThatFacesAtlas) {
    GameObject& canvas = MakeCanvas("Canvas");
    UiText& text = Place("Label", canvas, {100, 100, 900, 200}).AddComponent<UiText>();
    text.text = "¿Quién anda ahí? Año 1984";
    text.fontSize = 50;
    const bool handwritingBakedBefore = Font::Baked(FontFace::Handwritten);

    Paint();
    if (!handwritingBakedBefore) {
        EXPECT_FALSE(Font::Baked(FontFace::Handwritten)) << "no label uses it yet";
    }
    for (FontFace face : {FontFace::Sans, FontFace::Typewriter, FontFace::Handwritten}) {
        SCOPED_TRACE(EnumNames<FontFace>::info.NameOf(static_cast<int>(face)));
        text.font = face;
        const std::vector<Painted> quads = Paint();
        const Font& font = Font::Get(face);
        std::vector<GlyphQuad> expected;
        font.Layout(text.text, 50, {100, 100, 900, 200}, text.alignment, true, expected);
        ASSERT_EQ(quads.size(), expected.size());
        for (std::size_t i = 0; i < quads.size(); ++i) {
            EXPECT_EQ(quads[i].texture, font.Atlas().get());
            EXPECT_NEAR(quads[i].rect.x, expected[i].min.x, kTolerance);
        }
    }
    EXPECT_NE(Font::Get(FontFace::Typewriter).Atlas(), Font::Get(FontFace::Sans).Atlas());
    EXPECT_NE(Font::Get(FontFace::Handwritten).Atlas(), Font::Get(FontFace::Sans).Atlas());
}

}  // namespace
