#include "platform/scene/StoreyPlan.h"

#include <string>

namespace platform {

// Plans are read but not built yet: a scene that has one says where it is instead of loading without it.
void ExpandStoreyPlans(SceneDocument& document) {
    for (const SceneSection& section : document.sections)
        if (section.kind == SceneSectionKind::Plan)
            throw SceneDataError(document.FileOf(section) + ":" + std::to_string(section.line) + ": plan '" +
                                 section.path + "': storey plans cannot be built yet");
}

}  // namespace platform
