// The monster's breathing on a walking monster: its countdown stands still at waypoints and while a
// breath plays, and a chase silences it. The silent audio backend keeps "is playing" for a clip's
// length over its pitch.
#include <gtest/gtest.h>

#include "MonstruoFixture.h"
#include "TestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include "monster/PatrullaMonstruo.h"
#include "platform/audio/Audio.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;
using namespace desvelo;
using Estado = PatrullaMonstruo::EstadoIA;

namespace {

using testsupport::kFrameTime;

// No player in these scenes: the senses stay quiet and only the patrol and the breathing run.
class PatrullaMonstruoMusicaTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Random::InitState(3);
        monstruofixture::SueloNavegable(world, 40);
    }
    PatrullaMonstruo& Monstruo(std::initializer_list<Vec3> puntos, float respiro, float hueco) {
        AudioClips::Register({"respiro", respiro});
        GameObject& m = world.CreateObject("Monstruo");
        auto& agente = m.AddComponent<NavMeshAgent>();
        agente.acceleration = 20;
        agente.stoppingDistance = 0.2f;
        fuente = &m.AddComponent<AudioSource>();
        fuente->playOnAwake = false;
        fuente->spatialBlend = 1;
        PatrullaMonstruo& p = m.AddComponent<PatrullaMonstruo>();
        p.fuenteAmbiental = *fuente;
        p.sonidosAmbientales = {AudioClips::Find("respiro")};
        p.tiempoMinRuido = p.tiempoMaxRuido = hueco;
        monstruofixture::PuntosDePatrulla(world, p, puntos);
        monstruo = &p;
        return p;
    }
    // One frame; true when a breath started in it (from silence, or a restart over a playing one).
    bool Respira() {
        const bool sonaba = fuente->IsPlaying();
        const float antes = fuente->Time();
        Step();
        return fuente->IsPlaying() && (!sonaba || fuente->Time() < antes);
    }

    AudioSource* fuente = nullptr;
    PatrullaMonstruo* monstruo = nullptr;
};

TEST_F(PatrullaMonstruoMusicaTest, TheGapOnlyRunsWhileTheMonsterIsNotStandingAtAWaypoint) {
    // About 3.4 s of walk to the first waypoint, 3 s there, then on: a 5 s gap ends after the pause.
    Monstruo({{4, 0, 0}, {-8, 0, 0}}, 2, 5);
    double fuera = 0, total = 0;
    bool paro = false;
    for (int frame = 0; frame < 15 * 60; ++frame) {
        const bool parado = monstruo->EstadoActual() == Estado::Pausado;
        paro = paro || parado;
        if (!parado) fuera += kFrameTime;
        total += kFrameTime;
        if (Respira()) break;
    }
    ASSERT_TRUE(fuente->IsPlaying());
    EXPECT_TRUE(paro);
    EXPECT_NEAR(fuera, 5.0, 1.5 * kFrameTime) << "5 s of walking, whatever the pauses";
    EXPECT_GT(total - fuera, 2.9) << "the 3 s pause did not count";
    EXPECT_EQ(fuente->clip, monstruo->sonidosAmbientales[0]);
    EXPECT_GE(fuente->pitch, 0.9f);
    EXPECT_LE(fuente->pitch, 1.05f);
}

TEST_F(PatrullaMonstruoMusicaTest, TheNextGapStartsWhenTheBreathEnds) {
    // One long walk, never a pause: 2 s breaths 1 s apart.
    Monstruo({{18, 0, 0}, {-18, 0, 0}}, 2, 1);
    std::vector<int> inicios, finales;
    for (int frame = 1; frame <= 10 * 60; ++frame) {
        const bool sonaba = fuente->IsPlaying();
        if (Respira()) inicios.push_back(frame);
        if (sonaba && !fuente->IsPlaying()) finales.push_back(frame);
    }
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Caminando);
    ASSERT_GE(inicios.size(), 3u);
    EXPECT_NEAR(inicios[0] * kFrameTime, 1.0, 1.5 * kFrameTime);
    for (std::size_t i = 1; i < inicios.size(); ++i) {
        ASSERT_GE(finales.size(), i);
        EXPECT_GT(finales[i - 1], inicios[i - 1]) << "no breath over a breath";
        EXPECT_NEAR((inicios[i] - finales[i - 1]) * kFrameTime, 1.0, 1.5 * kFrameTime) << "breath " << i;
    }
}

TEST_F(PatrullaMonstruoMusicaTest, AChaseCutsTheBreathShortAndKeepsItQuiet) {
    Monstruo({{18, 0, 0}, {-18, 0, 0}}, 5, 0.5f);
    bool respiro = false;
    for (int frame = 0; frame < 60 && !respiro; ++frame)
        respiro = Respira();
    ASSERT_TRUE(respiro);
    monstruo->RecibirSonido(monstruo->transform().Position() + Vec3(0, 0, 1), 1);
    ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
    Step();
    EXPECT_FALSE(fuente->IsPlaying());
    for (int frame = 0; frame < 120; ++frame)
        EXPECT_FALSE(Respira());
}

}  // namespace

namespace {

// A chase can end anywhere in its change of music, even before the calm clip has faded out. Whatever
// the moment, the calm clip comes back at full volume within one change, without a jump in volume,
// and stays through the search and the patrol after it.
TEST_F(PatrullaMonstruoMusicaTest, CalmMusicReturnsWhereverInTheFadeTheChaseEnds) {
    struct Caso {
        const char* que;
        double persecucion;  // seconds from the chase's start to the search
        bool suenaLaCaza;    // the chase clip got to play
    };
    const Caso casos[] = {
        {"at once", 0.05, false},
        {"a quarter into the change", 0.3, false},
        {"just before the silence", 0.55, false},
        {"just after the silence", 0.65, true},
        {"three quarters in", 0.9, true},
        {"after the change", 2.0, true},
    };
    AudioClips::Register({"calma", 60});
    AudioClips::Register({"caza", 60});
    Monstruo({{12, 0, 0}, {-12, 0, 0}}, 2, 1000);
    auto& musica = world.CreateObject("Musica").AddComponent<AudioSource>();
    musica.playOnAwake = false;
    musica.volume = 0.8f;
    monstruo->fuenteMusica = musica;
    monstruo->musicaAmbientalLimpia = AudioClips::Find("calma");
    monstruo->musicaPersecucionFrita = AudioClips::Find("caza");
    Step();
    ASSERT_EQ(musica.clip, monstruo->musicaAmbientalLimpia);
    const float lleno = 0.8f;
    // The most a change moves the volume in one frame: full scale in half the fade.
    const float paso = lleno * static_cast<float>(kFrameTime) / (monstruo->duracionFade / 2) + 1e-4f;

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ASSERT_NE(monstruo->EstadoActual(), Estado::Persiguiendo);
        bool sonoLaCaza = false;
        float antes = musica.volume;
        // A change takes its first step in the call that starts it, then one a frame.
        auto mira = [&] {
            EXPECT_LE(std::fabs(musica.volume - antes), paso) << "no jump in volume";
            antes = musica.volume;
            sonoLaCaza = sonoLaCaza || musica.clip == monstruo->musicaPersecucionFrita;
        };
        auto frame = [&] {
            Step();
            mira();
        };
        monstruo->RecibirSonido(monstruo->transform().Position() + Vec3(0, 0, 1), 1);
        ASSERT_EQ(monstruo->EstadoActual(), Estado::Persiguiendo);
        mira();
        for (int i = FramesIn(c.persecucion); i > 0; --i)
            frame();
        monstruo->PerderAlJugador();
        mira();
        int vuelta = 0;
        while (!(musica.clip == monstruo->musicaAmbientalLimpia && musica.volume == lleno) && vuelta < 600) {
            frame();
            ++vuelta;
        }
        EXPECT_LE(vuelta * kFrameTime, monstruo->duracionFade + 2 * kFrameTime) << "within one change";
        EXPECT_EQ(sonoLaCaza, c.suenaLaCaza);

        // Through the search and back on patrol, the calm clip plays on at full volume.
        for (int i = 0; i < 20 * 60 && monstruo->EstadoActual() != Estado::Caminando; ++i)
            frame();
        ASSERT_EQ(monstruo->EstadoActual(), Estado::Caminando);
        Step(120);
        EXPECT_EQ(musica.clip, monstruo->musicaAmbientalLimpia);
        EXPECT_TRUE(musica.IsPlaying());
        EXPECT_FLOAT_EQ(musica.volume, lleno);
    }
}

}  // namespace
