/*
 * Offsets a rectangle from its position at Start by two sines of real time.
 */
#include "platform/ui/UiDrift.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiRect.h"

namespace platform {

void UiDrift::Reflect(Reflector& r) {
    r.field("amplitude", amplitude);
    r.field("period", period);
}

void UiDrift::Start() {
    rect_ = gameObject().GetComponent<UiRect>();
    if (rect_) origin_ = rect_->anchoredPosition;
    started_ = Time::RealtimeSinceStartup();
}

void UiDrift::Update() {
    // Written as a negation so that a NaN period is rejected along with zero and negatives.
    if (!rect_ || !(period > 0)) return;
    const double t = Time::RealtimeSinceStartup() - started_;
    const double phase = 2.0 * 3.14159265358979 * t / period;
    // With the defaults, 10 s in, x is at its full 40 and y at about 17.3; the path repeats every
    // 120 s.
    rect_->anchoredPosition = origin_ + Vec2(amplitude.x * static_cast<float>(std::sin(phase)),
                                             amplitude.y * static_cast<float>(std::sin(phase / 1.5)));
}

DESVELO_COMPONENT(UiDrift);

}  // namespace platform
