/*
 * Routes each frame's touches, then shortcut keys, then the pad's focus to interface elements. A
 * hit test walks the canvases in drawing order for the last image that catches the point, and
 * TargetOf climbs from that image to the element that answers. holds_ ties a finger to what it
 * landed on until it lifts, and liftedThisFrame_ remembers released fingers until the next
 * BeginFrame. Elements are held by Ref and fetched again before use, since one can go away while a
 * finger is on it.
 */
#include "platform/ui/UiSystem.h"

#include "platform/ui/UiButton.h"

#include <algorithm>
#include <iterator>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiPointerTarget.h"

namespace platform {

namespace {

// Scale, alpha and blocking go down by value, so a group's changes reach its own subtree but not
// its siblings. The parent is visited before its children, which gives the drawing order.
void Visit(GameObject& object, const Rect& parentRect, float scale, float alpha, bool blocks,
           const std::function<void(const UiElement&)>& visit) {
    if (!object.ActiveInHierarchy()) return;
    Rect rect = parentRect;
    if (const UiCanvas* canvas = object.GetComponent<UiCanvas>()) {
        if (!canvas->Enabled()) return;  // a switched-off canvas hides everything under it
        rect = canvas->ScreenRect();
        scale = canvas->ScaleFactor();
    } else if (const UiRect* own = object.GetComponent<UiRect>()) {
        rect = own->Layout(parentRect, scale);
    }
    std::vector<UiGroup*> groups;
    object.GetComponents(groups);
    for (const UiGroup* g : groups)
        if (g->Enabled()) {
            alpha *= Mathf::Clamp01(g->alpha);
            blocks = blocks && g->blocksRaycasts;
        }
    visit(UiElement{&object, rect, scale, alpha, blocks});
    for (Transform* child : object.transform().Children())
        Visit(child->gameObject(), rect, scale, alpha, blocks, visit);
}

// The element that answers for a hit: the first active pointer target on the object or above it.
UiPointerTarget* TargetOf(const GameObject& hit) {
    std::vector<UiPointerTarget*> targets;
    for (const Transform* t = &hit.transform(); t; t = t->Parent()) {
        targets.clear();
        t->gameObject().GetComponents(targets);
        // Being interactable is not asked here: a button that is enabled but not interactable
        // still takes the finger instead of passing it to a target above.
        for (UiPointerTarget* target : targets)
            if (target->IsActiveAndEnabled()) return target;
    }
    return nullptr;
}

}  // namespace

std::vector<UiCanvas*> UiSystem::Canvases() const {
    struct Entry {
        UiCanvas* canvas;
        std::vector<int> place;  // index among the roots, then sibling indices down to the canvas
    };
    const std::vector<GameObject*> roots = world_.LiveRoots();
    std::vector<Entry> entries;
    for (const auto& ref : canvases_) {
        UiCanvas* canvas = ref.Get();
        if (!canvas || !canvas->IsActiveAndEnabled()) continue;
        const Transform* parent = canvas->transform().Parent();
        if (parent && parent->gameObject().GetComponentInParent<UiCanvas>())
            continue;  // drawn with its parent
        Entry entry{canvas, {}};
        // The indices are gathered from the canvas upwards and then reversed: a canvas that is
        // child 2 of root 1 gets the place {1, 2}.
        const Transform* t = &canvas->transform();
        for (; t->Parent(); t = t->Parent())
            entry.place.push_back(t->SiblingIndex());
        entry.place.push_back(
            static_cast<int>(std::find(roots.begin(), roots.end(), &t->gameObject()) - roots.begin()));
        std::reverse(entry.place.begin(), entry.place.end());
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortOrder != b.canvas->sortOrder) return a.canvas->sortOrder < b.canvas->sortOrder;
        // Places compare index by index from the root, so {0, 5} comes before {1, 0}.
        return a.place < b.place;
    });
    std::vector<UiCanvas*> out;
    out.reserve(entries.size());
    for (const Entry& e : entries)
        out.push_back(e.canvas);
    return out;
}

void UiSystem::ForEachElement(const std::function<void(const UiElement&)>& visit) const {
    for (UiCanvas* canvas : Canvases())
        Visit(canvas->gameObject(), canvas->ScreenRect(), canvas->ScaleFactor(), 1, true, visit);
}

void UiSystem::ForEachElement(UiCanvas* canvas, const std::function<void(const UiElement&)>& visit) const {
    if (canvas) Visit(canvas->gameObject(), canvas->ScreenRect(), canvas->ScaleFactor(), 1, true, visit);
}

GameObject* UiSystem::HitTest(Vec2 screenPoint) const {
    GameObject* top = nullptr;  // the last one drawn wins
    ForEachElement([&](const UiElement& e) {
        // Alpha plays no part, so a fully transparent image still catches fingers.
        if (!e.blocksRaycasts || !e.rect.Contains(screenPoint)) return;
        const UiImage* image = e.object->GetComponent<UiImage>();
        if (image && image->Enabled() && image->raycastTarget) top = e.object;
    });
    return top;
}

// Returns an index into holds_, good only until the list changes, or -1 when the finger holds
// nothing.
int UiSystem::FindHold(int fingerId) const {
    for (std::size_t i = 0; i < holds_.size(); ++i)
        if (holds_[i].fingerId == fingerId) return static_cast<int>(i);
    return -1;
}

UiPointerTarget* UiSystem::HeldBy(int fingerId) const {
    const int i = FindHold(fingerId);
    // Null has two meanings: the finger has no hold, or its hold has no living target.
    return i < 0 ? nullptr : holds_[static_cast<std::size_t>(i)].target.Get();
}

bool UiSystem::IsPointerOverUi(int fingerId) const {
    // A held finger counts even after sliding off the interface, and one lifted this frame still
    // counts though its hold is gone.
    if (FindHold(fingerId) >= 0) return true;
    if (std::find(liftedThisFrame_.begin(), liftedThisFrame_.end(), fingerId) != liftedThisFrame_.end())
        return true;
    const auto& touches = Input::Touches();
    // Searched from the back, so if an id appears more than once the last entry's position
    // decides.
    for (auto it = touches.rbegin(); it != touches.rend(); ++it)
        if (it->fingerId == fingerId) return HitTest(it->position) != nullptr;
    return false;
}

bool IsPointerOverUi(int fingerId) {
    const World* world = World::CurrentOrNull();
    const UiSystem* ui = world ? world->FindSystem<UiSystem>() : nullptr;
    return ui && ui->IsPointerOverUi(fingerId);
}

void UiSystem::PaintOverlay(int width, int height, DrawList2D& out) const {
    // The highlight is added after the canvases so that it draws over them.
    AppendInterface(world_, width, height, out);
    focus_.Paint(out);
}

void UiSystem::BeginFrame() {
    // Cleared at the start of the frame, not the end, so later code in the same frame can still
    // ask about a lifted finger.
    liftedThisFrame_.clear();
    bool fingerWentDown = false;
    // A copy: what the elements do in answer must not disturb the walk.
    const std::vector<Touch> touches = Input::Touches();
    for (const Touch& touch : touches) {
        switch (touch.phase) {
            case TouchPhase::Began:
                // The kPadLookFinger id is routed like the others but does not put the pad's focus
                // away.
                fingerWentDown = fingerWentDown || touch.fingerId != Input::kPadLookFinger;
                Began(touch);
                break;
            case TouchPhase::Moved:
                Moved(touch);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                Lifted(touch);
                break;
        }
    }
    // Runs after the touches, so a panel that a touch has just opened or closed already counts in
    // what a key can reach.
    if (!Input::KeysDown().empty()) PressShortcuts();
    focus_.BeginFrame(fingerWentDown);
}

void UiSystem::PressShortcuts() {
    const std::vector<std::string> keys = Input::KeysDown();
    // One slot per key, in the same order as keys. Buttons are pressed only after the walk,
    // because a press may change the hierarchy being walked.
    std::vector<Ref<UiButton>> topmost(keys.size());
    ForEachElement([&](const UiElement& element) {
        UiButton* button = element.object->GetComponent<UiButton>();
        if (!button || !button->Enabled() || !button->IsInteractable()) return;
        // A key reaches what a touch would: not a button under a panel drawn over it.
        if (!Reaches(*button, element.rect)) return;
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (!keys[k].empty() && (keys[k] == button->shortcut || keys[k] == button->altShortcut))
                topmost[k] = button;  // later elements draw on top
    });
    // Both of a button's keys in one frame are one press: a toggle must not flip back.
    std::vector<UiButton*> pressed;
    for (const Ref<UiButton>& button : topmost) {
        // Empty when no button matched the key, or when an earlier press in this loop destroyed
        // the button.
        UiButton* b = button.Get();
        if (!b || std::find(pressed.begin(), pressed.end(), b) != pressed.end()) continue;
        pressed.push_back(b);
        b->Press();
    }
}

bool UiSystem::Reaches(const UiButton& button, const Rect& rect) const {
    // Only the centre is tested: a button whose middle is covered is out of reach even if its
    // edges show.
    GameObject* hit = HitTest(rect.Center());
    return hit && TargetOf(*hit) == &button;
}

void UiSystem::Began(const Touch& touch) {
    if (const int i = FindHold(touch.fingerId); i >= 0) {
        // We never saw this finger come up: let its element go first.
        Touch lost = touch;
        lost.phase = TouchPhase::Canceled;
        Lifted(lost);
        // Lifted has just listed this finger as released, but it is down again, so the entry is
        // taken back.
        liftedThisFrame_.pop_back();
    }
    GameObject* hit = HitTest(touch.position);
    // A finger that lands beside the interface gets no hold, so sliding onto a button later does
    // not press it.
    if (!hit) return;
    UiPointerTarget* target = TargetOf(*hit);
    // Recorded before the callback, so HeldBy already answers inside OnPointerDown. A null target
    // is kept too: the finger then counts as on the interface until it lifts, though no element
    // hears of it.
    holds_.push_back(Hold{touch.fingerId, Ref<UiPointerTarget>(target)});
    if (target) target->OnPointerDown(touch);
}

void UiSystem::Moved(const Touch& touch) {
    const int i = FindHold(touch.fingerId);
    if (i < 0) return;
    UiPointerTarget* target = holds_[static_cast<std::size_t>(i)].target.Get();
    // A target switched off during a drag misses these moves but stays held, and gets them again
    // if it is switched back on.
    if (target && target->IsActiveAndEnabled()) target->OnPointerDrag(touch);
}

void UiSystem::Lifted(const Touch& touch) {
    const int i = FindHold(touch.fingerId);
    if (i < 0) return;
    // Copied out because the erase destroys the entry. The hold is gone before OnPointerUp runs,
    // so the element no longer counts as held while it answers.
    const Ref<UiPointerTarget> held = holds_[static_cast<std::size_t>(i)].target;
    holds_.erase(holds_.begin() + i);
    liftedThisFrame_.push_back(touch.fingerId);
    UiPointerTarget* target = held.Get();
    if (!target || !target->IsActiveAndEnabled()) return;
    bool over = false;
    // Targets are compared, not images, so lifting over a button's icon still counts as over the
    // button. A cancelled touch leaves this false.
    if (touch.phase == TouchPhase::Ended)
        if (GameObject* hit = HitTest(touch.position)) over = TargetOf(*hit) == target;
    target->OnPointerUp(touch, over);
}

void UiSystem::OnSceneUnloading() {
    // Elements that outlive the scene must not stay held by a finger nobody will route again.
    CancelHolds();
}

void UiSystem::OnApplicationPause(bool paused) {
    if (paused) CancelHolds();
}

void UiSystem::CancelHolds() {
    // Taken out of the member first, so the callbacks find no finger held and cannot disturb the
    // list being walked.
    const std::vector<Hold> holds = std::move(holds_);
    holds_.clear();
    liftedThisFrame_.clear();
    focus_.Clear();
    for (const Hold& hold : holds)
        if (UiPointerTarget* target = hold.target.Get(); target && target->IsActiveAndEnabled()) {
            Touch lost;
            // Only the finger id and phase are set, so a target should not rely on the position of
            // a cancelled touch from here.
            lost.fingerId = hold.fingerId;
            lost.phase = TouchPhase::Canceled;
            target->OnPointerUp(lost, false);
        }
}

void UiSystem::AddCanvas(UiCanvas& canvas) {
    // Sweeps out dead references and any earlier entry for this canvas, so adding it twice leaves
    // one entry.
    std::erase_if(canvases_, [&](const Ref<UiCanvas>& c) { return !c || c.Get() == &canvas; });
    canvases_.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(UiCanvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<UiCanvas>& c) { return !c || c.Get() == &canvas; });
}

}  // namespace platform
