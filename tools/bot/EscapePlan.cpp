/*
 * Loads the scene headless into a world that lives only for the call, builds the level model from
 * it and the scene's sources, and turns the planner's steps into the bot's tasks.
 */
#include "EscapePlan.h"

#include "interaction/MenuMochila.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

#include "../mapa/HeadlessScene.h"
#include "../nivel/Escape.h"
#include "../nivel/Findings.h"
#include "../nivel/SceneSources.h"

namespace bot {

using namespace platform;

std::vector<Bot::Task> PlanEscape(const std::filesystem::path& scenesDir, std::uint64_t seed,
                                  std::string& why) {
    constexpr const char* kScene = "Juego";
    World world;
    std::string error;
    if (!tools::OpenHeadless(world, {scenesDir, kScene, seed}, error)) throw SceneDataError(error);
    nivel::Findings findings;
    const nivel::SceneSources sources(scenesDir, kScene);
    const nivel::EscapeModel model(world, sources, findings);
    // Read after the load above; with no backpack instance the planner is given a capacity of 1.
    const desvelo::MenuMochila* backpack = desvelo::MenuMochila::Instancia.Get();
    nivel::EscapePlanner planner(model, nivel::Placement(world, model), backpack ? backpack->capacidad : 1);
    const std::vector<nivel::EscapeStep> steps = planner.Steps();
    // The string is left untouched on success, so a caller tests the returned list.
    if (steps.empty()) why = planner.Why();
    return Bot::TasksFor(steps);
}

}  // namespace bot
