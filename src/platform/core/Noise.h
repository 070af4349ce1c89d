#pragma once

#include "platform/core/Math.h"

namespace platform {

// Ken Perlin's improved noise at `p`, about -1..1. A wrap of 2^k repeats the noise every 2^k units
// along that axis (0 leaves it unwrapped), so textures made from it tile; `seed` picks one of eight
// permutations.
float PerlinNoise(Vec3 p, int wrapX, int wrapY, int wrapZ, int seed);

}  // namespace platform
