#pragma once

// Storey plans: a [!plan Path] section draws a storey of a house, and this step turns it into the
// sections of its walls, floors and doors. It runs right after includes are brought in and before
// presets and templates, which the sections it writes may use.

#include "platform/scene/SceneLoader.h"

namespace platform {

// Replaces every plan section of the document by the sections it stands for. Throws SceneDataError.
void ExpandStoreyPlans(SceneDocument& document);

}  // namespace platform
