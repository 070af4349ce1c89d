/*
 * Provides a render backend that draws nothing, and whose ReadPixels reports failure with a zero
 * size and an emptied buffer instead of stale values.
 */
#include "platform/render/RenderBackend.h"

namespace platform {

namespace {
class NullRenderBackend final : public RenderBackend {
  public:
    void Draw(const RenderFrame&) override {}
    bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) override {
        width = height = 0;
        rgba.clear();
        return false;
    }
};
}  // namespace

std::unique_ptr<RenderBackend> MakeNullRenderBackend() {
    return std::make_unique<NullRenderBackend>();
}

}  // namespace platform
