// The interface faces, each baked by stb_truetype's packer into its own atlas the first time it is used.
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/render/Font.h"

namespace platform {

namespace {

// The last part of `path` is also the name Font::File looks for in the folder given to SetFolder,
// so a replacement font must keep that file name.
struct FaceFile {
    const char* path;
    const char* atlas;  // the atlas's name in the texture registry
};
// Indexed by FontFace. The packages: fonts-dejavu-core, fonts-gnutypewriter, fonts-dkg-handwriting.
constexpr std::array<FaceFile, kFontFaceCount> kFaces{{
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "FontAtlas"},
    {"/usr/share/fonts/truetype/gnutypewriter/GNUTypewriter.ttf", "FontAtlas_Typewriter"},
    {"/usr/share/fonts/truetype/fifthhorseman/dkgBd.ttf", "FontAtlas_Handwritten"},
}};

// Baked at the largest line height the interface uses, so big titles stay sharp; twice as many
// texels across keeps thin strokes from blurring when glyphs land between pixels.
constexpr float kBakedLineHeight = 64;
constexpr int kOversampleX = 2, kOversampleY = 1;
constexpr char32_t kFirst = 32, kLast = 255;
// Glyph slots 0 to 223 are the code points from kFirst to kLast, and the slots after them follow
// the order of kExtras. "A" (65) has slot 33, and the euro sign, last of the eight extras, has
// slot 224 + 7 = 231.
constexpr int kLatinCount = static_cast<int>(kLast - kFirst + 1);
// Marks that Spanish text uses all the time though Latin-1 lacks them: dashes, curly quotes, "…", "€".
constexpr std::array<char32_t, 8> kExtras{0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x20AC};
// What a face that lacks one of these draws instead: the typewriter has no dashes nor curly quotes.
constexpr std::array<std::pair<char32_t, char32_t>, 8> kStandIns{{
    {0x00A0, ' '},
    {0x2013, '-'},
    {0x2014, '-'},
    {0x2018, '\''},
    {0x2019, '\''},
    {0x201C, '"'},
    {0x201D, '"'},
    {0x2026, '.'},
}};
constexpr char32_t kInvalid = 0xFFFD;

// The next code point of `s` from byte `i`, moving `i` past it. A malformed sequence (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, past U+10FFFF) comes out as
// kInvalid and moves at least one byte, never past the start of the next well-formed one.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    // The caller must make sure that `i` is inside `s`, for this byte is read unchecked.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    int more;
    char32_t cp, least;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms. `least` is the
    // smallest value that truly needs this many bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1, cp = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2, cp = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3, cp = lead & 0x07u, least = 0x10000;
    } else {
        return kInvalid;
    }
    for (; more > 0; --more) {
        if (i >= s.size()) return kInvalid;
        const auto next = static_cast<unsigned char>(s[i]);
        // `i` stays on the offending byte, so the next call reads it as a possible lead byte and
        // no valid character is swallowed.
        if ((next & 0xC0u) != 0x80u) return kInvalid;
        // Each continuation byte adds six bits. The euro sign is E2 82 AC: the lead leaves 0x2,
        // then 0x82, then 0x20AC.
        cp = (cp << 6) | (next & 0x3Fu);
        ++i;
    }
    // The lead byte alone can't rule these out: E0 80 AF decodes to 0x2F, which is below 0x800 and
    // therefore overlong.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
    return cp;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::vector<unsigned char> ReadFontFile(const char* path) {
    std::string bytes, problem;
    if (!ReadWholeFile(path, bytes, &problem))
        throw std::runtime_error(std::string("cannot read the font ") + path + " (" + problem + ")");
    if (bytes.empty()) throw std::runtime_error(std::string("the font is empty: ") + path);
    return {bytes.begin(), bytes.end()};
}

// `info` keeps pointing into `data`, so the bytes must live for as long as `info` is used. Index 0
// picks the first font when the file is a collection.
void InitFont(stbtt_fontinfo& info, const std::vector<unsigned char>& data, const char* path) {
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset))
        throw std::runtime_error(std::string("not a usable TrueType or OpenType font: ") + path);
}

}  // namespace

// Reads a face's file, packs its glyphs into an atlas, and fills a Font with metrics in pixels at
// the baked size. Each failure throws, and Font::Get decides what that means for the face.
struct FontLoader {
    static Font Load(FontFace which) {
        const FaceFile& face = kFaces[static_cast<std::size_t>(which)];
        const std::string file = Font::File(which);
        const char* path = file.c_str();
        const std::vector<unsigned char> data = ReadFontFile(path);
        stbtt_fontinfo info;
        InitFont(info, data, path);

        Font font;
        const float scale = stbtt_ScaleForPixelHeight(&info, kBakedLineHeight);
        int ascent = 0, descent = 0, lineGap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        font.ascent_ = static_cast<float>(ascent) * scale;
        font.descent_ = static_cast<float>(descent) * scale;
        // The descent is negative in stb_truetype, so subtracting it adds. The scale was chosen to
        // make this sum kBakedLineHeight, so text of size 32 is later drawn at about half scale.
        font.bakedLineHeight_ = font.ascent_ - font.descent_;

        // Only the glyphs the font has go into the atlas (Latin-1's control codes have none).
        const int slots = kLatinCount + static_cast<int>(kExtras.size());
        std::vector<int> codePoints, slotOf, glyphIds;
        for (int slot = 0; slot < slots; ++slot) {
            const char32_t cp = slot < kLatinCount ? kFirst + static_cast<char32_t>(slot)
                                                   : kExtras[static_cast<std::size_t>(slot - kLatinCount)];
            const int id = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
            if (id == 0) continue;
            codePoints.push_back(static_cast<int>(cp));
            slotOf.push_back(slot);
            glyphIds.push_back(id);
        }
        // GlyphIndex falls back to "?" without checking that it is present, so a face lacking it
        // can't be used at all.
        if (std::find(codePoints.begin(), codePoints.end(), '?') == codePoints.end())
            throw std::runtime_error(std::string("the interface font has no \"?\": ") + path);

        std::vector<stbtt_packedchar> packed(codePoints.size());
        std::vector<unsigned char> coverage;
        int width = 1024, height = 256;
        // Tries heights of 256, 512, 1024, 2048 and 4096 until every glyph fits, then gives up.
        // Each try starts from a cleared bitmap, and packing writes `packed` anew.
        for (;;) {
            coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
            stbtt_pack_context context;
            if (!stbtt_PackBegin(&context, coverage.data(), width, height, 0, 1, nullptr))
                throw std::runtime_error("cannot start packing the font atlas");
            stbtt_PackSetOversampling(&context, kOversampleX, kOversampleY);
            stbtt_pack_range range{};
            range.font_size = kBakedLineHeight;
            range.array_of_unicode_codepoints = codePoints.data();
            range.num_chars = static_cast<int>(codePoints.size());
            range.chardata_for_range = packed.data();
            const int fitted = stbtt_PackFontRanges(&context, data.data(), 0, &range, 1);
            stbtt_PackEnd(&context);
            if (fitted) break;
            if (height >= 4096) throw std::runtime_error(std::string("the font atlas overflowed: ") + path);
            height *= 2;
        }

        // Texture rows go bottom-up, so the atlas flips and v counts from its bottom edge.
        std::vector<std::uint8_t> alpha(coverage.size());
        for (int y = 0; y < height; ++y)
            std::copy_n(&coverage[static_cast<std::size_t>(y) * width], width,
                        &alpha[static_cast<std::size_t>(height - 1 - y) * width]);
        Texture atlas =
            Texture::Coverage(face.atlas, width, height, std::move(alpha), Texture::Filter::Bilinear, false);

        const float w = static_cast<float>(width), h = static_cast<float>(height);
        font.glyphs_.assign(static_cast<std::size_t>(slots), {});
        for (std::size_t i = 0; i < packed.size(); ++i) {
            const stbtt_packedchar& p = packed[i];
            Font::Glyph& g = font.glyphs_[static_cast<std::size_t>(slotOf[i])];
            g.present = true;
            g.advance = p.xadvance;
            // stb_truetype measures y downwards from the baseline while Font measures it upwards,
            // so the glyph's lower edge becomes the offset. With yoff -30 and yoff2 5 the glyph
            // starts at -5 and is 35 high, reaching up to 30.
            g.offset = {p.xoff, -p.yoff2};
            g.size = {p.xoff2 - p.xoff, p.yoff2 - p.yoff};
            // Follows the flipped rows: in an atlas 256 high, a glyph packed in rows 10 to 40 has
            // v from 1 - 40/256 = 0.84375 to 1 - 10/256 = 0.9609375.
            g.uvMin = {p.x0 / w, 1 - p.y1 / h};
            g.uvMax = {p.x1 / w, 1 - p.y0 / h};
        }

        // A face without kerning (the typewriter's letters are all one width) keeps no table.
        font.kerning_.assign(static_cast<std::size_t>(slots) * static_cast<std::size_t>(slots), 0);
        bool kerned = false;
        for (std::size_t a = 0; a < glyphIds.size(); ++a)
            for (std::size_t b = 0; b < glyphIds.size(); ++b)
                if (const int kern = stbtt_GetGlyphKernAdvance(&info, glyphIds[a], glyphIds[b])) {
                    // One row per left glyph, one column per right glyph, the layout Kerning
                    // reads. With 232 slots, "A" (33) before "V" (54) is entry 33 * 232 + 54 =
                    // 7710. The scale turns font units into baked pixels.
                    font.kerning_[static_cast<std::size_t>(slotOf[a]) * static_cast<std::size_t>(slots) +
                                  static_cast<std::size_t>(slotOf[b])] = static_cast<float>(kern) * scale;
                    kerned = true;
                }
        // Swapping with an empty vector gives the memory back, which clear() need not do. Kerning
        // takes an empty table as zero for each pair.
        if (!kerned) std::vector<float>().swap(font.kerning_);

        Textures::Register(std::move(atlas));
        // The font keeps the registry's own texture, because the local one has just been moved
        // from.
        font.atlas_ = Textures::Find(face.atlas);
        if (!font.atlas_) throw std::runtime_error("the font atlas did not register");
        return font;
    }
};

namespace {

// `use` is what Get hands out. `owned` holds only the faces that loaded, so a failed face shares
// Sans instead of owning a second copy.
struct Faces {
    std::array<std::unique_ptr<const Font>, kFontFaceCount> owned;
    std::array<const Font*, kFontFaceCount> use{};  // a face that failed points at Sans
};

Faces& AllFaces() {
    static Faces faces;
    return faces;
}

// A value outside the enum counts as Sans, so the arrays indexed with the result are never
// overrun.
std::size_t IndexOf(FontFace face) {
    const auto i = static_cast<std::size_t>(face);
    return i < kFaces.size() ? i : 0;
}

}  // namespace

// Loads on first use and returns the stored font from then on. If Sans itself fails, the exception
// reaches the caller and nothing is stored, so the next call tries again.
const Font& Font::Get(FontFace face) {
    Faces& faces = AllFaces();
    const std::size_t i = IndexOf(face);
    if (faces.use[i]) return *faces.use[i];
    if (i == 0) {
        faces.owned[0] = std::make_unique<const Font>(FontLoader::Load(FontFace::Sans));
        faces.use[0] = faces.owned[0].get();
        return *faces.use[0];
    }
    try {
        faces.owned[i] = std::make_unique<const Font>(FontLoader::Load(static_cast<FontFace>(i)));
        faces.use[i] = faces.owned[i].get();
    } catch (const std::exception& e) {
        // The text still reads, only plainer.
        Log::Warning(std::string(e.what()) + "; drawing its texts in Sans");
        // Remembered like a success, so the failed file is not read again and the warning comes
        // once. Should Sans fail here too, its exception goes on to the caller.
        faces.use[i] = &Get(FontFace::Sans);
    }
    return *faces.use[i];
}

// True as well for a face that fell back to Sans, since Get will do no more loading for it.
bool Font::Baked(FontFace face) {
    return AllFaces().use[IndexOf(face)] != nullptr;
}

namespace {
std::filesystem::path& OwnFolder() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

// Matters only for files read afterwards: a face that Get has already loaded keeps its glyphs.
void Font::SetFolder(const std::filesystem::path& folder) {
    OwnFolder() = folder;
}

std::string Font::File(FontFace face) {
    const std::filesystem::path system = kFaces[IndexOf(face)].path;
    if (OwnFolder().empty()) return system.string();
    const std::filesystem::path own = OwnFolder() / system.filename();
    std::error_code ec;
    // With the error code version, a folder that can't be read counts as "no such file" and leads
    // to the system path instead of an exception.
    return std::filesystem::is_regular_file(own, ec) ? own.string() : system.string();
}

bool Font::Covers(FontFace face, std::string_view utf8, std::u32string* missing) {
    const std::string file = File(face);
    const char* path = file.c_str();
    const std::vector<unsigned char> data = ReadFontFile(path);
    stbtt_fontinfo info;
    InitFont(info, data, path);
    bool all = true;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp == '\n' || cp == '\r' || cp == '\t') continue;
        if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0) continue;
        all = false;
        // Adds to what the caller's string already holds, each code point once.
        if (missing && missing->find(cp) == std::u32string::npos) missing->push_back(cp);
    }
    return all;
}

int Font::GlyphIndex(char32_t codePoint) const {
    if (codePoint == '\t') codePoint = ' ';
    int slot = -1;
    if (codePoint >= kFirst && codePoint <= kLast) {
        slot = static_cast<int>(codePoint - kFirst);
    } else {
        for (std::size_t i = 0; i < kExtras.size(); ++i)
            if (kExtras[i] == codePoint) slot = kLatinCount + static_cast<int>(i);
    }
    // A slot within range may still belong to a glyph the face lacks, so `present` decides.
    if (slot >= 0 && glyphs_[static_cast<std::size_t>(slot)].present) return slot;
    for (const auto& [mark, standIn] : kStandIns)
        if (mark == codePoint && glyphs_[static_cast<std::size_t>(standIn - kFirst)].present)
            return static_cast<int>(standIn - kFirst);
    // The slot of "?" is 63 - 32 = 31. Load has made sure that it is there, so the result is
    // always a drawable slot.
    return '?' - static_cast<int>(kFirst);
}

float Font::Kerning(int left, int right) const {
    // A negative `left` stands for the start of a line, where there is no glyph to kern against.
    if (left < 0 || right < 0 || kerning_.empty()) return 0;
    return kerning_[static_cast<std::size_t>(left) * glyphs_.size() + static_cast<std::size_t>(right)];
}

// Greedy: a word goes down to the next line when its end would pass maxWidth, unless it is the first
// word of its line (a word wider than the box spills). The spaces where a line breaks belong to no line.
template <class Emit>
void Font::BreakLines(std::string_view text, bool wrap, float maxWidth, Emit&& emit) const {
    // Emits at least one line, with `begin` and `end` as byte positions and `width` in baked
    // pixels. Each pass of the inner loop takes a run of spaces and the word after it, and decides
    // on the two together.
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (;;) {
        Line line{i, i, 0};
        float pen = 0;
        int previous = -1;
        bool hasWord = false, hardBreak = false;
        while (i < n) {
            if (text[i] == '\n') {
                line.end = i++;
                hardBreak = true;
                break;
            }
            const std::size_t runStart = i;
            while (i < n && IsSpace(text[i])) {
                const int g = GlyphIndex(' ');
                pen += Kerning(previous, g) + glyphs_[static_cast<std::size_t>(g)].advance;
                previous = g;
                ++i;
            }
            const std::size_t wordStart = i;
            bool word = false;
            while (i < n && !IsSpace(text[i]) && text[i] != '\n') {
                const char32_t cp = NextCodePoint(text, i);
                if (cp == '\r') continue;
                const int g = GlyphIndex(cp);
                pen += Kerning(previous, g) + glyphs_[static_cast<std::size_t>(g)].advance;
                previous = g;
                word = true;
            }
            if (!word) {  // spaces at the end of the line or of the text
                // These spaces are inside the line's range, but `width` stays that of the last
                // word, so they don't push centred or right-aligned text aside.
                line.end = i;
                continue;
            }
            // Take "ab cd" with "ab" ending at 20, "cd" at 45 and a limit of 40: the line ends at
            // byte 2, and the next one starts at byte 3 with the pen back at 0. Needing hasWord
            // also guarantees progress, as a line never ends up empty here.
            if (wrap && hasWord && pen > maxWidth) {
                line.end = runStart;
                i = wordStart;
                break;
            }
            hasWord = true;
            line.end = i;
            line.width = pen;
        }
        emit(static_cast<const Line&>(line));
        // A line break at the very end still opens one more, empty line: "a\n" emits two lines.
        if (i >= n && !hardBreak) return;
    }
}

void Font::Layout(std::string_view utf8, float size, Rect box, TextAlignment alignment, bool wrap,
                  std::vector<GlyphQuad>& out) const {
    out.clear();
    // Written as !(size > 0) so that a NaN size is turned away too.
    if (utf8.empty() || !(size > 0) || glyphs_.empty()) return;
    const float k = size / bakedLineHeight_;
    // A little slack, so that a box made exactly as wide as Measure says keeps the text on one line.
    const float maxWidth = box.width / k + 1e-3f * bakedLineHeight_;

    int column = 0;  // 0 left, 1 centre, 2 right
    switch (alignment) {
        case TextAlignment::UpperCenter:
        case TextAlignment::MiddleCenter:
        case TextAlignment::LowerCenter:
            column = 1;
            break;
        case TextAlignment::UpperRight:
        case TextAlignment::MiddleRight:
        case TextAlignment::LowerRight:
            column = 2;
            break;
        default:
            break;
    }

    // Lines go down from a block top at 0; the block moves into place once its height is known.
    int lines = 0;
    BreakLines(utf8, wrap, maxWidth, [&](const Line& line) {
        // Negative when a word is wider than the box: centred text then spills equally on both
        // sides, and right-aligned text spills to the left.
        const float slack = box.width - line.width * k;
        const float left = box.x + (column == 0 ? 0 : column == 1 ? slack * 0.5f : slack);
        // Lines are exactly `size` apart, because ascent minus descent scales to `size`; the
        // font's own line gap is not added.
        const float baseline = -ascent_ * k - static_cast<float>(lines) * size;
        ++lines;
        float pen = 0;
        int previous = -1;
        for (std::size_t i = line.begin; i < line.end;) {
            const char32_t cp = NextCodePoint(utf8, i);
            if (cp == '\r') continue;
            const int g = GlyphIndex(cp);
            const Glyph& glyph = glyphs_[static_cast<std::size_t>(g)];
            pen += Kerning(previous, g);
            previous = g;
            // A glyph without area, such as the space, gets no quad but still moves the pen.
            if (glyph.size.x > 0 && glyph.size.y > 0) {
                const Vec2 min{left + (pen + glyph.offset.x) * k, baseline + glyph.offset.y * k};
                out.push_back({min, min + glyph.size * k, glyph.uvMin, glyph.uvMax});
            }
            pen += glyph.advance;
        }
    });

    const float blockHeight = static_cast<float>(lines) * size;
    float top = box.y + box.height;
    switch (alignment) {
        case TextAlignment::MiddleLeft:
        case TextAlignment::MiddleCenter:
        case TextAlignment::MiddleRight:
            // y grows upwards. In a box from 0 to 100, a block 40 high gets its top at (100 + 40)
            // / 2 = 70 and reaches down to 30; a lower alignment would put the top at 40.
            top = box.y + (box.height + blockHeight) * 0.5f;
            break;
        case TextAlignment::LowerLeft:
        case TextAlignment::LowerCenter:
        case TextAlignment::LowerRight:
            top = box.y + blockHeight;
            break;
        default:
            break;
    }
    for (GlyphQuad& q : out) {
        q.min.y += top;
        q.max.y += top;
    }
}

// Breaks only at line breaks, never for width, and leaves out spaces at line ends. It shares
// BreakLines with Layout, so both agree on widths and on the number of lines.
Vec2 Font::Measure(std::string_view utf8, float size) const {
    if (utf8.empty() || !(size > 0) || glyphs_.empty()) return {};
    const float k = size / bakedLineHeight_;
    float widest = 0;
    int lines = 0;
    BreakLines(utf8, false, 0, [&](const Line& line) {
        widest = std::max(widest, line.width);
        ++lines;
    });
    return {widest * k, static_cast<float>(lines) * size};
}

}  // namespace platform
