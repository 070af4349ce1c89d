#pragma once

#include "platform/core/Math.h"
#include "platform/core/Rect.h"
#include "platform/scene/Component.h"

namespace platform {

class GameObject;

// Where an interface object sits inside its parent's rectangle. The anchors are fractions of the parent;
// the pivot is the point of this rectangle that anchoredPosition places; offsets and sizes are in pixels
// of the canvas's reference resolution.
class UiRect final : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;     // the pivot, relative to the anchors' point under the pivot
    Vec2 sizeDelta{100, 100};  // size added to the span between the anchors

    // This rectangle in screen pixels, laid out from the canvas down.
    Rect ScreenRect() const;
    // Screen pixels per reference pixel, from the canvas above (1 without one).
    float ScaleFactor() const;
    // This rectangle inside `parent` (screen pixels) at the given scale.
    Rect Layout(const Rect& parent, float scale) const;

    // Any interface object's rectangle: a canvas covers the screen, an object without a UiRect fills
    // its parent's rectangle, and everything outside a canvas lays out against the screen.
    static Rect ScreenRectOf(const GameObject& object);
    static float ScaleFactorOf(const GameObject& object);

    void Reflect(Reflector& r) override;
};

}  // namespace platform
