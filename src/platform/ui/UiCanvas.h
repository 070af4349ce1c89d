#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiRect.h"

namespace platform {

// The root of an interface. It covers the whole screen; its children lay out in pixels of the
// reference resolution, scaled to the real screen. Canvases with a higher sort order draw on top,
// and of two with the same order the later one in the hierarchy does.
class UiCanvas final : public Component {
  public:
    Vec2 referenceResolution{1920, 1080};
    bool scaleWithScreenSize = true;  // off: one reference pixel is one screen pixel
    float matchWidthOrHeight = 0;     // 0 follows the width, 1 the height, between blends them
    int sortOrder = 0;

    // Screen pixels per reference pixel at the current screen size.
    float ScaleFactor() const;
    // The same for a screen of width × height pixels.
    float ScaleFactorFor(float width, float height) const;
    Rect ScreenRect() const;

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(Reflector& r) override;
};

}  // namespace platform
