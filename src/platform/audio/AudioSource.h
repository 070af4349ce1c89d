#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/audio/AudioClips.h"
#include "platform/scene/Component.h"

namespace platform {

class AudioBackend;
class AudioSystem;
struct VoiceSettings;

// Linear roll-off between the near and far distances: full volume up to `minDistance`, silent from
// `maxDistance` on.
float LinearRolloff(float distance, float minDistance, float maxDistance);

// Plays clips from its object's position. Without a sound device it still keeps time, so "is
// playing" lasts a clip's length over its pitch and game logic that waits on a sound behaves the same.
class AudioSource final : public Component {
  public:
    AudioClipRef clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    bool mute = false;
    bool playOnAwake = true;
    float spatialBlend = 0;  // 0 = 2D, 1 = 3D; from 0.5 on it is placed in the world
    float minDistance = 1;
    float maxDistance = 500;
    bool ignoreListenerPause = false;

    // Starts `clip` from the beginning (or from the time set while stopped).
    void Play();
    void Stop();  // the clip and its one-shots
    void Pause();
    void UnPause();
    // Plays a clip over whatever this source plays, at `volume * volumeScale`; Stop ends it too.
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
    // The clip or a one-shot is sounding; held by the listener pause still counts, Pause does not.
    bool IsPlaying() const;
    // The volume scale of each one-shot still sounding, oldest first.
    std::vector<float> OneShotVolumes() const;
    bool IsPaused() const { return paused_; }
    // Seconds into the clip.
    float Time() const;
    void SetTime(float seconds);
    // How loud the listener hears it now: volume, mute and, for 3D, the roll-off by distance.
    float AudibleVolume() const;

    void Reflect(Reflector& r) override;
    void Awake() override;
    void OnDisable() override;
    ~AudioSource() override;

  private:
    friend class AudioSystem;
    AudioSystem& System();
    VoiceSettings Settings(float volumeScale) const;
    void Sync(AudioBackend& backend);  // pushes settings to every voice
    bool Reap(AudioBackend& backend);  // drops ended voices; false once nothing sounds
    void PlayNamedOneShot(const std::string& name);

    AudioSystem* system_ = nullptr;                          // set while the system tracks this source
    std::uint32_t voice_ = 0;                                // the clip's voice, 0 = none
    std::vector<std::pair<std::uint32_t, float>> oneShots_;  // voice, volume scale
    bool paused_ = false;
    float startTime_ = 0;
};

}  // namespace platform
