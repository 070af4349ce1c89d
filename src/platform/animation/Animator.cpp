/*
 * Plays a controller's layered state machines on the bones below an object. Evaluate drives it:
 * Ready takes up the controller and finds the bones, each layer's clock moves and its transitions
 * are checked, then the layers' poses are stacked on the rest pose and written to the transforms.
 * Game code sets `controller`, while the playing state belongs to `bound_`; Sync brings the two
 * together and starts over when they differ, so it must run before layers_ or values_ are written.
 * The const queries cannot sync and answer with defaults until then.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimatorSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace platform {

namespace {

// Depth first: a child's whole subtree is searched before its next sibling, so of two bones with
// the same name the first in that order wins. The root itself is not a candidate.
Transform* FindByName(const Transform& root, std::string_view name) {
    for (Transform* child : root.Children()) {
        if (child->gameObject().Name() == name) return child;
        if (Transform* found = FindByName(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// --- parameters

int Animator::Parameter(std::string_view name, AnimatorParameterType type, const char* caller) const {
    // The lookup uses `controller`, not `bound_`, so the index fits values_ only after Sync or
    // once the two are known to be equal.
    if (!controller) {
        Warn(std::string(caller) + ": the animator has no controller");
        return -1;
    }
    const int index = controller->FindParameter(name);
    if (index < 0) {
        Warn(std::string(caller) + ": controller '" + controller->name + "' has no parameter '" +
             std::string(name) + "'");
        return -1;
    }
    if (controller->parameters[static_cast<std::size_t>(index)].type != type) {
        // There are two types, so the actual one is whichever the caller did not ask for.
        Warn(std::string(caller) + ": parameter '" + std::string(name) + "' is a " +
             (type == AnimatorParameterType::Float ? "trigger" : "float"));
        return -1;
    }
    return index;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int index = Parameter(name, AnimatorParameterType::Float, "SetFloat");
    if (index < 0) return;
    // Sync may rebuild values_ for a new controller, so it has to come before the write: the index
    // could be out of range in the old list, and the reset would wipe the value.
    Sync();
    values_[static_cast<std::size_t>(index)] = value;
}

float Animator::GetFloat(std::string_view name) const {
    const int index = Parameter(name, AnimatorParameterType::Float, "GetFloat");
    if (index < 0) return 0;
    // values_ still belongs to the former controller here; the default is what the next Sync will
    // store.
    if (bound_ != controller) return controller->parameters[static_cast<std::size_t>(index)].defaultValue;
    return values_[static_cast<std::size_t>(index)];
}

// The trigger stays set until a transition that names it is taken, or until it is reset. Setting
// it twice before that counts once.
void Animator::SetTrigger(std::string_view name) {
    const int index = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger");
    if (index < 0) return;
    Sync();
    values_[static_cast<std::size_t>(index)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    const int index = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (index < 0) return;
    Sync();
    values_[static_cast<std::size_t>(index)] = 0;
}

bool Animator::GetTrigger(std::string_view name) const {
    const int index = Parameter(name, AnimatorParameterType::Trigger, "GetTrigger");
    return index >= 0 && bound_ == controller && values_[static_cast<std::size_t>(index)] != 0;
}

void Animator::Warn(const std::string& message) const {
    // Once per message: a wrong name in a per-frame call would otherwise fill the log.
    if (std::find(warned_.begin(), warned_.end(), message) != warned_.end()) return;
    warned_.push_back(message);
    Log::Warning("Animator on '" + gameObject().Path() + "': " + message);
}

// --- state

void Animator::Sync() {
    // Controllers are compared by identity, so one parsed again under the same name counts as new.
    if (bound_ == controller) return;
    bound_ = controller;
    bonesBound_ = false;
    Reset();
}

// Leaves one entry per layer and per parameter of `bound_`, which the indexing elsewhere relies
// on. Without a controller both lists end up empty.
void Animator::Reset() {
    layers_.clear();
    values_.clear();
    if (!bound_) return;
    for (const AnimatorLayer& layer : bound_->layers) {
        LayerState state;
        state.state = layer.defaultState;
        layers_.push_back(std::move(state));
    }
    for (const AnimatorParameter& p : bound_->parameters)
        values_.push_back(p.type == AnimatorParameterType::Float ? p.defaultValue : 0);
}

// The rest pose is whatever the bones hold at this moment, which is why Rebind puts the old one
// back before calling this.
void Animator::Bind() {
    bonesBound_ = true;
    bones_.assign(bound_->bones.size(), Ref<Transform>());
    restPose_.assign(bound_->bones.size(), BonePose());
    for (std::size_t i = 0; i < bound_->bones.size(); ++i) {
        const std::string& name = bound_->bones[i];
        // A name with a slash is looked up as a path from this object; a plain name may sit at any
        // depth.
        Transform* bone =
            name.find('/') != std::string::npos ? transform().Find(name) : FindByName(transform(), name);
        if (!bone) {
            Warn("no bone '" + name + "' below the object");
            // The slot stays empty, so indices still match the controller's bones; clips may write
            // to its pose, and Apply skips it.
            continue;
        }
        bones_[i] = bone;
        restPose_[i] = {bone->LocalPosition(), bone->LocalRotation(), true, true};
    }
}

// Bones are bound at the first evaluation or bone query; setting parameters or calling Play before
// that only syncs.
bool Animator::Ready() {
    Sync();
    if (!bound_) return false;
    if (!bonesBound_) Bind();
    return true;
}

void Animator::Rebind() {
    // This must come before `bound_` changes and Bind runs, since bones_ and restPose_ still
    // describe the old controller. Otherwise Bind would take an animated pose for the rest pose.
    if (bound_ && bonesBound_) Apply(restPose_);
    bound_ = controller;
    Reset();
    bonesBound_ = false;
    if (bound_) Bind();
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!controller) {
        Warn("Play: the animator has no controller");
        return;
    }
    Sync();
    // FindState also answers -1 for a layer out of range, so the index into layers_ below is
    // valid.
    const int state = bound_->FindState(layer, stateName);
    if (state < 0) {
        Warn("Play: no state '" + std::string(stateName) + "' in layer " + std::to_string(layer));
        return;
    }
    LayerState& l = layers_[static_cast<std::size_t>(layer)];
    // A fresh LayerState drops any running blend along with its frozen pose. Parameters and set
    // triggers are kept, and the bones move only at the next evaluation.
    l = LayerState();
    l.state = state;
    l.time = std::max(normalizedTime, 0.f);
}

const AnimatorState* Animator::StateOf(int layer, int state) const {
    if (!bound_ || layer < 0 || layer >= static_cast<int>(bound_->layers.size())) return nullptr;
    const auto& states = bound_->layers[static_cast<std::size_t>(layer)].states;
    if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
    return &states[static_cast<std::size_t>(state)];
}

float Animator::StateLength(int layer, int state) const {
    const AnimatorState* s = StateOf(layer, state);
    // A state without motion takes a second per pass, so exit times still mean something.
    if (!s || s->clip < 0) return 1;
    return bound_->clips[static_cast<std::size_t>(s->clip)].length;
}

// Time is counted in passes of the clip, not in seconds: half a second at speed 1.5 in a 2 s clip
// adds 0.5 * 1.5 / 2 = 0.375. A negative state speed counts as 0, so states do not run backwards.
float Animator::Advance(int layer, int state, float time, float seconds) const {
    const AnimatorState* s = StateOf(layer, state);
    return time + seconds * (s ? std::max(s->speed, 0.f) : 1) / StateLength(layer, state);
}

// --- transitions

bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    // All conditions must hold. An empty list holds too, which lets a transition fire on its exit
    // time alone.
    for (const AnimatorCondition& c : transition.conditions) {
        const float v = values_[static_cast<std::size_t>(c.parameter)];
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::Greater:
                holds = v > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = v < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = v == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = v != c.threshold;
                break;
            case AnimatorConditionMode::Trigger:
                holds = v != 0;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Clears only the triggers named by the transition being taken; others stay set for a later one.
void Animator::Consume(const AnimatorTransition& transition) {
    for (const AnimatorCondition& c : transition.conditions)
        if (c.mode == AnimatorConditionMode::Trigger) values_[static_cast<std::size_t>(c.parameter)] = 0;
}

// Takes at most one transition per call, the first in list order that holds. `previousTime` must
// be the time of l.state before this step, or the looping exit test would compare two different
// states.
void Animator::CheckTransitions(int layer, float previousTime) {
    const AnimatorLayer& data = bound_->layers[static_cast<std::size_t>(layer)];
    LayerState& l = layers_[static_cast<std::size_t>(layer)];
    // Any-state transitions come first and may cut into a blend (an attack must not wait for one).
    const int current = l.next >= 0 ? l.next : l.state;
    for (const AnimatorTransition& t : data.transitions) {
        // Without the test against `current`, a float condition that stays true would restart its
        // own target at every evaluation. During a blend the target counts as current, not the
        // state being left.
        if (t.from != AnimatorTransition::kAnyState || (t.to == current && !t.toSelf)) continue;
        if (!ConditionsHold(t)) continue;
        StartTransition(layer, t);
        return;
    }
    if (l.next >= 0) return;  // otherwise a blend runs to its end
    const AnimatorState* state = StateOf(layer, l.state);
    for (const AnimatorTransition& t : data.transitions) {
        if (t.from != l.state) continue;
        if (t.hasExitTime) {
            // Outside a loop the time keeps growing, so the exit stays open for conditions that
            // come true later. In a loop only the step that crosses it counts: with exit time
            // 0.75, going from 1.7 to 1.8 gives floor(1.05) = 1 against floor(0.95) = 0 and
            // passes, while going from 1.8 to 1.9 gives 1 against 1 and does not.
            bool reached = l.time >= t.exitTime;
            // In a loop an exit time below 1 comes round once per pass.
            if (state && state->loop && t.exitTime < 1)
                reached = std::floor(l.time - t.exitTime) > std::floor(previousTime - t.exitTime);
            if (!reached) continue;
        }
        if (!ConditionsHold(t)) continue;
        StartTransition(layer, t);
        return;
    }
}

void Animator::StartTransition(int layer, const AnimatorTransition& transition) {
    Consume(transition);
    LayerState& l = layers_[static_cast<std::size_t>(layer)];
    // An instant change drops any blend. It also means that a layer with a `next` state has a
    // duration above 0, which TransitionProgress divides by.
    if (transition.duration <= 0) {
        l = LayerState();
        l.state = transition.to;
        l.time = transition.offset;
        return;
    }
    if (l.next >= 0) {
        // Cut into a blend: carry on from the pose it had reached.
        Pose below = restPose_;
        // The layers below have already moved in this step, so their pose is built again to give
        // this layer its proper base.
        for (int i = 0; i < layer; ++i)
            LayerPose(i, below);
        // Built in a local because LayerPose may still be reading l.frozen from an earlier
        // interruption.
        Pose frozen = below;
        LayerPose(layer, frozen);
        l.frozen = std::move(frozen);
        l.fromFrozen = true;
        // The interrupted target becomes the state being left, so queries name it, although the
        // blend's pose comes from `frozen`.
        l.state = l.next;
        l.time = l.nextTime;
    }
    l.next = transition.to;
    l.nextTime = transition.offset;
    l.blendElapsed = 0;
    l.blendDuration = transition.duration;
}

void Animator::Evaluate(float deltaTime) {
    if (!Ready()) return;
    // A negative speed or time step holds everything still. Transitions are checked even when the
    // step is 0.
    const float step = std::max(deltaTime * speed, 0.f);
    for (int i = 0; i < static_cast<int>(layers_.size()); ++i) {
        LayerState& l = layers_[static_cast<std::size_t>(i)];
        float previous = l.time;
        l.time = Advance(i, l.state, l.time, step);
        if (l.next >= 0) {
            const float nextPrevious = l.nextTime;
            l.nextTime = Advance(i, l.next, l.nextTime, step);
            l.blendElapsed += step;
            // The target has already advanced by the whole step, so no time is lost when the blend
            // ends partway through: 0.2 s elapsed of 0.25 s plus a 0.1 s step ends it, with the
            // target 0.1 s further on.
            if (l.blendElapsed >= l.blendDuration) {
                const int next = l.next;
                const float nextTime = l.nextTime;
                l = LayerState();
                l.state = next;
                l.time = nextTime;
                // l.state is now the former target, so the exit test needs that state's earlier
                // time.
                previous = nextPrevious;
            }
        }
        CheckTransitions(i, previous);
    }
    // Starting from the rest pose rather than the bones' present transforms keeps one frame's
    // result from feeding into the next.
    Pose pose = restPose_;
    for (int i = 0; i < static_cast<int>(layers_.size()); ++i)
        LayerPose(i, pose);
    Apply(pose);
}

// --- poses

void Animator::SampleState(int layer, int state, float normalizedTime, Pose& pose) const {
    const AnimatorState* s = StateOf(layer, state);
    if (!s || s->clip < 0) return;
    const AnimationClip& clip = bound_->clips[static_cast<std::size_t>(s->clip)];
    float seconds = normalizedTime * clip.length;
    // A loop wraps: in a 2 s clip 2.25 passes are 4.5 s, sampled at 0.5 s. Otherwise the time is
    // held at the clip's end.
    if (s->loop) {
        seconds = std::fmod(seconds, clip.length);
        if (seconds < 0) seconds += clip.length;
    } else {
        seconds = std::clamp(seconds, 0.f, clip.length);
    }
    for (const AnimationTrack& track : clip.tracks) {
        BonePose& bone = pose[static_cast<std::size_t>(track.bone)];
        // Sample reads the first key, so an empty list must not reach it.
        if (!track.positions.empty()) {
            bone.position = AnimationClip::Sample(track.positions, seconds);
            bone.hasPosition = true;
        }
        if (!track.rotations.empty()) {
            bone.rotation = AnimationClip::Sample(track.rotations, seconds);
            bone.hasRotation = true;
        }
    }
}

// Changes `from` in place: weight 0 keeps it and 1 gives `to`. A part that only one side has is
// taken whole, whatever the weight. Both poses need the same number of bones.
void Animator::Blend(Pose& from, const Pose& to, float weight) {
    for (std::size_t i = 0; i < from.size(); ++i) {
        BonePose& a = from[i];
        const BonePose& b = to[i];
        if (b.hasPosition) {
            a.position = a.hasPosition ? Vec3::LerpUnclamped(a.position, b.position, weight) : b.position;
            a.hasPosition = true;
        }
        if (b.hasRotation) {
            a.rotation = a.hasRotation ? Quat::SlerpUnclamped(a.rotation, b.rotation, weight) : b.rotation;
            a.hasRotation = true;
        }
    }
}

void Animator::LayerPose(int layer, Pose& pose) const {
    // Each layer starts from the pose below it (the rest pose for the first), so bones a clip leaves
    // alone keep that and blends between states stay whole.
    const LayerState& l = layers_[static_cast<std::size_t>(layer)];
    Pose own;
    if (l.fromFrozen && l.next >= 0) {
        own = l.frozen;
    } else {
        own = pose;
        SampleState(layer, l.state, l.time, own);
    }
    if (l.next >= 0) {
        // The target also starts from the pose below, so a bone that only the old state moves
        // eases back to that pose instead of staying put.
        Pose target = pose;
        SampleState(layer, l.next, l.nextTime, target);
        Blend(own, target, l.blendDuration > 0 ? std::clamp(l.blendElapsed / l.blendDuration, 0.f, 1.f) : 1);
    }
    // The first layer's own weight is ignored: there is nothing below it but the rest pose.
    const float weight =
        layer == 0 ? 1 : std::clamp(bound_->layers[static_cast<std::size_t>(layer)].weight, 0.f, 1.f);
    if (weight >= 1)
        pose = std::move(own);
    else
        Blend(pose, own, weight);
}

void Animator::Apply(const Pose& pose) {
    for (std::size_t i = 0; i < bones_.size() && i < pose.size(); ++i) {
        Transform* bone = bones_[i].Get();
        if (!bone) continue;
        const BonePose& p = pose[i];
        // Only real changes: a still pose should not wake what watches transforms (physics).
        if (p.hasPosition && p.position != bone->LocalPosition()) bone->SetLocalPosition(p.position);
        // A quaternion and its negative are the same rotation, hence the absolute value: a dot
        // product near -1 also means no change.
        if (p.hasRotation && std::abs(Quat::Dot(p.rotation, bone->LocalRotation())) < 1 - 1e-7f)
            bone->SetLocalRotation(p.rotation);
    }
}

// --- queries

int Animator::LayerCount() const {
    return controller ? static_cast<int>(controller->layers.size()) : 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!controller || layer < 0 || layer >= LayerCount()) return info;
    const std::size_t index = static_cast<std::size_t>(layer);
    // Before a sync the layer is reported in its default state at time 0, where the next Sync will
    // put it.
    int state = controller->layers[index].defaultState;
    if (bound_ == controller) {
        state = layers_[index].state;
        info.normalizedTime = layers_[index].time;
    }
    const AnimatorState& s = controller->layers[index].states[static_cast<std::size_t>(state)];
    info.name = s.name;
    info.loop = s.loop;
    info.length = s.clip < 0 ? 1 : controller->clips[static_cast<std::size_t>(s.clip)].length;
    return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!IsInTransition(layer)) return info;
    // IsInTransition has checked the controller, the layer's range and `next`, so the indices
    // below need no checks of their own.
    const LayerState& l = layers_[static_cast<std::size_t>(layer)];
    const AnimatorState& s =
        controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l.next)];
    info.name = s.name;
    info.loop = s.loop;
    info.normalizedTime = l.nextTime;
    info.length = s.clip < 0 ? 1 : controller->clips[static_cast<std::size_t>(s.clip)].length;
    return info;
}

std::string Animator::CurrentStateName(int layer) const {
    return GetCurrentAnimatorStateInfo(layer).name;
}

float Animator::NormalizedTime(int layer) const {
    return GetCurrentAnimatorStateInfo(layer).normalizedTime;
}

bool Animator::IsInTransition(int layer) const {
    return controller && bound_ == controller && layer >= 0 && layer < LayerCount() &&
           layers_[static_cast<std::size_t>(layer)].next >= 0;
}

float Animator::TransitionProgress(int layer) const {
    if (!IsInTransition(layer)) return 0;
    const LayerState& l = layers_[static_cast<std::size_t>(layer)];
    return std::clamp(l.blendElapsed / l.blendDuration, 0.f, 1.f);
}

// The name must be spelled as in the controller, path included. This may bind the bones, so it is
// not const.
Transform* Animator::Bone(std::string_view name) {
    if (!Ready()) return nullptr;
    auto it = std::find(bound_->bones.begin(), bound_->bones.end(), name);
    return it == bound_->bones.end() ? nullptr
                                     : bones_[static_cast<std::size_t>(it - bound_->bones.begin())].Get();
}

// --- component

void Animator::Reflect(Reflector& r) {
    r.field("controller", controller);
    r.field("speed", speed);
    r.field("keepStateOnDisable", keepStateOnDisable);
    r.property<std::string>(
        "state", [this] { return CurrentStateName(0); }, [this](const std::string& s) { Play(s, 0, 0); });
    // Setting the time goes through Play, so it ends a running blend and stays in the state being
    // left.
    r.property<float>(
        "normalizedTime", [this] { return NormalizedTime(0); },
        [this](float t) { Play(CurrentStateName(0), 0, t); });
    r.operation("Rebind", &Animator::Rebind);
    r.operation("SetTrigger", &Animator::SetTriggerNamed);
}

void Animator::SetTriggerNamed(const std::string& name) {
    SetTrigger(name);
}

// The start over waits until the object comes back; while it is disabled the bones keep their last
// pose. A first enable has lost nothing and skips it.
void Animator::OnEnable() {
    if (lostState_) {
        lostState_ = false;
        Rebind();
    }
    gameObject().world().System<AnimatorSystem>().Add(*this);
}

void Animator::OnDisable() {
    if (AnimatorSystem* system = gameObject().world().FindSystem<AnimatorSystem>()) system->Remove(*this);
    if (!keepStateOnDisable) lostState_ = true;
}

DESVELO_COMPONENT(Animator);

}  // namespace platform
