#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

// The retro look, one effect each. Effects are looked up in a profile by kind and switched by their
// `active` flag at run time.
struct PixelationEffect {
    bool active = true;
    int verticalResolution = 240;  // the scene is drawn this many pixels tall and scaled up unsmoothed
};
struct DitheringEffect {
    bool active = true;
    int levels = 24;     // colour steps per channel
    float strength = 1;  // 0 rounds plainly, 1 dithers across a whole step
};
struct FogEffect {
    bool active = true;
    Color color{0.02f, 0.02f, 0.03f, 1};
    float start = 2;  // metres from the eye
    float end = 20;   // fully fogged
};
struct CrtEffect {
    bool active = true;
    float scanlines = 0.25f;  // darkening of every other output line
    float curvature = 0.06f;  // barrel bend of the glass
    float vignette = 0.35f;   // darkening towards the corners
    float noise = 0.04f;      // flicker grain
    float aberration = 1;     // colour fringe, output pixels
};

// A lift of the dark tones for dim screens and bright rooms: 0 leaves the picture exactly as drawn,
// 1 raises the shadows most (the highlights barely move). Not part of the retro look: a player's
// setting, so the plain profile keeps it too.
struct BrightnessEffect {
    float lift = 0;
};

struct PostProcessProfile {
    PixelationEffect pixelation;
    DitheringEffect dithering;
    FogEffect fog;
    CrtEffect crt;
    BrightnessEffect brightness;

    template <class Effect>
    Effect* TryGet();

    // Every effect off: the scene drawn plainly.
    static PostProcessProfile Plain() {
        PostProcessProfile p;
        p.pixelation.active = p.dithering.active = p.fog.active = p.crt.active = false;
        return p;
    }
};

template <>
inline PixelationEffect* PostProcessProfile::TryGet<PixelationEffect>() {
    return &pixelation;
}
template <>
inline DitheringEffect* PostProcessProfile::TryGet<DitheringEffect>() {
    return &dithering;
}
template <>
inline FogEffect* PostProcessProfile::TryGet<FogEffect>() {
    return &fog;
}
template <>
inline CrtEffect* PostProcessProfile::TryGet<CrtEffect>() {
    return &crt;
}
template <>
inline BrightnessEffect* PostProcessProfile::TryGet<BrightnessEffect>() {
    return &brightness;
}

// Carries the scene's profile and its ambient light. The first enabled volume of the scene is used;
// without one the scene is drawn plainly (no effects, a dim ambient).
class PostProcessVolume final : public Component {
  public:
    PostProcessProfile profile;
    Color ambientLight{0.06f, 0.06f, 0.08f, 1};

    void Reflect(Reflector& r) override;  // flat: pixelationActive, pixelationHeight, ditherActive, ...
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
