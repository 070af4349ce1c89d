#pragma once

// Which lamps light each drawn thing: a choice about the scene, made once for every backend.

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderFrame.h"

namespace platform {

// A ball in the world.
struct Sphere {
    Vec3 centre;
    float radius = 0;
};

// How far `m` stretches a length at most: along its longest axis.
float LargestScale(const Mat4& m);

// Where a mesh drawn with `model` lies, for choosing its lamps: its bounding sphere in the world.
Sphere LitSphere(const Mesh& mesh, const Mat4& model);
// The same for a world text: round the rectangle its glyphs cover.
Sphere LitSphere(const DrawList2D& glyphs, const Mat4& model);

// A frame's lamps, ready to be chosen from. A sphere gets every lamp whose range reaches it, in the
// frame's order. When more than kMaxItemLights reach it, it gets the ones brightest at its nearest
// point instead, brightest first, the one listed first of two alike (every kind of lamp reckoned with
// a bulb's fall-off there). A lamp that gives no light (no intensity, black, no range, or a spot or a
// sun pointing nowhere) is never chosen.
class LightPicker {
  public:
    // Keeps its memory from frame to frame.
    void Reset(const std::vector<LightItem>& lights);
    ItemLights Pick(const Sphere& sphere) const;

  private:
    struct Lamp {
        Vec3 at;
        float reach = 0;  // metres; infinite for a sun
        float brightness = 0;
        std::uint16_t index = 0;
    };
    std::vector<Lamp> lamps_;
};

// Every lit item's and text's lamps, chosen as RenderSystem::BuildFrame chooses them: for frames put
// together by hand.
void PickLights(RenderFrame& frame);

}  // namespace platform
