// The jump-scare screen: one per scene, and its scare from the image and scream to the day change.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "monster/ScreamerManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"

using namespace platform;
using namespace desvelo;

namespace {

// The tests build managers in a world through Pantalla, step it frame by frame and read the
// results from the static slot Instancia, the image and the sound. The slot outlives any single
// world, so a manager must have been stepped before the slot is checked. The difficulty preference
// is global too, and is cleared on both sides of each test so that no value leaks in or out.
class ScreamerManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        // Must come before any Pantalla is built, since its constructor looks the clip up by this
        // name.
        AudioClips::Register({"grito", 10});
    }
    void TearDown() override { Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD); }
};

// A manager with its image (hidden until used) and its scream.
struct Pantalla {
    // The world creates the objects and this struct keeps only raw pointers, which must not be
    // used once their object is destroyed.
    Pantalla(World& world, const char* nombre) {
        GameObject& s = world.CreateObject(nombre);
        manager = &s.AddComponent<ScreamerManager>();
        imagen = &world.CreateObject("Imagen", &s.transform());
        imagen->SetActive(false);
        grito = &s.AddComponent<AudioSource>();
        // With autoplay off and the image hidden, sound or picture seen later can only come from
        // the scare.
        grito->playOnAwake = false;
        grito->clip = AudioClips::Find("grito");
        manager->imagenScreamer = imagen;
        manager->audioScreamer = grito;
    }
    ScreamerManager* manager;
    GameObject* imagen;
    AudioSource* grito;
};

TEST_F(ScreamerManagerTest, TheFirstManagerKeepsTheSlotAndASecondDestroysItsOwnObject) {
    World world;
    Pantalla primera(world, "Primera");
    Pantalla segunda(world, "Segunda");
    // Taken before the first step because the raw manager pointer dangles afterwards, while a Ref
    // tests false once its object is gone.
    const Ref<GameObject> objetoDeLaSegunda(segunda.manager->gameObject());
    testsupport::StepFrames(world);
    EXPECT_EQ(ScreamerManager::Instancia.Get(), primera.manager);
    EXPECT_FALSE(objetoDeLaSegunda) << "the second manager's object is gone";
    EXPECT_TRUE(primera.manager->gameObject().ActiveSelf());
    testsupport::StepFrames(world);
    // A further frame shows that the second manager's removal did not empty the slot.
    EXPECT_EQ(ScreamerManager::Instancia.Get(), primera.manager);
}

TEST_F(ScreamerManagerTest, TheScareCoversTheScreenForItsTimeThenTheDayChanges) {
    // The second pass also proves that the slot moves on after the first pass's world is
    // destroyed.
    for (const bool conGameManager : {true, false}) {
        SCOPED_TRACE(conGameManager ? "with the run manager" : "without it");
        World world;
        GameManager* gm = conGameManager ? &world.CreateObject("GM").AddComponent<GameManager>() : nullptr;
        Pantalla pantalla(world, "Screamer");
        pantalla.manager->tiempoScreamer = 1.5f;
        testsupport::StepFrames(world);
        ASSERT_EQ(ScreamerManager::Instancia.Get(), pantalla.manager) << "the last scene's manager is gone";
        // Waits at most 1800 steps for the run's timer to start; without a run manager the loop is
        // skipped.
        for (int i = 0; gm && !gm->CronometroActivo() && i < 30 * 60; ++i)
            testsupport::StepFrames(world);

        pantalla.manager->DispararScreamer();
        EXPECT_TRUE(pantalla.imagen->ActiveSelf());
        EXPECT_TRUE(pantalla.grito->IsPlaying());
        int frames = 0;
        // The cap of 300 steps keeps an image that never hides from hanging the test; the time
        // check then fails instead.
        for (; pantalla.imagen->ActiveSelf() && frames < 5 * 60; ++frames)
            testsupport::StepFrames(world);
        // Time is counted in whole frames, so the result may miss 1.5 seconds by up to one and a
        // half frames.
        EXPECT_NEAR(frames * testsupport::kFrameTime, 1.5, 1.5 * testsupport::kFrameTime);
        EXPECT_FALSE(pantalla.grito->IsPlaying()) << "the scream stops when the black screen comes";
        if (gm) {
            EXPECT_TRUE(gm->CambioDeDiaEnCurso());
        }
    }
}

}  // namespace
