#pragma once

#include "platform/scene/Component.h"

namespace platform {

// The ears, on the player's camera: the sound follows its position and orientation every frame.
// Also holds the two global pauses: the one the game's timed sequences set (the day change's black
// screen) and the one the pause menu sets. A source holds while either is on, unless it ignores the
// listener pause; lifting one leaves the other as it was, so resuming from the menu during a day change
// does not bring the house's sounds back under the black screen.
class AudioListener final : public Component {
  public:
    // The sequences' pause (the "global audio pause" of the run's sequences).
    static void SetPause(bool paused);
    static bool Paused();
    // The pause menu's.
    static void SetMenuPause(bool paused);
    static bool MenuPaused();
    // Whether a source that does not ignore the listener pause holds now: either pause is on.
    static bool AnyPaused() { return Paused() || MenuPaused(); }
    // Both off (entering the main menu).
    static void LiftAllPauses() {
        SetPause(false);
        SetMenuPause(false);
    }

    void Reflect(Reflector& r) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~AudioListener() override;
};

}  // namespace platform
