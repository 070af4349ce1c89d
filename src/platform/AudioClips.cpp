/*
 * Holds the name-to-clip registry, fills it from a directory of WAV files, and lets reflected clip
 * fields be saved and restored by name. LoadDirectory collects the files, sorts them, then decodes
 * and registers each under its file name without extension. Loading has to come before reading
 * data that names those clips, since an unknown name is an error.
 */
#include "platform/AudioClips.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <vector>

#include "platform/Log.h"

namespace platform {

namespace {
std::map<std::string, AudioClipRef, std::less<>>& Clips() {
    static std::map<std::string, AudioClipRef, std::less<>> clips;
    return clips;
}
}  // namespace

void AudioClips::Register(AudioClip clip) {
    // Taken before the clip is moved from, because the map key is evaluated after the right-hand
    // side.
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

int AudioClips::LoadDirectory(const std::filesystem::path& directory) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        std::string ext = entry.path().extension().string();
        // Lower-cased so that ".WAV" matches too; the unsigned char parameter keeps negative char
        // values out of tolower.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".wav" && entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    if (ec) {
        Log::Error("audio: cannot list '" + directory.string() + "': " + ec.message());
        return 0;
    }
    // Order matters when two files share a stem, such as "a.WAV" and "a.wav": the later one
    // replaces the earlier, though both are counted.
    std::sort(files.begin(), files.end());  // the same order on every machine
    int loaded = 0;
    for (const auto& file : files) {
        std::string error;
        if (auto clip = AudioClip::LoadWav(file, file.stem().string(), error)) {
            Register(std::move(*clip));
            ++loaded;
        } else {
            // A file that fails to load is logged and skipped, and the rest still load.
            Log::Error("audio: " + error);
        }
    }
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
        // The reference is already null here, so a failed lookup doesn't keep the previous clip.
        if (!clip) error = "no audio clip named '" + std::string(name) + "'";
        return clip != nullptr;
    };
    return t;
}
const FieldType FieldTraits<AudioClipRef>::type = FieldTraits<AudioClipRef>::Make();

}  // namespace platform
