/*
 * Works out how many screen pixels one reference pixel covers, and keeps the canvas registered
 * with the world's UiSystem from OnEnable to OnDisable.
 */
#include "platform/ui/UiCanvas.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiSystem.h"

namespace platform {

float UiCanvas::ScaleFactor() const {
    return ScaleFactorFor(Input::ScreenWidth(), Input::ScreenHeight());
}

float UiCanvas::ScaleFactorFor(float width, float height) const {
    if (!scaleWithScreenSize) return 1;
    // Zero or negative sizes would put infinity or NaN through the divisions and logarithms below.
    if (width <= 0 || height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Blend in log space, so that a screen twice as wide and half as tall comes out at 1 when halfway.
    const float byWidth = std::log2(width / referenceResolution.x);
    const float byHeight = std::log2(height / referenceResolution.y);
    // For 3840×1080 against 1920×1080 the logs are 1 and 0: match 0 gives 2, match 1 gives 1,
    // match 0.5 gives about 1.41.
    return std::exp2(Mathf::LerpUnclamped(byWidth, byHeight, Mathf::Clamp01(matchWidthOrHeight)));
}

Rect UiCanvas::ScreenRect() const {
    return {0, 0, Input::ScreenWidth(), Input::ScreenHeight()};
}

void UiCanvas::OnEnable() {
    gameObject().world().System<UiSystem>().AddCanvas(*this);
}

void UiCanvas::OnDisable() {
    // FindSystem, unlike System, does not create a UiSystem merely to remove a canvas from it.
    if (UiSystem* ui = gameObject().world().FindSystem<UiSystem>()) ui->RemoveCanvas(*this);
}

void UiCanvas::Reflect(Reflector& r) {
    r.field("referenceResolution", referenceResolution);
    r.field("scaleWithScreenSize", scaleWithScreenSize);
    r.field("matchWidthOrHeight", matchWidthOrHeight);
    r.field("sortOrder", sortOrder);
}

DESVELO_COMPONENT(UiCanvas);

}  // namespace platform
