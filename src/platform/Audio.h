#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Reflection.h"

namespace platform {

// A sound asset, known by name in scene data.
struct AudioClip {
    std::string name;
    float length = 0;  // seconds
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioClips {
  public:
    static void Register(AudioClip clip);
    static AudioClipRef Find(std::string_view name);
    static void Clear();
};

template <>
struct FieldTraits<AudioClipRef> {
    static FieldType Make();
    static const FieldType type;
};

// The global pause: every source stops advancing except those that ignore it.
class AudioListener {
  public:
    static void SetPause(bool paused);
    static bool Paused();
};

// Plays clips. Without a sound device it still keeps time, so "is playing" lasts a clip's length and
// game logic that waits on a sound behaves the same.
class AudioSource final : public Component {
  public:
    AudioClipRef clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    bool mute = false;
    bool playOnAwake = true;
    float spatialBlend = 0;  // 0 = 2D, 1 = 3D
    float minDistance = 1;
    float maxDistance = 500;
    bool ignoreListenerPause = false;

    void Play();
    void Stop();
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
    bool IsPlaying() const;

    void Reflect(Reflector& r) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;

  private:
    bool playing_ = false;
    float position_ = 0;
    std::vector<float> oneShotsLeft_;
};

}  // namespace platform
