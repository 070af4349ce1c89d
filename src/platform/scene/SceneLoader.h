#pragma once

// Scene files: plain text, one section per object or component, objects addressed by their path.
//
//   # comment
//   [Casa]                          an object at the root
//   position = [0, 0, 0]
//   [Casa/Cocina]                   a child; its parent must be declared above
//   tag = Cocina
//   [Casa/Cocina:Puerta]            a component on that object (each such section adds one)
//   anguloDeApertura = 90
//   candadosFisicos = [Casa/Cocina/Candado]
//   [@Bala]                         a template: never live, cloned by Instantiate
//   [!layers]                       names of the collision layers: `8 = Interactuable`
//   [!include MonstruoRig]          the templates of another scene file of the same folder
//   [Casa/Cama1]
//   template = @Cama                built from the template: its components and children, with the
//                                   sections written here for the same paths laid over them
//
// Values: numbers, true/false, null, "quoted text", [lists], or bare text (names, paths, words).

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

struct SceneEntry {
    std::string key;
    std::string value;  // the raw text after '='
    int line = 0;
    std::string file;  // where it was written, when not in its section's file
};

struct SceneSection {
    std::string path;       // object path, "@Name/..." for templates
    std::string component;  // empty for an object section
    int line = 0;
    std::vector<SceneEntry> entries;
    std::string file;  // where it was written, when not in the document's own file
};

// Finds the text of the scene `name` for an include; false when there is none.
using SceneIncludeReader =
    std::function<bool(std::string_view name, std::string& text, std::string& fileName)>;

class SceneDocument {
  public:
    // Without a reader an include is an error.
    static SceneDocument Parse(std::string_view text, std::string fileName,
                               const SceneIncludeReader& include = {});
    // Includes come from the file's own folder.
    static SceneDocument ParseFile(const std::filesystem::path& file);

    std::string file;
    std::vector<SceneSection> sections;
};

struct SceneBuilder {
    // Creates the document's objects in the world, waiting to go live. Throws SceneDataError.
    static void Build(const SceneDocument& document, World& world);
};

// Scene names are plain words: they never reach outside the scenes folder.
bool IsValidSceneName(std::string_view name);

}  // namespace platform
