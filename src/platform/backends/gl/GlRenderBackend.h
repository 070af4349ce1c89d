#pragma once

#include <memory>
#include <string>

#include "platform/render/RenderBackend.h"

namespace platform {

// What a window shares with the renderers made for its context.
struct GlContextLink {
    bool alive = true;  // false once the window, and its context with every GL object, is gone
};

// The GL backend for a window's context; it leaves GL alone when it goes after the window.
std::unique_ptr<RenderBackend> MakeGlRenderBackend(std::shared_ptr<const GlContextLink> link,
                                                   std::string& error);

}  // namespace platform
