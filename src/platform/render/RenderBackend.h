#pragma once

// What draws a RenderFrame. Engine-internal: game code never sees it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderFrame.h"

namespace platform {

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual void Draw(const RenderFrame& frame) = 0;
    // The last frame drawn, RGBA8 rows bottom-up; false when nothing was drawn (or no pixels exist).
    virtual bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
};

// Draws nothing: headless runs.
std::unique_ptr<RenderBackend> MakeNullRenderBackend();
// OpenGL 3.3 core; needs a current context (Window::MakeRenderer makes one). Nothing (and why, in
// `error`) when the context is too old or a shader does not build.
std::unique_ptr<RenderBackend> MakeGlRenderBackend(std::string& error);

}  // namespace platform
