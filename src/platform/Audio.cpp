/*
 * Keeps a registry of sound clips by name, a global listener pause flag, and the playback clock of
 * each source. Reflection stores a clip reference as its name and looks it up in the registry when
 * reading it back, so clips have to be registered before data naming them is read. A source tracks
 * its main clip by position and its one-shots by time left, and Update advances both.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <map>

#include "platform/World.h"

namespace platform {

namespace {
std::map<std::string, AudioClipRef, std::less<>>& Clips() {
    // Built on first call, so it is ready even for use during static initialisation. The
    // transparent std::less<> lets Find search by string_view without building a string.
    static std::map<std::string, AudioClipRef, std::less<>> clips;
    return clips;
}
bool gListenerPaused = false;
}  // namespace

void AudioClips::Register(AudioClip clip) {
    // Copied before the move, which would otherwise empty the name needed as key. A name
    // registered twice keeps the later clip.
    std::string name = clip.name;
    Clips()[name] = std::make_shared<const AudioClip>(std::move(clip));
}
AudioClipRef AudioClips::Find(std::string_view name) {
    auto it = Clips().find(name);
    return it == Clips().end() ? nullptr : it->second;
}
void AudioClips::Clear() {
    Clips().clear();
}

FieldType FieldTraits<AudioClipRef>::Make() {
    FieldType t = detail::Scalar<AudioClipRef>(FieldKind::Named, "audio clip");
    t.toName = [](const void* v) {
        const auto& clip = *static_cast<const AudioClipRef*>(v);
        return clip ? clip->name : std::string();
    };
    t.fromName = [](void* v, std::string_view name, std::string& error) {
        auto& clip = *static_cast<AudioClipRef*>(v);
        // An empty name means no clip and succeeds, matching what toName writes for null. An
        // unknown name also leaves the reference null, but fails with an error.
        if (name.empty()) {
            clip = nullptr;
            return true;
        }
        clip = AudioClips::Find(name);
        if (!clip) error = "no audio clip named '" + std::string(name) + "'";
        return clip != nullptr;
    };
    return t;
}
const FieldType FieldTraits<AudioClipRef>::type = FieldTraits<AudioClipRef>::Make();

void AudioListener::SetPause(bool paused) {
    gListenerPaused = paused;
}
bool AudioListener::Paused() {
    return gListenerPaused;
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
    // Covers the main clip only, whereas IsPlaying also counts one-shots.
    r.state("isPlaying", playing_);
    r.operation("Play", &AudioSource::Play);
    r.operation("Stop", &AudioSource::Stop);
}

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
    // Starts again from the beginning if already playing; without a clip the source simply stays
    // stopped.
    playing_ = clip != nullptr;
    position_ = 0;
}

void AudioSource::Stop() {
    playing_ = false;
    position_ = 0;
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float) {
    if (oneShot) oneShotsLeft_.push_back(oneShot->length);
}

bool AudioSource::IsPlaying() const {
    return playing_ || !oneShotsLeft_.empty();
}

void AudioSource::Update() {
    // Sound runs on real time; the listener pause holds it unless this source ignores the pause.
    if (AudioListener::Paused() && !ignoreListenerPause) return;
    // A negative pitch counts as 0, so the position holds still instead of running backwards.
    const float step = Time::UnscaledDeltaTime() * std::max(pitch, 0.f);
    if (playing_ && clip) {
        position_ += step;
        if (position_ >= clip->length) {
            // Wrapping keeps the overshoot: 2.1 s into a 2 s loop becomes 0.1 s. A clip of zero
            // length stops instead, as fmod by 0 gives NaN.
            if (loop && clip->length > 0)
                position_ = std::fmod(position_, clip->length);
            else
                Stop();
        }
    }
    for (float& left : oneShotsLeft_)
        left -= Time::UnscaledDeltaTime();
    std::erase_if(oneShotsLeft_, [](float left) { return left <= 0; });
}

void AudioSource::OnDisable() {
    Stop();
    oneShotsLeft_.clear();
}

DESVELO_COMPONENT(AudioSource);

}  // namespace platform
