/*
 * Supplies the GLSL text for three jobs: drawing scene surfaces and their outline shells, turning
 * the scene image into the screen image, and drawing flat textured shapes in screen pixels. The
 * scene pair and the post fragment shader have no #version line and test HULL, DITHER, CRT and
 * FRINGE with #if, so the text put in front must define the names each one tests, as 0 when off,
 * and MAX_LIGHTS for the scene. The other three are complete as they stand. Vertex outputs meet
 * fragment inputs by name, so both must be renamed together.
 */
#include "platform/backends/gl/GlShaders.h"

namespace platform::glshaders {

const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aHullNormal;

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uTargetSize;  // the scene image, pixels
uniform float uSnap;       // 1: corners land on the scene's pixel grid
#if HULL
uniform float uOutlineWidth;  // pixels the hull is pushed out by
#endif

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    vec4 clip = uViewProjection * world;
#if HULL
    if (clip.w > 0.0) {
        // The hull normal's direction on screen at this corner (derivative of the projection), so the
        // outline is as wide everywhere whatever the distance.
        vec4 cn = uViewProjection * vec4(uNormalMatrix * aHullNormal, 0.0);
        vec2 d = (cn.xy * clip.w - clip.xy * cn.w) * uTargetSize;
        float len = length(d);
        if (len > 1e-8) clip.xy += d / len * (2.0 * uOutlineWidth) / uTargetSize * clip.w;
    }
#endif
    if (uSnap > 0.0 && clip.w > 0.0) {
        vec2 halfSize = uTargetSize * 0.5;
        clip.xy = round(clip.xy / clip.w * halfSize) / halfSize * clip.w;
    }
    gl_Position = clip;
}
)";

// The outer cosine must be below the inner one, since smoothstep is undefined otherwise; a lamp
// without a cone needs both below any dot product it can meet. At half the range x is 0.25 and the
// fade 0.75 * 0.75 = 0.56. With the wrap, a surface edge-on to the light still gets 0.15 / 1.15 =
// 0.13. Normals of back faces are flipped first, so both sides are lit and mapped as fronts.
// Emission is added before the fog and fades with it: fog from 10 to 30 m has uFog.y = 0.05, which
// is half fog at 20 m.
const char* const kSceneFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;

uniform vec4 uColor;
out vec4 fragColor;

#if HULL
void main() {
    fragColor = vec4(uColor.rgb, 1.0);
}
#else
uniform sampler2D uBaseMap;
uniform vec3 uEmission;
uniform vec4 uUvTransform;  // tiling, offset
uniform bool uWorldUv;      // the picture laid by world position, not by the mesh's coordinates
uniform bool uLit;          // false: the colour as it is, no lamps and no fog
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec2 uFog;  // start, 1 / (end - start); 0 there when there is no fog
uniform vec3 uFogColor;

// Every kind of lamp goes through the same arithmetic, so there is no branch per light:
// a directional one is a point at infinity (w = 0, xyz towards it) with no fall-off or cone.
uniform int uLightCount;                  // the first ones of the arrays are in use, MAX_LIGHTS at most
uniform vec4 uLightPosition[MAX_LIGHTS];  // xyz, w = 1; or the way to the light, w = 0
uniform vec4 uLightShape[MAX_LIGHTS];     // 1 / range², distance fall-off, cos outer, cos inner half angle
uniform vec3 uLightAxis[MAX_LIGHTS];      // where a spot shines
uniform vec3 uLightColor[MAX_LIGHTS];     // colour times intensity

// A touch of wrap keeps the dark side of a shape from going flat black right at the terminator.
const float kWrap = 0.15;

vec3 Lighting(vec3 p, vec3 n) {
    vec3 sum = uAmbient;
    // llvmpipe runs a loop for as long as any pixel is still in it, and every branch whatever the
    // condition; the count being the same for the whole draw, pixels leave together, after exactly
    // that many turns with the test at the end. (A bound the compiler knows would have it unroll the
    // loop into MAX_LIGHTS nested branches, every one of them run.)
    if (uLightCount <= 0) return sum;
    int i = 0;
    do {
        vec3 toLight = uLightPosition[i].xyz - p * uLightPosition[i].w;
        float d2 = max(dot(toLight, toLight), 1e-8);
        vec3 l = toLight * inversesqrt(d2);
        vec4 shape = uLightShape[i];
        float x = min(d2 * shape.x, 1.0);
        // Reaches 0 exactly at the range; about a third of the intensity at 3 m.
        float attenuation = (1.0 - x) * (1.0 - x) / (1.0 + shape.y * d2);
        attenuation *= smoothstep(shape.z, shape.w, dot(-l, uLightAxis[i]));
        float diffuse = max((dot(n, l) + kWrap) * (1.0 / (1.0 + kWrap)), 0.0);
        sum += uLightColor[i] * (diffuse * attenuation);
    } while (++i < uLightCount);
    return sum;
}

// Metres along the face's main axis, laid so the picture reads unmirrored from the front.
vec2 WorldUv(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.x >= a.y && a.x >= a.z) return vec2(n.x >= 0.0 ? p.z : -p.z, p.y);
    if (a.y >= a.z) return vec2(p.x, n.y >= 0.0 ? p.z : -p.z);
    return vec2(n.z >= 0.0 ? -p.x : p.x, p.y);
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec2 uv = uWorldUv ? WorldUv(vWorldPosition, n) : vUv;
    vec4 base = uColor * vColor * texture(uBaseMap, uv * uUvTransform.xy + uUvTransform.zw);
    vec3 rgb;
    if (uLit) {
        rgb = base.rgb * Lighting(vWorldPosition, n) + uEmission;
        float d = distance(vWorldPosition, uCameraPosition);
        rgb = mix(rgb, uFogColor, clamp((d - uFog.x) * uFog.y, 0.0, 1.0));
    } else {
        rgb = base.rgb + uEmission;
    }
    fragColor = vec4(rgb, base.a);
}
#endif
)";

// One triangle that covers the screen; no vertex buffer needed.
const char* const kPostVertex = R"(#version 330 core
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The bend comes first because every later read uses the bent uv: at curvature 0.1 an edge's
// middle has r2 = 1 and stays, while a corner has r2 = 2, scales by 1.2 / 1.1 and turns black. The
// fringe replaces red and blue and leaves green as fetched. Dithering to 4 steps has uDither.x =
// 3: 0.5 becomes 1.5, and thresholds from 0.03 to 0.97 push it to 1 or 2, so 0.33 or 0.67.
// Strength 0 makes the threshold 0.5, which is plain rounding.
const char* const kPostFragment = R"(
uniform sampler2D uScene;  // texelFetch reads whole pixels; texture() is bilinear, for the fringe
uniform vec2 uSceneSize;   // pixels of the image read
uniform vec2 uScreenSize;  // pixels written
uniform vec2 uDither;      // steps per channel minus one, strength
uniform vec4 uCrt;         // scanlines, curvature, vignette, noise
uniform float uFringe;     // colour fringe at the edges, pixels of the image read
uniform float uLift;       // the player's lift of the dark tones, 0..1; 0 touches nothing
uniform float uTime;

out vec4 fragColor;

const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                   3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);

float Grain(vec2 pixel) {
    uint h = uint(pixel.x) * 1973u + uint(pixel.y) * 9277u + uint(uTime * 60.0) * 26699u;
    h = (h ^ (h >> 13u)) * 1274126177u;
    h ^= h >> 16u;
    return float(h & 65535u) / 65535.0;
}

void main() {
    vec2 uv = gl_FragCoord.xy / uScreenSize;
#if CRT
    vec2 c = uv * 2.0 - 1.0;
    float r2 = dot(c, c);
    // Barrel bend, scaled so the middle of each edge stays put and the corners round off.
    c *= (1.0 + uCrt.y * r2) / (1.0 + uCrt.y);
    if (abs(c.x) > 1.0 || abs(c.y) > 1.0) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    uv = c * 0.5 + 0.5;
#endif
    ivec2 texel = ivec2(clamp(floor(uv * uSceneSize), vec2(0.0), uSceneSize - 1.0));
    vec3 col = texelFetch(uScene, texel, 0).rgb;
#if FRINGE
    vec2 shift = (uv * 2.0 - 1.0) * uFringe / uSceneSize;
    col.r = texture(uScene, uv + shift).r;
    col.b = texture(uScene, uv - shift).b;
#endif
    // Before the dithering, so the lifted shadows are stepped like everything else. A gamma of up to
    // 1/2 and a faint floor: the darks open up, the lamps and the flashlight stay where they were.
    if (uLift > 0.0) col = mix(vec3(0.03 * uLift), vec3(1.0), pow(max(col, vec3(0.0)), vec3(1.0 / (1.0 + uLift))));
#if DITHER
    // In the grid of the image read, so the pattern is as chunky as the pixels.
    float threshold = (kBayer[(texel.x & 3) + (texel.y & 3) * 4] + 0.5) / 16.0;
    col = floor(col * uDither.x + mix(0.5, threshold, uDither.y)) / uDither.x;
#endif
#if CRT
    col *= (1.0 - uCrt.x * float(int(gl_FragCoord.y) & 1)) * clamp(1.0 - uCrt.z * r2 * 0.5, 0.0, 1.0);
    col += (Grain(gl_FragCoord.xy) - 0.5) * uCrt.w;
#endif
    fragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
)";

// Positions arrive in pixels and are scaled to -1..1: on a screen 800 wide, x = 200 gives 0.25 * 2
// - 1 = -0.5. Nothing flips y here, so y = 0 lands on clip -1.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture is sampled for every shape, so a plain coloured one needs a texture that reads as
// white. Alpha is multiplied along with the colour.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace platform::glshaders
