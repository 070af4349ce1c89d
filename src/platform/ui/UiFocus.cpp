#include "platform/ui/UiFocus.h"

#include <cmath>
#include <limits>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiToggle.h"
#include "platform/ui/VirtualJoystick.h"

namespace platform {

namespace {

// The selectable a touch on this object would reach: the first one on it or above it.
UiSelectable* SelectableAt(const GameObject* hit) {
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent())
        if (UiSelectable* s = t->gameObject().GetComponent<UiSelectable>(); s && s->IsActiveAndEnabled())
            return s;
    return nullptr;
}

}  // namespace

std::vector<UiFocus::Candidate> UiFocus::Candidates() const {
    std::vector<Candidate> top;
    for (UiCanvas* canvas : ui_.Canvases()) {
        std::vector<Candidate> mine;
        ui_.ForEachElement(canvas, [&](const UiElement& e) {
            UiSelectable* s = e.object->GetComponent<UiSelectable>();
            if (!s || !s->IsInteractable() || !e.blocksRaycasts || e.alpha <= 0.01f) return;
            if (e.rect.width <= 0 || e.rect.height <= 0) return;
            // Only what a finger on its centre would press: nothing covered by another panel.
            if (SelectableAt(ui_.HitTest(e.rect.Center())) != s) return;
            mine.push_back({s, e.rect});
        });
        if (!mine.empty()) top = std::move(mine);  // canvases come back to front
    }
    return top;
}

bool UiFocus::JoystickShown() const {
    bool shown = false;
    ui_.ForEachElement([&](const UiElement& e) {
        if (const VirtualJoystick* j = e.object->GetComponent<VirtualJoystick>();
            j && j->IsActiveAndEnabled() && e.alpha > 0.01f)
            shown = true;
    });
    return shown;
}

void UiFocus::Revalidate(const std::vector<Candidate>& candidates) {
    if (!active_) return;
    for (const Candidate& c : candidates)
        if (c.selectable == focused_.Get()) {
            lastCentre_ = c.rect.Center();
            return;
        }
    // Its element went (a panel closed, another one opened): the nearest one left takes the focus.
    const Candidate* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const Candidate& c : candidates)
        if (const float d = Vec2::Distance(c.rect.Center(), lastCentre_); d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    focused_ = best ? Ref<UiSelectable>(best->selectable) : Ref<UiSelectable>();
    if (best) lastCentre_ = best->rect.Center();
}

void UiFocus::BeginFrame(bool fingerWentDown) {
    if (fingerWentDown) Clear();
    // The stick's pushes count only where it is not walking: asked once, and only when pushed.
    int stickFree = -1;
    auto stick = [&](std::string_view key, std::string_view wanted) {
        if (key != wanted) return false;
        if (stickFree < 0) stickFree = JoystickShown() ? 0 : 1;
        return stickFree == 1;
    };
    for (const std::string& key : Input::KeysDown()) {
        if (key == kUp || stick(key, kStickUp)) Move({0, 1});
        else if (key == kDown || stick(key, kStickDown)) Move({0, -1});
        else if (key == kLeft || stick(key, kStickLeft)) Move({-1, 0});
        else if (key == kRight || stick(key, kStickRight)) Move({1, 0});
        else if (key == kPress) Press();
    }
    if (active_) Revalidate(Candidates());
}

void UiFocus::Move(Vec2 direction) {
    const std::vector<Candidate> candidates = Candidates();
    Revalidate(candidates);
    if (candidates.empty()) return;
    UiSelectable* current = focused_.Get();
    if (!active_ || !current) {
        active_ = true;
        // The first press lands on the top-left control, where a reader starts.
        const Candidate* first = &candidates.front();
        for (const Candidate& c : candidates) {
            const Vec2 a = c.rect.Center(), b = first->rect.Center();
            if (a.y > b.y + 1 || (std::fabs(a.y - b.y) <= 1 && a.x < b.x)) first = &c;
        }
        focused_ = first->selectable;
        lastCentre_ = first->rect.Center();
        return;
    }
    if (direction.y == 0) {
        if (auto* slider = dynamic_cast<UiSlider*>(current)) {
            const float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 20.0f;
            slider->SetValue(slider->value + (direction.x > 0 ? step : -step));
            return;
        }
    }
    // The nearest in the pressed direction, a step off the line counting double; one within 45° of
    // the line before any further off it, so a column is walked down before a neighbouring one.
    const Candidate* best = nullptr;
    bool bestInLine = false;
    float bestScore = std::numeric_limits<float>::max();
    for (const Candidate& c : candidates) {
        if (c.selectable == current) continue;
        const Vec2 d = c.rect.Center() - lastCentre_;
        const float along = Vec2::Dot(d, direction);
        if (along <= 1) continue;
        const float across = std::fabs(d.x * direction.y - d.y * direction.x);
        const bool inLine = across <= along;
        const float score = along + 2 * across;
        if ((inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
            bestScore = score;
            bestInLine = inLine;
            best = &c;
        }
    }
    if (!best) return;  // the edge: the focus stays
    focused_ = best->selectable;
    lastCentre_ = best->rect.Center();
}

void UiFocus::Press() {
    if (!active_) {
        Move({0, 0});  // a first press shows where the focus is, and presses nothing yet
        return;
    }
    Revalidate(Candidates());
    UiSelectable* s = focused_.Get();
    if (!s) return;
    if (auto* button = dynamic_cast<UiButton*>(s)) button->Press();
    else if (auto* toggle = dynamic_cast<UiToggle*>(s)) toggle->Press();
}

void UiFocus::Paint(DrawList2D& out) const {
    const UiSelectable* s = focused_.Get();
    if (!s || !s->IsInteractable()) return;
    ui_.ForEachElement([&](const UiElement& e) {
        if (e.object != &s->gameObject()) return;
        const float t = thickness, x0 = e.rect.x - t, y0 = e.rect.y - t;
        const float x1 = e.rect.x + e.rect.width + t, y1 = e.rect.y + e.rect.height + t;
        const Vec2 uv0{0, 0}, uv1{1, 1};
        out.AddQuad({x0, y0}, {x1, y0 + t}, uv0, uv1, highlight, nullptr);
        out.AddQuad({x0, y1 - t}, {x1, y1}, uv0, uv1, highlight, nullptr);
        out.AddQuad({x0, y0 + t}, {x0 + t, y1 - t}, uv0, uv1, highlight, nullptr);
        out.AddQuad({x1 - t, y0 + t}, {x1, y1 - t}, uv0, uv1, highlight, nullptr);
    });
}

}  // namespace platform
