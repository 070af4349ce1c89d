#include "platform/audio/AudioClips.h"

#include "platform/core/AssetFolder.h"

#include <algorithm>
#include <map>
#include <system_error>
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

bool LoadClipFile(const std::filesystem::path& file) {
    std::string error;
    auto clip = AudioClip::Load(file, file.stem().string(), error);
    if (!clip) {
        Log::Error("audio: " + error);
        return false;
    }
    AudioClips::Register(std::move(*clip));
    return true;
}
}  // namespace

void AudioClips::SetFolder(const std::filesystem::path& folder) {
    Folder().Set(folder);
}

void AudioClips::Register(AudioClip clip) {
    std::string name = clip.name;
    Clips()[name] = std::make_shared<const AudioClip>(std::move(clip));
}
AudioClipRef AudioClips::Find(std::string_view name) {
    if (auto it = Clips().find(name); it != Clips().end()) return it->second;
    if (auto file = Folder().FileFor(name); file && LoadClipFile(*file)) return Clips().find(name)->second;
    return nullptr;
}
void AudioClips::Clear() {
    Clips().clear();
}

int AudioClips::LoadDirectory(const std::filesystem::path& directory) {
    int loaded = 0;
    for (const auto& file : Folder().List(directory))
        loaded += LoadClipFile(file);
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
