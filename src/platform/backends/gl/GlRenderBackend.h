#pragma once

#include <memory>
#include <string>

#include "platform/RenderBackend.h"

namespace platform {

// The GL backend tied to a window's context: once `contextAlive` expires (the window closed first),
// the backend no longer touches GL when it goes, since its objects went with the context.
std::unique_ptr<RenderBackend> MakeGlRenderBackend(std::weak_ptr<void> contextAlive, std::string& error);

}  // namespace platform
