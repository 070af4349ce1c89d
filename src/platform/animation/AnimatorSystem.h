#pragma once

#include <vector>

#include "platform/scene/Object.h"
#include "platform/scene/World.h"

namespace platform {

class Animator;

// Advances the world's enabled animators once a frame, after the updates, by the frame's game time
// (so a time scale of 0 holds every pose). Made by the first animator that comes alive.
class AnimatorSystem final : public WorldSystem {
  public:
    explicit AnimatorSystem(World&) {}

    void AfterUpdate(float deltaTime) override;
    void OnSceneUnloading() override;

    // Called by animators as they are enabled and disabled.
    void Add(Animator& animator);
    void Remove(Animator& animator);
    std::size_t Count() const { return animators_.size(); }

  private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace platform
