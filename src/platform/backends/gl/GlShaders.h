#pragma once

#include "platform/render/RenderFrame.h"

namespace platform::glshaders {

// GLSL 3.30 bodies; the backend puts "#version 330 core" and a few defines in front and compiles one
// program per combination in use, because llvmpipe pays for every branch and loop a shader has
// whether it is taken or not.
// Scene: LIGHTS (0..kMaxLights), WORLD_UV, FOG, UNLIT, HULL (the outline's flat shell).
// Post: DITHER, CRT, FRINGE.
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kPostVertex;
extern const char* const kPostFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

constexpr int kMaxLights = kMaxItemLights;

}  // namespace platform::glshaders
