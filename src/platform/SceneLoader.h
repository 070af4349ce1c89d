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
//
// Values: numbers, true/false, null, "quoted text", [lists], or bare text (names, paths, words).

#include <filesystem>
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
};

struct SceneSection {
    std::string path;       // object path, "@Name/..." for templates
    std::string component;  // empty for an object section
    int line = 0;
    std::vector<SceneEntry> entries;
};

class SceneDocument {
  public:
    static SceneDocument Parse(std::string_view text, std::string fileName);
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
