// An animator controller file, read as a scene's Animator reads it, then every clip sampled through
// its length. Bad data must end in a SceneDataError naming the file: anything else is a finding.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/animation/AnimatorController.h"
#include "platform/scene/SceneLoader.h"

using namespace platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AnimatorControllerRef controller;
    try {
        controller = AnimatorController::Parse(fuzzsupport::AsText(data, size), "F", "F.json");
    } catch (const SceneDataError& e) {
        fuzzsupport::ShowRefusal(e);
        return 0;
    }
    for (const AnimationClip& clip : controller->clips)
        for (const AnimationTrack& track : clip.tracks)
            for (float at : {-1.f, 0.f, clip.length * 0.37f, clip.length, clip.length * 2})
                if (!track.positions.empty())
                    (void)AnimationClip::Sample(track.positions, at);
                else
                    (void)AnimationClip::Sample(track.rotations, at);
    return 0;
}
