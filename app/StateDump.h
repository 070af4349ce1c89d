#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace desvelo::app {

// One object's record: path, activity, world pose and every reflected value of its components (each
// with its type, and its name when the scene gave it one).
nlohmann::json ObjectRecord(platform::GameObject& object);
// Records of the live objects, depth-first in scene order; with `watch`, only those at or under a path.
nlohmann::json ObjectRecords(platform::World& world, const std::vector<std::string>& watch = {});
// The whole dump written at exit.
nlohmann::json WorldDump(platform::World& world, long long frames);

}  // namespace desvelo::app
