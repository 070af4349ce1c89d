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
// "Casa/Cocina", "Casa/Cocina:Puerta", "Casa/Cocina:AudioSource#1", "Casa/Cocina:AudioSource voz".
using RefResolver = std::function<Object*(std::string_view text, const FieldType& type, std::string& error)>;

// What follows the ':' of a reference and picks a component on the object: "AudioSource" (the first of
// the type), "AudioSource#1" (the second, names aside) or "AudioSource voz" (the one named voz).
struct ComponentSelector {
    std::string_view type;
    std::string_view name;
    int index = 0;
};
bool ParseComponentSelector(std::string_view text, ComponentSelector& out, std::string& error);
// How a component is written in references and bindings: "Casa/Cocina:AudioSource voz".
std::string ComponentAddress(const Component& component);

// Writes `value` into the field; false with a message when it does not fit the field's type.
bool AssignFromJson(FieldRef ref, const nlohmann::json& value, const RefResolver& resolve,
                    std::string& error);
// The value as JSON: floats in their shortest form, rotations as Euler degrees, references as paths.
nlohmann::json ToJson(ConstFieldRef ref);
// A float as the shortest decimal that reads back as the same float.
nlohmann::json FloatJson(float value);
// Numbers from outside, as the fields hold them: false unless the value is a number that fits (a float
// is finite and within float range; a number just past the largest float rounds to it).
bool FloatFromJson(const nlohmann::json& value, float& out);
bool IntFromJson(const nlohmann::json& value, int& out);
// The same for a whole text: "2.5", "-3", "1e3"; nothing before or after the number.
bool FloatFromText(std::string_view text, float& out);
bool IntFromText(std::string_view text, int& out);
// Parses a value in the scene files' relaxed notation (bare words allowed). Text must be UTF-8.
bool ParseRelaxedValue(std::string_view text, nlohmann::json& out, std::string& error);
// Parses JSON from outside (an input line, an animation file): false with a message, never a throw.
// Nesting deeper than kMaxJsonDepth is refused before any tree is built, since the library copies and
// compares trees by recursion.
constexpr int kMaxJsonDepth = 64;
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error, bool comments = false);
// Resolves reference texts against the objects of a world.
Object* ResolveInWorld(World& world, std::string_view text, const FieldType& type, std::string& error);
// The same on the object the text's path names, already found by the caller.
Object* ResolveOnObject(GameObject& object, std::string_view text, const FieldType& type, std::string& error);

}  // namespace platform
