/*
 * Owns one world's sound backend and keeps it in step with the scene. The constructor turns the
 * process-wide choice into a backend, falling back to the silent one, and EndFrame then carries
 * the listener's and sources' state to it. Sources and listeners are held as raw pointers, which
 * works because their destructors take them off these lists.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <string>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {
Audio::Backend gChosen = Audio::Backend::Null;
bool gToldSilent = false;  // one line per run, however many worlds come and go

void TellSilent(const std::string& why) {
    if (gToldSilent) return;
    gToldSilent = true;
    Log::Info("audio: " + why + "; running silent");
}
}  // namespace

void Audio::UseBackend(Backend backend) {
    gChosen = backend;
}
Audio::Backend Audio::ChosenBackend() {
    return gChosen;
}

AudioSystem::AudioSystem(World& world) : world_(world) {
    if (gChosen == Audio::Backend::OpenAL) {
        std::string error;
        backend_ = MakeOpenAlAudioBackend(error);
        if (backend_)
            active_ = Audio::Backend::OpenAL;
        else
            TellSilent(error);
    }
    // Silence chosen on purpose (headless runs, tests) goes unmentioned.
    if (!backend_) backend_ = MakeNullAudioBackend();
}

// Sources can outlive the system. Their voice ids mean nothing once the backend is gone, so they
// are cut loose here and a later Stop finds no system to call.
AudioSystem::~AudioSystem() {
    for (AudioSource* source : sources_) {
        source->system_ = nullptr;
        source->voice_ = 0;
        source->oneShots_.clear();
    }
}

AudioListener* AudioSystem::Listener() const {
    for (AudioListener* listener : listeners_)
        if (listener->IsActiveAndEnabled()) return listener;
    return nullptr;
}

Vec3 AudioSystem::ListenerPosition() const {
    AudioListener* listener = Listener();
    return listener ? listener->transform().Position() : Vec3::Zero();
}

void AudioSystem::EndFrame() {
    if (AudioListener* listener = Listener()) {
        const Transform& t = listener->transform();
        backend_->SetListener(t.Position(), t.Forward(), t.Up());
    } else {
        backend_->SetListener(Vec3::Zero(), Vec3::Forward(), Vec3::Up());
    }
    // Settings go out before time advances, so a new pitch or pause counts for this frame, and
    // voices are reaped afterwards, so one that ends in this frame is dropped in it.
    for (AudioSource* source : sources_)
        source->Sync(*backend_);
    backend_->Advance(world_.Clock().unscaledDeltaTime);
    std::erase_if(sources_, [this](AudioSource* source) {
        if (source->Reap(*backend_)) return false;
        source->system_ = nullptr;
        return true;
    });
}

void AudioSystem::Track(AudioSource& source) {
    // Keeps a source from being listed twice when it starts several sounds.
    if (source.system_ == this) return;
    source.system_ = this;
    sources_.push_back(&source);
}

void AudioSystem::Forget(AudioSource& source) {
    std::erase(sources_, &source);
    source.system_ = nullptr;
}

void AudioSystem::Add(AudioListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
        listeners_.push_back(&listener);
}

void AudioSystem::Remove(AudioListener& listener) {
    std::erase(listeners_, &listener);
}

}  // namespace platform
