#pragma once

#include "platform/render/RenderFrame.h"

namespace platform {

class World;

// Turns the world's canvases into triangles: canvases by sort order (ties by hierarchy order), and in
// each, objects in hierarchy order, parents under children. Enabled images draw their picture (or a
// flat colour) tinted by their colour; enabled texts draw through the default font, scaled with the
// canvas; every colour's alpha is multiplied by the alphas of the groups above it. Objects inactive in
// the hierarchy draw nothing.
void PaintInterface(World& world, int screenWidth, int screenHeight, DrawList2D& out);
// The same, added after what `out` already holds.
void AppendInterface(const World& world, int screenWidth, int screenHeight, DrawList2D& out);

}  // namespace platform
