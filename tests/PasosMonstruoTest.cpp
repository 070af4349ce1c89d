// The monster's footsteps: the floor under it picks the sound, its speed the cadence and the volume,
// and the source is heard in 3D. The monster walks along +Z over a flat walkable floor; a thin marker
// box just under that floor, on the floor layer, is what the ground probe finds and carries the tag.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <optional>
#include <string>
#include <vector>

#include "localisation/ManejadorIdiomas.h"
#include "localisation/ManejadorSubtitulos.h"
#include "monster/PasosMonstruo.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiText.h"

using namespace platform;
using namespace desvelo;
using Superficie = PasosMonstruo::SuperficieMonstruo;
using testsupport::FieldValue;

namespace {

constexpr int kCapaSuelo = 8;
constexpr float kLado = 60;

// One step heard: when, how loud (the one-shot's scale) and at what pitch.
struct Paso {
    double segundo;
    float volumen, pitch;
};

class PasosMonstruoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Random::InitState(11);
        // Shorter than the running interval, so every step is heard on its own.
        for (const char* nombre : {"paso_madera", "paso_hormigon", "paso_otro", "paso_defecto"})
            AudioClips::Register({nombre, 0.1f});
    }
};

// One world: the floor, the monster and its steps.
class Nivel {
  public:
    static constexpr double kDt = testsupport::kFrameTime;
    int FramesIn(double segundos) const { return static_cast<int>(segundos / kDt + 0.5); }
    void Step() {
        world.Step(kDt);
        tiempo += kDt;
    }
    template <class Done>
    void StepUntil(Done&& done, double limite) {
        for (int i = 0; !done() && i < FramesIn(limite); ++i)
            Step();
    }

    // A floor record on an object of its own under the monster.
    Superficie& Registro(const std::string& nombre, const std::string& tag, const char* clip, float volumen,
                         float pitch) {
        GameObject& o = world.CreateObject("Superficie" + nombre, &monstruo->transform());
        Superficie& s = o.AddComponent<Superficie>();
        s.nombreDescriptivo = nombre;
        s.etiquetaTag = tag;
        if (clip) s.clips = {AudioClips::Find(clip)};
        s.volumenIndividual = volumen;
        s.multiplicadorPitch = pitch;
        return s;
    }

    // The walkable floor (not on the floor layer: the probe never sees it) and, unless `tag` is empty,
    // the tagged marker under it.
    void Suelo(std::optional<std::string> tag) {
        GameObject& suelo = world.CreateObject("Navegable");
        suelo.transform().SetPosition({0, -0.1f, 0});
        suelo.AddComponent<BoxCollider>().size = {kLado, 0.2f, kLado};
        world.CreateObject("Navegacion").AddComponent<NavMeshSettings>().layers.bits = 1u;
        if (!tag) return;
        GameObject& marca = world.CreateObject("Marca");
        marca.SetLayer(kCapaSuelo);
        marca.SetTag(*tag);
        marca.transform().SetPosition({0, -0.25f, 0});
        marca.AddComponent<BoxCollider>().size = {kLado, 0.1f, kLado};
    }

    // The monster at the south end, its steps' source on a point at its feet, 2D until Start makes it
    // 3D. Floors: wood (quiet), concrete listed twice (the first wins), and a default.
    void Monstruo(float velocidad) {
        GameObject& m = world.CreateObject("Monstruo");
        m.SetTag("Enemigo");
        m.transform().SetPosition({0, 0, -25});
        agente = &m.AddComponent<NavMeshAgent>();
        agente->speed = velocidad;
        agente->acceleration = 20;
        agente->radius = 0.4f;
        monstruo = &m;
        GameObject& pies = world.CreateObject("Pies", &m.transform());
        pies.transform().SetLocalPosition({0, 0.1f, 0});
        fuente = &pies.AddComponent<AudioSource>();
        fuente->playOnAwake = false;
        pasos = &m.AddComponent<PasosMonstruo>();
        pasos->fuentePasos = fuente;
        pasos->capaSuelo.bits = 1u << kCapaSuelo;
        madera = &Registro("Madera", "Madera", "paso_madera", 0.4f, 1.0f);
        hormigon = &Registro("Hormigon", "Hormigon", "paso_hormigon", 0.6f, 1.5f);
        Superficie& repetida = Registro("HormigonOtra", "Hormigon", "paso_otro", 0.9f, 0.5f);
        Superficie& sinTag = Registro("SinTag", "", "paso_otro", 0.2f, 0.6f);
        defecto = &Registro("Defecto", "", "paso_defecto", 0.8f, 0.7f);
        pasos->superficies = {Ref<Superficie>(madera), Ref<Superficie>(hormigon), Ref<Superficie>(repetida),
                              Ref<Superficie>(sinTag)};
        pasos->pasosPorDefecto = defecto;
    }

    // Steps the world until `segundos` have passed, noting each step as it starts.
    std::vector<Paso> Escuchar(double segundos) {
        std::vector<Paso> oidos;
        std::size_t sonando = fuente->OneShotVolumes().size();
        for (int i = 0; i < FramesIn(segundos); ++i) {
            Step();
            const std::vector<float> ahora = fuente->OneShotVolumes();
            if (ahora.size() > sonando) oidos.push_back({tiempo, ahora.back(), fuente->pitch});
            sonando = ahora.size();
        }
        return oidos;
    }

    void Andar() { agente->SetDestination({0, 0, 25}); }

    World world;
    GameObject* monstruo = nullptr;
    NavMeshAgent* agente = nullptr;
    AudioSource* fuente = nullptr;
    PasosMonstruo* pasos = nullptr;
    Superficie* madera = nullptr;
    Superficie* hormigon = nullptr;
    Superficie* defecto = nullptr;
    double tiempo = 0;
};

TEST_F(PasosMonstruoTest, AtStartTheSourceIsHeardIn3DFromTwoToFifteenMetres) {
    Nivel n;
    n.Suelo("Madera");
    n.Monstruo(1.2f);
    n.fuente->spatialBlend = 0;
    n.fuente->minDistance = 1;
    n.fuente->maxDistance = 500;
    n.Step();
    EXPECT_EQ(n.fuente->spatialBlend, 1.0f);
    EXPECT_EQ(n.fuente->minDistance, 2.0f);
    EXPECT_EQ(n.fuente->maxDistance, 15.0f);
}

// The floor's record, by the tag of what the probe finds under the monster; a walking step plays at
// the floor's own volume and around its pitch.
TEST_F(PasosMonstruoTest, TheFloorUnderTheMonsterPicksTheStepsVolumeAndPitch) {
    const struct {
        const char* que;
        std::optional<std::string> tag;  // none: no marker, the probe finds nothing
        bool cuerpoEnLaCapa;             // the monster's own capsule is on the floor layer
        float volumen, pitch;
    } casos[] = {
        {"a wooden floor", "Madera", false, 0.4f, 1.0f},
        {"a tag listed twice: the first record", "Hormigon", false, 0.6f, 1.5f},
        {"a tag nobody listed: the default", "Cesped", false, 0.8f, 0.7f},
        {"nothing under it: the default", std::nullopt, false, 0.8f, 0.7f},
        {"its own body on the floor layer is looked through", "Madera", true, 0.4f, 1.0f},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        Nivel n;
        n.Suelo(caso.tag);
        n.Monstruo(1.2f);
        if (caso.cuerpoEnLaCapa) {
            // The capsule round the probe's start, and a foot right under it that the ray meets.
            n.monstruo->SetLayer(kCapaSuelo);
            CapsuleCollider& cuerpo = n.monstruo->AddComponent<CapsuleCollider>();
            cuerpo.center = {0, 1, 0};
            cuerpo.radius = 0.4f;
            cuerpo.height = 2;
            GameObject& pie = n.world.CreateObject("Pie", &n.monstruo->transform());
            pie.SetLayer(kCapaSuelo);
            pie.transform().SetLocalPosition({0, 0.15f, 0});
            pie.AddComponent<BoxCollider>().size = {0.3f, 0.2f, 0.3f};
        }
        n.Step();
        n.Andar();
        const std::vector<Paso> oidos = n.Escuchar(4);
        ASSERT_GE(oidos.size(), 4u);
        for (const Paso& p : oidos) {
            EXPECT_FLOAT_EQ(p.volumen, caso.volumen) << "at " << p.segundo << " s";
            EXPECT_GE(p.pitch, caso.pitch * 0.92f - 1e-5f);
            EXPECT_LE(p.pitch, caso.pitch * 1.04f + 1e-5f);
        }
        // The pitch wanders from step to step.
        EXPECT_NE(oidos[0].pitch, oidos[1].pitch);
    }
}

// The speed the agent is set to go decides: 2 m/s is still a walk (0.7 s, the floor's volume), just
// above it a run (0.35 s, full volume) on the same quiet wooden floor.
TEST_F(PasosMonstruoTest, TheCadenceAndVolumeFollowTheSpeedWithTwoMetresASecondStillAWalk) {
    const struct {
        float velocidad;
        double intervalo;
        float volumen;
    } casos[] = {{1.2f, 0.7, 0.4f}, {2.0f, 0.7, 0.4f}, {2.05f, 0.35, 1.0f}, {3.5f, 0.35, 1.0f}};
    for (const auto& caso : casos) {
        SCOPED_TRACE("speed " + std::to_string(caso.velocidad));
        Nivel n;
        n.Suelo("Madera");
        n.Monstruo(caso.velocidad);
        n.Step();
        n.Andar();
        const std::vector<Paso> oidos = n.Escuchar(5);
        ASSERT_GE(oidos.size(), 6u);
        for (std::size_t i = 1; i < oidos.size(); ++i) {
            EXPECT_NEAR(oidos[i].segundo - oidos[i - 1].segundo, caso.intervalo, Nivel::kDt + 1e-6)
                << "between steps " << i - 1 << " and " << i;
            EXPECT_FLOAT_EQ(oidos[i].volumen, caso.volumen);
        }
    }
}

// Standing still the countdown is 0, so the first step after setting off sounds at once, not when the
// walk's interval would have come round.
TEST_F(PasosMonstruoTest, AMonsterThatStopsStepsAgainInItsFirstMovingFrame) {
    Nivel n;
    n.Suelo("Madera");
    n.Monstruo(1.2f);
    n.Step();
    EXPECT_TRUE(n.Escuchar(1).empty()) << "standing: no steps";
    n.Andar();
    const std::vector<Paso> oidos = n.Escuchar(1.0);
    ASSERT_FALSE(oidos.empty());
    // Stopped 0.2 s after the next step, with 0.5 s of the interval still to go.
    const std::vector<Paso> siguiente = n.Escuchar(oidos.back().segundo + 0.7 + 0.2 - n.tiempo);
    ASSERT_EQ(siguiente.size(), 1u);
    n.agente->isStopped = true;
    n.StepUntil([&] { return n.agente->velocity.Magnitude() <= 0.1f; }, 2);
    EXPECT_TRUE(n.Escuchar(1).empty()) << "standing: no steps";
    EXPECT_EQ(FieldValue<float>(*n.pasos, "temporizadorPaso"), 0.0f);

    // It sets off: the first frame that reads the agent moving plays a step.
    n.agente->isStopped = false;
    const std::size_t sonando = n.fuente->OneShotVolumes().size();
    bool enMarcha = false;
    int frames = 0;
    for (; frames < 60; ++frames) {
        n.Step();
        const bool suena = n.fuente->OneShotVolumes().size() > sonando;
        if (enMarcha) {
            EXPECT_TRUE(suena) << "one frame after it started to move";
            break;
        }
        EXPECT_FALSE(suena) << "before it moved";
        enMarcha = n.agente->velocity.Magnitude() > 0.1f;
    }
    EXPECT_LT(frames, 30);
}

TEST_F(PasosMonstruoTest, WithoutASourceOrClipsItIsSilentAndHarmless) {
    {
        Nivel n;
        n.Suelo(std::nullopt);
        n.Monstruo(1.2f);
        n.defecto->clips.clear();  // nothing under it but a default without clips
        n.Step();
        n.Andar();
        EXPECT_TRUE(n.Escuchar(3).empty());
    }
    Nivel n;
    n.Suelo("Madera");
    n.Monstruo(1.2f);
    n.pasos->fuentePasos = nullptr;
    n.Step();
    n.Andar();
    EXPECT_TRUE(n.Escuchar(3).empty());
    EXPECT_GT(n.agente->velocity.Magnitude(), 1.0f) << "it did walk";
}

// With captions on, the steps are captioned once the monster is within their 15 m, walking or running
// as it goes, on one line that follows it: behind the player, then beside.
TEST_F(PasosMonstruoTest, StepsWithinHearingAreCaptionedOnOneLineThatFollowsTheMonster) {
    Preferences::OpenGlobal({});
    Preferences::Global().SetInt(ClavesPreferencias::KEY_SUBTITULOS, 1);
    for (float velocidad : {1.2f, 3.5f}) {
        SCOPED_TRACE("speed " + std::to_string(velocidad));
        Nivel n;
        n.world.CreateObject("Idiomas").AddComponent<ManejadorIdiomas>().tablaTraducciones = {
            {"SUB_FORMATO", {"[{0}, {1}]"}},
            {"SUB_PASOS", {"Pasos pesados"}},
            {"SUB_PASOS_CORRIENDO", {"Pasos a la carrera"}},
            {"SUB_DETRAS", {"detrás"}},
            {"SUB_DERECHA", {"a la derecha"}},
        };
        // The player 3 m west of the monster's way, facing the way it walks.
        GameObject& oidos = n.world.CreateObject("Camara");
        oidos.transform().SetPosition({-3, 1.7f, 0});
        oidos.AddComponent<AudioListener>();
        const auto& subtitulos = n.world.CreateObject("Subtitulos").AddComponent<ManejadorSubtitulos>();
        n.Suelo("Madera");
        n.Monstruo(velocidad);
        n.Step();
        n.Andar();
        const std::string paso = velocidad > 2 ? "Pasos a la carrera" : "Pasos pesados";

        n.StepUntil([&] { return n.monstruo->transform().Position().z > -16; }, 30);
        EXPECT_TRUE(subtitulos.Lineas().empty()) << "out of hearing";
        n.StepUntil([&] { return !subtitulos.Lineas().empty(); }, 5);
        ASSERT_EQ(subtitulos.Lineas(), std::vector<std::string>{"[" + paso + ", detrás]"});
        EXPECT_LT(Vec3::Distance(n.monstruo->transform().Position(), oidos.transform().Position()), 15.0f);
        n.StepUntil([&] { return n.monstruo->transform().Position().z > 0; }, 30);
        n.StepUntil([&] { return subtitulos.Lineas().at(0) != "[" + paso + ", detrás]"; }, 2);
        EXPECT_EQ(subtitulos.Lineas(), std::vector<std::string>{"[" + paso + ", a la derecha]"});
    }
    Preferences::OpenGlobal({});
}

}  // namespace
