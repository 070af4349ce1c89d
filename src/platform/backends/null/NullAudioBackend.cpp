/*
 * Keeps time for voices without making a sound. Start hands out an id with a clock, Apply changes
 * how it runs, and Advance moves the clocks and erases finished ones, which is what turns
 * IsSounding false.
 */
#include "platform/backends/null/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace platform {

AudioVoice NullAudioBackend::Start(const AudioClipRef& clip, const VoiceSettings& settings) {
    const AudioVoice id = next_++;
    Voice& v = voices_[id];
    // A missing clip gets length 0, so the next unpaused Advance drops its voice even when it is
    // set to loop.
    v.length = clip ? clip->length : 0;
    Apply(id, settings);
    return id;
}

void NullAudioBackend::Apply(AudioVoice voice, const VoiceSettings& settings) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.pitch = settings.pitch;
    it->second.loop = settings.loop;
    it->second.paused = settings.paused;
}

float NullAudioBackend::Offset(AudioVoice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0 : it->second.position;
}

void NullAudioBackend::Seek(AudioVoice voice, float seconds) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.position = std::clamp(seconds, 0.f, it->second.length);
}

void NullAudioBackend::Advance(float realDeltaTime) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.paused) v.position += realDeltaTime * std::max(v.pitch, 0.f);
        // The overshoot is kept, so loops don't drift: 4.5 s in a 2 s clip becomes 0.5 s.
        if (v.position >= v.length && v.loop && v.length > 0) v.position = std::fmod(v.position, v.length);
        if (!v.paused && v.position >= v.length && !(v.loop && v.length > 0))
            it = voices_.erase(it);
        else
            ++it;
    }
}

std::unique_ptr<AudioBackend> MakeNullAudioBackend() {
    return std::make_unique<NullAudioBackend>();
}

}  // namespace platform
