#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {

class Transform;

// What a layer is playing, as the game asks for it.
struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // keeps counting past 1 while a looping state repeats
    float length = 0;          // seconds of one pass at speed 1
    bool loop = false;
    bool IsName(std::string_view stateName) const { return name == stateName; }
};

// Plays a controller on the bones below its object. The animator system advances every enabled one
// after the frame's updates, by game time times `speed`; Evaluate does the same by hand.
class Animator final : public Component {
  public:
    AnimatorControllerRef controller;
    float speed = 1;
    // Off: disabling loses the state and parameters; coming back starts over from the default state.
    bool keepStateOnDisable = false;

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;  // set and not yet consumed

    // Back to every layer's default state at its start, parameters to their defaults, triggers
    // cleared, bones found again and put back to their rest pose.
    void Rebind();
    // Jumps to a state now, with no blend.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
    // Advances by `deltaTime` seconds (times `speed`), takes the transitions that hold, and poses
    // the bones. Evaluate(0) poses them now without moving on.
    void Evaluate(float deltaTime);

    int LayerCount() const;
    std::string CurrentStateName(int layer = 0) const;
    float NormalizedTime(int layer = 0) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;  // empty name when not blending
    bool IsInTransition(int layer = 0) const;
    float TransitionProgress(int layer = 0) const;  // 0..1 of the blend, 0 when not blending
    // A bone the controller animates, as found below the object (nullptr when missing).
    Transform* Bone(std::string_view name);

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct BonePose {
        Vec3 position;
        Quat rotation;
        bool hasPosition = false;
        bool hasRotation = false;
    };
    using Pose = std::vector<BonePose>;
    struct LayerState {
        int state = 0;
        float time = 0;      // normalised, unwrapped
        int next = -1;       // blending towards this state
        float nextTime = 0;  // its normalised time
        float blendElapsed = 0;
        float blendDuration = 0;
        bool fromFrozen = false;  // the blend starts from an interrupted blend's pose
        Pose frozen;
    };

    void Sync();  // takes up a new controller: default states, default parameters
    bool Ready();
    void Reset();
    void Bind();
    const AnimatorState* StateOf(int layer, int state) const;
    float StateLength(int layer, int state) const;
    float Advance(int layer, int state, float time, float seconds) const;
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void Consume(const AnimatorTransition& transition);
    void CheckTransitions(int layer, float previousTime);
    void StartTransition(int layer, const AnimatorTransition& transition);
    void SampleState(int layer, int state, float normalizedTime, Pose& pose) const;
    void LayerPose(int layer, Pose& pose) const;
    static void Blend(Pose& from, const Pose& to, float weight);
    void Apply(const Pose& pose);
    int Parameter(std::string_view name, AnimatorParameterType type, const char* caller) const;
    void Warn(const std::string& message) const;
    void SetTriggerNamed(const std::string& name);

    AnimatorControllerRef bound_;  // the controller the state below belongs to
    std::vector<LayerState> layers_;
    std::vector<float> values_;  // per parameter: the float, or 1 for a set trigger
    std::vector<Ref<Transform>> bones_;
    std::vector<BonePose> restPose_;
    bool bonesBound_ = false;
    bool lostState_ = false;  // disabled without keeping state
    mutable std::vector<std::string> warned_;
};

}  // namespace platform
