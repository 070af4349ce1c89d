#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/World.h"

namespace platform {

class AudioBackend;
class AudioListener;
class AudioSource;

// Process-wide choice of sound output, made once at start-up (the app picks OpenAL unless it runs
// headless; tests stay on the silent backend).
class Audio {
  public:
    enum class Backend { Null, OpenAL };
    // Takes effect for audio systems made afterwards.
    static void UseBackend(Backend backend);
    static Backend ChosenBackend();
};

// A world's sound: made by the first source or listener that goes live. Every frame (step 6) it moves
// the listener to its camera, pushes each playing source's pose, volume, pitch and pause, advances
// time and drops voices that ended.
class AudioSystem final : public WorldSystem {
  public:
    explicit AudioSystem(World& world);
    AudioSystem(const AudioSystem&) = delete;
    ~AudioSystem() override;

    void EndFrame() override;

    // What actually plays: OpenAL falls back to Null when there is no sound device.
    Audio::Backend ActiveBackend() const { return active_; }
    // The first enabled listener, or none (the listener then sits at the origin).
    AudioListener* Listener() const;
    Vec3 ListenerPosition() const;

  private:
    friend class AudioSource;
    friend class AudioListener;
    AudioBackend& Backend() { return *backend_; }
    void Track(AudioSource& source);
    void Forget(AudioSource& source);
    void Add(AudioListener& listener);
    void Remove(AudioListener& listener);

    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    Audio::Backend active_ = Audio::Backend::Null;
    std::vector<AudioSource*> sources_;  // those with voices
    std::vector<AudioListener*> listeners_;
};

}  // namespace platform
