#pragma once

#include "platform/render/RenderFrame.h"

namespace platform::glshaders {

// GLSL 3.30 bodies; the backend puts "#version 330 core" and a few defines in front.
// Scene: MAX_LIGHTS, and HULL for the outline's flat shell; everything else an item varies by is a
// uniform, so one program draws every surface and a cold start compiles little.
// Post: DITHER, CRT, FRINGE, one program per combination in use: llvmpipe runs both sides of a branch
// (texture reads included) over the whole screen, so the effects that are off are left out.
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kPostVertex;
extern const char* const kPostFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

constexpr int kMaxLights = kMaxItemLights;

}  // namespace platform::glshaders
