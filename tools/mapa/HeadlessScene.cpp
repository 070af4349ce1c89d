#include "HeadlessScene.h"

#include "Assets.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"

namespace tools {

using namespace platform;

bool OpenHeadless(World& world, const HeadlessScene& scene, std::string& error) {
    Audio::UseBackend(Audio::Backend::Null);
    desvelo::app::UseGeneratedAssets();
    world.SetSceneDirectory(scene.scenesDir);
    if (!world.SceneExists(scene.name)) {
        error = "unknown scene '" + scene.name + "' in " + scene.scenesDir.string();
        return false;
    }
    // Seeded before the load, as the game does: whatever the load draws comes from the seed too.
    if (scene.seed) Random::InitState(*scene.seed);
    world.LoadSceneNow(scene.name);
    if (!scene.seed) {
        world.Awaken();
        return true;
    }
    for (int frame = 0; frame < scene.frames; ++frame)
        world.Step(1.0 / 60.0);
    return true;
}

}  // namespace tools
