/*
 * Turns the component's fields into voice settings and starts, steers and ends voices on the audio
 * system's backend. Starting a sound makes the system track the source; from then on it calls Sync
 * and Reap each frame, and once Reap finds no voice left it clears system_. A null system_
 * therefore means there is no voice to steer, and the methods that stop, pause or report do
 * without the backend. A start time set in that state waits in startTime_ for the next Play.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

float LinearRolloff(float distance, float minDistance, float maxDistance) {
    // An empty or reversed range would divide by zero below, so the roll-off becomes a step at
    // minDistance.
    if (maxDistance <= minDistance) return distance <= minDistance ? 1.f : 0.f;
    const float d = std::clamp(distance, minDistance, maxDistance);
    // With a range of 1 to 5, a distance of 2 gives 1 - 1/4 = 0.75.
    return 1 - (d - minDistance) / (maxDistance - minDistance);
}

// Fetching the system this way also tracks the source, so it is called where a voice is about to
// start.
AudioSystem& AudioSource::System() {
    AudioSystem& system = gameObject().world().System<AudioSystem>();
    system.Track(*this);
    return system;
}

VoiceSettings AudioSource::Settings(float volumeScale) const {
    VoiceSettings s;
    s.gain = mute ? 0 : volume * volumeScale;
    s.pitch = pitch;
    // The source's own pause holds whatever ignoreListenerPause says; that flag lifts just the two
    // global ones.
    s.paused = paused_ || (AudioListener::AnyPaused() && !ignoreListenerPause);
    s.spatial = spatialBlend >= 0.5f;
    s.position = transform().Position();
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    return s;
}

void AudioSource::Sync(AudioBackend& backend) {
    if (voice_) {
        VoiceSettings s = Settings(1);
        s.loop = loop;
        backend.Apply(voice_, s);
    }
    for (auto [voice, scale] : oneShots_)
        backend.Apply(voice, Settings(scale));
}

bool AudioSource::Reap(AudioBackend& backend) {
    if (voice_ && !backend.IsSounding(voice_)) {
        backend.Stop(voice_);
        voice_ = 0;
    }
    // An ended one-shot is stopped on the backend before its id is dropped, because the id is kept
    // nowhere else here.
    std::erase_if(oneShots_, [&backend](const auto& shot) {
        if (backend.IsSounding(shot.first)) return false;
        backend.Stop(shot.first);
        return true;
    });
    return voice_ || !oneShots_.empty();
}

void AudioSource::Play() {
    paused_ = false;
    // Taken and reset in one go, so a start time serves one Play and the next begins at zero.
    const float from = std::exchange(startTime_, 0.f);
    if (!clip) {
        // Play without a clip silences the clip's voice but leaves one-shots sounding.
        if (system_) system_->Backend().Stop(std::exchange(voice_, 0));
        return;
    }
    AudioBackend& backend = System().Backend();
    backend.Stop(voice_);
    VoiceSettings s = Settings(1);
    s.loop = loop;
    voice_ = backend.Start(clip, s);
    if (from > 0) backend.Seek(voice_, from);
}

void AudioSource::Stop() {
    paused_ = false;
    startTime_ = 0;
    if (!system_) return;
    AudioBackend& backend = system_->Backend();
    backend.Stop(std::exchange(voice_, 0));
    for (const auto& shot : oneShots_)
        backend.Stop(shot.first);
    oneShots_.clear();
}

void AudioSource::Pause() {
    paused_ = true;
    if (system_) Sync(system_->Backend());
}

void AudioSource::UnPause() {
    paused_ = false;
    if (system_) Sync(system_->Backend());
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioBackend& backend = System().Backend();
    // The scale is kept beside the voice because Sync works out the gain afresh each frame: volume
    // 0.5 with scale 0.5 gives 0.25.
    oneShots_.emplace_back(backend.Start(oneShot, Settings(volumeScale)), volumeScale);
}

void AudioSource::PlayNamedOneShot(const std::string& name) {
    PlayOneShot(AudioClips::Find(name));
}

bool AudioSource::IsPlaying() const {
    if (!system_ || paused_) return false;
    AudioBackend& backend = system_->Backend();
    if (voice_ && backend.IsSounding(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&backend](const auto& shot) { return backend.IsSounding(shot.first); });
}

std::vector<float> AudioSource::OneShotVolumes() const {
    std::vector<float> out;
    if (!system_) return out;
    AudioBackend& backend = system_->Backend();
    for (auto [voice, scale] : oneShots_)
        if (backend.IsSounding(voice)) out.push_back(scale);
    return out;
}

float AudioSource::Time() const {
    return system_ && voice_ ? system_->Backend().Offset(voice_) : startTime_;
}

void AudioSource::SetTime(float seconds) {
    if (system_ && voice_)
        system_->Backend().Seek(voice_, seconds);
    else
        startTime_ = std::max(seconds, 0.f);
}

// Worked out from the fields, not asked of the backend, so it ignores pauses and whether anything
// is sounding.
float AudioSource::AudibleVolume() const {
    if (mute) return 0;
    if (spatialBlend < 0.5f) return volume;
    // An untracked source looks the system up without creating one; with none, the ears are at the
    // origin.
    const AudioSystem* system = system_ ? system_ : gameObject().world().FindSystem<AudioSystem>();
    const Vec3 ears = system ? system->ListenerPosition() : Vec3::Zero();
    return volume * LinearRolloff(Vec3::Distance(transform().Position(), ears), minDistance, maxDistance);
}

void AudioSource::Reflect(Reflector& r) {
    r.field("clip", clip);
    r.field("loop", loop);
    r.field("volume", volume);
    r.field("pitch", pitch);
    r.field("mute", mute);
    r.field("playOnAwake", playOnAwake);
    r.field("spatialBlend", spatialBlend);
    r.field("minDistance", minDistance);
    r.field("maxDistance", maxDistance);
    r.field("ignoreListenerPause", ignoreListenerPause);
    r.property<bool>(
        "isPlaying", [this] { return IsPlaying(); }, [this](bool playing) { playing ? Play() : Stop(); });
    r.property<float>(
        "time", [this] { return Time(); }, [this](float seconds) { SetTime(seconds); });
    r.state("paused", paused_);
    r.operation("Play", &AudioSource::Play);
    r.operation("Stop", &AudioSource::Stop);
    r.operation("Pause", &AudioSource::Pause);
    r.operation("UnPause", &AudioSource::UnPause);
    r.operation("PlayOneShot", &AudioSource::PlayNamedOneShot);
}

void AudioSource::Awake() {
    gameObject().world().System<AudioSystem>();
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

AudioSource::~AudioSource() {
    // Stop reaches the backend through system_, so it has to come before Forget clears that
    // pointer.
    Stop();
    if (system_) system_->Forget(*this);
}

DESVELO_COMPONENT(AudioSource);

}  // namespace platform
