#pragma once

// The sound output behind AudioSystem. Engine-internal: game code never sees it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

namespace platform {

using AudioVoice = std::uint32_t;  // one playing clip; 0 = none

// Everything a voice needs, pushed again every frame (sources move, fade and pause).
struct VoiceSettings {
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    bool paused = false;
    bool spatial = false;  // positioned in the world, with linear roll-off
    Vec3 position;         // world space, the engine's left-handed frame
    float minDistance = 1;
    float maxDistance = 500;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Starts (or, when `settings.paused`, holds) a clip from its start. Never fails: a clip that cannot
    // sound still keeps time.
    virtual AudioVoice Start(const AudioClipRef& clip, const VoiceSettings& settings) = 0;
    virtual void Apply(AudioVoice voice, const VoiceSettings& settings) = 0;
    // Ends a voice and lets its resources go; unknown voices are ignored.
    virtual void Stop(AudioVoice voice) = 0;
    // Playing or held; false once a non-looping voice reached its end.
    virtual bool IsSounding(AudioVoice voice) const = 0;
    virtual float Offset(AudioVoice voice) const = 0;  // seconds into the clip
    virtual void Seek(AudioVoice voice, float seconds) = 0;
    // The listener's pose in the engine's frame (+Z forward).
    virtual void SetListener(Vec3 position, Vec3 forward, Vec3 up) = 0;
    // Once per frame, after the settings: real time that passed.
    virtual void Advance(float realDeltaTime) = 0;
};

std::unique_ptr<AudioBackend> MakeNullAudioBackend();
// Nothing (and why, in `error`) when there is no sound device.
std::unique_ptr<AudioBackend> MakeOpenAlAudioBackend(std::string& error);

}  // namespace platform
