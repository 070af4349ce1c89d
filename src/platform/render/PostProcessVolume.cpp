/*
 * Registers the volume with RenderSystem while enabled; BuildFrame copies the profile and ambient
 * light of the first active entry into the frame and stops there, so several volumes are never
 * blended.
 */
#include "platform/render/PostProcessVolume.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"

namespace platform {

void PostProcessVolume::Reflect(Reflector& r) {
    r.field("ambientLight", ambientLight);
    r.field("pixelationActive", profile.pixelation.active);
    r.field("pixelationHeight", profile.pixelation.verticalResolution);
    r.field("ditherActive", profile.dithering.active);
    r.field("ditherLevels", profile.dithering.levels);
    r.field("ditherStrength", profile.dithering.strength);
    r.field("fogActive", profile.fog.active);
    r.field("fogColor", profile.fog.color);
    r.field("fogStart", profile.fog.start);
    r.field("fogEnd", profile.fog.end);
    r.field("crtActive", profile.crt.active);
    r.field("crtScanlines", profile.crt.scanlines);
    r.field("crtCurvature", profile.crt.curvature);
    r.field("crtVignette", profile.crt.vignette);
    r.field("crtNoise", profile.crt.noise);
    r.field("crtAberration", profile.crt.aberration);
    // Brightness has no active flag: a lift of 0 is its off state, and the default that Plain()
    // keeps.
    r.field("brightnessLift", profile.brightness.lift);
}

void PostProcessVolume::OnEnable() {
    // Position in this list decides which volume wins, since BuildFrame takes the first active
    // one.
    RenderSystem::Add(gameObject().world().System<RenderSystem>().volumes_, this);
}

void PostProcessVolume::OnDisable() {
    if (auto* system = gameObject().world().FindSystem<RenderSystem>())
        RenderSystem::Remove(system->volumes_, this);
}

DESVELO_COMPONENT(PostProcessVolume);

}  // namespace platform
