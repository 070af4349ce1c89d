// The player's footsteps: a step each stride walked on the ground, the floor's tag choosing the clips,
// volume, pitch and the next stride; the count is the same at any frame rate, and a jump of the body
// (a teleport, or any move while the movement is off) is never walked.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "player/JugadorMovimiento.h"
#include "player/SistemaPasos.h"

using namespace platform;
using namespace desvelo;
using testsupport::FieldValue;

namespace {

constexpr int kCapaSuelo = 8;
constexpr float kAltura = 1.02f;  // the capsule's middle over the floor, as in the house

// One step heard: its clip, the one-shot's volume scale and the pitch it was given.
struct Paso {
    std::string clip;
    float volumen, pitch;
    float z;
};

DatosSuperficie Fila(const std::string& tag, std::vector<std::string> clips, float volumen, float pitch,
                     float zancada) {
    DatosSuperficie d;
    d.etiquetaTag = tag;
    for (const std::string& c : clips)
        d.clips.push_back(AudioClips::Find(c));
    d.volumenIndividual = volumen;
    d.multiplicadorPitch = pitch;
    d.distanciaDePaso = zancada;
    return d;
}

// A long floor along +Z in tagged strips, and the player's origin walked along it by hand (the
// footsteps only read where the body is).
class Pista {
  public:
    explicit Pista(double dt = testsupport::kFrameTime) : dt_(dt) {
        Random::InitState(3);
        Time::SetTimeScale(1);
        for (const char* c : {"madera_1", "madera_2", "madera_3", "cemento_1", "cemento_2", "agua_1",
                              "otra_1", "defecto_1", "defecto_2"})
            AudioClips::Register({c, 0.05f});
    }

    // A strip of floor from z0 to z1 carrying `tag`.
    void Tramo(float z0, float z1, const std::string& tag) {
        GameObject& o = world.CreateObject("Suelo" + std::to_string(tramos_++));
        o.SetLayer(kCapaSuelo);
        o.SetTag(tag);
        o.transform().SetPosition({0, -0.1f, (z0 + z1) / 2});
        o.AddComponent<BoxCollider>().size = {20, 0.2f, z1 - z0};
    }

    // Wood (1.4 m), concrete (2 m) and, listed twice, water: the first row of it counts.
    SistemaPasos& Jugador(bool conMovimiento = false) {
        GameObject& j = world.CreateObject("Jugador");
        j.transform().SetPosition({0, kAltura, 0});
        fuente = &j.AddComponent<AudioSource>();
        fuente->playOnAwake = false;
        if (conMovimiento) movimiento = &j.AddComponent<JugadorMovimiento>();
        pasos = &j.AddComponent<SistemaPasos>();
        pasos->capaSuelo.bits = 1u << kCapaSuelo;
        pasos->volumenMaster = 0.5f;
        pasos->superficies = {Fila("Madera", {"madera_1", "madera_2", "madera_3"}, 1.0f, 1.0f, 1.4f),
                              Fila("Cemento", {"cemento_1", "cemento_2"}, 0.8f, 1.3f, 2.0f),
                              Fila("", {"otra_1"}, 0.1f, 0.1f, 0.5f),
                              Fila("Agua", {"agua_1"}, 1.2f, 0.9f, 1.8f),
                              Fila("Agua", {"otra_1"}, 0.3f, 2.0f, 0.6f)};
        pasos->pasosPorDefecto = {AudioClips::Find("defecto_1"), AudioClips::Find("defecto_2")};
        Step();
        return *pasos;
    }

    void Step() { world.Step(dt_); }
    int Frames(double segundos) const { return static_cast<int>(std::lround(segundos / dt_)); }
    Vec3 Posicion() const { return pasos->transform().Position(); }
    void Colocar(Vec3 p) {
        pasos->transform().SetPosition(p);
        Physics::SyncTransforms();
    }

    // `segundos` walking at `velocidad` along +Z (the body moved before each frame), noting each step.
    std::vector<Paso> Andar(float velocidad, double segundos, float subida = 0) {
        std::vector<Paso> oidos;
        for (int i = 0, n = Frames(segundos); i < n; ++i) {
            Colocar(Posicion() + Vec3(0, subida, velocidad * static_cast<float>(dt_)));
            Escuchar(oidos);
        }
        return oidos;
    }
    // One frame with the body wherever it is; noted like a walk.
    void Escuchar(std::vector<Paso>& oidos) {
        const int antes = pasos->PasosDados();
        const std::size_t sonando = fuente->OneShotVolumes().size();
        Step();
        if (pasos->PasosDados() == antes) return;
        const std::vector<float> ahora = fuente->OneShotVolumes();
        const auto clip = FieldValue<AudioClipRef>(*pasos, "ultimoClip");
        oidos.push_back({ahora.size() > sonando && clip ? clip->name : "", ahora.size() > sonando ? ahora.back() : 0,
                         fuente->pitch, Posicion().z});
    }

    World world;
    AudioSource* fuente = nullptr;
    JugadorMovimiento* movimiento = nullptr;
    SistemaPasos* pasos = nullptr;

  private:
    double dt_;
    int tramos_ = 0;
};

// Walking on at 5 m/s over wood, a step each time the walked sum reaches the 1.4 m stride: the first
// 1.4 m after setting off, then every 1.4 m, at the floor's volume and pitch with their small wobble.
TEST(SistemaPasosTest, WalkingOnWoodPlaysAStepEveryStrideAtTheFloorsVolumeAndPitch) {
    Pista p;
    p.Tramo(-10, 100, "Madera");
    p.Jugador();
    const std::vector<Paso> oidos = p.Andar(5, 3.0);  // 15 m
    ASSERT_EQ(oidos.size(), 10u);
    for (std::size_t i = 0; i < oidos.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(oidos[i].z, 1.4f * static_cast<float>(i + 1), 5.0f / 60 + 1e-3f);
        EXPECT_EQ(oidos[i].clip.rfind("madera_", 0), 0u) << oidos[i].clip;
        EXPECT_GE(oidos[i].volumen, 0.5f * 0.85f - 1e-5f);
        EXPECT_LE(oidos[i].volumen, 0.5f + 1e-5f);
        EXPECT_GE(oidos[i].pitch, 0.95f - 1e-5f);
        EXPECT_LE(oidos[i].pitch, 1.05f + 1e-5f);
    }
    EXPECT_EQ(FieldValue<int>(*p.pasos, "pasosDados"), 10);
}

// The same 21 m walked at 30, 60 and 120 frames a second, at a walk and at a crouch, takes the same
// steps: the stride is measured in metres, not in frames.
TEST(SistemaPasosTest, TheStepsPerMetreDoNotDependOnTheFrameRate) {
    for (const float velocidad : {5.0f, 2.5f, 1.0f}) {
        for (const double fps : {30.0, 60.0, 120.0, 240.0}) {
            SCOPED_TRACE(testing::Message() << velocidad << " m/s at " << fps << " fps");
            Pista p(1.0 / fps);
            p.Tramo(-10, 100, "Madera");
            p.Jugador();
            const std::vector<Paso> oidos = p.Andar(velocidad, 21.7 / velocidad);
            ASSERT_EQ(oidos.size(), 15u);
            EXPECT_NEAR(oidos.back().z, 21.0f, velocidad / fps + 1e-3);
        }
    }
}

// One frame standing, or one frame with no ground under the feet, throws the partial stride away.
TEST(SistemaPasosTest, OneStillFrameOrOneFrameInTheAirDiscardsThePartialStride) {
    for (const bool enElAire : {false, true}) {
        SCOPED_TRACE(enElAire ? "in the air" : "standing");
        Pista p;
        p.Tramo(-10, 100, "Madera");
        p.Jugador();
        EXPECT_TRUE(p.Andar(5, 0.25).empty());  // 1.25 m
        EXPECT_NEAR(p.pasos->DistanciaRecorrida(), 1.25f, 1e-3f);
        std::vector<Paso> oidos;
        if (enElAire) {
            p.Colocar(p.Posicion() + Vec3(0, 3, 5.0f / 60));  // up, out of the ray's reach
            p.Escuchar(oidos);
            EXPECT_EQ(p.pasos->DistanciaRecorrida(), 0.0f);
            p.Colocar(p.Posicion() + Vec3(0, -3, 5.0f / 60));  // and down: the landing counts
            p.Escuchar(oidos);
            EXPECT_NEAR(p.pasos->DistanciaRecorrida(), 5.0f / 60, 1e-3f);
        } else {
            p.Escuchar(oidos);
            EXPECT_EQ(p.pasos->DistanciaRecorrida(), 0.0f);
        }
        EXPECT_TRUE(oidos.empty());
        // 1.25 m more: short of a whole stride since the break, though 2.5 m since setting off.
        EXPECT_TRUE(p.Andar(5, 0.25).empty());
        EXPECT_EQ(p.Andar(5, 0.04).size(), 1u);
    }
}

// The floor under a step sets the stride of the next one: after a step on concrete (2 m), the next on
// wood waits 2 m, and that one brings the 1.4 m back. A tag nobody lists takes the default set and
// stride; a tag listed twice takes its first row.
TEST(SistemaPasosTest, TheFloorUnderAStepChoosesItsSoundAndTheNextStride) {
    Pista p;
    p.Tramo(-10, 1.5f, "Cemento");
    p.Tramo(1.5f, 10, "Madera");
    p.Tramo(10, 20, "Moqueta");
    p.Tramo(20, 40, "Agua");
    p.Jugador();
    const std::vector<Paso> oidos = p.Andar(2, 13.0);  // to z = 26
    ASSERT_GE(oidos.size(), 9u);
    const struct {
        float z;
        const char* clip;  // its start
        float volumen, pitch;
    } esperados[] = {
        {1.4f, "cemento_", 0.4f, 1.3f},  // 1.4 m: the first stride is the base one
        {3.4f, "madera_", 0.5f, 1.0f},   // 2 m later, on wood
        {4.8f, "madera_", 0.5f, 1.0f},   // 1.4 m
        {6.2f, "madera_", 0.5f, 1.0f},
        {7.6f, "madera_", 0.5f, 1.0f},
        {9.0f, "madera_", 0.5f, 1.0f},
        {10.4f, "defecto_", 0.5f, 1.0f},  // unknown tag: the default set, the base stride
        {11.8f, "defecto_", 0.5f, 1.0f},
    };
    for (std::size_t i = 0; i < std::size(esperados); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(oidos[i].z, esperados[i].z, 2.0f / 60 + 1e-3f);
        EXPECT_EQ(oidos[i].clip.rfind(esperados[i].clip, 0), 0u) << oidos[i].clip;
        EXPECT_GE(oidos[i].volumen, esperados[i].volumen * 0.85f - 1e-5f);
        EXPECT_LE(oidos[i].volumen, esperados[i].volumen + 1e-5f);
        EXPECT_GE(oidos[i].pitch, esperados[i].pitch * 0.95f - 1e-5f);
        EXPECT_LE(oidos[i].pitch, esperados[i].pitch * 1.05f + 1e-5f);
    }
    // Water, listed twice: the first row's single clip, at its volume and pitch, 1.8 m apart.
    std::vector<Paso> agua;
    for (const Paso& paso : oidos)
        if (paso.z > 20.5f) agua.push_back(paso);
    ASSERT_GE(agua.size(), 2u);
    for (std::size_t i = 0; i < agua.size(); ++i) {
        EXPECT_EQ(agua[i].clip, "agua_1");
        EXPECT_GE(agua[i].volumen, 0.6f * 0.85f - 1e-5f);
        EXPECT_LE(agua[i].volumen, 0.6f + 1e-5f);
        EXPECT_GE(agua[i].pitch, 0.9f * 0.95f - 1e-5f);
        EXPECT_LE(agua[i].pitch, 0.9f * 1.05f + 1e-5f);
        if (i > 0) {
            EXPECT_NEAR(agua[i].z - agua[i - 1].z, 1.8f, 2.0f / 60 + 1e-3f);
        }
    }
}

// Never the same clip twice running: with two clips they alternate strictly, the first step taking
// the second clip; with three, no clip follows itself and each is heard.
TEST(SistemaPasosTest, AClipNeverRepeatsTwoAlternateStartingWithTheSecond) {
    Pista p;
    p.Tramo(-10, 200, "Cemento");
    p.Jugador();
    const std::vector<Paso> cemento = p.Andar(5, 8.0);
    ASSERT_GE(cemento.size(), 10u);
    for (std::size_t i = 0; i < cemento.size(); ++i)
        EXPECT_EQ(cemento[i].clip, i % 2 == 0 ? "cemento_2" : "cemento_1") << "step " << i;

    Pista q;
    q.Tramo(-10, 200, "Madera");
    q.Jugador();
    const std::vector<Paso> madera = q.Andar(5, 20.0);
    ASSERT_GE(madera.size(), 30u);
    EXPECT_NE(madera[0].clip, "madera_1") << "the first draw skips the first clip";
    int vistos[3] = {0, 0, 0};
    for (std::size_t i = 0; i < madera.size(); ++i) {
        ++vistos[madera[i].clip.back() - '1'];
        if (i > 0) {
            EXPECT_NE(madera[i].clip, madera[i - 1].clip) << "step " << i;
        }
    }
    for (int v : vistos)
        EXPECT_GT(v, 3);
}

// A jump of the body across the floor, faster than anyone walks, is no stride (the walk around it
// still counts); neither is anything that moves the body while its movement is off, the move to the
// bed included. The walk after either starts from nothing.
TEST(SistemaPasosTest, ATeleportOrAMoveWhileTheMovementIsOffIsNeverWalked) {
    {
        Pista p;
        p.Tramo(-10, 100, "Madera");
        p.Jugador();
        EXPECT_TRUE(p.Andar(5, 0.24).empty());
        std::vector<Paso> oidos;
        p.Colocar(p.Posicion() + Vec3(0, 0, 6));
        p.Escuchar(oidos);
        EXPECT_TRUE(oidos.empty()) << "6 m in one frame";
        EXPECT_EQ(p.pasos->DistanciaRecorrida(), 0.0f);
        EXPECT_TRUE(p.Andar(5, 0.26).empty());
        EXPECT_EQ(p.Andar(5, 0.04).size(), 1u);
    }
    Pista p;
    p.Tramo(-10, 100, "Madera");
    p.Jugador(true);
    EXPECT_TRUE(p.Andar(5, 0.24).empty());
    p.movimiento->SetEnabled(false);
    std::vector<Paso> oidos = p.Andar(5, 1.0);  // carried 5 m, a walk's pace, by someone else
    EXPECT_TRUE(oidos.empty());
    p.Colocar({0, kAltura, -5});  // and put back in bed
    p.Escuchar(oidos);
    EXPECT_TRUE(oidos.empty());
    EXPECT_EQ(FieldValue<Vec3>(*p.pasos, "ultimaPosicion").z, -5.0f);
    p.movimiento->SetEnabled(true);
    p.Escuchar(oidos);
    EXPECT_TRUE(oidos.empty()) << "the frame it comes back";
    EXPECT_TRUE(p.Andar(5, 0.26).empty());
    EXPECT_EQ(p.Andar(5, 0.03).size(), 1u);
}

// Paused, nothing moves and nothing is forgotten: the stride goes on after the pause.
TEST(SistemaPasosTest, APauseNeitherWalksNorBreaksTheStride) {
    Pista p;
    p.Tramo(-10, 100, "Madera");
    p.Jugador();
    EXPECT_TRUE(p.Andar(5, 0.25).empty());
    Time::SetTimeScale(0);
    std::vector<Paso> oidos;
    for (int i = 0; i < 30; ++i)
        p.Escuchar(oidos);
    EXPECT_TRUE(oidos.empty());
    EXPECT_NEAR(p.pasos->DistanciaRecorrida(), 1.25f, 1e-3f);
    Time::SetTimeScale(1);
    EXPECT_EQ(p.Andar(5, 0.04).size(), 1u);
}

// A floor row without clips is silent but still counts its steps and strides; no default clips make
// the rest silent; without a source nothing is heard, and nothing breaks.
TEST(SistemaPasosTest, MissingClipsOrSourceAreSilentAndHarmless) {
    Pista p;
    p.Tramo(-10, 10, "Cemento");
    p.Tramo(10, 100, "Nada");
    p.Jugador();
    p.pasos->superficies[1].clips.clear();
    p.pasos->pasosPorDefecto.clear();
    const std::size_t antes = p.fuente->OneShotVolumes().size();
    const std::vector<Paso> oidos = p.Andar(5, 4.0);
    EXPECT_EQ(p.fuente->OneShotVolumes().size(), antes);
    ASSERT_GE(oidos.size(), 5u);
    EXPECT_NEAR(oidos[1].z - oidos[0].z, 2.0f, 0.1f) << "the silent concrete still sets its stride";

    Pista q;
    q.Tramo(-10, 100, "Madera");
    q.Jugador();
    q.pasos->audioSourcePasos = nullptr;
    EXPECT_EQ(q.Andar(5, 3.0).size(), 10u);
}

}  // namespace
