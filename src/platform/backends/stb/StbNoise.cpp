// Perlin noise through stb.
#include <stb_perlin.h>

#include "platform/core/Noise.h"

namespace platform {

float PerlinNoise(Vec3 p, int wrapX, int wrapY, int wrapZ, int seed) {
    return stb_perlin_noise3_seed(p.x, p.y, p.z, wrapX, wrapY, wrapZ, seed);
}

}  // namespace platform
