// Sound over OpenAL Soft. The engine is left-handed with +Z forward; OpenAL is right-handed, so every
// position and direction crosses over with Z flipped.

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <unordered_map>

#include "platform/audio/AudioBackend.h"
#include "platform/backends/null/NullAudioBackend.h"

namespace platform {

namespace {

// Each voice is either an OpenAL source or a clock inside silent_, and a nonzero source decides
// which branch a method takes. Voices that have played out on a source keep it until Stop is
// called, so callers have to stop them to give it back.
class OpenAlAudioBackend final : public AudioBackend {
  public:
    OpenAlAudioBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        Bind();
        // The distance model belongs to the context, so it is set once here, after Bind.
        alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    }
    ~OpenAlAudioBackend() override {
        // Order matters: OpenAL refuses to delete a buffer still attached to a source, so the
        // sources go first. The context must stop being current before it is destroyed, and be
        // destroyed before its device closes.
        Bind();
        for (auto& [id, voice] : voices_)
            if (voice.source) alDeleteSources(1, &voice.source);
        for (auto& [clip, buffer] : buffers_)
            alDeleteBuffers(1, &buffer.second);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    AudioVoice Start(const AudioClipRef& clip, const VoiceSettings& settings) override {
        Bind();
        const AudioVoice id = next_++;
        Voice& voice = voices_[id];
        if (clip && clip->HasSamples()) {
            // Clears any older error, so that the check below speaks for alGenSources alone.
            alGetError();
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() == AL_NO_ERROR) {
                alSourcei(source, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
                voice.source = source;
            }
        }
        // Clips without samples, and voices beyond what the device can mix, keep time silently.
        if (!voice.source) voice.silent = silent_.Start(clip, settings);
        // This also starts the sound: a new source is in the initial state, and Apply plays it
        // unless the settings hold it paused.
        Apply(id, settings);
        return id;
    }

    void Apply(AudioVoice id, const VoiceSettings& s) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        Voice& voice = it->second;
        if (!voice.source) return silent_.Apply(voice.silent, s);
        Bind();
        const ALuint src = voice.source;
        alSourcef(src, AL_GAIN, std::max(s.gain, 0.f));
        alSourcef(src, AL_PITCH, std::max(s.pitch, 0.001f));  // OpenAL refuses zero
        alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        if (s.spatial) {
            alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(src, AL_POSITION, s.position.x, s.position.y, -s.position.z);
            // Gain is full up to the reference distance and falls in a straight line to 0 at the
            // maximum: with 2 and 10 m, a source at 6 m plays at 1 - 4 / 8 = 0.5. The maximum is
            // kept from dropping below the minimum.
            alSourcef(src, AL_REFERENCE_DISTANCE, std::max(s.minDistance, 0.f));
            alSourcef(src, AL_MAX_DISTANCE, std::max(s.maxDistance, s.minDistance));
            alSourcef(src, AL_ROLLOFF_FACTOR, 1);
        } else {
            // Pinned to the listener with no roll-off, the voice keeps its gain wherever the
            // listener goes.
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(src, AL_POSITION, 0, 0, 0);
            alSourcef(src, AL_ROLLOFF_FACTOR, 0);
        }
        // A voice held from the start stays in the initial state until it may sound.
        ALint state = AL_STOPPED;
        // A stopped source matches neither branch below, so applying settings to a finished voice
        // doesn't restart it.
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        if (s.paused && state == AL_PLAYING)
            alSourcePause(src);
        else if (!s.paused && (state == AL_PAUSED || state == AL_INITIAL))
            alSourcePlay(src);
    }

    void Stop(AudioVoice id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        if (it->second.source) {
            Bind();
            alSourceStop(it->second.source);
            alDeleteSources(1, &it->second.source);
        } else {
            silent_.Stop(it->second.silent);
        }
        voices_.erase(it);
    }

    bool IsSounding(AudioVoice id) const override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return false;
        if (!it->second.source) return silent_.IsSounding(it->second.silent);
        Bind();
        ALint state = AL_STOPPED;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        // Paused and not yet started voices count as sounding, so a held voice isn't mistaken for
        // a finished one.
        return state != AL_STOPPED;
    }

    float Offset(AudioVoice id) const override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return 0;
        if (!it->second.source) return silent_.Offset(it->second.silent);
        Bind();
        ALfloat seconds = 0;
        alGetSourcef(it->second.source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }

    void Seek(AudioVoice id, float seconds) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        if (!it->second.source) return silent_.Seek(it->second.silent, seconds);
        Bind();
        // OpenAL rejects a negative offset, so it is raised to 0.
        alSourcef(it->second.source, AL_SEC_OFFSET, std::max(seconds, 0.f));
    }

    void SetListener(Vec3 position, Vec3 forward, Vec3 up) override {
        Bind();
        alListener3f(AL_POSITION, position.x, position.y, -position.z);
        // OpenAL takes the forward vector first and the up vector second in one array.
        const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    // OpenAL moves its own sources along; the silent clocks depend on this call.
    void Advance(float realDeltaTime) override { silent_.Advance(realDeltaTime); }

  private:
    // Exactly one of the two is in use after Start; silent is an id in silent_, not in voices_.
    struct Voice {
        ALuint source = 0;
        AudioVoice silent = 0;
    };

    // Several worlds may each hold a device; calls go to this one's context.
    void Bind() const {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    // Makes one buffer per clip on first use and shares it among that clip's voices until the
    // backend is destroyed. Holding the clip also means its address, the key, can't be reused by
    // another clip meanwhile.
    ALuint BufferFor(const AudioClipRef& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end()) return it->second.second;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)),
                     clip->sampleRate);
        // The buffer keeps its clip alive: the registry may drop it while a voice still plays it.
        buffers_.emplace(clip.get(), std::make_pair(clip, buffer));
        return buffer;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<const AudioClip*, std::pair<AudioClipRef, ALuint>> buffers_;
    std::unordered_map<AudioVoice, Voice> voices_;
    NullAudioBackend silent_;
    AudioVoice next_ = 1;
};

}  // namespace

// Opens the default device. On failure it returns null with the reason in error, and closes a
// device that gave no context; on success the backend owns both handles.
std::unique_ptr<AudioBackend> MakeOpenAlAudioBackend(std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "no sound device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        error = "the sound device refused a context";
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlAudioBackend>(device, context);
}

}  // namespace platform
