#include "platform/audio/AudioClips.h"

#include "platform/core/AssetFolder.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

namespace {
std::map<std::string, AudioClipRef, std::less<>>& Clips() {
    static std::map<std::string, AudioClipRef, std::less<>> clips;
    return clips;
}

AssetFolder& Folder() {
    // The game's own sounds are Ogg; a WAV of the same name is only a stand-in.
    static AssetFolder folder({".ogg", ".wav"}, "audio");
    return folder;
}

// A clip read from its file, or why it could not be.
struct Decoded {
    std::optional<AudioClip> clip;
    std::string error;
};

Decoded Decode(const std::filesystem::path& file) {
    Decoded d;
    d.clip = AudioClip::Load(file, file.stem().string(), d.error);
    return d;
}

// Decoding Ogg costs about a millisecond a clip, so a scene naming seventy would wait for it. Once a
// folder is set, a worker decodes its files in the background in name order; a clip asked for before
// the worker reached it is decoded by the caller, one the worker is on is waited for.
class Prefetch {
  public:
    ~Prefetch() { Stop(); }

    void Start(const std::vector<std::filesystem::path>& files) {
        Stop();
        std::lock_guard lock(mutex_);
        for (const auto& file : files)
            jobs_.emplace(file.stem().string(), Job{file, State::Waiting, {}});
        stopping_ = false;
        worker_ = std::thread([this] { Work(); });
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        if (worker_.joinable()) worker_.join();
        std::lock_guard lock(mutex_);
        jobs_.clear();
    }

    // The clip's result once decoded, here or by the worker; nothing when no job has that name.
    std::optional<Decoded> Take(std::string_view name) {
        std::unique_lock lock(mutex_);
        auto it = jobs_.find(name);
        if (it == jobs_.end()) return std::nullopt;
        if (it->second.state == State::Waiting) {
            it->second.state = State::Decoding;
            const std::filesystem::path file = it->second.file;
            lock.unlock();
            Decoded d = Decode(file);
            lock.lock();
            jobs_.erase(std::string(name));
            return d;
        }
        done_.wait(lock, [&] { return it->second.state == State::Done; });
        Decoded d = std::move(it->second.result);
        jobs_.erase(it);
        return d;
    }

    // A clip registered by hand replaces whatever its file would have given.
    void Forget(const std::string& name) {
        std::unique_lock lock(mutex_);
        auto it = jobs_.find(name);
        if (it == jobs_.end()) return;
        done_.wait(lock, [&] { return it->second.state != State::Decoding; });
        jobs_.erase(it);
    }

  private:
    enum class State { Waiting, Decoding, Done };
    struct Job {
        std::filesystem::path file;
        State state = State::Waiting;
        Decoded result;
    };

    void Work() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            auto next = std::find_if(jobs_.begin(), jobs_.end(),
                                     [](const auto& job) { return job.second.state == State::Waiting; });
            if (next == jobs_.end()) return;
            Job& job = next->second;
            job.state = State::Decoding;
            const std::filesystem::path file = job.file;
            lock.unlock();
            Decoded d = Decode(file);
            lock.lock();
            job.result = std::move(d);  // a map's elements stay where they are while others come and go
            job.state = State::Done;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable done_;
    std::map<std::string, Job, std::less<>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

Prefetch& Prefetched() {
    static Prefetch prefetch;
    return prefetch;
}

// Logged here, on the caller's thread, whoever decoded it.
bool Keep(Decoded d) {
    if (!d.clip) {
        Log::Error("audio: " + d.error);
        return false;
    }
    AudioClips::Register(std::move(*d.clip));
    return true;
}
}  // namespace

void AudioClips::SetFolder(const std::filesystem::path& folder, bool decodeAhead) {
    Folder().Set(folder);
    if (decodeAhead)
        Prefetched().Start(Folder().List(folder));
    else
        Prefetched().Stop();
}

void AudioClips::Register(AudioClip clip) {
    std::string name = clip.name;
    Prefetched().Forget(name);
    Clips()[name] = std::make_shared<const AudioClip>(std::move(clip));
}
AudioClipRef AudioClips::Find(std::string_view name) {
    if (auto it = Clips().find(name); it != Clips().end()) return it->second;
    if (std::optional<Decoded> d = Prefetched().Take(name))
        return Keep(std::move(*d)) ? Clips().find(name)->second : nullptr;
    if (auto file = Folder().FileFor(name); file && Keep(Decode(*file))) return Clips().find(name)->second;
    return nullptr;
}
void AudioClips::Clear() {
    Prefetched().Stop();
    Clips().clear();
}

std::size_t AudioClips::Count() {
    return Clips().size();
}

int AudioClips::LoadDirectory(const std::filesystem::path& directory) {
    int loaded = 0;
    for (const auto& file : Folder().List(directory))
        loaded += Keep(Decode(file));
    return loaded;
}

FieldType FieldTraits<AudioClipRef>::Make() {
    FieldType t = detail::Scalar<AudioClipRef>(FieldKind::Named, "audio clip");
    t.toName = [](const void* v) {
        const auto& clip = *static_cast<const AudioClipRef*>(v);
        return clip ? clip->name : std::string();
    };
    t.fromName = [](void* v, std::string_view name, std::string& error) {
        auto& clip = *static_cast<AudioClipRef*>(v);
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

}  // namespace platform
