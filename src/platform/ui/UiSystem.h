#pragma once

#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Object.h"
#include "platform/scene/World.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiRect.h"

namespace platform {

class GameObject;
class UiButton;
class UiCanvas;
class UiPointerTarget;

// One active interface object as the canvases lay it out.
struct UiElement {
    GameObject* object = nullptr;
    Rect rect;                   // screen pixels
    float scale = 1;             // screen pixels per reference pixel
    float alpha = 1;             // the groups' alpha, multiplied down
    bool blocksRaycasts = true;  // no group above turns raycasts off
};

// The interface of a world: which element is under a finger, and where this frame's touches go.
// Made by the first canvas that comes alive (world.System<UiSystem>()).
class UiSystem final : public WorldSystem, public ScreenOverlay {
  public:
    explicit UiSystem(World& world) : world_(world) {}

    // The topmost active, enabled raycast-target image under the point (in a group that blocks
    // raycasts), or nullptr.
    GameObject* HitTest(Vec2 screenPoint) const;
    // Whether the finger is over such an image this frame, or holds an element it went down on.
    bool IsPointerOverUi(int fingerId) const;
    // The element the finger went down on and holds, or nullptr.
    UiPointerTarget* HeldBy(int fingerId) const;

    // The top-level canvases, back to front.
    std::vector<UiCanvas*> Canvases() const;
    // Every active object under the canvases, back to front (the drawing order).
    void ForEachElement(const std::function<void(const UiElement&)>& visit) const;
    // The same under one top-level canvas.
    void ForEachElement(UiCanvas* canvas, const std::function<void(const UiElement&)>& visit) const;

    // The gamepad's focus over the topmost canvas.
    UiFocus& Focus() { return focus_; }
    const UiFocus& Focus() const { return focus_; }

    // Routes this frame's touches (a finger that goes down on an element keeps it until it comes up),
    // then the keys pressed this frame to the buttons they are the shortcuts of, then the pad's focus.
    void BeginFrame() override;
    void OnSceneUnloading() override;
    // Going to the background lets go of every held element, as if its finger were taken away: the
    // joystick stops walking, nothing is pressed on coming back.
    void OnApplicationPause(bool paused) override;
    // The canvases over the scene.
    void PaintOverlay(int width, int height, DrawList2D& out) const override;

    // Called by canvases as they come and go.
    void AddCanvas(UiCanvas& canvas);
    void RemoveCanvas(UiCanvas& canvas);

  private:
    struct Hold {
        int fingerId;
        Ref<UiPointerTarget> target;  // empty when the finger landed on an image with no target
    };
    int FindHold(int fingerId) const;
    void Began(const Touch& touch);
    void Moved(const Touch& touch);
    void Lifted(const Touch& touch);
    void PressShortcuts();
    // Whether a finger at the centre of the button would press it (nothing drawn over it catches it).
    bool Reaches(const UiButton& button, const Rect& rect) const;
    void CancelHolds();

    World& world_;
    std::vector<Ref<UiCanvas>> canvases_;
    std::vector<Hold> holds_;
    std::vector<int> liftedThisFrame_;  // held fingers that came up this frame
    UiFocus focus_{*this};
};

// Whether the finger is over the current world's interface this frame, or holds an element it went
// down on; false in a world without one.
bool IsPointerOverUi(int fingerId);

}  // namespace platform
