#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/LightPicker.h"
#include "platform/render/RenderFrame.h"
#include "platform/scene/World.h"

namespace platform {

class GameObject;
class Light;
class MeshRenderer;
class Outline;
class PostProcessVolume;
class TextMesh;

// A world system that draws over the scene in screen pixels (the interface does): it appends to the
// frame's overlay list, after the scene is gathered.
class ScreenOverlay {
  public:
    virtual void PaintOverlay(int width, int height, DrawList2D& out) const = 0;

  protected:
    ~ScreenOverlay() = default;
};

// A world's drawables, tracked as they are enabled and disabled, gathered into a frame on request.
// Headless runs never ask, so they pay nothing for drawing.
class RenderSystem final : public WorldSystem {
  public:
    explicit RenderSystem(World& world) : world_(world) {}

    // Fills `frame` for a screen of width × height pixels from the main camera's view: renderers
    // active in the hierarchy (outlined when an enabled Outline sits on them or a parent), lights,
    // world texts, the first enabled volume, and on top what the world's overlays paint. Renderers and lights
    // whose bounds lie wholly outside the view are left out; lights come nearest first. Every lit item and
    // text carries the lamps that light it (see LightPicker). Reusing the same frame keeps its memory,
    // so a steady scene gathers without allocating.
    void BuildFrame(RenderFrame& frame, int width, int height);

  private:
    friend class MeshRenderer;
    friend class Light;
    friend class Outline;
    friend class PostProcessVolume;
    friend class TextMesh;
    template <class T>
    static void Add(std::vector<T*>& list, T* item);
    template <class T>
    static void Remove(std::vector<T*>& list, T* item);

    struct Transparent {
        float distanceSq;
        std::uint32_t order;
        DrawItem item;
    };

    World& world_;
    // Scratch kept between frames.
    std::vector<Transparent> transparent_;
    std::vector<std::pair<const GameObject*, const Outline*>> outlineOwners_;  // sorted by object
    std::vector<GlyphQuad> glyphs_;
    LightPicker lightPicker_;
    // In the order they were enabled; the first of the volumes is the one in use.
    std::vector<MeshRenderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<Outline*> outlines_;
    std::vector<PostProcessVolume*> volumes_;
    std::vector<TextMesh*> texts_;
};

// The world pairs every OnEnable with one OnDisable, so an item is never added twice.
template <class T>
void RenderSystem::Add(std::vector<T*>& list, T* item) {
    list.push_back(item);
}

// From the back: a scene tears down in about the reverse of the order it went live, so this stays
// cheap for thousands of drawables.
template <class T>
void RenderSystem::Remove(std::vector<T*>& list, T* item) {
    auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace platform
