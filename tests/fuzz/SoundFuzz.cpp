// A sound file, read as the game reads its clips: as an .ogg and as a .wav. Neither may crash, hang
// or allocate without bound, and a clip that loads is whole: mono or stereo, whole frames, a length
// that matches its samples.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/audio/AudioClip.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
    return fuzzsupport::ScratchFolder("sound");
}

void CheckWhole(const AudioClip& clip) {
    if (clip.channels != 1 && clip.channels != 2) std::abort();
    if (clip.sampleRate <= 0 || clip.samples.size() % std::size_t(clip.channels) != 0) std::abort();
    const double frames = static_cast<double>(clip.samples.size() / std::size_t(clip.channels));
    if (std::abs(clip.length - frames / clip.sampleRate) > 1e-3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* name : {"clip.ogg", "clip.wav"}) {
        const fs::path file = Folder() / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        std::string error;
        if (auto clip = AudioClip::Load(file, "clip", error)) {
            CheckWhole(*clip);
        } else if (error.find(file.string()) == std::string::npos) {
            std::abort();  // every refusal names the file
        }
    }
    return 0;
}
