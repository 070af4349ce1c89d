#pragma once

// Animator controllers as data: parameters, layers of states with the transitions between them, and
// the clips the states play. One JSON file per controller under the scenes folder's animations/:
//
//   {
//     "parameters": [ {"name": "Velocidad", "type": "float", "default": 0},
//                     {"name": "t_Ataque", "type": "trigger"} ],
//     "clips": {
//       "Andar": { "length": 1.2,                      optional: the last key's time
//                  "bones": { "Torso": { "rotation": [[0, 10, 0, 0], [0.6, 14, 0, 0], [1.2, 10, 0, 0]],
//                                        "position": [[0, 0, 1, 0]] } } }
//     },
//     "layers": [ { "name": "Base", "weight": 1, "defaultState": "Quieto",
//                   "states": [ {"name": "Quieto", "clip": "Respirar", "loop": true, "speed": 1} ],
//                   "transitions": [ {"from": "Any", "to": "Golpe", "conditions": ["t_Ataque"],
//                                     "duration": 0.1},
//                                    {"from": "Quieto", "to": "Andar", "conditions": ["Velocidad > 0.5"],
//                                     "duration": 0.25},
//                                    {"from": "Golpe", "to": "Quieto", "exitTime": 0.9} ] } ]
//   }
//
// Keys are [time, x, y, z]: local positions in metres, local rotations in Euler degrees. Bones are
// named children of the animator's object (a name found anywhere below it, or a path "Torso/Cabeza").
// Conditions: "P > v", "P < v", "P == v", "P != v" on floats, or a trigger's bare name. A transition
// fires when all its conditions hold and, if it has an exit time, once the source state's normalised
// time reaches it. "duration" is the blend in seconds; "offset" the normalised time the target starts
// at; "toSelf" lets an Any transition restart the state it is already in.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Reflection.h"

namespace platform {

enum class AnimatorParameterType { Float, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;
};

enum class AnimatorConditionMode { Greater, Less, Equals, NotEqual, Trigger };

struct AnimatorCondition {
    int parameter = -1;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::Trigger;
    float threshold = 0;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // state index in the layer
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state
    float duration = 0;  // seconds of blend
    float offset = 0;    // normalised time the target starts at
    bool toSelf = false;
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // -1: a state without motion (holds the rest pose)
    bool loop = true;
    float speed = 1;
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;  // layers above the first override the bones they animate by this much
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // in the file's order: the first that holds wins
};

template <class T>
struct AnimationKey {
    float time;
    T value;
};

// One bone's keys in a clip; either list may be empty (that channel is not animated).
struct AnimationTrack {
    int bone = 0;  // index into the controller's bone names
    std::vector<AnimationKey<Vec3>> positions;
    std::vector<AnimationKey<Quat>> rotations;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds, > 0
    std::vector<AnimationTrack> tracks;

    // The channels at `seconds` into the clip (already wrapped or clamped by the caller).
    static Vec3 Sample(const std::vector<AnimationKey<Vec3>>& keys, float seconds);
    static Quat Sample(const std::vector<AnimationKey<Quat>>& keys, float seconds);
};

class AnimatorController {
  public:
    // Throws SceneDataError naming `fileName` and the place in it.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view text, std::string name,
                                                           std::string fileName);

    std::string name;
    std::string file;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorLayer> layers;  // at least one
    std::vector<std::string> bones;     // every bone some clip animates

    int FindParameter(std::string_view parameterName) const;
    int FindState(int layer, std::string_view stateName) const;  // -1 when absent
};
using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

// Controllers by name: from memory (tests) or from <scene directory>/animations/<name>.json of the
// current world, read once and shared.
class AnimatorControllers {
  public:
    // Throws SceneDataError for an unknown name or a bad file (the message names the file).
    static AnimatorControllerRef Load(std::string_view name);
    // Parses `text` now (throws SceneDataError) and keeps it under `name`, ahead of any file.
    static void Add(std::string name, std::string_view text);
    static void Clear();
};

template <>
struct FieldTraits<AnimatorControllerRef> {
    static FieldType Make();
    static const FieldType type;
};

}  // namespace platform
