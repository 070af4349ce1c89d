#pragma once

#include <unordered_map>

#include "platform/audio/AudioBackend.h"

namespace platform {

// No device: each voice is a clock that runs at its pitch in real time and stops at the clip's end.
class NullAudioBackend final : public AudioBackend {
  public:
    AudioVoice Start(const AudioClipRef& clip, const VoiceSettings& settings) override;
    void Apply(AudioVoice voice, const VoiceSettings& settings) override;
    void Stop(AudioVoice voice) override { voices_.erase(voice); }
    bool IsSounding(AudioVoice voice) const override { return voices_.count(voice) != 0; }
    float Offset(AudioVoice voice) const override;
    void Seek(AudioVoice voice, float seconds) override;
    void SetListener(Vec3, Vec3, Vec3) override {}
    void Advance(float realDeltaTime) override;

  private:
    struct Voice {
        float length = 0;
        float position = 0;
        float pitch = 1;
        bool loop = false;
        bool paused = false;
    };
    std::unordered_map<AudioVoice, Voice> voices_;
    AudioVoice next_ = 1;
};

}  // namespace platform
