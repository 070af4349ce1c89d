// The backdrop's slow sway.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

using namespace platform;

namespace {

// The menu's backdrop sways about where the scene put it, within its amplitude, and keeps moving.
TEST(UiDriftTest, TheBackdropSwaysAboutItsPlaceWithinItsAmplitude) {
    World world;
    world.AddSceneText("Escena",
                       "[Lienzo]\n[:UiCanvas]\n[Lienzo/Fondo]\n[:UiRect]\nanchoredPosition = [10, 20]\n"
                       "[:UiImage]\n[:UiDrift]\namplitude = [90, 40]\nperiod = 8\n");
    world.LoadSceneNow("Escena");
    UiRect* rect = world.Find("Lienzo/Fondo")->GetComponent<UiRect>();
    float maxX = 0, maxY = 0;
    Vec2 antes = rect->anchoredPosition;
    int quieto = 0;
    // 960 steps of 1/60 make 16 simulated seconds, twice the scene's period of 8, so the peaks
    // have time to show.
    for (int i = 0; i < 60 * 16; ++i) {
        world.Step(1.0 / 60);
        // Measured from the authored [10, 20], not from the position read after loading; x = -75
        // and x = 95 both count as 85.
        const Vec2 d = rect->anchoredPosition - Vec2(10, 20);
        maxX = std::max(maxX, std::fabs(d.x));
        maxY = std::max(maxY, std::fabs(d.y));
        // Adds 1 for a step that leaves the position exactly unchanged; up to four of the 960 are
        // tolerated.
        quieto += rect->anchoredPosition == antes;
        antes = rect->anchoredPosition;
    }
    // The extra 0.001 absorbs float rounding at the extremes.
    EXPECT_LE(maxX, 90.001f);
    EXPECT_LE(maxY, 40.001f);
    EXPECT_GT(maxX, 80.0f) << "it sweeps its whole width";
    EXPECT_GT(maxY, 30.0f);
    EXPECT_LT(quieto, 5) << "it keeps moving";
}

}  // namespace
