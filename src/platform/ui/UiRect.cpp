/*
 * Works out screen rectangles by climbing to the nearest canvas, or to the whole screen without
 * one, and laying each UiRect out in its parent's result on the way back. Nothing is cached, so a
 * changed anchor shows in the next call.
 */
#include "platform/ui/UiRect.h"

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiCanvas.h"

namespace platform {

namespace {
Vec2 Scale(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
Rect WholeScreen() {
    return {0, 0, Input::ScreenWidth(), Input::ScreenHeight()};
}
}  // namespace

Rect UiRect::Layout(const Rect& parent, float scale) const {
    const Vec2 low = parent.Min() + Scale(anchorMin, parent.Size());
    const Vec2 high = parent.Min() + Scale(anchorMax, parent.Size());
    // On one axis, with a parent from 0 to 200, anchors and pivot 0.5, position 10, sizeDelta 100
    // and scale 2: the anchor span is 0, the size 200, the pivot lands at 120 and the low edge at
    // 20.
    const Vec2 size = (high - low) + sizeDelta * scale;
    const Vec2 pivotAt = low + Scale(high - low, pivot) + anchoredPosition * scale;
    const Vec2 min = pivotAt - Scale(size, pivot);
    return {min.x, min.y, size.x, size.y};
}

Rect UiRect::ScreenRect() const {
    return ScreenRectOf(gameObject());
}

float UiRect::ScaleFactor() const {
    return ScaleFactorOf(gameObject());
}

Rect UiRect::ScreenRectOf(const GameObject& object) {
    if (const UiCanvas* canvas = object.GetComponent<UiCanvas>()) return canvas->ScreenRect();
    const Transform* parent = object.transform().Parent();
    const Rect parentRect = parent ? ScreenRectOf(parent->gameObject()) : WholeScreen();
    if (const UiRect* rect = object.GetComponent<UiRect>())
        return rect->Layout(parentRect, ScaleFactorOf(object));
    return parentRect;
}

float UiRect::ScaleFactorOf(const GameObject& object) {
    const UiCanvas* canvas = object.GetComponentInParent<UiCanvas>();
    return canvas ? canvas->ScaleFactor() : 1.f;
}

void UiRect::Reflect(Reflector& r) {
    r.field("anchorMin", anchorMin);
    r.field("anchorMax", anchorMax);
    r.field("pivot", pivot);
    r.field("anchoredPosition", anchoredPosition);
    r.field("sizeDelta", sizeDelta);
}

DESVELO_COMPONENT(UiRect);

}  // namespace platform
