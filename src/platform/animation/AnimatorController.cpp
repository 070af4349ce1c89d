/*
 * Turns a controller's JSON into tables linked by index for the animator to play, samples their
 * keys, and keeps parsed controllers for sharing. The reader takes parameters first, then clips,
 * then layers, because conditions and states look up names gathered by the earlier steps; the
 * first mistake ends it with a SceneDataError. A request by name tries the controllers added from
 * memory, then the files already read, then the disk. The field traits at the end go the same way,
 * so a scene field can name its controller.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/core/Files.h"
#include "platform/scene/FieldJson.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

namespace platform {

using nlohmann::json;

namespace {

// Reads one controller file, building error messages as "<file>: <where>: <what>".
class ControllerReader {
  public:
    // Fills a controller owned by the caller. After a failure it is left half filled and has to be
    // dropped, as Parse does.
    ControllerReader(AnimatorController& out, std::string file) : c_(out), file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw SceneDataError(file_ + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    void Read(std::string_view text) {
        json root;
        std::string error;
        if (!ParseJsonText(text, root, error, /*comments=*/true)) Fail("", "not valid JSON (" + error + ")");
        if (!root.is_object()) Fail("", "expected a JSON object at the top");
        // Unknown keys are refused so that a misspelt one is reported instead of silently leaving
        // its default in place.
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "parameters" && it.key() != "clips" && it.key() != "layers")
                Fail("", "unknown key '" + it.key() + "' (a controller has parameters, clips and layers)");
        ReadParameters(Member(root, "parameters", EmptyList()));
        ReadClips(Member(root, "clips", EmptyObject()));
        // Missing layers arrive as null, which ReadLayers refuses; parameters and clips may be
        // left out.
        ReadLayers(root.contains("layers") ? root["layers"] : json());
    }

  private:
    // A member, or the fallback when there is none; json::value would copy the whole member.
    static const json& Member(const json& j, const char* key, const json& fallback) {
        // The result refers to `j` or to the fallback, so both must outlive it. That is why the
        // fallbacks below are static objects and not temporaries.
        auto it = j.find(key);
        return it == j.end() ? fallback : *it;
    }
    static const json& EmptyList() {
        static const json list = json::array();
        return list;
    }
    static const json& EmptyObject() {
        static const json object = json::object();
        return object;
    }
    static const json& Null() {
        static const json null;
        return null;
    }

    static std::string Str(const json& j, const char* key, const std::string& where,
                           const ControllerReader& r) {
        // An empty text counts as missing, so names read through here have at least one character.
        if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
            r.Fail(where, std::string("needs a \"") + key + "\" text");
        return j[key].get<std::string>();
    }
    float Number(const json& j, const char* key, float fallback, const std::string& where) const {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_number()) Fail(where, std::string("\"") + key + "\" must be a number");
        return Float(j[key], where);
    }
    // JSON numbers past the range of a float would become infinities.
    float Float(const json& number, const std::string& where) const {
        const double value = number.get<double>();
        // Written as a negated comparison so that a value that is not a number fails as well. 1e39
        // is a valid double but is refused here.
        if (!(std::fabs(value) <= std::numeric_limits<float>::max()))
            Fail(where, number.dump() + " is past the range of a float");
        return static_cast<float>(value);
    }
    bool Bool(const json& j, const char* key, bool fallback, const std::string& where) const {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_boolean()) Fail(where, std::string("\"") + key + "\" must be true or false");
        return j[key].get<bool>();
    }
    void OnlyKeys(const json& j, std::initializer_list<const char*> keys, const std::string& where) const {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
                Fail(where, "unknown key '" + it.key() + "'");
    }

    void ReadParameters(const json& list) {
        if (!list.is_array()) Fail("parameters", "must be a list");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& p = list[i];
            // Once the name is known it is added to `where`, so later messages give both the
            // position and the name.
            std::string where = "parameters[" + std::to_string(i) + "]";
            if (!p.is_object()) Fail(where, "must be an object");
            OnlyKeys(p, {"name", "type", "default"}, where);
            AnimatorParameter param;
            param.name = Str(p, "name", where, *this);
            where += " '" + param.name + "'";
            std::string type = Str(p, "type", where, *this);
            if (type == "float")
                param.type = AnimatorParameterType::Float;
            else if (type == "trigger")
                param.type = AnimatorParameterType::Trigger;
            else
                Fail(where, "unknown type '" + type + "' (float or trigger)");
            if (param.type == AnimatorParameterType::Trigger && p.contains("default"))
                Fail(where, "a trigger has no default");
            param.defaultValue = Number(p, "default", 0, where);
            // The index is the list's size before the push, so this line has to come first. The
            // same call finds duplicates: nothing is inserted when the name is already there.
            if (!parameterAt_.try_emplace(param.name, static_cast<int>(c_.parameters.size())).second)
                Fail(where, "a second parameter of that name");
            c_.parameters.push_back(std::move(param));
        }
    }

    // Gives each bone name one index shared by all clips, in order of first use. If the first clip
    // has Arm and Hip they get 0 and 1; a second clip with Hip and Leg gets 1 and 2.
    int Bone(const std::string& name) {
        auto [at, added] = boneAt_.try_emplace(name, static_cast<int>(c_.bones.size()));
        if (added) c_.bones.push_back(name);
        return at->second;
    }

    template <class T, class Convert>
    std::vector<AnimationKey<T>> ReadKeys(const json& list, const std::string& where, Convert convert) {
        // An empty list is refused because sampling reads the first and last key without checking.
        if (!list.is_array() || list.empty()) Fail(where, "must be a list of [time, x, y, z] keys");
        std::vector<AnimationKey<T>> keys;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& k = list[i];
            std::string at = where + "[" + std::to_string(i) + "]";
            if (!k.is_array() || k.size() != 4 ||
                !std::all_of(k.begin(), k.end(), [](const json& v) { return v.is_number(); }))
                Fail(at, "a key is [time, x, y, z], got " + k.dump());
            float time = Float(k[0], at);
            if (time < 0) Fail(at, "a key's time cannot be negative");
            // Times must rise strictly: two keys at the same time would leave a span of 0 to
            // divide by when sampling, and the search there needs sorted keys.
            if (!keys.empty() && time <= keys.back().time) Fail(at, "keys must go forward in time");
            keys.push_back({time, convert(Vec3{Float(k[1], at), Float(k[2], at), Float(k[3], at)})});
        }
        return keys;
    }

    void ReadClips(const json& clips) {
        if (!clips.is_object()) Fail("clips", "must be an object of clips by name");
        for (auto it = clips.begin(); it != clips.end(); ++it) {
            std::string where = "clip '" + it.key() + "'";
            const json& j = it.value();
            if (!j.is_object()) Fail(where, "must be an object");
            OnlyKeys(j, {"length", "bones"}, where);
            AnimationClip clip;
            clip.name = it.key();
            const json& bones = Member(j, "bones", EmptyObject());
            if (!bones.is_object() || bones.empty()) Fail(where, "needs \"bones\": the keys of each bone");
            // The latest key of any bone becomes the clip's length when none is given: tracks
            // ending at 0.8 and 1.2 s make it 1.2 s.
            float lastKey = 0;
            for (auto b = bones.begin(); b != bones.end(); ++b) {
                std::string at = where + ", bone '" + b.key() + "'";
                if (b.key().empty()) Fail(where, "a bone needs a name");
                if (!b.value().is_object()) Fail(at, "must be an object");
                OnlyKeys(b.value(), {"position", "rotation"}, at);
                AnimationTrack track;
                // The bone gets its index even when its keys turn out to be bad; the error then
                // discards the whole controller.
                track.bone = Bone(b.key());
                if (b.value().contains("position"))
                    track.positions =
                        ReadKeys<Vec3>(b.value()["position"], at + ", position", [](Vec3 v) { return v; });
                if (b.value().contains("rotation"))
                    track.rotations = ReadKeys<Quat>(b.value()["rotation"], at + ", rotation",
                                                     [](Vec3 v) { return Quat::Euler(v); });
                if (track.positions.empty() && track.rotations.empty())
                    Fail(at, "needs \"position\" or \"rotation\" keys");
                if (!track.positions.empty()) lastKey = std::max(lastKey, track.positions.back().time);
                if (!track.rotations.empty()) lastKey = std::max(lastKey, track.rotations.back().time);
                clip.tracks.push_back(std::move(track));
            }
            // A given length may differ from the last key. When longer, the last key is held until
            // the end; when shorter, later keys only shape the motion leading up to the cut.
            clip.length = Number(j, "length", lastKey, where);
            // The animator divides by this length and wraps looping time with it. A clip whose
            // only keys are at time 0 therefore needs a length of its own.
            if (!(clip.length > 0)) Fail(where, "a clip must last longer than 0 s");
            clipAt_.emplace(clip.name, static_cast<int>(c_.clips.size()));
            c_.clips.push_back(std::move(clip));
        }
    }

    AnimatorCondition ReadCondition(const json& j, const std::string& where) {
        if (!j.is_string()) Fail(where, "a condition is text: \"Param > 1\" or a trigger's name");
        const std::string text = j.get<std::string>();
        static constexpr std::pair<std::string_view, AnimatorConditionMode> kOps[] = {
            {"==", AnimatorConditionMode::Equals},
            {"!=", AnimatorConditionMode::NotEqual},
            {">", AnimatorConditionMode::Greater},
            {"<", AnimatorConditionMode::Less}};
        auto trim = [](std::string_view s) {
            while (!s.empty() && s.front() == ' ')
                s.remove_prefix(1);
            while (!s.empty() && s.back() == ' ')
                s.remove_suffix(1);
            return std::string(s);
        };
        AnimatorCondition cond;
        std::string name = trim(text), value;
        // The first operator in the table that occurs in the text splits it. "Speed > 1" gives the
        // name Speed and the value 1; "Speed >= 1" splits at > and then fails, because "= 1" is
        // not a number.
        for (const auto& [op, mode] : kOps) {
            std::size_t at = text.find(op);
            if (at == std::string::npos) continue;
            name = trim(std::string_view(text).substr(0, at));
            value = trim(std::string_view(text).substr(at + op.size()));
            cond.mode = mode;
            break;
        }
        // Parameters have all been read by now, so a name that is not found is an error and not a
        // forward reference.
        auto parameter = parameterAt_.find(name);
        if (parameter == parameterAt_.end()) Fail(where, "no parameter '" + name + "'");
        cond.parameter = parameter->second;
        const bool isTrigger =
            c_.parameters[static_cast<std::size_t>(cond.parameter)].type == AnimatorParameterType::Trigger;
        // No operator was found, so the whole text was taken as a name, and only a trigger may
        // stand alone.
        if (cond.mode == AnimatorConditionMode::Trigger) {
            if (!isTrigger) Fail(where, "'" + name + "' is a float: compare it (\"" + name + " > 0.5\")");
            return cond;
        }
        if (isTrigger) Fail(where, "'" + name + "' is a trigger: name it alone");
        const char* end = value.data() + value.size();
        auto [ptr, ec] = std::from_chars(value.data(), end, cond.threshold);
        // The number must use up the whole value, so "0.5x" is refused instead of being read as
        // 0.5.
        if (value.empty() || ec != std::errc() || ptr != end)
            Fail(where, "expected a number after the comparison in \"" + text + "\"");
        return cond;
    }

    void ReadLayers(const json& layers) {
        if (!layers.is_array() || layers.empty()) Fail("layers", "needs a list of at least one layer");
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const json& j = layers[i];
            std::string where = "layers[" + std::to_string(i) + "]";
            if (!j.is_object()) Fail(where, "must be an object");
            OnlyKeys(j, {"name", "weight", "defaultState", "states", "transitions"}, where);
            AnimatorLayer layer;
            layer.name = j.contains("name") ? Str(j, "name", where, *this) : "Layer " + std::to_string(i);
            where += " '" + layer.name + "'";
            // The weight is stored as written; the animator limits it to 0..1 when it poses.
            layer.weight = Number(j, "weight", 1, where);
            const json& states = Member(j, "states", Null());
            if (!states.is_array() || states.empty()) Fail(where, "needs a list of states");
            // State names belong to their layer, so two layers may each have an Idle. The indices
            // count within the layer too.
            std::unordered_map<std::string, int> stateAt;
            for (std::size_t s = 0; s < states.size(); ++s) {
                const json& sj = states[s];
                std::string at = where + ", states[" + std::to_string(s) + "]";
                if (!sj.is_object()) Fail(at, "must be an object");
                OnlyKeys(sj, {"name", "clip", "loop", "speed"}, at);
                AnimatorState state;
                state.name = Str(sj, "name", at, *this);
                at += " '" + state.name + "'";
                // A state of this name could not be told from the wildcard in a transition's
                // "from".
                if (state.name == "Any") Fail(at, "'Any' stands for every state in transitions");
                if (!stateAt.try_emplace(state.name, static_cast<int>(layer.states.size())).second)
                    Fail(at, "a second state of that name in the layer");
                // The clip is optional; one that is named must exist, and its index is final
                // because all clips have been read.
                if (sj.contains("clip")) {
                    std::string clip = Str(sj, "clip", at, *this);
                    auto found = clipAt_.find(clip);
                    if (found == clipAt_.end()) Fail(at, "no clip '" + clip + "'");
                    state.clip = found->second;
                }
                state.loop = Bool(sj, "loop", true, at);
                state.speed = Number(sj, "speed", 1, at);
                layer.states.push_back(std::move(state));
            }
            // Used only after all the layer's states are in, so a transition may name a state
            // listed anywhere in it.
            auto stateIndex = [&](const std::string& name, const std::string& at) {
                auto found = stateAt.find(name);
                if (found == stateAt.end()) Fail(at, "no state '" + name + "' in this layer");
                return found->second;
            };
            // Without a default the first state is used, which exists because an empty list was
            // refused above.
            layer.defaultState =
                j.contains("defaultState") ? stateIndex(Str(j, "defaultState", where, *this), where) : 0;
            const json& transitions = Member(j, "transitions", EmptyList());
            if (!transitions.is_array()) Fail(where, "\"transitions\" must be a list");
            // File order is kept, and it is also the priority: the animator takes the first
            // transition that holds.
            for (std::size_t t = 0; t < transitions.size(); ++t) {
                const json& tj = transitions[t];
                std::string at = where + ", transitions[" + std::to_string(t) + "]";
                if (!tj.is_object()) Fail(at, "must be an object");
                OnlyKeys(tj, {"from", "to", "conditions", "exitTime", "duration", "offset", "toSelf"}, at);
                AnimatorTransition tr;
                std::string from = Str(tj, "from", at, *this), to = Str(tj, "to", at, *this);
                at += " (" + from + " -> " + to + ")";
                tr.from = from == "Any" ? AnimatorTransition::kAnyState : stateIndex(from, at);
                tr.to = stateIndex(to, at);
                const json& conditions = Member(tj, "conditions", EmptyList());
                if (!conditions.is_array()) Fail(at, "\"conditions\" must be a list");
                for (const json& cj : conditions)
                    tr.conditions.push_back(ReadCondition(cj, at));
                // The key's presence decides, not its value: an exit time of 0 is still an exit
                // time, and without the key the 1 read below goes unused.
                tr.hasExitTime = tj.contains("exitTime");
                tr.exitTime = Number(tj, "exitTime", 1, at);
                tr.duration = Number(tj, "duration", 0, at);
                tr.offset = Number(tj, "offset", 0, at);
                tr.toSelf = Bool(tj, "toSelf", false, at);
                if (tr.exitTime < 0 || tr.duration < 0 || tr.offset < 0)
                    Fail(at, "exitTime, duration and offset cannot be negative");
                if (!tr.hasExitTime && tr.conditions.empty())
                    Fail(at, "needs conditions or an exit time (it would fire every frame)");
                // The animator does not look at exit times on Any transitions, so accepting one
                // here would silently drop it.
                if (tr.from == AnimatorTransition::kAnyState && tr.hasExitTime)
                    Fail(at, "an Any transition has no source state to take an exit time from");
                layer.transitions.push_back(std::move(tr));
            }
            c_.layers.push_back(std::move(layer));
        }
    }

    AnimatorController& c_;
    std::string file_;
    // Names to indices: a file may hold thousands of each.
    std::unordered_map<std::string, int> parameterAt_, boneAt_, clipAt_;
};

// The transparent comparison lets both maps be searched with a string_view without building a
// string.
struct Registry {
    std::map<std::string, AnimatorControllerRef, std::less<>> byName;  // added from memory
    std::map<std::string, AnimatorControllerRef, std::less<>> byFile;  // read from disk, by path
};
Registry& Controllers() {
    // Created on first use, so a call made while other statics are still being set up finds it
    // ready.
    static Registry registry;
    return registry;
}

}  // namespace

// Written as "not after the first key" so that a time that is not a number holds the first key: every
// comparison with it is false, and the search below would run past the last key.
Vec3 AnimationClip::Sample(const std::vector<AnimationKey<Vec3>>& keys, float seconds) {
    if (!(seconds > keys.front().time)) return keys.front().value;
    if (seconds >= keys.back().time) return keys.back().value;
    // The time now lies strictly after the first key and before the last, so the search finds a
    // key that has another before it.
    auto next = std::upper_bound(keys.begin(), keys.end(), seconds,
                                 [](float s, const AnimationKey<Vec3>& k) { return s < k.time; });
    auto prev = next - 1;
    // The weight is the share of the span gone by: with keys at 1 s and 3 s, a time of 1.5 s gives
    // 0.5 / 2 = 0.25.
    return Vec3::LerpUnclamped(prev->value, next->value, (seconds - prev->time) / (next->time - prev->time));
}

// Same limits and search as for positions, including the guard for a time that is not a number;
// between keys it turns along the arc instead of a straight line.
Quat AnimationClip::Sample(const std::vector<AnimationKey<Quat>>& keys, float seconds) {
    if (!(seconds > keys.front().time)) return keys.front().value;
    if (seconds >= keys.back().time) return keys.back().value;
    auto next = std::upper_bound(keys.begin(), keys.end(), seconds,
                                 [](float s, const AnimationKey<Quat>& k) { return s < k.time; });
    auto prev = next - 1;
    return Quat::SlerpUnclamped(prev->value, next->value, (seconds - prev->time) / (next->time - prev->time));
}

AnimatorControllerRef AnimatorController::Parse(std::string_view text, std::string name,
                                                std::string fileName) {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = std::move(name);
    // Copied here because the next line moves the file name into the reader.
    controller->file = fileName;
    // A failure throws past the return, so callers get a complete controller or none.
    ControllerReader(*controller, std::move(fileName)).Read(text);
    return controller;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// A layer out of range and an unknown name both give -1; Play relies on this to check its layer.
int AnimatorController::FindState(int layer, std::string_view stateName) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

AnimatorControllerRef AnimatorControllers::Load(std::string_view name) {
    Registry& registry = Controllers();
    // Controllers added from memory come before the name check and the world, so they can be had
    // with no world and win over a file of the same name.
    if (auto it = registry.byName.find(name); it != registry.byName.end()) return it->second;
    // Same rule as scene names: a controller never reaches outside the animations folder.
    if (!IsValidSceneName(name))
        throw SceneDataError("bad animator controller name '" + std::string(name) + "'");
    World* world = World::CurrentOrNull();
    if (!world) throw SceneDataError("no world to find animator controller '" + std::string(name) + "' in");
    const std::filesystem::path file = world->SceneDirectory() / "animations" / (std::string(name) + ".json");
    // Keyed by path and not by name, so two scene folders can each have a controller of the same
    // name.
    const std::string key = file.string();
    if (auto it = registry.byFile.find(key); it != registry.byFile.end()) return it->second;
    std::string text, problem;
    if (!ReadWholeFile(file, text, &problem))
        throw SceneDataError(key + ": no animator controller '" + std::string(name) +
                             "' (cannot be read: " + problem + ")");
    AnimatorControllerRef controller = AnimatorController::Parse(text, std::string(name), key);
    // Stored only after a successful parse, so a bad file is read again at the next request. A
    // good one is not read again until Clear.
    registry.byFile.emplace(key, controller);
    return controller;
}

void AnimatorControllers::Add(std::string name, std::string_view text) {
    // Parsing comes first: if the text is bad, an earlier controller of that name stays
    // registered. If it is good, it replaces that one for later loads, while animators already
    // holding the old one keep it.
    AnimatorControllerRef controller = AnimatorController::Parse(text, name, name + ".json");
    Controllers().byName[std::move(name)] = std::move(controller);
}

// Only the registry lets go; controllers still held by animators live on through shared ownership.
void AnimatorControllers::Clear() {
    Controllers().byName.clear();
    Controllers().byFile.clear();
}

FieldType FieldTraits<AnimatorControllerRef>::Make() {
    FieldType t = detail::Scalar<AnimatorControllerRef>(FieldKind::Named, "animator controller");
    // No controller is written as an empty name, which fromName below turns back into none.
    t.toName = [](const void* v) {
        const auto& controller = *static_cast<const AnimatorControllerRef*>(v);
        return controller ? controller->name : std::string();
    };
    t.fromName = [](void* v, std::string_view name, std::string& error) {
        auto& controller = *static_cast<AnimatorControllerRef*>(v);
        if (name.empty()) {
            controller = nullptr;
            return true;
        }
        // Loading reports trouble by throwing, while a field conversion returns false with a
        // message. The assignment happens only after Load returns, so a failure leaves the field's
        // previous controller in place.
        try {
            controller = AnimatorControllers::Load(name);
            return true;
        } catch (const SceneDataError& e) {
            error = e.what();
            return false;
        }
    };
    return t;
}
const FieldType FieldTraits<AnimatorControllerRef>::type = FieldTraits<AnimatorControllerRef>::Make();

}  // namespace platform
