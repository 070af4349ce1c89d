// The rooms of the code and who may include whom: read from every #include of src/, app/ and tools/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The engine's rooms, each with the rooms below it that it may include.
const std::map<std::string, std::set<std::string>>& PlatformRooms() {
    // The sets are not transitive: Judge looks for the target in the including room's own set, so
    // ui lists core beside render although render already sees core. The keys also tell RoomOf
    // which folders under src/platform count as rooms, so a new room needs an entry here even when
    // it may include nothing, as core does.
    static const std::map<std::string, std::set<std::string>> rooms{
        {"core", {}},
        {"scene", {"core"}},
        {"input", {"core", "scene"}},
        {"physics", {"core", "scene"}},
        {"navigation", {"core", "scene", "physics"}},
        {"animation", {"core", "scene"}},
        {"audio", {"core", "scene"}},
        {"render", {"core", "scene"}},
        {"ui", {"core", "scene", "input", "render"}},
    };
    return rooms;
}

// The facade rooms each backend serves: it sees those, core and scene, and nothing of the game.
const std::map<std::string, std::set<std::string>>& Backends() {
    // Read in two directions by Judge: what a backend may include, and which engine rooms may
    // include that backend. With gl serving render, gl may include render and render may include
    // gl, while physics may do neither.
    static const std::map<std::string, std::set<std::string>> backends{
        {"bullet", {"physics"}},       {"recast", {"navigation"}},
        {"openal", {"audio"}},         {"gl", {"render"}},
        {"sdl", {"input", "render"}},  {"stb", {"core", "render"}},
        {"null", {"audio", "render"}}, {"vorbis", {"audio"}},
    };
    return backends;
}

const std::set<std::string>& GameRooms() {
    // A folder directly under src/ that is missing here, platform aside, is no room, and each
    // source file in it is reported.
    static const std::set<std::string> rooms{"run",      "player",       "monster",  "interaction",
                                             "world",    "hiding",       "frontend", "localisation",
                                             "progress", "achievements", "scares"};
    return rooms;
}

// Headers of the C++ and C standard libraries and of POSIX: not third-party libraries.
bool IsSystemHeader(const std::string& name) {
    // The pattern must cover the whole name, so "sys/stat.h" passes while "epoxy/gl.h" (a slash
    // with no listed folder) and "btBulletDynamicsCommon.h" (capitals) do not.
    static const std::regex standard(
        R"((c[a-z]+|algorithm|any|array|atomic|bit|bitset|charconv|chrono|compare|complex|concepts|)"
        R"(condition_variable|coroutine|deque|exception|execution|expected|filesystem|format|forward_list|)"
        R"(fstream|functional|future|initializer_list|iomanip|ios|iosfwd|iostream|istream|iterator|limits|)"
        R"(list|locale|map|memory|memory_resource|mutex|new|numbers|numeric|optional|ostream|queue|random|)"
        R"(ranges|ratio|regex|scoped_allocator|set|shared_mutex|source_location|span|sstream|stack|)"
        R"(stdexcept|stop_token|streambuf|string|string_view|syncstream|system_error|thread|tuple|)"
        R"(type_traits|typeindex|typeinfo|unordered_map|unordered_set|utility|valarray|variant|vector|)"
        R"(version|[a-z]+\.h|sys/[a-z_]+\.h|arpa/[a-z_]+\.h|netinet/[a-z_]+\.h))");
    // A bare ".h" name in angle brackets is a C or POSIX header unless it belongs to a library.
    static const std::regex library(R"(^(stb|SDL|AL/|GL/|epoxy|bt|Bullet|LinearMath|Recast|Detour|)"
                                    R"(DebugUtils|nlohmann|gtest|gmock|benchmark))");
    // The second pattern is anchored at the start, so it works as a list of forbidden prefixes and
    // overrules the loose "[a-z]+\.h" of the first.
    return std::regex_match(name, standard) && !std::regex_search(name, library);
}

bool IsJsonHeader(const std::string& name) {
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test.
    return name.rfind("nlohmann/", 0) == 0;
}

// Where a file sits: "platform/<room>", "backends/<name>", "game/<room>", "app", "tools" or "" (nowhere).
std::string RoomOf(const fs::path& relative) {
    // The path must be relative to the root and already normalised, because the first parts are
    // compared by position: "src/platform/core/Math.h" gives src, platform, core, Math.h.
    std::vector<std::string> parts;
    for (const auto& p : relative)
        parts.push_back(p.string());
    // Two parts mean at least one name below the folder; deeper subfolders of app/ or tools/ still
    // belong to the one room.
    if (parts.size() >= 2 && parts[0] == "app") return "app";
    if (parts.size() >= 2 && parts[0] == "tools") return "tools";
    if (parts.size() >= 3 && parts[0] == "src" && parts[1] == "platform") {
        // Five parts are needed so that parts[3] is a folder: a file lying directly in backends/
        // has four and sits nowhere. The backend's name is not checked against Backends() here.
        if (parts[2] == "backends") return parts.size() >= 5 ? "backends/" + parts[3] : "";
        // A file directly under src/platform has three parts and gets no room, and neither does
        // one in a folder that PlatformRooms() lacks.
        return parts.size() >= 4 && PlatformRooms().count(parts[2]) ? "platform/" + parts[2] : "";
    }
    // Paths under src/platform have already returned, so parts[1] is a candidate game room here. A
    // file directly in src/ has two parts and falls through to "".
    if (parts.size() >= 3 && parts[0] == "src") return GameRooms().count(parts[1]) ? "game/" + parts[1] : "";
    return "";
}

// One include directive as found in a source line. Judge tells a library from a missing file by
// angled, since to is empty in both cases.
struct Include {
    fs::path from;  // relative to the root
    int line = 0;
    std::string text;  // as written
    bool angled = false;
    fs::path to;  // the file it names, relative to the root; empty for a library or when not found
};

// Files are sorted, and includes follow that order and then the line order, so the messages come
// out in the same order on each run.
struct Tree {
    std::vector<fs::path> files;
    std::vector<Include> includes;
};

Tree ReadTree(const fs::path& root) {
    Tree tree;
    // Lines are matched as text with no preprocessing, so an include inside an #if block counts
    // whatever its condition, while one behind "//" does not match.
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    for (const char* top : {"src", "app", "tools"}) {
        // The directory iterator throws on a missing path, so an absent top folder is skipped.
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp")) continue;
            // Stored relative to the root because RoomOf expects src, app or tools as the first
            // part.
            tree.files.push_back(fs::relative(entry.path(), root));
        }
    }
    // Directory iteration has no specified order.
    std::sort(tree.files.begin(), tree.files.end());
    for (const fs::path& file : tree.files) {
        std::ifstream in(root / file);
        std::string line;
        // The count rises in the loop header, so lines skipped by the continue below are still
        // numbered.
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, directive)) continue;
            Include inc{file, number, m[2].str(), m[1].str() == "<", {}};
            if (!inc.angled) {
                // Beside the including file first, then from src/ (which is on the include path), and
                // for a tool from app/ as well: a tool builds on the application's set-up.
                std::vector<fs::path> bases{file.parent_path(), fs::path("src")};
                if (RoomOf(file) == "tools") bases.emplace_back("app");
                for (const fs::path& base : bases) {
                    // Normalising folds the ".." parts: from src/monster, "../../app/Assets.h"
                    // becomes "app/Assets.h". RoomOf needs that form, and Cycles needs one
                    // spelling per file so that different ways of writing a path meet in the same
                    // node.
                    const fs::path candidate = (base / inc.text).lexically_normal();
                    // The first base that holds the file wins. When none does, to stays empty and
                    // Judge reports the include.
                    if (fs::exists(root / candidate)) {
                        inc.to = candidate;
                        break;
                    }
                }
            }
            // Angled includes are kept too, unresolved, since Judge checks them by name.
            tree.includes.push_back(std::move(inc));
        }
    }
    return tree;
}

std::string Describe(const Include& inc) {
    return inc.from.string() + ":" + std::to_string(inc.line) + ": #include " + (inc.angled ? "<" : "\"") +
           inc.text + (inc.angled ? ">" : "\"");
}

std::string Kind(const std::string& room) {
    // Without a slash find gives npos and substr returns the whole string, so "app" is its own
    // kind while "platform/core" gives "platform".
    return room.substr(0, room.find('/'));
}
std::string Name(const std::string& room) {
    const auto slash = room.find('/');
    return slash == std::string::npos ? room : room.substr(slash + 1);
}

// Why the edge breaks the rule, or "" when it keeps it.
std::string Judge(const Include& inc) {
    // The checks run from general to particular and each return narrows what is left, so the later
    // ones rely on the earlier ones and their order matters.
    const std::string from = RoomOf(inc.from);
    if (from.empty()) return "the file sits in no room";
    const std::string kind = Kind(from);

    if (inc.angled && !IsSystemHeader(inc.text)) {
        // A backend may include any library, not just the one it is named after.
        if (kind == "backends") return "";
        if (IsJsonHeader(inc.text) && kind != "game") return "";  // scene data, dumps and stored settings
        return "a library header outside backends/";
    }
    if (inc.angled) return "";
    // Just quoted includes get this far, so a library header written in quotes and not found in
    // the project is reported here.
    if (inc.to.empty()) return "names no file of the project";

    const std::string to = RoomOf(inc.to);
    if (to.empty()) return "includes a file that sits in no room";
    // This has to come before the check on tools and app below, which would otherwise refuse one
    // file of tools/ including another.
    if (to == from) return "";
    const std::string toKind = Kind(to);

    // Tools sit over the application (they open scenes as it does); nothing sits over a tool.
    if (toKind == "tools" || (toKind == "app" && kind != "tools"))
        return "includes the application or a tool";
    // The target is now a platform room, a backend or another game room.
    if (kind == "game") {
        if (toKind == "backends") return "game code includes a backend";
        return "";  // the facade and other game rooms (cycles are judged apart)
    }
    // Whatever remains is open to the application and the tools: game, engine rooms and backends
    // alike.
    if (kind == "app" || kind == "tools") return "";
    if (toKind == "game") return "engine code includes the game";
    if (kind == "backends") {
        // A backend may build on another (the window makes its GL renderer).
        if (toKind == "backends") return "";
        // Here the target is an engine room. at() throws for a backend with no entry, so a new
        // backend folder has to be added to Backends(), even if it sees just core and scene.
        const auto& serves = Backends().at(Name(from));
        if (Name(to) == "core" || Name(to) == "scene" || serves.count(Name(to))) return "";
        return "a backend sees only its own facade, core and scene";
    }
    // An engine room.
    if (toKind == "backends") {
        // Uses find rather than at, so an unlisted backend gives a message instead of an
        // exception. For physics including gl, the set is {render}, physics is not in it, and the
        // edge is refused.
        const auto it = Backends().find(Name(to));
        if (it != Backends().end() && it->second.count(Name(from))) return "";
        return Name(from) + " includes a backend that does not serve it";
    }
    // Both ends are engine rooms, and RoomOf returns those just for keys of PlatformRooms(), so
    // at() finds its entry. For core including scene, the set of core is empty and the edge is
    // refused.
    if (PlatformRooms().at(Name(from)).count(Name(to))) return "";
    return Name(from) + " includes " + Name(to) + ", which is not below it";
}

// Include cycles between files, and between the game's rooms through their headers (a .cpp may use
// a room that uses it back; a header may not).
std::vector<std::string> Cycles(const Tree& tree) {
    std::vector<std::string> found;
    // A depth-first walk that reports each edge leading back to a node on the current path. It
    // finds at least one cycle whenever there is one, but not every distinct loop, so breaking one
    // may bring another to light.
    auto findCycles = [&](const std::map<std::string, std::set<std::string>>& graph,
                          const std::string& what) {
        std::map<std::string, int> state;  // 1 on the path, 2 done
        std::vector<std::string> path;
        // A std::function because the lambda has to call itself by name.
        std::function<void(const std::string&)> visit = [&](const std::string& node) {
            // State 1 and membership of path must change together: the search for next in path
            // further down counts on finding it there.
            state[node] = 1;
            path.push_back(node);
            // A node that is included but includes nothing itself is no key of the graph.
            auto it = graph.find(node);
            if (it != graph.end()) {
                for (const std::string& next : it->second) {
                    // A missing entry reads as 0, not yet visited. A file that includes itself is
                    // caught here as well, as its own state is already 1.
                    if (state[next] == 1) {
                        std::string cycle = what + ": ";
                        // Starts at the repeated node, so the way that led to the loop is left
                        // out: a path main, A, B with an edge from B to A prints "A -> B -> A".
                        for (auto p = std::find(path.begin(), path.end(), next); p != path.end(); ++p)
                            cycle += *p + " -> ";
                        found.push_back(cycle + next);
                    } else if (state[next] == 0) {
                        visit(next);
                    }
                }
            }
            // Done nodes are not entered again, which keeps the walk to one visit per node;
            // meeting one later by another way is no cycle.
            path.pop_back();
            state[node] = 2;
        };
        for (const auto& [node, edges] : graph)
            if (state[node] == 0) visit(node);
    };
    std::map<std::string, std::set<std::string>> files, rooms;
    for (const Include& inc : tree.includes) {
        if (inc.to.empty()) continue;
        files[inc.from.string()].insert(inc.to.string());
        const std::string from = RoomOf(inc.from), to = RoomOf(inc.to);
        // Edges inside one room are dropped, or each such room would count as a cycle with itself.
        // In the fixture below, Partida.cpp uses monster while Bicho.h uses run; just the second
        // becomes a room edge, so there is no cycle.
        if (from != to && Kind(from) == "game" && Kind(to) == "game" && inc.from.extension() != ".cpp")
            rooms[from].insert(to);
    }
    findCycles(files, "files");
    findCycles(rooms, "game rooms");
    return found;
}

// Joins the three checks into one list of messages; an empty list means the tree keeps the rules.
std::vector<std::string> Violations(const fs::path& root) {
    const Tree tree = ReadTree(root);
    std::vector<std::string> out;
    // Files are checked apart from their includes, because a misplaced file with no include at all
    // would never reach Judge.
    for (const fs::path& file : tree.files)
        if (RoomOf(file).empty()) out.push_back(file.string() + ": the file sits in no room");
    for (const Include& inc : tree.includes)
        if (std::string why = Judge(inc); !why.empty()) out.push_back(Describe(inc) + ": " + why);
    for (std::string& cycle : Cycles(tree))
        out.push_back("a cycle of includes, " + cycle);
    return out;
}

TEST(IncludeRules, TheProjectKeepsToItsRooms) {
    // The macro must name the project's root, the folder that holds src/, app/ and tools/. On
    // failure the matcher prints the whole list of violations.
    const std::vector<std::string> violations = Violations(DESVELO_SOURCE_DIR);
    EXPECT_THAT(violations, testing::IsEmpty());
}

TEST(IncludeRules, TheTreeIsRead) {
    // A reader that found nothing would pass anything.
    const Tree tree = ReadTree(DESVELO_SOURCE_DIR);
    EXPECT_GT(tree.files.size(), 100u);
    // Shows that quoted includes are resolved as well as read: at least one must have ended at
    // this normalised path.
    EXPECT_TRUE(std::any_of(tree.includes.begin(), tree.includes.end(), [](const Include& inc) {
        return inc.to == fs::path("src/platform/scene/World.h");
    }));
}

// A small tree that keeps the rules, and one forbidden edge planted into it per case.
TEST(IncludeRules, EachForbiddenEdgeIsCaught) {
    // The text is added as a last line to the file, and why must be found inside at least one
    // resulting message.
    struct Case {
        const char* file;
        const char* text;
        const char* why;  // a part of the message
    };
    // Some cases are visible to one check alone: World.h including World.cpp stays within a room,
    // so Judge accepts it and Cycles has to catch it. Suelto.h is not in the fixture and is
    // created with an empty line, for the check on files without a room.
    const Case cases[] = {
        {"src/monster/Bicho.cpp", "#include <SDL2/SDL.h>", "a library header outside backends/"},
        {"src/platform/physics/Rigidbody.cpp", "#include <btBulletDynamicsCommon.h>",
         "a library header outside backends/"},
        {"src/monster/Bicho.cpp", "#include \"platform/backends/gl/GlThing.h\"",
         "game code includes a backend"},
        {"src/monster/Bicho.cpp", "#include <nlohmann/json.hpp>", "a library header outside backends/"},
        {"src/platform/core/Math.h", "#include \"platform/scene/World.h\"", "core includes scene"},
        {"src/platform/render/Mesh.h", "#include \"platform/ui/UiRect.h\"", "render includes ui"},
        {"src/platform/input/Input.cpp", "#include \"platform/ui/UiRect.h\"", "input includes ui"},
        {"src/platform/render/Mesh.h", "#include \"monster/Bicho.h\"", "engine code includes the game"},
        {"src/platform/backends/gl/GlThing.h", "#include \"platform/physics/Rigidbody.h\"",
         "a backend sees only its own facade"},
        {"src/platform/physics/Rigidbody.cpp", "#include \"platform/backends/gl/GlThing.h\"",
         "physics includes a backend that does not serve it"},
        {"src/platform/scene/World.h", "#include \"platform/scene/Nada.h\"", "names no file of the project"},
        {"src/platform/Suelto.h", "", "the file sits in no room"},
        {"src/platform/scene/World.h", "#include \"platform/scene/World.cpp\"", "a cycle of includes, files"},
        {"src/run/Partida.h", "#include \"monster/Bicho.h\"", "a cycle of includes, game rooms"},
        {"src/monster/Bicho.cpp", "#include \"../../app/Assets.h\"", "includes the application or a tool"},
        {"app/main.cpp", "#include \"../tools/map/Map.h\"", "includes the application or a tool"},
    };
    // Beyond giving the cases their files, the fixture uses edges that are allowed but close to
    // forbidden ones, so a rule made too strict fails the clean run.
    auto plant = [](const testsupport::TempDir& dir) {
        dir.Write("src/platform/core/Math.h", "#pragma once\n#include <cmath>\n#include <vector>\n");
        dir.Write("src/platform/scene/World.h", "#pragma once\n#include \"platform/core/Math.h\"\n");
        dir.Write("src/platform/scene/World.cpp", "#include \"platform/scene/World.h\"\n");
        dir.Write("src/platform/physics/Rigidbody.cpp", "#include \"platform/scene/World.h\"\n");
        dir.Write("src/platform/physics/Rigidbody.h", "#pragma once\n");
        dir.Write("src/platform/input/Input.cpp", "#include \"platform/scene/World.h\"\n");
        dir.Write("src/platform/render/Mesh.h", "#pragma once\n#include \"platform/scene/World.h\"\n");
        dir.Write("src/platform/ui/UiRect.h", "#pragma once\n#include \"platform/render/Mesh.h\"\n");
        // A library header and the facade it serves, both allowed to a backend.
        dir.Write("src/platform/backends/gl/GlThing.h",
                  "#pragma once\n#include <epoxy/gl.h>\n#include \"platform/render/Mesh.h\"\n");
        dir.Write("src/monster/Bicho.h", "#pragma once\n#include \"run/Partida.h\"\n");
        dir.Write("src/monster/Bicho.cpp",
                  "#include \"monster/Bicho.h\"\n#include \"platform/ui/UiRect.h\"\n");
        dir.Write("src/run/Partida.h", "#pragma once\n#include \"platform/scene/World.h\"\n");
        // Together with Bicho.h, which includes Partida.h, this has two rooms using each other,
        // allowed because one side does it from a .cpp.
        dir.Write("src/run/Partida.cpp", "#include \"run/Partida.h\"\n#include \"monster/Bicho.h\"\n");
        dir.Write("app/main.cpp", "#include <nlohmann/json.hpp>\n#include \"monster/Bicho.h\"\n");
        dir.Write("app/Assets.h", "#pragma once\n");
        dir.Write("tools/map/Map.h", "#pragma once\n");
        // "Map.h" is found beside the file, and "Assets.h" through the app/ base that tools alone
        // are given.
        dir.Write("tools/map/Map.cpp",
                  "#include \"Map.h\"\n#include \"Assets.h\"\n#include \"platform/scene/World.h\"\n");
    };
    {
        testsupport::TempDir clean;
        plant(clean);
        // An assertion that stops the test: if the untouched tree already had violations, the
        // cases below could pass without their planted edge.
        ASSERT_THAT(Violations(clean.path), testing::IsEmpty()) << "the fixture itself keeps the rules";
    }
    for (const Case& c : cases) {
        // A fresh tree per case, so that planted edges do not add up.
        testsupport::TempDir dir;
        plant(dir);
        std::ifstream in(dir.path / c.file);
        std::stringstream old;
        // For a file that does not exist yet the stream yields nothing and the old text is empty.
        old << in.rdbuf();
        // The line is appended, so the file keeps its allowed includes and the tree differs from
        // the clean one by this one edge.
        dir.Write(c.file, old.str() + c.text + "\n");
        const std::vector<std::string> violations = Violations(dir.path);
        // Other messages may come along: Math.h including World.h breaks the room order and also
        // closes a file cycle, as World.h includes Math.h. Being an EXPECT, a failed case lets the
        // remaining ones run.
        EXPECT_THAT(violations, testing::Contains(testing::HasSubstr(c.why))) << c.file << ": " << c.text;
    }
}

}  // namespace
