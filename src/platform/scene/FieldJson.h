#pragma once

// Reflected values to and from JSON, shared by the scene loader, the input script and the state dump.
// Engine-internal: game code never includes this.

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/scene/Reflection.h"

namespace platform {

class World;

// Finds the object (or component, for component references) a reference text names:
// "Casa/Cocina", "Casa/Cocina:Puerta", "Casa/Cocina:AudioSource#1".
using RefResolver = std::function<Object*(std::string_view text, const FieldType& type, std::string& error)>;

// Writes `value` into the field; false with a message when it does not fit the field's type.
bool AssignFromJson(FieldRef ref, const nlohmann::json& value, const RefResolver& resolve,
                    std::string& error);
// The value as JSON: floats in their shortest form, rotations as Euler degrees, references as paths.
nlohmann::json ToJson(FieldRef ref);
// A float as the shortest decimal that reads back as the same float.
nlohmann::json FloatJson(float value);
// Parses a value in the scene files' relaxed notation (bare words allowed).
bool ParseRelaxedValue(std::string_view text, nlohmann::json& out, std::string& error);
// Resolves reference texts against the objects of a world.
Object* ResolveInWorld(World& world, std::string_view text, const FieldType& type, std::string& error);

}  // namespace platform
