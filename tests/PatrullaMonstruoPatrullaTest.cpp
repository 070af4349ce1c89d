// The monster's patrol over waypoints, on a walkable floor, with a seeded generator.
#include <gtest/gtest.h>

#include "MonstruoFixture.h"
#include "TestSupport.h"

#include <set>

#include "monster/PatrullaMonstruo.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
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

// Steps a monster with a navigation agent through its waypoints and checks the order and timing of
// its stops. The fixture seeds the random draws, lays the floor and builds the monster; each test
// then advances time, mostly from one state change to the next, and reads the state and waypoint
// index in between. The waypoints are in place before the first step.
class PatrullaTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        Random::InitState(11);
        monstruofixture::SueloNavegable(world, 30);
    }
    PatrullaMonstruo& Monstruo(std::initializer_list<Vec3> puntos) {
        GameObject& m = world.CreateObject("Monstruo");
        agente = &m.AddComponent<NavMeshAgent>();
        agente->speed = 3;
        agente->acceleration = 20;
        agente->stoppingDistance = 0.2f;
        PatrullaMonstruo& p = m.AddComponent<PatrullaMonstruo>();
        monstruofixture::PuntosDePatrulla(world, p, puntos);
        return p;
    }
    // Reads the field by its name as text, so renaming it in the monster means changing this
    // string too.
    static int PuntoActual(PatrullaMonstruo& p) { return testsupport::FieldValue<int>(p, "puntoActual"); }
    // Runs until the state changes, at most `limit` seconds; returns the seconds it took.
    double HastaQueCambie(PatrullaMonstruo& p, double limit = 60) {
        // Taken before any stepping, so each call waits for one change. Running out of time does
        // not fail here: it returns about `limit`, and the callers' checks must catch it.
        const Estado antes = p.EstadoActual();
        return StepUntil([&] { return p.EstadoActual() != antes; }, limit) * FrameTime();
    }

    NavMeshAgent* agente = nullptr;
};

TEST_F(PatrullaTest, WalksToWaypointZeroFirstPausesThreeSecondsThenPicksAnother) {
    PatrullaMonstruo& p = Monstruo({{5, 0, 0}, {-5, 0, 5}, {0, 0, -6}});
    Step();
    EXPECT_EQ(PuntoActual(p), 0);
    HastaQueCambie(p);
    ASSERT_EQ(p.EstadoActual(), Estado::Pausado);
    // The agent may stop 0.2 m short, hence the 0.3 m tolerance.
    EXPECT_NEAR(Vec3::Distance(p.transform().Position(), {5, 0, 0}), 0, 0.3f);
    EXPECT_NEAR(HastaQueCambie(p), 3.0, 0.05);
    EXPECT_EQ(p.EstadoActual(), Estado::Caminando);
    EXPECT_NE(PuntoActual(p), 0) << "a random waypoint other than the current one";
}

TEST_F(PatrullaTest, WithOneWaypointItStandsCyclingPauseAndWalk) {
    PatrullaMonstruo& p = Monstruo({{3, 0, 0}});
    Step();
    HastaQueCambie(p);
    ASSERT_EQ(p.EstadoActual(), Estado::Pausado);
    HastaQueCambie(p);
    EXPECT_EQ(p.EstadoActual(), Estado::Caminando);
    EXPECT_EQ(PuntoActual(p), 0);
    EXPECT_LT(HastaQueCambie(p), 0.2) << "it is already there: it pauses again at once";
}

TEST_F(PatrullaTest, WithTwoWaypointsItAlternates) {
    PatrullaMonstruo& p = Monstruo({{4, 0, 0}, {-4, 0, 0}});
    Step();
    std::vector<int> visitados;
    // With the current point excluded, each draw has one candidate, so the order holds for any
    // seed. The index is read between arriving and leaving, while it still names the point
    // reached.
    for (int i = 0; i < 4; ++i) {
        HastaQueCambie(p);  // arrive
        visitados.push_back(PuntoActual(p));
        HastaQueCambie(p);  // leave
    }
    EXPECT_EQ(visitados, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(PatrullaTest, AnimationParameterFollowsTheAgentsSpeedAndState) {
    PatrullaMonstruo& p = Monstruo({{8, 0, 0}, {-8, 0, 0}});
    AnimatorControllers::Add("SoloVelocidad", R"({"parameters": [{"name": "Velocidad", "type": "float"}],
        "layers": [{"name": "Base", "defaultState": "Quieto", "states": [{"name": "Quieto"}]}]})");
    Animator& anim = p.gameObject().AddComponent<Animator>();
    anim.controller = AnimatorControllers::Load("SoloVelocidad");
    // Half a second at an acceleration of 20 covers at most 2.5 m of the 8 m, so the monster is
    // still walking.
    Step(30);
    EXPECT_FLOAT_EQ(anim.GetFloat("Velocidad"), 1.0f) << "walking";
    HastaQueCambie(p);
    Step();
    EXPECT_FLOAT_EQ(anim.GetFloat("Velocidad"), 0.0f) << "paused at the waypoint";
}

TEST_F(PatrullaTest, AddedWaypointsJoinTheNextDraw) {
    PatrullaMonstruo& p = Monstruo({{3, 0, 0}});
    Step();
    GameObject& nuevo = world.CreateObject("Nuevo");
    nuevo.transform().SetPosition({-4, 0, 4});
    // Added during the walk to point 0. The new point gets index 1, the sole candidate for the
    // next draw.
    p.AgregarWaypoints({nuevo.transform()});
    HastaQueCambie(p);
    EXPECT_EQ(PuntoActual(p), 0) << "the current index still means the same point";
    HastaQueCambie(p);
    EXPECT_EQ(PuntoActual(p), 1);
}

TEST_F(PatrullaTest, TenMinutesOfPatrolVisitEveryWaypoint) {
    PatrullaMonstruo& p = Monstruo({{10, 0, 10}, {-10, 0, 10}, {-10, 0, -10}, {10, 0, -10}, {0, 0, 0}});
    std::set<int> visitados;
    // 36,000 frames at 60 Hz. An index counts only during a pause, since while walking it names a
    // point not yet reached.
    for (int frame = 0; frame < 10 * 60 * 60; ++frame) {
        Step();
        if (p.EstadoActual() == Estado::Pausado) visitados.insert(PuntoActual(p));
    }
    EXPECT_EQ(visitados.size(), 5u);
}

}  // namespace
