#pragma once

// Scene files: plain text, one section per object or component, objects addressed by their path.
//
//   # comment (a line of its own, or after a section header)
//   [Casa]                          an object at the root
//   position = [0, 0, 0]
//   [Casa/Cocina]                   a child; its parent must be declared above
//   tag = Cocina
//   [Casa/Cocina:Puerta]            a component on that object (each such section adds one)
//   anguloDeApertura = 90
//   candadosFisicos = [Casa/Cocina/Candado]
//   [Casa/Cocina:AudioSource voz]   a named component: `Casa/Cocina:AudioSource voz` in references
//   [./Hoja]                        Casa/Cocina/Hoja: under the last section with a written-out path
//   [:Bisagra]                      Casa/Cocina/Hoja:Bisagra: on the object of the section just above
//   [@Bala]                         a template: never live, cloned by Instantiate
//   [!layers]                       names of the collision layers: `8 = Interactuable`
//   [!include Planta1]              every section of another scene file of the same folder, here
//                                   (once: a file already included is skipped)
//   [!preset Pared]                 object settings that `preset = Pared` gives an object first
//   [!preset Pared:MeshRenderer]    a component the preset adds, or lays under the object's own
//   [Casa/Cama1]
//   template = @Cama                built from the template: its components and children, with the
//                                   sections written here for the same paths laid over them
//   [!plan Casa/Planta1]            a storey plan, turned into sections before presets and templates
//
// Values: numbers, true/false, null, "quoted text", [lists], or bare text (names, paths, words).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class World;

// Bad scene data: the message names the file, the line, the object, the component and the field.
class SceneDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where one line of a value written over several lines starts in the joined value.
struct SceneValueLine {
    std::size_t offset;
    int line;
};

struct SceneEntry {
    std::string key;
    std::string value;  // the raw text after '='; the lines of a list left open are joined by spaces
    int line = 0;
    std::string file;  // where it was written, when not in its section's file
    // Only for a value over several lines: where each line's text starts in `value`, the first included.
    std::vector<SceneValueLine> lines;

    // The line the text at `offset` in `value` was written on.
    int LineAt(std::size_t offset) const;
};

enum class SceneSectionKind {
    Object,   // an object ([Casa/Cocina], [@Cama/Colchon]) or, with a component type, a component on one
    Layers,   // [!layers]
    Include,  // [!include Name], until includes are brought in
    Preset,   // [!preset Name] or [!preset Name:Type name], until presets are applied
    Plan,     // [!plan Path], until storey plans are expanded
};

struct SceneSection {
    SceneSectionKind kind = SceneSectionKind::Object;
    // The object path ("@Name/..." for templates); the name of a preset or of an included scene; the
    // path a plan builds under.
    std::string path;
    std::string component;  // the component type; empty for an object (or a preset's object settings)
    std::string name;       // the component's own name, when it has one
    int line = 0;
    std::vector<SceneEntry> entries;
    std::string file;  // where it was written, when not in the document's own file
};

// Finds the text of the scene `name` for an include; false when there is none.
using SceneIncludeReader =
    std::function<bool(std::string_view name, std::string& text, std::string& fileName)>;

class SceneDocument {
  public:
    // Reads and expands: includes, storey plans, presets, then templates. Without a reader an include
    // is an error.
    static SceneDocument Parse(std::string_view text, std::string fileName,
                               const SceneIncludeReader& include = {});
    // Includes come from the file's own folder.
    static SceneDocument ParseFile(const std::filesystem::path& file);
    // The sections as written, relative headers made whole, nothing expanded.
    static SceneDocument ReadSections(std::string_view text, std::string fileName);

    // The file a section was written in.
    const std::string& FileOf(const SceneSection& section) const {
        return section.file.empty() ? file : section.file;
    }

    std::string file;
    std::vector<SceneSection> sections;
};

struct SceneBuilder {
    // Creates the document's objects in the world, waiting to go live. Throws SceneDataError.
    static void Build(const SceneDocument& document, World& world);
};

// Scene names are plain words: they never reach outside the scenes folder.
bool IsValidSceneName(std::string_view name);
// An object path as a section header writes it: names split by '/', "@" first for a template.
bool IsValidObjectPath(std::string_view path);

}  // namespace platform
