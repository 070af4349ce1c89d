// desvelo_mapa: draws each storey of a scene, seen from above, into a picture for the level designer,
// with the walkable mesh, the doors and their locks, the monster's patrol, the spawn points and where
// a seed puts the items, and a legend beside them. Exit codes as the game's: 0 done, 2 bad usage,
// 3 bad scene data (an unknown scene included), 1 anything else.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "Assets.h"
#include "HeadlessScene.h"
#include "MapContents.h"
#include "MapOptions.h"
#include "MapPainter.h"
#include "Storeys.h"
#include "platform/scene/SceneLoader.h"

namespace {

using namespace tools;

constexpr int kMaxPictureSide = 16384;  // pixels

void Save(const Canvas& canvas, const std::filesystem::path& file) {
    canvas.SavePng(file);
    std::printf("%s\n", file.string().c_str());
}

int Draw(const MapOptions& options) {
    HeadlessScene scene;
    scene.scenesDir = options.scenesDir.empty() ? desvelo::app::DataFolder("scenes", DESVELO_SCENES_DIR)
                                                : std::filesystem::path(options.scenesDir);
    scene.name = options.scene;
    scene.seed = options.seed;
    platform::World world;
    std::string error;
    if (!OpenHeadless(world, scene, error)) {
        std::fprintf(stderr, "desvelo_mapa: %s\n", error.c_str());
        return 3;
    }
    const SceneMap map = ReadSceneMap(world);
    const std::vector<Storey> storeys =
        StoreysOf(world, ReadPlans(scene.scenesDir, scene.name), map.walkable);
    const MapFrame frame = MapFrame::Of(map, options.pixelsPerMetre);
    // Something far from the house (a stray object kilometres out) would ask for gigabytes of picture.
    if (frame.Width() > kMaxPictureSide || frame.Height() > kMaxPictureSide) {
        std::fprintf(stderr, "desvelo_mapa: the scene spans %.0f by %.0f m, too much for %g pixels a metre\n",
                     frame.max.x - frame.min.x, frame.max.y - frame.min.y, options.pixelsPerMetre);
        return 1;
    }
    const MapTitle title{options.scene, options.seed};

    const std::filesystem::path out(options.outDir);
    std::filesystem::create_directories(out);
    const std::string stem = "mapa_" + options.scene + "_";
    for (std::size_t i = 0; i < storeys.size(); ++i)
        Save(PaintStorey(map, storeys[i], i > 0 ? &storeys[i - 1] : nullptr, frame, title),
             out / (stem + "planta" + std::to_string(storeys[i].number) + ".png"));
    Save(PaintLegend(map, title), out / (stem + "leyenda.png"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = ParseMapOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "desvelo_mapa: %s\n%s", error.c_str(), MapUsageText());
        return 2;
    }
    if (options->help) {
        std::printf("%s", MapUsageText());
        return 0;
    }
    if (!platform::IsValidSceneName(options->scene)) {
        std::fprintf(stderr, "desvelo_mapa: a scene is named by a plain word, got '%s'\n%s",
                     options->scene.c_str(), MapUsageText());
        return 2;
    }
    try {
        return Draw(*options);
    } catch (const platform::SceneDataError& e) {
        std::fprintf(stderr, "desvelo_mapa: %s\n", e.what());
        return 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desvelo_mapa: %s\n", e.what());
        return 1;
    }
}
