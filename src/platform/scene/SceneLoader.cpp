#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Files.h"
#include "platform/scene/FieldJson.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/World.h"

namespace platform {

bool IsValidSceneName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// How far a value's brackets are open, ignoring those inside quotes.
int OpenBrackets(std::string_view s) {
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        }
    }
    return depth;
}

constexpr std::string_view kLayersSection = "!layers";
constexpr std::string_view kIncludeSection = "!include";
constexpr int kMaxTemplateDepth = 8;

bool ValidName(std::string_view name) {
    return !name.empty() && name.find_first_of(":/[]#@") == std::string_view::npos && Trim(name) == name;
}

}  // namespace

static SceneDocument ParseSections(std::string_view text, std::string fileName) {
    SceneDocument doc;
    doc.file = std::move(fileName);
    auto fail = [&](int line, const std::string& message) {
        throw SceneDataError(doc.file + ":" + std::to_string(line) + ": " + message);
    };
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int lineNo = static_cast<int>(i) + 1;
        std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') fail(lineNo, "a section header must end with ']'");
            std::string_view inner = Trim(line.substr(1, line.size() - 2));
            SceneSection section;
            section.line = lineNo;
            if (inner == kLayersSection) {
                section.path = std::string(inner);
                doc.sections.push_back(std::move(section));
                continue;
            }
            if (inner.substr(0, kIncludeSection.size()) == kIncludeSection) {
                std::string_view name = Trim(inner.substr(kIncludeSection.size()));
                if (!IsValidSceneName(name)) fail(lineNo, "an include names a scene: [!include Name]");
                section.path = std::string(kIncludeSection);
                section.component = std::string(name);
                doc.sections.push_back(std::move(section));
                continue;
            }
            std::size_t colon = inner.find(':');
            std::string_view path = Trim(inner.substr(0, colon));
            if (colon != std::string_view::npos) {
                section.component = std::string(Trim(inner.substr(colon + 1)));
                if (!ValidName(section.component))
                    fail(lineNo, "bad component name in '" + std::string(line) + "'");
            }
            std::string_view rest = path;
            if (!rest.empty() && rest.front() == '@') rest.remove_prefix(1);
            if (rest.empty()) fail(lineNo, "a section needs an object path");
            for (std::size_t p = 0; p <= rest.size();) {
                std::size_t slash = rest.find('/', p);
                if (slash == std::string_view::npos) slash = rest.size();
                if (!ValidName(rest.substr(p, slash - p)))
                    fail(lineNo, "bad object path '" + std::string(path) + "'");
                p = slash + 1;
            }
            section.path = std::string(path);
            doc.sections.push_back(std::move(section));
            continue;
        }
        std::size_t eq = line.find('=');
        // Errors inside a section name its object and component.
        auto failIn = [&](int at, const std::string& message) {
            if (doc.sections.empty()) fail(at, message);
            const SceneSection& current = doc.sections.back();
            std::string where = "object '" + current.path + "'";
            if (!current.component.empty()) where += ", component '" + current.component + "'";
            fail(at, where + ": " + message);
        };
        if (eq == std::string_view::npos) failIn(lineNo, "expected 'name = value' or a [section]");
        if (doc.sections.empty()) fail(lineNo, "a value before the first [section]");
        if (doc.sections.back().path == kIncludeSection) fail(lineNo, "an include takes no values");
        SceneEntry entry;
        entry.key = std::string(Trim(line.substr(0, eq)));
        entry.line = lineNo;
        std::string value(Trim(line.substr(eq + 1)));
        // A list may run over several lines until its brackets close.
        while (OpenBrackets(value) > 0 && i + 1 < lines.size())
            value += " " + std::string(Trim(lines[++i]));
        if (OpenBrackets(value) != 0)
            failIn(entry.line, "unbalanced brackets in the value of '" + entry.key + "'");
        if (entry.key.empty()) failIn(lineNo, "a value without a name");
        entry.value = std::move(value);
        doc.sections.back().entries.push_back(std::move(entry));
    }
    return doc;
}

namespace {

std::string Where(const SceneDocument& doc, const SceneSection& section, int line) {
    return (section.file.empty() ? doc.file : section.file) + ":" + std::to_string(line) + ": ";
}

bool IsUnder(std::string_view path, std::string_view root) {
    return path == root ||
           (path.size() > root.size() && path.substr(0, root.size()) == root && path[root.size()] == '/');
}

// Points a template's own references ("@Cama/Colchon:Collider") at the instance ("Casa/Cama1/...").
std::string Retarget(std::string_view value, std::string_view root, std::string_view instance) {
    std::string out;
    std::size_t i = 0;
    bool quoted = false;
    while (i < value.size()) {
        char c = value[i];
        if (c == '"' && (i == 0 || value[i - 1] != '\\')) quoted = !quoted;
        bool boundary = i == 0 || value[i - 1] == '[' || value[i - 1] == ',' || value[i - 1] == ' ' ||
                        (value[i - 1] == '"' && quoted);
        if (boundary && value.substr(i, root.size()) == root) {
            std::size_t end = i + root.size();
            if (end == value.size() ||
                std::string_view("/:,] \"").find(value[end]) != std::string_view::npos) {
                out += instance;
                i = end;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// Brings in the templates of included scenes.
void ExpandIncludes(SceneDocument& doc, const SceneIncludeReader& include, std::vector<std::string>& chain) {
    std::vector<SceneSection> sections;
    for (SceneSection& section : doc.sections) {
        if (section.path != kIncludeSection) {
            sections.push_back(std::move(section));
            continue;
        }
        const std::string& name = section.component;
        auto fail = [&](const std::string& message) {
            throw SceneDataError(Where(doc, section, section.line) + "include '" + name + "': " + message);
        };
        if (std::find(chain.begin(), chain.end(), name) != chain.end()) fail("it includes itself");
        std::string text, fileName;
        if (!include || !include(name, text, fileName)) fail("no such scene");
        SceneDocument other = ParseSections(text, fileName);
        chain.push_back(name);
        ExpandIncludes(other, include, chain);
        chain.pop_back();
        for (SceneSection& theirs : other.sections) {
            if (theirs.path.empty() || theirs.path.front() != '@') continue;
            if (theirs.file.empty()) theirs.file = other.file;
            sections.push_back(std::move(theirs));
        }
    }
    doc.sections = std::move(sections);
}

// One pass over the objects built from templates; true when it expanded any.
bool ExpandTemplateUses(SceneDocument& doc) {
    std::vector<SceneSection> out;
    std::vector<bool> consumed(doc.sections.size(), false);
    bool expanded = false;
    for (std::size_t i = 0; i < doc.sections.size(); ++i) {
        if (consumed[i]) continue;
        SceneSection section = doc.sections[i];
        auto use = std::find_if(section.entries.begin(), section.entries.end(),
                                [](const SceneEntry& e) { return e.key == "template"; });
        if (!section.component.empty() || use == section.entries.end()) {
            out.push_back(std::move(section));
            continue;
        }
        expanded = true;
        const SceneEntry entry = *use;
        section.entries.erase(use);
        auto fail = [&](const std::string& message) {
            throw SceneDataError(Where(doc, section, entry.line) + "object '" + section.path +
                                 "', field 'template': " + message);
        };
        std::string root = std::string(Trim(entry.value));
        if (root.size() >= 2 && root.front() == '"' && root.back() == '"')
            root = root.substr(1, root.size() - 2);
        if (root.empty() || root.front() != '@' || root.find('/') != std::string::npos)
            fail("a template is named like @Cama");
        if (IsUnder(section.path, root)) fail("a template cannot be built from itself");
        auto isRoot = [&](const SceneSection& s) { return s.path == root && s.component.empty(); };
        if (std::none_of(doc.sections.begin(), doc.sections.end(), isRoot))
            fail("no template '" + root + "'");

        // The template's sections under the instance's path, each with the matching sections written
        // for the instance laid over it; those are then used up.
        std::vector<SceneSection> built;
        for (const SceneSection& t : doc.sections) {
            if (!IsUnder(t.path, root)) continue;
            SceneSection copy = t;
            if (copy.file.empty()) copy.file = doc.file;
            copy.path = section.path + t.path.substr(root.size());
            for (SceneEntry& e : copy.entries) {
                e.value = Retarget(e.value, root, section.path);
                if (e.file.empty()) e.file = copy.file;
            }
            built.push_back(std::move(copy));
        }
        auto overlay = [&](SceneSection& target, const SceneSection& own) {
            for (SceneEntry e : own.entries) {
                if (e.file.empty()) e.file = own.file.empty() ? doc.file : own.file;
                target.entries.push_back(std::move(e));
            }
        };
        overlay(built.front(), section);  // the instance's own settings win over the template's root
        built.front().line = section.line;
        built.front().file = section.file;
        for (std::size_t b = 1; b < built.size(); ++b) {
            for (std::size_t j = i + 1; j < doc.sections.size(); ++j) {
                if (consumed[j] || doc.sections[j].path != built[b].path ||
                    doc.sections[j].component != built[b].component)
                    continue;
                overlay(built[b], doc.sections[j]);
                consumed[j] = true;
                break;
            }
        }
        for (SceneSection& b : built)
            out.push_back(std::move(b));
    }
    doc.sections = std::move(out);
    return expanded;
}

void Expand(SceneDocument& doc, const SceneIncludeReader& include) {
    std::vector<std::string> chain;
    ExpandIncludes(doc, include, chain);
    for (int depth = 0; ExpandTemplateUses(doc); ++depth)
        if (depth == kMaxTemplateDepth)
            throw SceneDataError(doc.file + ": templates are built from each other more than " +
                                 std::to_string(kMaxTemplateDepth) + " deep (a template built from itself?)");
}

}  // namespace

SceneDocument SceneDocument::Parse(std::string_view text, std::string fileName,
                                   const SceneIncludeReader& include) {
    SceneDocument doc = ParseSections(text, std::move(fileName));
    Expand(doc, include);
    return doc;
}

SceneDocument SceneDocument::ParseFile(const std::filesystem::path& file) {
    std::string text, problem;
    if (!ReadWholeFile(file, text, &problem))
        throw SceneDataError(file.string() + ": cannot be read (" + problem + ")");
    const std::filesystem::path folder = file.parent_path();
    SceneIncludeReader include = [folder](std::string_view name, std::string& out, std::string& fileName) {
        std::filesystem::path other = folder / (std::string(name) + ".scene");
        fileName = other.string();
        return ReadWholeFile(other, out);
    };
    return Parse(text, file.string(), include);
}

void SceneBuilder::Build(const SceneDocument& doc, World& world) {
    auto where = [&](int line, const std::string& path, const std::string& component,
                     const std::string& field, const std::string& file = {}) {
        std::string s =
            (file.empty() ? doc.file : file) + ":" + std::to_string(line) + ": object '" + path + "'";
        if (!component.empty()) s += ", component '" + component + "'";
        if (!field.empty()) s += ", field '" + field + "'";
        return s + ": ";
    };
    std::map<std::string, GameObject*, std::less<>> objects;

    // Layer names first: objects and masks use them.
    for (const SceneSection& section : doc.sections) {
        if (section.path != kLayersSection) continue;
        for (const SceneEntry& entry : section.entries) {
            int layer = -1;
            auto [end, ec] = std::from_chars(entry.key.data(), entry.key.data() + entry.key.size(), layer);
            if (ec != std::errc() || end != entry.key.data() + entry.key.size() || layer < 0 ||
                layer >= Layers::kCount)
                throw SceneDataError(doc.file + ":" + std::to_string(entry.line) + ": layers: '" + entry.key +
                                     "' is not a layer number from 0 to 31");
            nlohmann::json name;
            std::string error;
            if (!ParseRelaxedValue(entry.value, name, error) || !name.is_string())
                throw SceneDataError(doc.file + ":" + std::to_string(entry.line) + ": layers: layer " +
                                     entry.key + " needs a name");
            Layers::SetName(layer, name.get<std::string>());
        }
    }

    // Objects next, so that references can point anywhere in the file.
    for (const SceneSection& section : doc.sections) {
        if (!section.component.empty() || section.path == kLayersSection) continue;
        if (objects.count(section.path)) {
            std::size_t slash = section.path.rfind('/');
            std::string parent =
                slash == std::string::npos ? "the root" : "'" + section.path.substr(0, slash) + "'";
            throw SceneDataError(where(section.line, section.path, "", "", section.file) +
                                 "two objects named '" + section.path.substr(slash + 1) + "' under " +
                                 parent);
        }
        std::size_t slash = section.path.rfind('/');
        Transform* parent = nullptr;
        bool isTemplate = section.path.front() == '@';
        std::string name = section.path.substr(slash == std::string::npos ? (isTemplate ? 1 : 0) : slash + 1);
        if (slash != std::string::npos) {
            auto it = objects.find(std::string_view(section.path).substr(0, slash));
            if (it == objects.end())
                throw SceneDataError(where(section.line, section.path, "", "", section.file) +
                                     "its parent '" + section.path.substr(0, slash) +
                                     "' is not declared above it");
            parent = &it->second->transform();
        }
        GameObject& object =
            world.CreateObject(name, parent, isTemplate ? ObjectGroup::Template : ObjectGroup::Scene);
        objects.emplace(section.path, &object);
    }

    RefResolver resolve = [&](std::string_view text, const FieldType& type, std::string& error) -> Object* {
        std::string_view path = text.substr(0, text.find(':'));
        if (!objects.count(path) && !world.Find(path)) {
            error = "no object '" + std::string(path) + "' in this scene";
            return nullptr;
        }
        return ResolveInWorld(world, text, type, error);
    };

    // Then the components, and the values of objects and components in file order.
    struct Pending {
        const SceneSection* section;
        GameObject* object;
        Component* component;
    };
    std::vector<Pending> pending;
    for (const SceneSection& section : doc.sections) {
        if (section.path == kLayersSection) continue;
        auto it = objects.find(section.path);
        if (it == objects.end())
            throw SceneDataError(where(section.line, section.path, section.component, "", section.file) +
                                 "the object is not declared (add a [" + section.path + "] section above)");
        GameObject& object = *it->second;
        Component* component = nullptr;
        if (section.component == "Transform") {
            component = &object.transform();
        } else if (!section.component.empty()) {
            const ComponentType* type = ComponentRegistry::Find(section.component);
            if (!type)
                throw SceneDataError(where(section.line, section.path, section.component, "", section.file) +
                                     "unknown component type '" + section.component + "'");
            component = &object.AddComponent(type->create());
        }
        pending.push_back({&section, &object, component});
    }

    for (const Pending& p : pending) {
        const SceneSection& section = *p.section;
        for (const SceneEntry& entry : section.entries) {
            auto fail = [&](const std::string& message) {
                throw SceneDataError(where(entry.line, section.path, section.component, entry.key,
                                           entry.file.empty() ? section.file : entry.file) +
                                     message);
            };
            nlohmann::json value;
            std::string error;
            if (!ParseRelaxedValue(entry.value, value, error)) fail(error);
            bool quoted = !entry.value.empty() && entry.value.front() == '"';

            if (!p.component) {
                GameObject& o = *p.object;
                Transform& t = o.transform();
                auto number3 = [&](Vec3& out) {
                    if (!AssignFromJson({&FieldTypeOf<Vec3>(), &out}, value, resolve, error)) fail(error);
                };
                if (entry.key == "tag") {
                    o.SetTag(quoted && value.is_string() ? value.get<std::string>() : entry.value);
                } else if (entry.key == "layer") {
                    int layer = value.is_string() ? Layers::NameToLayer(value.get<std::string>()) : -1;
                    if (value.is_number_integer())
                        layer = value.get<std::int64_t>() == value.get<int>() ? value.get<int>() : -1;
                    if (layer < 0 || layer >= Layers::kCount)
                        fail("a layer is a layer name or a number from 0 to 31, got " + value.dump());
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
                    fail(
                        "unknown object setting (objects take tag, layer, active, position, rotation, "
                        "scale)");
                }
                continue;
            }

            Component& c = *p.component;
            if (entry.key == "enabled") {
                bool enabled = true;
                if (!AssignFromJson({&FieldTypeOf<bool>(), &enabled}, value, resolve, error)) fail(error);
                c.SetEnabled(enabled);
                continue;
            }
            bool assigned = false;
            bool isState = false;
            bool found = WithField(c, entry.key, [&](FieldRef ref, FieldRole role) {
                if (role == FieldRole::State) {
                    isState = true;
                    return false;
                }
                if (ref.type->kind == FieldKind::String && !quoted) {
                    *static_cast<std::string*>(ref.value) = entry.value;  // bare text, verbatim
                    assigned = true;
                    return true;
                }
                assigned = AssignFromJson(ref, value, resolve, error);
                return assigned;
            });
            if (!found) fail("unknown field of " + section.component);
            if (isState) fail("run-time state cannot be set in a scene");
            if (!assigned) fail(error);
        }
    }
}

}  // namespace platform
