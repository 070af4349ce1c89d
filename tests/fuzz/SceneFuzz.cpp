// Scene text, read and built into a world as the game loads a scene. A line "%%% Name" starts another
// scene, Name, which the others may include; the real scenes and the monster's controller are there to
// include and use as well. Bad data must end in a SceneDataError: anything else is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Assets.h"
#include "FuzzSupport.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;

namespace {

std::vector<std::pair<std::string, std::string>>& RealScenes() {
    static std::vector<std::pair<std::string, std::string>> scenes;
    return scenes;
}

// The input cut at its "%%% Name" lines: the first part is the scene F.
std::vector<std::pair<std::string, std::string>> Parts(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> parts{{"F", ""}};
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(pos, next - pos);
        if (line.substr(0, 4) == "%%% ")
            parts.emplace_back(
                std::string(line.substr(4, end == std::string_view::npos ? line.npos : end - pos - 4)), "");
        else
            parts.back().second.append(line);
        pos = next;
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    desvelo::app::UseGeneratedAssets();
    Audio::UseBackend(Audio::Backend::Null);
    RealScenes() = fuzzsupport::FilesIn(DESVELO_SCENES_DIR, ".scene");
    for (const auto& [name, text] :
         fuzzsupport::FilesIn(std::string(DESVELO_SCENES_DIR) + "/animations", ".json"))
        AnimatorControllers::Add(name, text);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Layers::ResetNames();
    Input::Reset();
    Random::InitState(1);
    World world;
    // Controllers the scenes name and memory lacks are looked for here, where there are none.
    world.SetSceneDirectory("/nonexistent/desvelo-fuzz");
    for (const auto& [name, text] : RealScenes())
        world.AddSceneText(name, text);
    for (auto& [name, text] : Parts(fuzzsupport::AsText(data, size)))
        world.AddSceneText(std::move(name), std::move(text));
    try {
        world.LoadSceneNow("F");
    } catch (const SceneDataError& e) {
        fuzzsupport::ShowRefusal(e);
    }
    return 0;
}
