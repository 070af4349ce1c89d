#pragma once

// The bot's way out for one placement: the level planner's escape as things to do in the house.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Bot.h"

namespace bot {

// The escape for the placement `seed` gives "Juego" with the difficulty the global preferences hold,
// from a load of its own (the planner's model must not touch the world the bot plays in). Empty, with
// `why`, when the planner finds none. Bad scene data throws platform::SceneDataError.
std::vector<Bot::Task> PlanEscape(const std::filesystem::path& scenesDir, std::uint64_t seed,
                                  std::string& why);

}  // namespace bot
