#pragma once

#include "platform/scene/Component.h"

namespace platform {

// The ears, on the player's camera: the sound follows its position and orientation every frame.
// Also holds the global pause: while it is on, every source holds except those that ignore it.
class AudioListener final : public Component {
  public:
    static void SetPause(bool paused);
    static bool Paused();

    void Reflect(Reflector& r) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~AudioListener() override;
};

}  // namespace platform
