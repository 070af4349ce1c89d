// desvelo_nivel: loads a scene headless, as the game does, and checks that its level holds together:
// the walkable mesh under every point, the storeys joined, the terms in every language, and an escape
// for every random placement at every difficulty.
//
//   desvelo_nivel [--scene Juego] [--seeds N] [--first-seed S] [--scenes-dir DIR]
//
// Exit codes: 0 everything holds, 1 findings (one line each) or a house too big to search, 2 bad usage,
// 3 bad scene data.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "platform/audio/AudioClips.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"
#include "world/PuntoAparicion.h"

#include "Escape.h"
#include "Findings.h"
#include "LevelChecks.h"
#include "SceneSources.h"

using namespace platform;
using namespace desvelo;
using namespace nivel;

namespace {

constexpr int kDifficulties = 4;            // easy, normal, hard, extreme
constexpr std::size_t kFailuresShown = 20;  // failing placements written out in full

struct Options {
    std::string scene = "Juego";
    long long seeds = 1000;
    unsigned long long firstSeed = 1;
    std::filesystem::path scenesDir = DESVELO_SCENES_DIR;
    bool verbose = false;  // the model and the first placement, for a level designer
};

const char* const kUsage =
    "usage: desvelo_nivel [--scene NAME] [--seeds N] [--first-seed S] [--scenes-dir DIR] [--verbose]";

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string v = argv[++i];
        char* end = nullptr;
        if (a == "--scene") {
            if (!IsValidSceneName(v)) return std::nullopt;
            o.scene = v;
        } else if (a == "--seeds") {
            o.seeds = std::strtoll(v.c_str(), &end, 10);
            if (*end || o.seeds < 1) return std::nullopt;
        } else if (a == "--first-seed") {
            o.firstSeed = std::strtoull(v.c_str(), &end, 10);
            if (*end || v.empty() || v[0] == '-') return std::nullopt;
        } else if (a == "--scenes-dir") {
            o.scenesDir = v;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// Takes the log's lines while it lives.
class LogCapture {
  public:
    explicit LogCapture(Log::Sink sink) : previous_(Log::SetSink(std::move(sink))) {}
    LogCapture(const LogCapture&) = delete;
    ~LogCapture() { Log::SetSink(std::move(previous_)); }

  private:
    Log::Sink previous_;
};

// The scenes name the textures, meshes and sounds this build generated; a name must be found to load.
void UseBuildAssets() {
    const std::filesystem::path assets = DESVELO_ASSETS_DIR;
    Textures::SetFolder(assets / "textures");
    Meshes::SetFolder(assets / "meshes");
    AudioClips::SetFolder(assets / "sounds");
}

// The scene as `desvelo --seed S --scene NAME` starts it: loaded, then its first frame, in which the
// start calls run the random placement.
void Load(World& world, const std::string& scene, unsigned long long seed) {
    Random::InitState(seed);
    world.LoadSceneNow(scene);
    world.Step(1.0 / 60.0);
}

// The backpack's places at each difficulty: the run manager reads the stored difficulty as the scene
// loads, so each is loaded once with it.
std::vector<int> Capacities(World& world, const std::string& scene) {
    using C = ClavesPreferencias;
    std::vector<int> capacities;
    for (int d = 0; d < kDifficulties; ++d) {
        Preferences::Global().SetInt(C::KEY_DIFICULTAD, d);
        world.LoadSceneNow(scene);
        const GameManager* run = GameManager::Instancia.Get();
        const MenuMochila* backpack = world.FindObjectOfType<MenuMochila>(true);
        capacities.push_back(run ? run->espaciosInventario : backpack ? backpack->capacidad : 0);
    }
    Preferences::Global().SetInt(C::KEY_DIFICULTAD, C::DIFICULTAD_POR_DEFECTO);
    return capacities;
}

std::string WaysText(const EscapeModel& model, const Access& access) {
    if (access.ways.empty()) return "never";
    std::string text;
    for (Facts w : access.ways)
        text += (text.empty() ? "" : " | ") + (w ? model.FactsText(w) : std::string("free"));
    return text;
}

void PrintModel(const EscapeModel& model) {
    std::printf("facts:\n");
    for (const std::string& f : model.factNames)
        std::printf("  %s\n", f.c_str());
    std::printf("mechanisms:\n");
    for (const Mechanism& m : model.mechanisms)
        std::printf("  %s: at %s; needs [%s]; item %s%s; gives [%s]%s\n", m.name.c_str(),
                    WaysText(model, m.where).c_str(), model.FactsText(m.needs).c_str(),
                    m.item.empty() ? "-" : m.item.c_str(), m.consumes ? " (used up)" : "",
                    model.FactsText(m.gives).c_str(), m.escapes ? " ESCAPE" : "");
    std::printf("spawn points:\n");
    for (const auto& [path, spot] : model.spots)
        std::printf("  %s: %s\n", path.c_str(), WaysText(model, spot.where).c_str());
}

std::string Describe(const std::vector<PlacedItem>& items) {
    std::string text;
    for (const PlacedItem& item : items)
        text += (text.empty() ? "" : ", ") + item.id + " at " + item.spot->path;
    return text;
}

// A group that came up short says so in the log, naming itself in quotes.
void ReportShortGroups(unsigned long long seed, const SceneSources& sources, std::vector<std::string>& lines,
                       Findings& findings) {
    for (const std::string& line : lines) {
        const std::size_t open = line.find('\''), close = line.find('\'', open + 1);
        const std::string group =
            close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
        findings.Add({sources.FileOf(group), group, "seed " + std::to_string(seed) + ": " + line});
    }
    lines.clear();
}

// Seed by seed, the game's placement and a search for the escape at each difficulty. Placements that
// put the same items on the same points are searched once.
void CheckPlacements(World& world, const Options& o, const SceneSources& sources, const EscapeModel& model,
                     const std::vector<int>& capacities, std::vector<std::string>& shortGroups,
                     Findings& findings) {
    std::map<std::string, std::string> solved;  // placement and capacity → why not (empty: escapes)
    std::size_t failures = 0;
    for (long long n = 0; n < o.seeds; ++n) {
        const unsigned long long seed = o.firstSeed + static_cast<unsigned long long>(n);
        if (n > 0) Load(world, o.scene, seed);
        ReportShortGroups(seed, sources, shortGroups, findings);
        const std::vector<PlacedItem> items = Placement(world, model);
        if (o.verbose && n == 0) std::printf("seed %llu: %s\n", seed, Describe(items).c_str());
        for (int d = 0; d < kDifficulties; ++d) {
            const std::string key = std::to_string(capacities[d]) + "|" + Describe(items);
            auto it = solved.find(key);
            if (it == solved.end()) {
                EscapePlanner planner(model, items, capacities[d]);
                it = solved.emplace(key, planner.Solvable() ? std::string() : planner.Why()).first;
            }
            if (it->second.empty()) continue;
            if (++failures <= kFailuresShown)
                findings.Add({o.scene + ".scene",
                              {},
                              "seed " + std::to_string(seed) + ", difficulty " + std::to_string(d) +
                                  " (backpack " + std::to_string(capacities[d]) + "): " + it->second +
                                  "; placement: " + Describe(items)});
        }
    }
    if (failures > kFailuresShown)
        findings.Add({o.scene + ".scene",
                      {},
                      std::to_string(failures - kFailuresShown) + " more placements with no escape"});
}

int Run(const Options& o) {
    const auto began = std::chrono::steady_clock::now();
    Findings findings;
    // The placement's own complaint about a group that came up short, per seed; the sink goes back
    // before the world does, so the world's teardown never writes into it.
    std::vector<std::string> shortGroups;
    World world;
    const LogCapture capture([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning && line.starts_with("spawn group"))
            shortGroups.emplace_back(line);
        else if (level == LogLevel::Error)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    world.SetSceneDirectory(o.scenesDir);
    if (!world.SceneExists(o.scene)) throw SceneDataError("unknown scene '" + o.scene + "'");
    const SceneSources sources(o.scenesDir, o.scene);

    const std::vector<int> capacities = Capacities(world, o.scene);
    Load(world, o.scene, o.firstSeed);
    const EscapeModel model(world, sources, findings);
    if (o.verbose) PrintModel(model);
    CheckReferences(world, sources, findings);
    CheckWalkable(world, sources, model, findings);
    CheckStoreys(world, sources, findings);
    CheckTerms(world, sources, findings);
    if (model.valid) CheckItemsOutsideTheirLocks(world, sources, model, findings);

    if (model.valid) CheckPlacements(world, o, sources, model, capacities, shortGroups, findings);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("desvelo_nivel: scene %s, seeds %llu..%llu, difficulties 0..%d, %zu findings, %.1f s\n",
                o.scene.c_str(), o.firstSeed, o.firstSeed + static_cast<unsigned long long>(o.seeds) - 1,
                kDifficulties - 1, findings.Count(), seconds);
    return findings.Count() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    Preferences::OpenGlobal({});  // never the player's own settings
    UseBuildAssets();
    try {
        return Run(*options);
    } catch (const SceneDataError& e) {
        std::fprintf(stderr, "desvelo_nivel: %s\n", e.what());
        return 3;
    } catch (const std::exception& e) {  // a house beyond what the search holds
        std::fprintf(stderr, "desvelo_nivel: %s\n", e.what());
        return 1;
    }
}
