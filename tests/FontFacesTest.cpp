// The named faces: each covers what the game writes, draws the marks it lacks as their plain
// stand-ins, and a scene naming a face that does not exist is bad scene data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "localisation/ManejadorIdiomas.h"
#include "platform/core/Preferences.h"
#include "platform/render/Font.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"
#include "platform/ui/UiText.h"

using namespace platform;
using ::testing::HasSubstr;

namespace {

// The faces the coverage test walks. A value added to FontFace is not picked up by itself: it is
// checked only once it is listed here too.
constexpr FontFace kFaces[] = {FontFace::Sans, FontFace::Typewriter, FontFace::Handwritten};

const char* NameOf(FontFace face) {
    return EnumNames<FontFace>::info.NameOf(static_cast<int>(face));
}

// Writes each character as a space, "U+" and at least four hex digits, so "é" (0xE9) becomes "
// U+00E9". An empty input gives an empty string.
std::string CodePoints(const std::u32string& missing) {
    std::string out;
    for (char32_t c : missing) {
        // The longest entry, " U+" with eight hex digits and the terminator, takes twelve bytes.
        char hex[16];
        std::snprintf(hex, sizeof hex, " U+%04X", static_cast<unsigned>(c));
        out += hex;
    }
    return out;
}

// Every text of the game's term table, in every language, and the letters Spanish needs besides.
TEST(FontFacesTest, EveryFaceHasItsOwnGlyphForEverythingTheTermTableWrites) {
    Preferences::OpenGlobal({});
    World table;
    table.SetSceneDirectory(DESVELO_SCENES_DIR);
    table.LoadSceneNow("Idiomas");
    const GameObject* manager = table.Find("@Idiomas");
    // Fatal on purpose: the lines below dereference the manager.
    ASSERT_NE(manager, nullptr);
    std::string all = "¡¿áéíóúñüÁÉÍÓÚÑÜ";
    for (const desvelo::TerminoTraduccion& term :
         manager->GetComponent<desvelo::ManejadorIdiomas>()->tablaTraducciones)
        for (const std::string& text : term.textos)
            all += text;
    for (FontFace face : kFaces) {
        SCOPED_TRACE(NameOf(face));
        // Declared inside the loop so that one face's missing characters do not show up in the
        // next one's report.
        std::u32string missing;
        EXPECT_TRUE(Font::Covers(face, all, &missing)) << Font::File(face) << " lacks" << CodePoints(missing);
    }
    Preferences::OpenGlobal({});
}

// Everything but the face and the text is fixed, so two results can differ only through those.
std::vector<GlyphQuad> LayOut(FontFace face, std::string_view text) {
    std::vector<GlyphQuad> out;
    Font::Get(face).Layout(text, 40, {0, 0, 2000, 100}, TextAlignment::UpperLeft, false, out);
    return out;
}

bool SameGlyphs(const std::vector<GlyphQuad>& a, const std::vector<GlyphQuad>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].uvMin != b[i].uvMin || a[i].uvMax != b[i].uvMax || a[i].min.x != b[i].min.x) return false;
    return true;
}

// The typewriter has no dashes nor single curly quotes: they must not come out as "?".
TEST(FontFacesTest, MarksAFaceLacksDrawAsTheirPlainStandIns) {
    struct Row {
        const char* text;
        const char* standIn;
    };
    // In the last row \xC2\xA0 is the no-break space in UTF-8. The literal is split there because
    // "b" is also a hex digit and would be read as part of the escape.
    const Row rows[] = {
        {"a–b", "a-b"},
        {"a—b", "a-b"},
        {"‘a’", "'a'"},
        {"a\xC2\xA0"
         "b",
         "a b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_TRUE(
            SameGlyphs(LayOut(FontFace::Typewriter, row.text), LayOut(FontFace::Typewriter, row.standIn)));
    }
    // A face that has the mark keeps its own.
    EXPECT_FALSE(SameGlyphs(LayOut(FontFace::Sans, "a—b"), LayOut(FontFace::Sans, "a-b")));
}

TEST(FontFacesTest, SceneTextsNameTheirFaceAndAnUnknownOneIsBadSceneData) {
    {
        World w;
        // "Nota" has no font line, so it shows what a text gets when the scene names no face.
        w.AddSceneText("Buena",
                       "[Cartel]\n[:UiText]\nfont = Typewriter\n[Pared]\n[:TextMesh]\nfont = Handwritten\n"
                       "[Nota]\n[:UiText]\n");
        w.LoadSceneNow("Buena");
        EXPECT_EQ(w.Find("Cartel")->GetComponent<UiText>()->font, FontFace::Typewriter);
        EXPECT_EQ(w.Find("Pared")->GetComponent<TextMesh>()->font, FontFace::Handwritten);
        EXPECT_EQ(w.Find("Nota")->GetComponent<UiText>()->font, FontFace::Sans) << "the default";
    }
    struct Row {
        const char* what;
        std::string text;
        const char* component;
    };
    // Each text has its font entry on the third line, after the object and the component, so one
    // expected "Mala.scene:3:" serves all rows.
    const Row rows[] = {
        {"a face no package gives", "[Cartel]\n[:UiText]\nfont = Comic\n", "UiText"},
        {"a file name instead of a face", "[Pared]\n[:TextMesh]\nfont = dkg.ttf\n", "TextMesh"},
        {"a face in the wrong case", "[Pared]\n[:TextMesh]\nfont = typewriter\n", "TextMesh"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        World w;
        w.AddSceneText("Mala", row.text);
        try {
            w.LoadSceneNow("Mala");
            // Without this a scene that loads quietly would pass. It does not end the test, so the
            // remaining rows still run.
            ADD_FAILURE() << "loaded without an error";
        } catch (const SceneDataError& e) {
            // Position, component and key are matched apart, which leaves the wording between them
            // free to change.
            EXPECT_THAT(e.what(), HasSubstr("Mala.scene:3:"));
            EXPECT_THAT(e.what(), HasSubstr(std::string("'") + row.component + "'"));
            EXPECT_THAT(e.what(), HasSubstr("'font'"));
        }
    }
}

}  // namespace
