#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Reflection.h"

namespace platform {

// The process-wide registry of clips by name; scene fields name their clips.
class AudioClips {
  public:
    // Replaces any clip of the same name.
    static void Register(AudioClip clip);
    static AudioClipRef Find(std::string_view name);
    static void Clear();
    // Clips decoded and held now.
    static std::size_t Count();
    // Registers every .ogg and .wav in `directory` under its file name without the extension (the
    // .ogg when there are both). Files that cannot be read are logged and skipped; returns how many
    // were registered.
    static int LoadDirectory(const std::filesystem::path& directory);
    // Names not registered yet are then looked for in `folder` when first asked for. With
    // `decodeAhead` a worker thread decodes the folder's files meanwhile, so a scene that names many
    // finds most of them ready (a clip asked for first is decoded by the caller, as without).
    static void SetFolder(const std::filesystem::path& folder, bool decodeAhead = false);
};

template <>
struct FieldTraits<AudioClipRef> {
    static FieldType Make();
    static const FieldType type;
};

}  // namespace platform
