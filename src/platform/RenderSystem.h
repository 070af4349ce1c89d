#pragma once

#include <vector>

#include "platform/RenderFrame.h"
#include "platform/World.h"

namespace platform {

class Light;
class MeshRenderer;
class Outline;
class PostProcessVolume;
class TextMesh;

// A world's drawables, tracked as they are enabled and disabled, gathered into a frame on request.
// Headless runs never ask, so they pay nothing for drawing.
class RenderSystem final : public WorldSystem {
  public:
    explicit RenderSystem(World& world) : world_(world) {}

    // Fills `frame` for a screen of width × height pixels from the main camera's view: renderers
    // active in the hierarchy (outlined when an enabled Outline sits on them or a parent), lights,
    // world texts, the first enabled volume, and the interface on top.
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

    World& world_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<Outline*> outlines_;
    std::vector<PostProcessVolume*> volumes_;
    std::vector<TextMesh*> texts_;
};

}  // namespace platform
