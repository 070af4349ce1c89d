/*
 * Turns scene text into a flat list of sections and then into objects in a World. Reading cuts the
 * text into sections and entries that remember their file and line. Expansion rewrites that list
 * in a fixed order, includes, storey plans, presets, then templates, since a stage may write input
 * for the next one. Building walks the finished list several times: layer names, objects,
 * components, and last the values, so that a reference may point further down the file. List order
 * carries meaning throughout, because entries are assigned in order and a later one overwrites an
 * earlier one. Bad data ends in a SceneDataError that names the place.
 */
#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Files.h"
#include "platform/scene/FieldJson.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/StoreyPlan.h"
#include "platform/scene/World.h"

namespace platform {

// With '.', '/' and '\' refused, the name that ParseFile joins to its folder stays a plain file
// name inside that folder.
bool IsValidSceneName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    // The cast matters: isalnum is undefined for the negative values that a plain char may hold
    // for bytes above 127.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

int SceneEntry::LineAt(std::size_t offset) const {
    int at = line;
    for (const SceneValueLine& piece : lines) {
        if (piece.offset > offset) break;
        at = piece.line;
    }
    return at;
}

namespace {

// Bounds on what a scene may ask for, so that bad or hostile data ends in an error instead of
// exhausting the memory or the stack.
constexpr std::size_t kMaxSections = 1'000'000;
// Applied to each text as it is read, and again to the running totals of the whole scene when
// presets and templates copy values.
constexpr std::size_t kMaxEntries = 4'000'000;
// Holds for one use of presets, not for the scene; the scene's total is held by kMaxEntries.
constexpr std::size_t kMaxPresetValues = 100'000;
constexpr int kMaxIncludeDepth = 32;
constexpr int kMaxPresetDepth = 32;
// Counts passes over the whole list, not links of one chain; see ExpandTemplates.
constexpr int kMaxTemplateDepth = 8;
// Compared with the number of '/' in a path, so an object may have at most 127 of them, which is
// 128 names.
constexpr int kMaxObjectDepth = 128;

// Returns a view into the same text, so the result lives only as long as its argument. '\r' goes
// too, which lets files with CRLF line ends read the same; '\n' is not handled because lines
// arrive already split.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Text of the file quoted in a message: control characters shown as '?', a long text cut short.
std::string Shown(std::string_view text, std::size_t max = 120) {
    std::string out;
    // Compared as unsigned, so that the bytes of UTF-8 letters, negative in a signed char, are
    // kept and not taken for control characters. The length limit counts bytes.
    for (char c : text.substr(0, max))
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (text.size() > max) out += "...";
    return out;
}

// How far a value's brackets (and a record's braces) are open, ignoring those inside quotes; fed one line at a time.
struct BracketDepth {
    // Both kinds of bracket share one count. It falls below zero when a closing bracket has no
    // opening one, which Entry reports as unbalanced.
    int depth = 0;
    // Kept between calls together with `escaped`, since a quoted text may still be open when the
    // line ends.
    bool quoted = false;
    bool escaped = false;
    // An escape covers exactly one character and counts only inside quotes, so in "a\"]" the inner
    // quote does not end the text and the ']' does not close a list.
    void Feed(std::string_view s) {
        for (char c : s) {
            if (escaped) {
                escaped = false;
            } else if (quoted) {
                if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    quoted = false;
            } else if (c == '"') {
                quoted = true;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
    }
};

// One name of an object path.
bool ValidName(std::string_view name) {
    // The refused characters have a meaning in headers and references: ':' starts the component,
    // '/' separates names, '@' marks a template, and '[', ']' and '#' belong to the section
    // syntax. Blanks at either end are refused because headers are trimmed, so such a name could
    // never be written again.
    if (name.empty() || Trim(name) != name || name == "." || name == "..") return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view(":/[]#@").find(c) != std::string_view::npos)
            return false;
    return true;
}

bool ValidRelativePath(std::string_view path) {
    // Running while p equals the size gives a trailing slash its own turn: "Casa/" leaves p at 5,
    // the name there is empty, and the path is refused. An empty path fails in the same way.
    for (std::size_t p = 0; p <= path.size();) {
        std::size_t slash = path.find('/', p);
        if (slash == std::string_view::npos) slash = path.size();
        if (!ValidName(path.substr(p, slash - p))) return false;
        p = slash + 1;
    }
    return true;
}

bool IsUnder(std::string_view path, std::string_view root) {
    // The '/' after the root keeps "@Cama2" from counting as part of "@Cama".
    return path == root ||
           (path.size() > root.size() && path.substr(0, root.size()) == root && path[root.size()] == '/');
}

bool IsTemplatePath(std::string_view path) {
    return !path.empty() && path.front() == '@';
}

std::string ComponentLabel(const SceneSection& s) {
    return s.name.empty() ? s.component : s.component + " " + s.name;
}

// What a message says a section is: "object 'Casa', component 'AudioSource voz'".
std::string Describe(const SceneSection& s) {
    std::string what;
    switch (s.kind) {
        case SceneSectionKind::Object:
            what = "object '" + s.path + "'";
            break;
        case SceneSectionKind::Preset:
            what = "preset '" + s.path + "'";
            break;
        case SceneSectionKind::Plan:
            what = "plan '" + s.path + "'";
            break;
        // These two return early, as their headers take no component to add.
        case SceneSectionKind::Layers:
            return "layers";
        case SceneSectionKind::Include:
            return "include '" + s.path + "'";
    }
    if (!s.component.empty()) what += ", component '" + ComponentLabel(s) + "'";
    return what;
}

std::string Where(const SceneDocument& doc, const SceneSection& section, int line) {
    return doc.FileOf(section) + ":" + std::to_string(line) + ": ";
}

[[noreturn]] void FailAt(const SceneDocument& doc, const SceneSection& section, const SceneEntry& entry,
                         const std::string& message) {
    // An entry's own file comes first; an empty one means it was written in the file of its
    // section.
    throw SceneDataError((entry.file.empty() ? doc.FileOf(section) : entry.file) + ":" +
                         std::to_string(entry.line) + ": " + Describe(section) + ", field '" +
                         Shown(entry.key) + "': " + message);
}

// An entry without a file of its own was written in its section's file; one that moves from a section of
// file `from` into one of file `to` keeps where it was written. Most moves stay in one file: nothing to do.
SceneEntry& CarryFile(SceneEntry& entry, const std::string& from, const std::string& to) {
    // Every move of an entry between sections has to keep the rule that an empty file means "same
    // file as my section". An entry from Puertas.scene moved into a section of Casa.scene gets
    // Puertas.scene filled in here; one that names a file already came from elsewhere and keeps
    // it.
    if (entry.file.empty() && from != to) entry.file = from;
    return entry;
}

// Returns the first match and does not notice a second one. The pointer goes into the section's
// entries, so it must not be used after they are replaced.
const SceneEntry* FindEntry(const SceneSection& section, std::string_view key) {
    for (const SceneEntry& e : section.entries)
        if (e.key == key) return &e;
    return nullptr;
}

// ---------------------------------------------------------------- reading the sections

// "Type" or "Type name", after the ':' of a section header.
bool ParseComponentHeader(std::string_view text, std::string& type, std::string& name, std::string& error) {
    text = Trim(text);
    // Without a blank this is npos, and the substr below then takes the whole text as the type.
    std::size_t blank = text.find_first_of(" \t");
    std::string_view typeText = text.substr(0, blank);
    std::string_view nameText =
        blank == std::string_view::npos ? std::string_view{} : Trim(text.substr(blank));
    if (typeText.empty()) {
        error = "a component section names its type, as in [Casa:AudioSource]";
        return false;
    }
    if (!IsValidComponentName(typeText)) {
        error = "bad component type '" + Shown(typeText) + "'";
        return false;
    }
    // The text is already trimmed, so a blank in it means that a name does follow. Two words after
    // the type arrive here as one name with a blank inside.
    if (blank != std::string_view::npos && !IsValidComponentName(nameText)) {
        error = "a component's name is one word of letters, digits and '_', as in [Casa:AudioSource voz]";
        return false;
    }
    // The outputs are written only once everything has passed; on failure the caller gets `error`
    // and its type and name stay as they were.
    type = std::string(typeText);
    name = std::string(nameText);
    return true;
}

// Reads the text line by line and appends to the document's sections. Header adds a section, Entry
// adds a value to the last one, and Entry may itself pull more lines for a list left open. Both
// the text and the document are held by reference and must outlive the reader.
class SectionReader {
  public:
    SectionReader(std::string_view text, SceneDocument& doc) : text_(text), doc_(doc) {
        // Left in place, the mark would stick to the first line, which would then not start with
        // '[' or '#'.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);  // some editors start UTF-8 so
    }

    void Read() {
        std::string_view raw;
        while (NextLine(raw)) {
            std::string_view line = Trim(raw);
            // Only a line that starts with '#' or ';' is dropped here. After a value either
            // character is kept as part of the value's text.
            if (line.empty() || line.front() == '#' || line.front() == ';') continue;
            if (line.front() == '[')
                Header(line);
            else
                Entry(line);
        }
    }

  private:
    // What a relative header is relative to.
    enum class Above { Nothing, Object, Preset };

    bool NextLine(std::string_view& line) {
        // Past the end, not at it: a text that ends in '\n', or an empty one, still yields one
        // last empty line, which Read skips.
        if (pos_ > text_.size()) return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        // When no '\n' was found this becomes size + 1, which makes the next call return false.
        pos_ = end + 1;
        ++lineNo_;
        return true;
    }

    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw SceneDataError(doc_.file + ":" + std::to_string(line) + ": " + message);
    }

    void Header(std::string_view line) {
        // The first ']' ends the header, which is one reason why names may not contain one.
        std::size_t close = line.find(']');
        if (close == std::string_view::npos) Fail(lineNo_, "a section header must end with ']'");
        std::string_view after = Trim(line.substr(close + 1));
        if (!after.empty() && after.front() != '#' && after.front() != ';')
            Fail(lineNo_, "nothing but a comment may follow a section header's ']'");
        // For "[Casa]" the ']' is at 5, so four characters from 1 on give "Casa".
        std::string_view inner = Trim(line.substr(1, close - 1));
        if (doc_.sections.size() >= kMaxSections)
            Fail(lineNo_, "more than " + std::to_string(kMaxSections) + " sections in one scene");
        SceneSection section;
        section.line = lineNo_;
        // The first character chooses the form. An empty header falls through to Absolute, which
        // reports the missing path.
        if (!inner.empty() && inner.front() == '!')
            Directive(inner, section);
        else if (!inner.empty() && inner.front() == ':')
            ComponentOfAbove(inner, section);
        else if (!inner.empty() && inner.front() == '.')
            Relative(inner, section);
        else
            Absolute(inner, section);
        // Added only after its header was read in full, so until here doc_.sections.back() is
        // still the section before it.
        doc_.sections.push_back(std::move(section));
    }

    // [!layers], [!include Name], [!preset Name:Type name], [!plan Path]
    void Directive(std::string_view inner, SceneSection& section) {
        std::size_t blank = inner.find_first_of(" \t");
        // The word runs from after the '!' to the blank: in "!include Puertas" the blank is at 8,
        // so 7 characters from 1 on give "include".
        std::string_view word = inner.substr(1, blank == std::string_view::npos ? inner.npos : blank - 1);
        std::string_view rest =
            blank == std::string_view::npos ? std::string_view{} : Trim(inner.substr(blank));
        // A directive breaks the chain of relative headers: after it, [./Hoja] needs a new
        // written-out path, and [:Type] works only if the directive is a preset, which sets
        // `above_` again below.
        anchor_.clear();
        above_ = Above::Nothing;
        if (word == "layers") {
            if (!rest.empty()) Fail(lineNo_, "[!layers] takes nothing after it");
            section.kind = SceneSectionKind::Layers;
        } else if (word == "include") {
            if (!IsValidSceneName(rest)) Fail(lineNo_, "an include names a scene: [!include Name]");
            section.kind = SceneSectionKind::Include;
            section.path = std::string(rest);
        } else if (word == "preset") {
            // Without a colon the whole rest is the name, and the section holds the preset's
            // object settings; with one, it is a component part of the preset.
            std::size_t colon = rest.find(':');
            std::string_view name = Trim(rest.substr(0, colon));
            if (!IsValidComponentName(name))
                Fail(lineNo_, "a preset is named by one word of letters, digits and '_': [!preset Pared]");
            section.kind = SceneSectionKind::Preset;
            section.path = std::string(name);
            if (colon != std::string_view::npos) {
                std::string error;
                if (!ParseComponentHeader(rest.substr(colon + 1), section.component, section.name, error))
                    Fail(lineNo_, "preset '" + section.path + "': " + error);
            }
            // Lets [:Type name] sections follow and add further parts to this preset.
            above_ = Above::Preset;
            aboveName_ = section.path;
        } else if (word == "plan") {
            if (!IsValidObjectPath(rest))
                Fail(lineNo_, "a plan names the object it builds under: [!plan Casa/Planta1]");
            section.kind = SceneSectionKind::Plan;
            section.path = std::string(rest);
        } else {
            Fail(lineNo_, "unknown section '[" + Shown(inner) +
                              "]' (the kinds are [!layers], [!include Name], [!preset Name], [!plan Path])");
        }
    }

    // [:Type name]: a component on the object (or a part of the preset) of the section just above.
    void ComponentOfAbove(std::string_view inner, SceneSection& section) {
        // True at the start of the text and after [!layers], [!include] and [!plan].
        if (above_ == Above::Nothing)
            Fail(lineNo_, "[" + Shown(inner) + "] needs an object or preset section just above it");
        section.kind = above_ == Above::Preset ? SceneSectionKind::Preset : SceneSectionKind::Object;
        // `aboveName_` is left as it is, so several [:Type] sections in a row all land on the same
        // object or preset.
        section.path = aboveName_;
        std::string error;
        if (!ParseComponentHeader(inner.substr(1), section.component, section.name, error))
            Fail(lineNo_, error);
    }

    // [./Hoja], [./Hoja/Tornillo:Type name]: under the object of the last section with a written-out path.
    void Relative(std::string_view inner, SceneSection& section) {
        // The size test refuses a bare "./", which names no child.
        if (inner.substr(0, 2) != "./" || inner.size() == 2)
            Fail(lineNo_, "'[" + Shown(inner) + "]': a relative section names a child, as in [./Hoja]");
        if (anchor_.empty())
            Fail(lineNo_, "'[" + Shown(inner) +
                              "]' has no section with a written-out path above it (write the whole path)");
        // The colon's place counts from the start of `inner`, hence the 2 taken off for "./"
        // below: in "./Hoja:Collider" it is at 6, and 4 characters from 2 on give "Hoja".
        std::size_t colon = inner.find(':');
        std::string_view relative =
            Trim(inner.substr(2, colon == std::string_view::npos ? inner.npos : colon - 2));
        if (!ValidRelativePath(relative)) Fail(lineNo_, "bad object path in '[" + Shown(inner) + "]'");
        // The anchor itself does not move. After [Casa], both [./Hoja] and [./Marco] are children
        // of Casa, and a grandchild has to be written [./Hoja/Tornillo].
        section.path = anchor_ + "/" + std::string(relative);
        Component(inner, colon, section);
        // Unlike the anchor, the section "just above" does move, so a [:Type] after [./Hoja] goes
        // on the child.
        above_ = Above::Object;
        aboveName_ = section.path;
    }

    void Absolute(std::string_view inner, SceneSection& section) {
        std::size_t colon = inner.find(':');
        std::string_view path = Trim(inner.substr(0, colon));
        // Tested ahead of the general check for the sake of a clearer message, as
        // IsValidObjectPath refuses both cases too.
        if (path.empty() || path == "@") Fail(lineNo_, "a section needs an object path");
        if (!IsValidObjectPath(path)) Fail(lineNo_, "bad object path '" + Shown(path) + "'");
        section.path = std::string(path);
        Component(inner, colon, section);
        // A header with a component sets the anchor as well: after [Casa:AudioSource], [./Hoja] is
        // Casa/Hoja.
        anchor_ = section.path;
        above_ = Above::Object;
        aboveName_ = section.path;
    }

    void Component(std::string_view inner, std::size_t colon, SceneSection& section) {
        // The component stays empty, which is what marks the section as the object itself (see
        // IsObjectSection).
        if (colon == std::string_view::npos) return;
        std::string error;
        if (!ParseComponentHeader(inner.substr(colon + 1), section.component, section.name, error))
            Fail(lineNo_, "'[" + Shown(inner) + "]': " + error);
    }

    void Entry(std::string_view line) {
        // Errors inside a section name its object and component.
        auto failIn = [&](int at, const std::string& message) {
            if (doc_.sections.empty()) Fail(at, message);
            Fail(at, Describe(doc_.sections.back()) + ": " + message);
        };
        // The first '=' separates, so the value may contain more of them.
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) failIn(lineNo_, "expected 'name = value' or a [section]");
        if (doc_.sections.empty()) Fail(lineNo_, "a value before the first [section]");
        SceneSection& section = doc_.sections.back();
        if (section.kind == SceneSectionKind::Include) Fail(lineNo_, "an include takes no values");
        // Counts for this reader alone; each included text is read by a reader of its own and
        // starts from zero.
        if (++entries_ > kMaxEntries)
            Fail(lineNo_, "more than " + std::to_string(kMaxEntries) + " values in one scene");
        SceneEntry entry;
        entry.key = std::string(Trim(line.substr(0, eq)));
        entry.line = lineNo_;
        std::string_view first = Trim(line.substr(eq + 1));
        entry.value = std::string(first);
        // A list may run over several lines until its brackets close; each line's start is kept, so
        // that a reader of the value can point at the line of one element.
        BracketDepth brackets;
        brackets.Feed(first);
        std::string_view next;
        // Lines are taken as they come while a bracket is open: a header, blank or comment line in
        // between becomes part of the value, as Read does not see it.
        while (brackets.depth > 0 && NextLine(next)) {
            // Written only when a second line is needed, so a value on one line has no pieces and
            // LineAt answers with entry.line.
            if (entry.lines.empty()) entry.lines.push_back({0, entry.line});
            next = Trim(next);
            // Keeps the last word of one line apart from the first of the next.
            entry.value += ' ';
            // The tracker must see every character of the stored value. If a line ends in a
            // backslash inside quotes, it is this blank that gets escaped, not the first character
            // of the next line.
            brackets.Feed(" ");
            entry.lines.push_back({entry.value.size(), lineNo_});
            entry.value += next;
            brackets.Feed(next);
        }
        // Above zero means the text ended with a bracket open, below zero that one too many was
        // closed. The line given is where the value starts, as an open list may have swallowed
        // everything after it.
        if (brackets.depth != 0)
            failIn(entry.line, "unbalanced brackets in the value of '" + Shown(entry.key) + "'");
        if (entry.key.empty()) failIn(entry.line, "a value without a name");
        section.entries.push_back(std::move(entry));
    }

    std::string_view text_;
    SceneDocument& doc_;
    // Start of the next line to read.
    std::size_t pos_ = 0;
    // Number of the line handed out last, counted from 1.
    int lineNo_ = 0;
    std::size_t entries_ = 0;
    std::string anchor_;  // the object of the last section with a written-out path
    Above above_ = Above::Nothing;
    std::string aboveName_;  // the object or preset of the section just above
};

// ---------------------------------------------------------------- includes

struct IncludeState {
    // A reference to the caller's reader, which has to live as long as the expansion.
    const SceneIncludeReader& reader;
    std::vector<std::string> chain;  // the includes being read, outermost first
    // Every scene brought in so far on any branch, while `chain` holds only the path down to the
    // current one.
    std::unordered_set<std::string> included;
};

// Puts every section of each included scene where its include was, each scene once.
void BringIn(SceneDocument& doc, IncludeState& state) {
    // Keeps the list untouched when there is nothing to replace, and ends the recursion for scenes
    // without includes.
    if (std::none_of(doc.sections.begin(), doc.sections.end(),
                     [](const SceneSection& s) { return s.kind == SceneSectionKind::Include; }))
        return;
    std::vector<SceneSection> out;
    out.reserve(doc.sections.size());
    for (SceneSection& section : doc.sections) {
        if (section.kind != SceneSectionKind::Include) {
            out.push_back(std::move(section));
            continue;
        }
        // The name is used in messages and lookups for the rest of this turn of the loop.
        const std::string name = section.path;
        auto fail = [&](const std::string& message) {
            throw SceneDataError(Where(doc, section, section.line) + "include '" + name + "': " + message);
        };
        // Has to come before the test for scenes already included: a scene in the chain is in that
        // set too, and the circle would be passed over in silence. The outermost file has no name
        // in the chain, so when it includes B and B includes it back, it is read once more and the
        // message reads B -> A -> B.
        if (std::find(state.chain.begin(), state.chain.end(), name) != state.chain.end()) {
            std::string circle;
            for (const std::string& link : state.chain)
                circle += link + " -> ";
            fail("it includes itself (" + circle + name + ")");
        }
        // A second include of the same scene adds nothing, so its sections stand where the first
        // include was.
        if (!state.included.insert(name).second) continue;  // already brought in above
        if (state.chain.size() >= kMaxIncludeDepth)
            fail("includes nest more than " + std::to_string(kMaxIncludeDepth) + " deep");
        std::string text, fileName;
        // Without a reader, any include fails just like an unknown name.
        if (!state.reader || !state.reader(name, text, fileName)) fail("no such scene");
        // Only reads the sections. Their own includes are resolved by the recursion below, and
        // presets and templates wait until all the sections are in one list.
        SceneDocument other = SceneDocument::ReadSections(text, fileName);
        state.chain.push_back(name);
        BringIn(other, state);
        state.chain.pop_back();
        if (out.size() + other.sections.size() > kMaxSections)
            fail("with it the scene holds more than " + std::to_string(kMaxSections) + " sections");
        for (SceneSection& theirs : other.sections) {
            // An empty file means "the document's file", which would point at the wrong one once
            // the section moves into another document. Sections from deeper includes have theirs
            // filled in already.
            if (theirs.file.empty()) theirs.file = other.file;
            out.push_back(std::move(theirs));
        }
    }
    doc.sections = std::move(out);
}

void ExpandIncludes(SceneDocument& doc, const SceneIncludeReader& include) {
    IncludeState state{include, {}, {}};
    BringIn(doc, state);
}

// ---------------------------------------------------------------- presets

// The names a `preset = ...` entry gives: one name, or a list of them applied in order.
std::vector<std::string> PresetNames(const SceneDocument& doc, const SceneSection& section,
                                     const SceneEntry& entry) {
    nlohmann::json value;
    std::string error;
    if (!ParseRelaxedValue(entry.value, value, error)) FailAt(doc, section, entry, error);
    // Puts a single name into a list of one, so that both forms go through the same loop. An empty
    // list gives no names, and the entry then has no effect.
    if (!value.is_array()) value = nlohmann::json::array({value});
    std::vector<std::string> names;
    for (const nlohmann::json& item : value) {
        // The type is tested first because get<std::string>() throws on anything but a string.
        if (!item.is_string() || !IsValidComponentName(item.get<std::string>()))
            FailAt(doc, section, entry,
                   "a preset is named like Pared, or a list [Pared, Sucia], got " + Shown(entry.value));
        names.push_back(item.get<std::string>());
    }
    return names;
}

// The one `preset` entry of a section, if it has one.
const SceneEntry* PresetEntry(const SceneDocument& doc, const SceneSection& section) {
    const SceneEntry* found = nullptr;
    // Looks at every entry, unlike FindEntry, because a second one is an error, reported at the
    // line of that second one.
    for (const SceneEntry& e : section.entries) {
        if (e.key != "preset") continue;
        if (found) FailAt(doc, section, e, "a section takes one preset entry (a list applies several)");
        found = &e;
    }
    return found;
}

// A preset's values are kept as if written in the document's own file: an entry's file says otherwise.
struct PresetPart {
    std::string type, name;
    std::vector<SceneEntry> entries;
    int line = 0;  // where the part was written
    std::string file;
};

// What tells a component apart on one object: "Type name" ("Type " for the unnamed one).
std::string PartKey(const std::string& type, const std::string& name) {
    // The blank cannot be mistaken for part of the type, since ParseComponentHeader ends the type
    // at its first blank.
    return type + ' ' + name;
}

// Parts in the order they came, found by type and name (a preset may have thousands).
class PartList {
  public:
    // Lays a part over the one of the same type and name, or adds it.
    void Merge(PresetPart part) {
        // One lookup does both jobs: a new key is given the index that the push_back below fills,
        // an old key returns the index of its part.
        auto [at, added] = index_.try_emplace(PartKey(part.type, part.name), parts_.size());
        if (added) {
            parts_.push_back(std::move(part));
            return;
        }
        PresetPart& p = parts_[at->second];
        // Appended, not replaced: the part keeps its place, line and file, and the later values
        // win because they are assigned last. Merging A, B and then A again leaves A, B with A's
        // entries grown.
        for (SceneEntry& e : part.entries)
            p.entries.push_back(std::move(e));
    }
    // The pointer is good only until the next Merge, which may move the parts in memory.
    const PresetPart* Find(const std::string& type, const std::string& name) const {
        auto at = index_.find(PartKey(type, name));
        return at == index_.end() ? nullptr : &parts_[at->second];
    }
    // Callers may change or move out a part's entries; its type and name must stay as they are, as
    // the index was made from them.
    std::vector<PresetPart>& Parts() { return parts_; }
    const std::vector<PresetPart>& Parts() const { return parts_; }

  private:
    // Found through positions, not pointers, since the vector moves its elements as it grows.
    std::vector<PresetPart> parts_;
    std::unordered_map<std::string, std::size_t> index_;
};

// Presets that list presets can double their values at every level: a bound keeps that in check.
struct ValueCount {
    std::size_t n = 0;
    // Called before the values are copied, so the bound stops the growth and not just the result.
    // If each preset lists the one before it twice, a single value becomes 65,536 after 16 levels
    // and 131,072 after 17, which is over the limit well before the depth limit is reached.
    void Add(std::size_t more, const SceneDocument& doc, const SceneSection& section, const SceneEntry& use) {
        n += more;
        if (n > kMaxPresetValues)
            FailAt(doc, section, use,
                   "presets add up to more than " + std::to_string(kMaxPresetValues) + " values here");
    }
};

// Looks up presets by name and folds them together on first use, keeping the result. It holds
// pointers into the document's sections, so while it is in use the list must not grow or be
// replaced and the preset sections must stay unchanged; ApplyPresets touches only object and
// component sections until it is done.
class PresetBook {
  public:
    // All presets are gathered before any is resolved, so one may be used above the place where it
    // is written.
    explicit PresetBook(const SceneDocument& doc) : doc_(doc) {
        for (const SceneSection& s : doc.sections)
            if (s.kind == SceneSectionKind::Preset) Collect(s);
    }

    struct Preset {
        // Null for a preset that is written only as component parts.
        const SceneSection* settings = nullptr;  // [!preset Name]
        std::vector<const SceneSection*> parts;  // [!preset Name:Type name], in order
        // Serves to find a part that is written twice; the order is kept in `parts`.
        std::unordered_map<std::string, const SceneSection*> partByKey;
        // Reading marks a preset whose Resolve is still running, and meeting it again means a
        // circle.
        enum class State { Unread, Reading, Read } state = State::Unread;
        std::vector<SceneEntry> resolvedSettings;
        PartList resolvedParts;

        // Counts settings and part values together, as both are copied by a use on an object.
        std::size_t Size() const {
            std::size_t n = resolvedSettings.size();
            for (const PresetPart& p : resolvedParts.Parts())
                n += p.entries.size();
            return n;
        }
        // The part a component of that type and name takes: the one of that name, else the unnamed one.
        const PresetPart* PartFor(const std::string& type, const std::string& name) const {
            // A component "AudioSource voz" takes the preset's "AudioSource voz" part if there is
            // one, else its plain "AudioSource" part.
            if (const PresetPart* named = resolvedParts.Find(type, name)) return named;
            return resolvedParts.Find(type, "");
        }
    };

    // The preset, with the presets it uses folded in; `section` and `use` are where it was named.
    const Preset& Resolve(const std::string& name, const SceneSection& section, const SceneEntry& use) {
        auto it = presets_.find(name);
        if (it == presets_.end()) FailAt(doc_, section, use, "no preset '" + name + "'");
        // This reference stays good through the recursion below: presets are added only by the
        // constructor.
        Preset& preset = it->second;
        // Folded in once, then shared by every later use.
        if (preset.state == Preset::State::Read) return preset;
        if (preset.state == Preset::State::Reading) {
            std::string circle;
            for (const std::string& link : reading_)
                circle += link + " -> ";
            FailAt(doc_, section, use, "presets use each other in a circle (" + circle + name + ")");
        }
        if (reading_.size() >= kMaxPresetDepth)
            FailAt(doc_, section, use,
                   "presets use presets more than " + std::to_string(kMaxPresetDepth) + " deep");
        // Set before the recursion, which is what lets the test above notice a preset that comes
        // back to itself.
        preset.state = Preset::State::Reading;
        reading_.push_back(name);
        ValueCount count;
        if (preset.settings) {
            const SceneSection& own = *preset.settings;
            if (const SceneEntry* uses = PresetEntry(doc_, own))
                for (const std::string& used : PresetNames(doc_, own, *uses)) {
                    // Presets used come first, in the order listed, and this preset's own settings
                    // after them. With [Pared, Sucia], Sucia wins over Pared, and the preset that
                    // lists them wins over both.
                    const Preset& u = Resolve(used, own, *uses);
                    count.Add(u.Size(), doc_, own, *uses);
                    preset.resolvedSettings.insert(preset.resolvedSettings.end(), u.resolvedSettings.begin(),
                                                   u.resolvedSettings.end());
                    for (const PresetPart& part : u.resolvedParts.Parts())
                        preset.resolvedParts.Merge(part);
                }
            // Copied one by one, as the document's section is only read here.
            for (SceneEntry e : own.entries)
                if (e.key != "preset")
                    preset.resolvedSettings.push_back(std::move(CarryFile(e, doc_.FileOf(own), doc_.file)));
        }
        // Own parts are merged after those of the used presets, so they are laid over them.
        // PartValues may resolve presets named by a part, and as this one is still in `reading_`,
        // a circle that runs through a part is found too.
        for (const SceneSection* s : preset.parts) {
            PresetPart part{s->component, s->name, PartValues(*s), s->line, s->file};
            // PartValues gives entries relative to the section's file, while a book keeps them
            // relative to the document's file; this changes from one to the other.
            for (SceneEntry& e : part.entries)
                CarryFile(e, doc_.FileOf(*s), doc_.file);
            preset.resolvedParts.Merge(std::move(part));
        }
        reading_.pop_back();
        preset.state = Preset::State::Read;
        return preset;
    }

    // A component section's values: those of its presets' parts for its type, then its own.
    std::vector<SceneEntry> PartValues(const SceneSection& section) {
        // The entries returned follow this file: an empty entry.file means it.
        const std::string& file = doc_.FileOf(section);
        std::vector<SceneEntry> values;
        ValueCount count;
        if (const SceneEntry* uses = PresetEntry(doc_, section))
            for (const std::string& used : PresetNames(doc_, section, *uses)) {
                const PresetPart* part =
                    Resolve(used, section, *uses).PartFor(section.component, section.name);
                // An error here, because the section asks for this very type. A use on an object
                // takes whatever parts the preset has.
                if (!part)
                    FailAt(doc_, section, *uses,
                           "preset '" + used + "' has no " + section.component + " part ([!preset " + used +
                               ":" + section.component + "])");
                count.Add(part->entries.size(), doc_, section, *uses);
                // Copies, since the resolved part is shared with other uses.
                for (SceneEntry e : part->entries)
                    values.push_back(std::move(CarryFile(e, doc_.file, file)));
            }
        // Own values go last and therefore win. The `preset` entry has done its work and is left
        // out, or it would reach the builder as an unknown field.
        for (const SceneEntry& e : section.entries)
            if (e.key != "preset") values.push_back(e);
        return values;
    }

  private:
    void Collect(const SceneSection& s) {
        // Made at the first mention, so the parts of a preset may come before its settings, or
        // stand without any.
        Preset& preset = presets_[s.path];
        if (s.component.empty()) {
            if (preset.settings)
                throw SceneDataError(Where(doc_, s, s.line) + "preset '" + s.path +
                                     "' is written twice (also at " + doc_.FileOf(*preset.settings) + ":" +
                                     std::to_string(preset.settings->line) + ")");
            preset.settings = &s;
            // The allowed keys are checked here, where the preset is written, so a wrong one is
            // reported even if nothing uses the preset.
            for (const SceneEntry& e : s.entries)
                if (e.key != "preset" && e.key != "layer" && e.key != "tag" && e.key != "active" &&
                    e.key != "position" && e.key != "rotation" && e.key != "scale")
                    FailAt(doc_, s, e,
                           "a preset's object settings are layer, tag, active, position, rotation and scale "
                           "(and preset)");
            return;
        }
        // Name and type together must be unique within a preset; the same type may come again
        // under another name.
        auto [at, added] = preset.partByKey.try_emplace(PartKey(s.component, s.name), &s);
        if (!added) {
            const SceneSection& other = *at->second;
            throw SceneDataError(Where(doc_, s, s.line) + Describe(s) +
                                 ": written twice in the preset (also at " + doc_.FileOf(other) + ":" +
                                 std::to_string(other.line) +
                                 "); a second component of the type needs a name of its own");
        }
        preset.parts.push_back(&s);
    }

    const SceneDocument& doc_;
    std::unordered_map<std::string, Preset> presets_;
    std::vector<std::string> reading_;  // the presets being resolved, outermost first
};

// Object sections come in two forms: without a component they declare the object and hold its
// settings, with one they hold the values of that component.
bool IsComponentSection(const SceneSection& s) {
    return s.kind == SceneSectionKind::Object && !s.component.empty();
}
bool IsObjectSection(const SceneSection& s) {
    return s.kind == SceneSectionKind::Object && s.component.empty();
}

// Component sections first take their presets' values. Then each object with presets takes their
// object settings before its own, and their components right after it; a component section the object
// has of the same type and name is laid over the preset's instead of adding a second one. Presets
// make no sections of their own.
void ApplyPresets(SceneDocument& doc) {
    std::vector<SceneSection>& sections = doc.sections;
    // Preset sections count even when nothing uses them, as this pass is also what takes them out
    // of the list.
    bool anyPreset = false;
    for (const SceneSection& s : sections)
        anyPreset = anyPreset || s.kind == SceneSectionKind::Preset || FindEntry(s, "preset");
    if (!anyPreset) return;

    // Each use copies a preset's values: the bound on a use does not bound a scene of many uses.
    std::size_t valuesInScene = 0;
    for (const SceneSection& s : sections)
        valuesInScene += s.entries.size();
    // Adds to the scene's total and is called ahead of the copy wherever the amount is known by
    // then.
    auto addValues = [&](std::size_t more, const SceneSection& section, const SceneEntry& use) {
        valuesInScene += more;
        if (valuesInScene > kMaxEntries)
            FailAt(doc, section, use,
                   "with its presets the scene holds more than " + std::to_string(kMaxEntries) + " values");
    };

    // Presets with many parts make many sections, checked as they are made.
    std::size_t sectionsInScene = sections.size();

    PresetBook book(doc);
    // The component sections written for each "path:Type name", in order; those before `next` are laid
    // over a preset's part already.
    struct Written {
        std::vector<std::size_t> at;
        // Moves forward only, so a written section is laid over at most one part.
        std::size_t next = 0;
    };
    std::unordered_map<std::string, Written> written;
    // Runs over all components before any object is handled, so a section that is later laid over
    // an object's preset part already has the values of its own presets in it.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SceneSection& s = sections[i];
        if (!IsComponentSection(s)) continue;
        written[s.path + ':' + PartKey(s.component, s.name)].at.push_back(i);
        if (const SceneEntry* uses = FindEntry(s, "preset")) {
            std::vector<SceneEntry> values = book.PartValues(s);
            // Only the growth is added, as the section's own entries are counted already. The test
            // guards the unsigned subtraction: a section with just a `preset` entry whose part is
            // empty shrinks from 1 to 0.
            if (values.size() > s.entries.size()) addValues(values.size() - s.entries.size(), s, *uses);
            // Replaces the entries that `uses` points into, so it has to come after the last use
            // of that pointer.
            s.entries = std::move(values);
        }
    }

    // Component sections whose values went into a preset's part; they are left out of the new
    // list.
    std::vector<bool> absorbed(sections.size(), false);
    // By the index of the object. The sections are kept aside because inserting them now would
    // shift the indexes in `written` and break the book's pointers.
    std::unordered_map<std::size_t, std::vector<SceneSection>> madeAfter;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SceneSection& object = sections[i];
        if (!IsObjectSection(object)) continue;
        const SceneEntry* uses = PresetEntry(doc, object);
        // An object without presets keeps its sections exactly as they were written.
        if (!uses) continue;
        std::vector<SceneEntry> settings;
        PartList parts;
        ValueCount count;
        for (const std::string& name : PresetNames(doc, object, *uses)) {
            const PresetBook::Preset& preset = book.Resolve(name, object, *uses);
            count.Add(preset.Size(), doc, object, *uses);
            // Counts parts before they are merged or laid over written sections, so this is an
            // upper bound on what is really added.
            sectionsInScene += preset.resolvedParts.Parts().size();
            if (sectionsInScene > kMaxSections)
                FailAt(doc, object, *uses,
                       "with its presets the scene holds more than " + std::to_string(kMaxSections) +
                           " sections");
            settings.insert(settings.end(), preset.resolvedSettings.begin(), preset.resolvedSettings.end());
            // Several presets with a part of the same type and name end up as one component, the
            // later preset's values over the earlier one's.
            for (const PresetPart& part : preset.resolvedParts.Parts())
                parts.Merge(part);
        }
        addValues(count.n, object, *uses);
        for (SceneEntry& e : settings)
            CarryFile(e, doc.file, doc.FileOf(object));
        // Own settings go after the presets', so they win when the builder assigns them in order.
        for (SceneEntry& e : object.entries)
            if (e.key != "preset") settings.push_back(std::move(e));
        object.entries = std::move(settings);

        std::vector<SceneSection>& made = madeAfter[i];
        for (PresetPart& part : parts.Parts()) {
            SceneSection component;
            component.path = object.path;
            component.component = part.type;
            component.name = part.name;
            component.line = part.line;
            component.file = part.file;
            component.entries = std::move(part.entries);
            SceneSection* mine = nullptr;
            // Suppose the preset has an unnamed Collider and the object has two [:Collider]
            // sections. The first is laid over the preset's part; the second finds no part left
            // and stays a component of its own.
            if (auto it = written.find(object.path + ':' + PartKey(part.type, part.name));
                it != written.end() && it->second.next < it->second.at.size()) {
                const std::size_t j = it->second.at[it->second.next++];
                absorbed[j] = true;
                mine = &sections[j];
            }
            if (mine) {  // the object's own section: its header and its values
                component.line = mine->line;
                component.file = mine->file;
            }
            // Has to follow the change of header above, as it depends on the file the component
            // ends up with. The entries of `mine` need no such step: they come from that same
            // file.
            for (SceneEntry& e : component.entries)
                CarryFile(e, doc.file, doc.FileOf(component));
            // After the preset's values, so the object's own ones win.
            if (mine)
                for (SceneEntry& e : mine->entries)
                    component.entries.push_back(std::move(e));
            made.push_back(std::move(component));
        }
    }

    std::vector<SceneSection> out;
    out.reserve(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The result holds neither presets nor the sections that were laid over a part.
        if (sections[i].kind == SceneSectionKind::Preset || absorbed[i]) continue;
        out.push_back(std::move(sections[i]));
        // Made components stand right behind their object, ahead of the components written below
        // it.
        if (auto it = madeAfter.find(i); it != madeAfter.end())
            for (SceneSection& s : it->second)
                out.push_back(std::move(s));
        if (out.size() > kMaxSections)
            throw SceneDataError(Where(doc, out.back(), out.back().line) + "presets make more than " +
                                 std::to_string(kMaxSections) + " sections");
    }
    sections = std::move(out);
}

// ---------------------------------------------------------------- templates

// Points a template's own references ("@Cama/Colchon:Collider") at the instance ("Casa/Cama1/...");
// the starts of the value's lines move with the text.
void Retarget(SceneEntry& entry, std::string_view root, std::string_view instance) {
    const std::string& value = entry.value;
    // Most values hold no reference to the template and are left alone.
    if (value.find(root) == std::string::npos) return;
    std::string out;
    std::size_t i = 0, piece = 0;
    bool quoted = false;
    // Moves each line start to the place in the new text that its character will get. It has to
    // run before that character is copied or a reference is replaced.
    auto markPieces = [&] {
        while (piece < entry.lines.size() && entry.lines[piece].offset <= i)
            entry.lines[piece++].offset = out.size();
    };
    while (i < value.size()) {
        markPieces();
        char c = value[i];
        // A quote after a backslash belongs to the text and does not open or close it.
        if (c == '"' && (i == 0 || value[i - 1] != '\\')) quoted = !quoted;
        // A reference can only start at the beginning of the value or of an element. A root found
        // in the middle of a word or inside a longer path is plain text.
        bool boundary = i == 0 || value[i - 1] == '[' || value[i - 1] == '{' || value[i - 1] == ',' ||
                        value[i - 1] == ' ' ||
                        (value[i - 1] == '"' && quoted);
        if (boundary && std::string_view(value).substr(i, root.size()) == root) {
            std::size_t end = i + root.size();
            // The name has to end here as well. With root "@Cama" and instance "Casa/Cama1",
            // "[@Cama/Colchon, @Cama2]" becomes "[Casa/Cama1/Colchon, @Cama2]".
            if (end == value.size() ||
                std::string_view("/:,]} \"").find(value[end]) != std::string_view::npos) {
                out += instance;
                i = end;
                continue;
            }
        }
        out += c;
        ++i;
    }
    // A piece that starts at the very end of the value has no character left to mark it in the
    // loop.
    markPieces();
    entry.value = std::move(out);
}

// What an instance's section must match to be laid over a template's part: path, type and name.
struct OverlayKey {
    // Views into a section's strings: a key kept in a map is good only while that section is
    // neither moved nor changed.
    std::string_view path, component, name;
    explicit OverlayKey(const SceneSection& s) : path(s.path), component(s.component), name(s.name) {}
    friend bool operator==(const OverlayKey&, const OverlayKey&) = default;
};
struct OverlayKeyHash {
    std::size_t operator()(const OverlayKey& k) const noexcept {
        std::hash<std::string_view> h;
        std::size_t seed = h(k.path);
        // Mixed in one after the other, so that swapping component and name gives a different
        // seed.
        for (std::string_view part : {k.component, k.name})
            seed ^= h(part) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
        return seed;
    }
};

// Where each template's sections are, and which sections an instance may lay over a template's parts.
struct TemplateIndex {
    // The keys of these maps are views into the sections' paths, so the list must stand still as
    // long as the index is in use.
    std::unordered_map<std::string_view, std::vector<std::size_t>> sectionsOf;  // "@Cama" -> its sections
    std::unordered_map<std::string_view, std::size_t> rootOf;  // "@Cama" -> its object section
    struct Candidates {
        std::vector<std::size_t> at;
        std::size_t next = 0;  // those before it are behind the pass or used up
    };
    std::unordered_map<OverlayKey, Candidates, OverlayKeyHash> byKey;

    explicit TemplateIndex(const std::vector<SceneSection>& sections) {
        byKey.reserve(sections.size());
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const SceneSection& s = sections[i];
            if (s.kind != SceneSectionKind::Object) continue;
            byKey[OverlayKey(s)].at.push_back(i);
            if (!IsTemplatePath(s.path)) continue;
            // Everything under a template counts for its root: "@Cama/Colchon" is listed under
            // "@Cama". A path without '/' is taken whole.
            std::string_view root = std::string_view(s.path).substr(0, s.path.find('/'));
            sectionsOf[root].push_back(i);
            // Only the object section itself makes a template usable, not a component section on
            // it.
            if (s.path == root && s.component.empty()) rootOf.try_emplace(root, i);
        }
    }

    // The first section after `after` with this key that no instance has used yet, marked used.
    std::size_t TakeOverlay(const OverlayKey& key, std::size_t after, std::vector<bool>& used) {
        auto it = byKey.find(key);
        if (it == byKey.end()) return SIZE_MAX;
        Candidates& c = it->second;
        // Skipping for good is right because `after` never goes down: the pass calls with the
        // index of the current use, which only rises. A section written above the instance is
        // therefore never laid over it.
        while (c.next < c.at.size() && (c.at[c.next] <= after || used[c.at[c.next]]))
            ++c.next;
        // SIZE_MAX stands for "none", as it does for an unknown key above.
        if (c.next == c.at.size()) return SIZE_MAX;
        std::size_t found = c.at[c.next++];
        used[found] = true;
        return found;
    }
};

// One pass over the objects built from templates; true when it expanded any. The pass reads the
// sections as they were (the index points into them) and puts the new list together at the end.
bool ExpandTemplateUses(SceneDocument& doc) {
    std::vector<SceneSection>& sections = doc.sections;
    // Returning false ends the loop in ExpandTemplates.
    if (std::none_of(sections.begin(), sections.end(),
                     [](const SceneSection& s) { return IsObjectSection(s) && FindEntry(s, "template"); }))
        return false;
    TemplateIndex index(sections);
    std::vector<bool> used(sections.size(), false);
    // Filled in rising order of place, which lets the final loop walk it alongside the sections.
    std::vector<std::pair<std::size_t, std::vector<SceneSection>>> builtAt;  // by the use's place
    std::size_t total = 0, values = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Taken by an earlier instance. Only sections further down can be taken, so none of them
        // was counted or expanded before that.
        if (used[i]) continue;
        const SceneSection& section = sections[i];
        const SceneEntry* use = IsObjectSection(section) ? FindEntry(section, "template") : nullptr;
        if (!use) {
            ++total;
            values += section.entries.size();
            continue;
        }
        auto fail = [&](const std::string& message) { FailAt(doc, section, *use, message); };
        // Read as plain text, not as a parsed value; one pair of quotes around the name is
        // allowed.
        std::string root = std::string(Trim(use->value));
        if (root.size() >= 2 && root.front() == '"' && root.back() == '"')
            root = root.substr(1, root.size() - 2);
        // Only a whole template can be built, never a part of one such as @Cama/Colchon.
        if (root.empty() || root.front() != '@' || root.find('/') != std::string::npos)
            fail("a template is named like @Cama");
        // Each pass would put another copy inside the template. Circles through a second template
        // are not seen here; they run into the limit in ExpandTemplates.
        if (IsUnder(section.path, root)) fail("a template cannot be built from itself");
        auto rootAt = index.rootOf.find(root);
        if (rootAt == index.rootOf.end()) fail("no template '" + Shown(root) + "'");
        // Cannot fail, since a root is entered in `rootOf` only after being listed in
        // `sectionsOf`.
        const std::vector<std::size_t>& parts = index.sectionsOf.at(rootAt->first);
        total += parts.size();
        if (total > kMaxSections)
            fail("building '" + root + "' here makes more than " + std::to_string(kMaxSections) +
                 " sections");
        // Checked before the copies are made: a template's values are copied into every instance.
        values += section.entries.size();
        for (std::size_t t : parts)
            values += sections[t].entries.size();
        if (values > kMaxEntries)
            fail("building '" + root + "' here makes more than " + std::to_string(kMaxEntries) + " values");

        // The template's sections under the instance's path, each with the matching sections written
        // for the instance laid over it; those are then used up.
        std::vector<SceneSection>& built = builtAt.emplace_back(i, std::vector<SceneSection>{}).second;
        // `built` refers to an element of `builtAt` and is good until the next use adds another
        // one.
        built.reserve(parts.size());
        std::size_t builtRoot = 0;
        for (std::size_t t : parts) {
            // The object section need not be the template's first, so its place among the copies
            // is noted.
            if (t == rootAt->second) builtRoot = built.size();
            // A copy, because later uses in this pass read the same template.
            SceneSection copy = sections[t];
            // "@Cama/Colchon" for the instance "Casa/Cama1" becomes "Casa/Cama1/Colchon"; the
            // root's own path leaves nothing after the cut and becomes the instance's path.
            copy.path = section.path + copy.path.substr(root.size());
            for (SceneEntry& e : copy.entries)
                Retarget(e, root, section.path);
            built.push_back(std::move(copy));
        }
        auto overlay = [&](SceneSection& target, const SceneSection& own) {
            for (const SceneEntry& e : own.entries) {
                // The entry that asked for the template is done with. A `template` entry that came
                // along from the template's own root is kept, and the next pass expands it.
                if (&own == &section && &e == use) continue;
                SceneEntry copy = e;
                target.entries.push_back(std::move(CarryFile(copy, doc.FileOf(own), doc.FileOf(target))));
            }
        };
        // The root takes the instance's header, and its settings win over the template's.
        SceneSection& builtRootSection = built[builtRoot];
        // Has to happen before the header changes: it needs the file the template was written in,
        // which the assignment below replaces.
        for (SceneEntry& e : builtRootSection.entries)
            CarryFile(e, doc.FileOf(builtRootSection), doc.FileOf(section));
        builtRootSection.line = section.line;
        builtRootSection.file = section.file;
        overlay(builtRootSection, section);
        for (std::size_t b = 0; b < built.size(); ++b) {
            // The root already has the instance's own section laid over it.
            if (b == builtRoot) continue;
            // Matched under the instance's path, type and name. Sections that match nothing in the
            // template stay in the list as additions to the instance.
            std::size_t j = index.TakeOverlay(OverlayKey(built[b]), i, used);
            // The part keeps the template's header, while the entries laid over it carry their own
            // file where it differs.
            if (j != SIZE_MAX) overlay(built[b], sections[j]);
        }
    }

    std::vector<SceneSection> out;
    out.reserve(total);
    auto next = builtAt.begin();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (used[i]) continue;
        // The use itself gives way to everything that was built for it; other sections keep their
        // order.
        if (next == builtAt.end() || next->first != i) {
            out.push_back(std::move(sections[i]));
            continue;
        }
        for (SceneSection& b : next->second)
            out.push_back(std::move(b));
        ++next;
    }
    sections = std::move(out);
    return true;
}

void ExpandTemplates(SceneDocument& doc) {
    // Each pass may copy in `template` entries that the next one has to expand. Eight passes may
    // leave such work behind; the ninth must not, and the first use still found after it is
    // reported. That is how two templates built from each other come to an end.
    for (int depth = 0; ExpandTemplateUses(doc); ++depth) {
        if (depth < kMaxTemplateDepth) continue;
        for (const SceneSection& s : doc.sections)
            if (const SceneEntry* use = IsObjectSection(s) ? FindEntry(s, "template") : nullptr)
                FailAt(doc, s, *use,
                       "templates are built from each other more than " + std::to_string(kMaxTemplateDepth) +
                           " deep (a template built from itself?)");
    }
}

// From the sections as written to the sections the builder makes objects from. Storey plans come
// right after the includes (a plan may sit in an included file) and write sections that use presets
// and templates, so those come after them.
void Expand(SceneDocument& doc, const SceneIncludeReader& include) {
    ExpandIncludes(doc, include);
    ExpandStoreyPlans(doc);
    // Done before templates are copied, so the values of a preset used inside a template reach
    // each instance as plain entries. The instance's presets are settled by then as well and win
    // over the template's values.
    ApplyPresets(doc);
    ExpandTemplates(doc);
}

}  // namespace

bool IsValidObjectPath(std::string_view path) {
    // The '@' may stand only at the very front, as ValidName refuses it elsewhere. "@" on its own
    // leaves an empty path and is not valid.
    if (IsTemplatePath(path)) path.remove_prefix(1);
    return !path.empty() && ValidRelativePath(path);
}

// Stops before any expansion. BringIn depends on that to merge included scenes first and expand
// the whole afterwards.
SceneDocument SceneDocument::ReadSections(std::string_view text, std::string fileName) {
    SceneDocument doc;
    // Set before reading, because the reader's messages name this file.
    doc.file = std::move(fileName);
    SectionReader(text, doc).Read();
    return doc;
}

SceneDocument SceneDocument::Parse(std::string_view text, std::string fileName,
                                   const SceneIncludeReader& include) {
    SceneDocument doc = ReadSections(text, std::move(fileName));
    Expand(doc, include);
    return doc;
}

SceneDocument SceneDocument::ParseFile(const std::filesystem::path& file) {
    std::string text, problem;
    if (!ReadWholeFile(file, text, &problem))
        throw SceneDataError(file.string() + ": cannot be read (" + problem + ")");
    // All includes, nested ones too, are looked up beside the outermost scene, not beside the file
    // that names them.
    const std::filesystem::path folder = file.parent_path();
    SceneIncludeReader include = [folder](std::string_view name, std::string& out, std::string& fileName) {
        std::filesystem::path other = folder / (std::string(name) + ".scene");
        // Handed back so that messages about the included sections name the right file.
        fileName = other.string();
        return ReadWholeFile(other, out);
    };
    return Parse(text, file.string(), include);
}

// ---------------------------------------------------------------- building

void SceneBuilder::Build(const SceneDocument& doc, World& world) {
    // An entry's own file, if given, goes before the section's, by the same rule as in FailAt.
    auto where = [&](int line, const SceneSection& section, const std::string& field,
                     const std::string& file = {}) {
        std::string s = (file.empty() ? doc.FileOf(section) : file) + ":" + std::to_string(line) + ": " +
                        Describe(section);
        if (!field.empty()) s += ", field '" + Shown(field) + "'";
        return s + ": ";
    };
    // std::less<> allows lookups by string_view, so parents and references are found without
    // making a string each time.
    std::map<std::string, GameObject*, std::less<>> objects;

    // Layer names first: objects and masks use them.
    for (const SceneSection& section : doc.sections) {
        if (section.kind != SceneSectionKind::Layers) continue;
        for (const SceneEntry& entry : section.entries) {
            const std::string at =
                (entry.file.empty() ? doc.FileOf(section) : entry.file) + ":" + std::to_string(entry.line);
            int layer = -1;
            auto [end, ec] = std::from_chars(entry.key.data(), entry.key.data() + entry.key.size(), layer);
            // The whole key has to be used up: from_chars would stop after the 3 in "3x" without
            // an error.
            if (ec != std::errc() || end != entry.key.data() + entry.key.size() || layer < 0 ||
                layer >= Layers::kCount)
                throw SceneDataError(at + ": layers: '" + Shown(entry.key) +
                                     "' is not a layer number from 0 to 31");
            nlohmann::json name;
            std::string error;
            if (!ParseRelaxedValue(entry.value, name, error) || !name.is_string())
                throw SceneDataError(at + ": layers: layer " + entry.key + " needs a name");
            Layers::SetName(layer, name.get<std::string>());
        }
    }

    // Objects next, so that references can point anywhere in the file.
    for (const SceneSection& section : doc.sections) {
        if (!IsObjectSection(section)) continue;
        // npos for a top-level object. In the message below, npos + 1 wraps to 0, so the whole
        // path is shown as the name.
        std::size_t slash = section.path.rfind('/');
        if (objects.count(section.path)) {
            std::string parent =
                slash == std::string::npos ? "the root" : "'" + section.path.substr(0, slash) + "'";
            throw SceneDataError(where(section.line, section, "") + "two objects named '" +
                                 section.path.substr(slash + 1) + "' under " + parent);
        }
        if (std::count(section.path.begin(), section.path.end(), '/') >= kMaxObjectDepth)
            throw SceneDataError(where(section.line, section, "") + "objects nest more than " +
                                 std::to_string(kMaxObjectDepth) + " deep");
        Transform* parent = nullptr;
        bool isTemplate = IsTemplatePath(section.path);
        // A top-level template loses its '@' and a nested object keeps only its last name: "@Cama"
        // is made as "Cama", "@Cama/Colchon" as "Colchon".
        std::string name = section.path.substr(slash == std::string::npos ? (isTemplate ? 1 : 0) : slash + 1);
        if (slash != std::string::npos) {
            // Only objects made so far are in the map, so a parent has to stand above its children
            // in the expanded list.
            auto it = objects.find(std::string_view(section.path).substr(0, slash));
            if (it == objects.end())
                throw SceneDataError(where(section.line, section, "") + "its parent '" +
                                     section.path.substr(0, slash) + "' is not declared above it");
            parent = &it->second->transform();
        }
        // Everything below a template has a path starting with '@' too, so it lands in the
        // template group along with its root.
        GameObject& object =
            world.CreateObject(name, parent, isTemplate ? ObjectGroup::Template : ObjectGroup::Scene);
        objects.emplace(section.path, &object);
    }

    // Takes the part before ':' as the object's path and passes the full text on, so that what
    // follows the ':' is settled on that object. This scene's objects come before those found in
    // the world.
    RefResolver resolve = [&](std::string_view text, const FieldType& type, std::string& error) -> Object* {
        std::string_view path = text.substr(0, text.find(':'));
        GameObject* object = nullptr;
        if (auto it = objects.find(path); it != objects.end())
            object = it->second;
        else
            object = world.Find(path);  // kept alive from an earlier scene
        if (!object) {
            error = "no object '" + Shown(path) + "' in this scene";
            return nullptr;
        }
        return ResolveOnObject(*object, text, type, error);
    };

    // Then the components, and the values of objects and components in file order.
    struct Pending {
        // Values wait in this list until every component exists, so a reference may name a
        // component written further down.
        const SceneSection* section;
        GameObject* object;
        // Null for the section of the object itself, whose entries are then object settings.
        Component* component;
    };
    std::vector<Pending> pending;
    std::unordered_set<std::string> namedComponents;  // "path:Type name", as a second one is an error
    for (const SceneSection& section : doc.sections) {
        if (section.kind != SceneSectionKind::Object) continue;
        auto it = objects.find(section.path);
        if (it == objects.end())
            throw SceneDataError(where(section.line, section, "") + "the object is not declared (add a [" +
                                 section.path + "] section above)");
        GameObject& object = *it->second;
        Component* component = nullptr;
        // The transform comes with the object, so its section sets values on the existing one and
        // adds nothing.
        if (section.component == "Transform") {
            if (!section.name.empty())
                throw SceneDataError(where(section.line, section, "") +
                                     "an object's one transform takes no name");
            component = &object.transform();
        } else if (!section.component.empty()) {
            const ComponentType* type = ComponentRegistry::Find(section.component);
            if (!type)
                throw SceneDataError(where(section.line, section, "") + "unknown component type '" +
                                     section.component + "'");
            // Only named components are entered, as the insert runs only for a name that is not
            // empty. An object may have several unnamed ones of one type.
            if (!section.name.empty() &&
                !namedComponents.insert(section.path + ':' + PartKey(section.component, section.name)).second)
                throw SceneDataError(where(section.line, section, "") + "a second " + section.component +
                                     " named '" + section.name + "' on this object");
            component = &object.AddComponent(type->create());
            component->SetName(section.name);
        }
        pending.push_back({&section, &object, component});
    }

    // One value of an object or a component; the JSON library throwing is bad data like any other.
    auto assignEntry = [&](const Pending& p, const SceneEntry& entry) {
        const SceneSection& section = *p.section;
        auto fail = [&](const std::string& message) {
            throw SceneDataError(where(entry.line, section, entry.key, entry.file) + message);
        };
        nlohmann::json value;
        std::string error;
        // Parsed in every case, even where the raw text is what gets stored in the end.
        if (!ParseRelaxedValue(entry.value, value, error)) fail(Shown(error, 300));
        // Looked up in the raw text, since a bare word and a quoted one may both be strings once
        // parsed.
        bool quoted = !entry.value.empty() && entry.value.front() == '"';

        if (!p.component) {
            GameObject& o = *p.object;
            Transform& t = o.transform();
            auto number3 = [&](Vec3& out) {
                if (!AssignFromJson({&FieldTypeOf<Vec3>(), &out}, value, resolve, error)) fail(error);
            };
            if (entry.key == "tag") {
                // Bare text is kept as written, so tag = 1.50 stays "1.50" and does not become a
                // number; a quoted one has its escapes resolved.
                o.SetTag(quoted && value.is_string() ? value.get<std::string>() : entry.value);
            } else if (entry.key == "layer") {
                int layer = value.is_string() ? Layers::NameToLayer(value.get<std::string>()) : -1;
                // Compared at both widths to catch numbers too large for an int: 4294967297 would
                // be cut down to 1 and pass as a layer, but the two differ, so it becomes -1 and
                // is refused.
                if (value.is_number_integer())
                    layer = value.get<std::int64_t>() == value.get<int>() ? value.get<int>() : -1;
                if (layer < 0 || layer >= Layers::kCount)
                    fail("a layer is a layer name or a number from 0 to 31, got " + Shown(value.dump()));
                o.SetLayer(layer);
            } else if (entry.key == "active") {
                bool active = true;
                if (!AssignFromJson({&FieldTypeOf<bool>(), &active}, value, resolve, error)) fail(error);
                o.SetActive(active);
            } else if (entry.key == "position") {
                Vec3 v;
                number3(v);
                t.SetLocalPosition(v);
            } else if (entry.key == "rotation") {
                Quat q;
                if (!AssignFromJson({&FieldTypeOf<Quat>(), &q}, value, resolve, error)) fail(error);
                t.SetLocalRotation(q);
            } else if (entry.key == "scale") {
                Vec3 v;
                number3(v);
                t.SetLocalScale(v);
            } else {
                // `preset` and `template` are named as allowed settings though they have no branch
                // here: expansion has taken them out by now.
                fail(
                    "unknown object setting (objects take tag, layer, active, position, rotation, "
                    "scale, preset and template)");
            }
            return;
        }

        Component& c = *p.component;
        // Handled ahead of the component's own fields, so the key `enabled` always means this
        // switch.
        if (entry.key == "enabled") {
            bool enabled = true;
            if (!AssignFromJson({&FieldTypeOf<bool>(), &enabled}, value, resolve, error)) fail(error);
            c.SetEnabled(enabled);
            return;
        }
        bool assigned = false;
        bool isState = false;
        bool found = WithField(c, entry.key, [&](FieldRef ref, FieldRole role) {
            // Refused before anything is written; the flag gives the failure its own message
            // below.
            if (role == FieldRole::State) {
                isState = true;
                return false;
            }
            // Goes by the field's type, not the parsed value: unquoted text such as 12 or true
            // given to a string field stays that text.
            if (ref.type->kind == FieldKind::String && !quoted) {
                *static_cast<std::string*>(ref.value) = entry.value;  // bare text, verbatim
                assigned = true;
                return true;
            }
            assigned = AssignFromJson(ref, value, resolve, error);
            return assigned;
        });
        if (!found) fail("unknown field of " + section.component);
        // Asked before `assigned`, which is false for such a field too but comes without a message
        // from the assignment.
        if (isState) fail("run-time state cannot be set in a scene");
        if (!assigned) fail(Shown(error, 300));
    };
    // Sections and entries go strictly in order, and a key that comes twice is assigned twice, the
    // last one staying. This is what makes an object's own values win over those that presets and
    // templates put before them.
    for (const Pending& p : pending)
        for (const SceneEntry& entry : p.section->entries) {
            // A json exception knows nothing of the scene, so it is rethrown with file, line and
            // field. The errors raised by assignEntry itself already have them and pass through.
            try {
                assignEntry(p, entry);
            } catch (const nlohmann::json::exception& e) {
                throw SceneDataError(where(entry.line, *p.section, entry.key, entry.file) +
                                     Shown(e.what(), 300));
            }
        }
}

}  // namespace platform
