// Captions of the monster's sounds: shown only with the preference on, only for what the ears could
// hear, naming the side the sound comes from as the player faces; a sound heard again refreshes its
// line instead of adding one, and the strip never holds more than its few lines.
#include <gtest/gtest.h>

#include "MonstruoFixture.h"
#include "TestSupport.h"

#include <string>
#include <vector>

#include "localisation/ManejadorIdiomas.h"
#include "localisation/ManejadorSubtitulos.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

using namespace platform;
using namespace desvelo;
using Tipo = ManejadorSubtitulos::TipoSonido;
using Lado = ManejadorSubtitulos::Lado;

namespace {

// Fixture for a world holding the three things a caption needs: a language table, a pair of ears
// and the strip itself. The tests mostly skip the monster and call ManejadorSubtitulos::Avisar
// with a source of their own, then read the result back through Lineas(), the text component and
// the band's enabled state.
class ManejadorSubtitulosTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        // Starts every test with no captions preference stored. The seed on the next line makes
        // the random draws repeat from run to run.
        Preferences::OpenGlobal({});
        Random::InitState(5);
        auto& idiomas = world.CreateObject("Idiomas").AddComponent<ManejadorIdiomas>();
        // In each pair the first text is Spanish and the second English, so idiomaActual = 1 picks
        // the second. In SUB_FORMATO {0} is the sound and {1} the side: "Un grito" and "detrás"
        // come out as "[Un grito, detrás]".
        idiomas.tablaTraducciones = {
            {"SUB_FORMATO", {"[{0}, {1}]", "[{0}, {1}]"}},
            {"SUB_PASOS", {"Pasos pesados", "Heavy footsteps"}},
            {"SUB_PASOS_CORRIENDO", {"Pasos a la carrera", "Running footsteps"}},
            {"SUB_RESPIRACION", {"Respiración ronca", "Rasping breath"}},
            {"SUB_GRITO", {"Un grito", "A scream"}},
            {"SUB_PUERTA", {"Se abre una puerta", "A door opens"}},
            {"SUB_VIDRIO", {"Cristales rotos", "Breaking glass"}},
            {"SUB_IZQUIERDA", {"a la izquierda", "to the left"}},
            {"SUB_DERECHA", {"a la derecha", "to the right"}},
            {"SUB_DELANTE", {"delante", "ahead"}},
            {"SUB_DETRAS", {"detrás", "behind"}},
        };
        // The ears at head height, looking along +Z.
        oyente = &world.CreateObject("Camara");
        // Left unrotated, the ears have +Z ahead, +X to the right and -X to the left, which is how
        // the source positions in the tests are to be read.
        oyente->transform().SetPosition({0, 1.7f, 0});
        oyente->AddComponent<AudioListener>();

        GameObject& franja = world.CreateObject("Subtitulos");
        franja.AddComponent<UiRect>().sizeDelta = {940, 72};
        fondo = &franja.AddComponent<UiImage>();
        texto = &world.CreateObject("Texto", &franja.transform()).AddComponent<UiText>();
        subtitulos = &franja.AddComponent<ManejadorSubtitulos>();
        // Both references are assigned before Awaken, so the strip already has its text and its
        // band when it wakes.
        subtitulos->textoSubtitulos = *texto;
        subtitulos->fondo = *fondo;
        world.Awaken();
    }
    // The preferences are global to the process, so a value set by one test would otherwise carry
    // over into the next.
    void TearDown() override { Preferences::OpenGlobal({}); }

    static void Subtitulos(int valor) {
        Preferences::Global().SetInt(ClavesPreferencias::KEY_SUBTITULOS, valor);
    }

    // A monster's sound source as the scenes make them: 3D, full up to 2 m, silent from 15 m.
    AudioSource& Fuente(Vec3 posicion, const std::string& nombre = "Fuente") {
        // Builds a source that never plays by itself. The tests hand it straight to Avisar, so
        // what counts is its position, its volume and its range, not a running clip.
        GameObject& o = world.CreateObject(nombre);
        o.transform().SetPosition(posicion);
        AudioSource& fuente = o.AddComponent<AudioSource>();
        fuente.playOnAwake = false;
        fuente.spatialBlend = 1;
        fuente.minDistance = 2;
        fuente.maxDistance = 15;
        // SetUp has already awakened the world, so an object added by a test needs another Awaken
        // before it is used.
        world.Awaken();
        return fuente;
    }

    const std::vector<std::string>& Lineas() const { return subtitulos->Lineas(); }

    // Plain pointers into objects that belong to the world; SetUp fills them in and the fixture
    // frees nothing.
    GameObject* oyente = nullptr;
    UiImage* fondo = nullptr;
    UiText* texto = nullptr;
    ManejadorSubtitulos* subtitulos = nullptr;
};

// Through the monster's own breathing: a walking monster to the player's left breathes within hearing.
TEST_F(ManejadorSubtitulosTest, TheMonstersBreathWithinHearingIsCaptionedWithItsSideWhenCaptionsAreOn) {
    monstruofixture::SueloNavegable(world, 40);
    AudioClips::Register({"respiro", 2});
    GameObject& m = world.CreateObject("Monstruo");
    // About 6.2 m from the ears (6 m across, 1.7 m down), well short of the 15 m where the source
    // falls silent. The patrol runs along x = -6, so early in the walk the offset is nearly all
    // sideways and the side reads as left.
    m.transform().SetPosition({-6, 0, 0});
    m.AddComponent<NavMeshAgent>().stoppingDistance = 0.2f;
    AudioSource& aliento = m.AddComponent<AudioSource>();
    aliento.playOnAwake = false;
    aliento.spatialBlend = 1;
    aliento.minDistance = 2;
    aliento.maxDistance = 15;
    auto& monstruo = m.AddComponent<PatrullaMonstruo>();
    monstruo.fuenteAmbiental = aliento;
    monstruo.sonidosAmbientales = {AudioClips::Find("respiro")};
    // With equal bounds the random gap can only be half a second, so the moment of the first
    // breath does not depend on the seed.
    monstruo.tiempoMinRuido = monstruo.tiempoMaxRuido = 0.5f;
    monstruofixture::PuntosDePatrulla(world, monstruo, {{-6, 0, 10}, {-6, 0, -10}});
    Subtitulos(1);
    Step();  // its first gap is drawn at start-up: half a second; the next one leaves the strip clear
    monstruo.tiempoMinRuido = monstruo.tiempoMaxRuido = 60;

    // StepUntil's count is compared with the frames in five seconds: reaching that number means
    // the time ran out without a breath.
    ASSERT_LT(StepUntil([&] { return aliento.IsPlaying(); }, 5.0), FramesIn(5.0)) << "it never breathed";
    ASSERT_EQ(Lineas().size(), 1u);
    EXPECT_EQ(Lineas()[0], "[Respiración ronca, a la izquierda]");
    EXPECT_EQ(texto->text, "[Respiración ronca, a la izquierda]");
    EXPECT_TRUE(fondo->Enabled()) << "the band behind the line shows with it";

    // Gone a couple of seconds later, band and all.
    StepSeconds(subtitulos->duracion + 0.1);
    // The extra 0.1 s carries the clock past the line's duration, so the check does not hang on
    // which frame the line expires in.
    EXPECT_TRUE(Lineas().empty());
    EXPECT_EQ(texto->text, "");
    EXPECT_FALSE(fondo->Enabled());
}

// Runs the same sound under four states of the preference, then changes the preference while a
// line is showing. Captions need the value 1 exactly, read when the sound happens and not
// remembered from start-up.
TEST_F(ManejadorSubtitulosTest, NothingIsCaptionedUnlessThePreferenceIsExactlyOneAtTheTimeOfTheSound) {
    AudioSource& fuente = Fuente({-4, 1.7f, 0});
    struct Caso {
        const char* que;
        int valor;  // -1: absent
        bool subtitula;
    };
    // The value 2 tells "equal to one" from "not zero": a plain truth test would caption it.
    for (const Caso& c : {Caso{"absent", -1, false}, Caso{"off", 0, false}, Caso{"another value", 2, false},
                          Caso{"on", 1, true}}) {
        SCOPED_TRACE(c.que);
        // Clears the value of the previous case; without this "absent" would only hold for the
        // first one.
        Preferences::OpenGlobal({});
        if (c.valor >= 0) Subtitulos(c.valor);
        ManejadorSubtitulos::Avisar(Tipo::Respiracion, fuente);
        EXPECT_EQ(Lineas().size(), c.subtitula ? 1u : 0u);
        // Lets the line of the "on" case run out, so the next part starts from an empty strip.
        StepSeconds(subtitulos->duracion + 0.1);
    }
    // Switched off in the pause panel: the very next sound goes uncaptioned.
    Subtitulos(1);
    ManejadorSubtitulos::Avisar(Tipo::Grito, fuente);
    ASSERT_EQ(Lineas().size(), 1u);
    Subtitulos(0);
    ManejadorSubtitulos::Avisar(Tipo::Vidrio, fuente);
    // No frame has run since the scream, so its line is still there. A captioned glass would have
    // made two.
    EXPECT_EQ(Lineas().size(), 1u) << "the glass came after captions were switched off";
    // And what was on screen goes at the next frame, even with the game paused.
    world.SetTimeScale(0);
    // With time stopped the line cannot simply expire, so its disappearance must come from the
    // strip looking at the preference again in its frame update.
    Step();
    EXPECT_TRUE(Lineas().empty());
    EXPECT_EQ(texto->text, "");
    EXPECT_FALSE(fondo->Enabled());
}

// Each case changes what reaches the ears: distance, volume, mute or the one-shot scale passed to
// Avisar. The first two must be captioned and the rest must leave the strip empty.
TEST_F(ManejadorSubtitulosTest, OnlySoundsTheEarsCouldCatchAreCaptioned) {
    Subtitulos(1);
    struct Caso {
        const char* que;
        Vec3 posicion;
        float volumen;
        bool mudo;
        float escala;
        bool subtitula;
    };
    // Sources stand at ear height straight ahead, so z is the distance in metres. The far limit is
    // exclusive: 14.5 is heard, 15 is not. In the last case 14 m would pass at full volume, as
    // 14.5 does, so it is the volume of 0.2 that takes it below hearing.
    const Caso casos[] = {
        {"close by", {0, 1.7f, 5}, 1, false, 1, true},
        {"just inside the far distance", {0, 1.7f, 14.5f}, 1, false, 1, true},
        {"at the far distance", {0, 1.7f, 15}, 1, false, 1, false},
        {"beyond it", {0, 1.7f, 40}, 1, false, 1, false},
        {"muted", {0, 1.7f, 5}, 1, true, 1, false},
        {"at no volume", {0, 1.7f, 5}, 0, false, 1, false},
        {"a one-shot scaled to silence", {0, 1.7f, 5}, 1, false, 0, false},
        {"faint: far and quiet", {0, 1.7f, 14}, 0.2f, false, 1, false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // Sources of earlier cases stay in the world. They have no effect because only the one
        // handed to Avisar is judged.
        AudioSource& fuente = Fuente(c.posicion, "Fuente" + std::to_string(n++));
        fuente.volume = c.volumen;
        fuente.mute = c.mudo;
        ManejadorSubtitulos::Avisar(Tipo::Pasos, fuente, c.escala);
        EXPECT_EQ(Lineas().size(), c.subtitula ? 1u : 0u);
        StepSeconds(subtitulos->duracion + 0.1);
        // A line left over from this case would be counted in the next, so the test stops here if
        // the strip has not emptied.
        ASSERT_TRUE(Lineas().empty());
    }
}

TEST_F(ManejadorSubtitulosTest, TheSideIsTakenFromWhereThePlayerLooks) {
    Subtitulos(1);
    struct Caso {
        const char* que;
        float giro, cabeceo;  // the player's yaw and pitch (down positive), degrees
        Vec3 posicion;
        const char* esperado;
    };
    // The side comes from the horizontal heading alone. Turned 90 degrees the player looks along
    // +X, so a source at z = 6 lies to the left. The source at (0, 6, 3) is 4.3 m above the ears
    // and only 3 m ahead, yet still counts as ahead. At a pitch of 90 or -90 the view direction
    // has no horizontal part, so the heading has to come from the rest of the rotation.
    const Caso casos[] = {
        {"left", 0, 0, {-5, 1.7f, 1}, "[Un grito, a la izquierda]"},
        {"right", 0, 0, {5, 1.7f, -1}, "[Un grito, a la derecha]"},
        {"ahead", 0, 0, {1, 1.7f, 6}, "[Un grito, delante]"},
        {"behind", 0, 0, {-1, 1.7f, -6}, "[Un grito, detrás]"},
        {"above and ahead: height does not count", 0, 0, {0, 6, 3}, "[Un grito, delante]"},
        {"turned right, what was ahead is now to the left",
         90,
         0,
         {0, 1.7f, 6},
         "[Un grito, a la izquierda]"},
        {"turned right, what was to the right is now ahead", 90, 0, {6, 1.7f, 0}, "[Un grito, delante]"},
        {"turned round, what was ahead is now behind", 180, 0, {0, 1.7f, 6}, "[Un grito, detrás]"},
        {"looking down at the floor, ahead is still ahead", 0, 85, {0, 1.7f, 6}, "[Un grito, delante]"},
        {"looking straight down, turned right", 90, 90, {6, 1.7f, 0}, "[Un grito, delante]"},
        {"looking straight down, behind", 0, 90, {0, 1.7f, -6}, "[Un grito, detrás]"},
        {"looking straight up, left is still left", 0, -90, {-5, 1.7f, 0}, "[Un grito, a la izquierda]"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // Euler takes pitch before yaw, the reverse of the order in which the case lists them.
        oyente->transform().SetRotation(Quat::Euler(c.cabeceo, c.giro, 0));
        AudioSource& fuente = Fuente(c.posicion, "Fuente" + std::to_string(n++));
        ManejadorSubtitulos::Avisar(Tipo::Grito, fuente);
        ASSERT_EQ(Lineas().size(), 1u);
        EXPECT_EQ(Lineas()[0], c.esperado);
        StepSeconds(subtitulos->duracion + 0.1);
    }
    // In the player's language.
    ManejadorIdiomas::Instancia->idiomaActual = 1;
    // The last case left the ears looking straight up; this restores the plain heading along +Z.
    oyente->transform().SetRotation(Quat::Identity());
    ManejadorSubtitulos::Avisar(Tipo::Pasos, Fuente({-5, 1.7f, 0}, "Ingles"));
    ASSERT_EQ(Lineas().size(), 1u);
    EXPECT_EQ(Lineas()[0], "[Heavy footsteps, to the left]");
}

// Follows one strip through refreshing, stacking and overflow. Waits are fractions of the strip's
// own duration, so the test holds when that value is retuned.
TEST_F(ManejadorSubtitulosTest, TheSameSoundRefreshesItsLineAndTheStripKeepsItsFewLines) {
    Subtitulos(1);
    AudioSource& izquierda = Fuente({-5, 1.7f, 0}, "Izquierda");
    AudioSource& derecha = Fuente({5, 1.7f, 0}, "Derecha");

    // Step after step: one line, its side following the monster, its time starting over.
    ManejadorSubtitulos::Avisar(Tipo::Pasos, izquierda);
    // Two waits of 0.6 make 1.2 durations since the first step but only 0.6 since the refresh, so
    // the line survives the second one only if its time started over.
    StepSeconds(subtitulos->duracion * 0.6);
    ManejadorSubtitulos::Avisar(Tipo::Pasos, derecha);
    // A running step replaces both the wording and the side of the walking line, since the two
    // kinds share one entry.
    ManejadorSubtitulos::Avisar(Tipo::PasosCorriendo, derecha);
    ASSERT_EQ(Lineas().size(), 1u) << "walking and running steps are one sound";
    EXPECT_EQ(Lineas()[0], "[Pasos a la carrera, a la derecha]");
    StepSeconds(subtitulos->duracion * 0.6);
    EXPECT_EQ(Lineas().size(), 1u) << "the refresh gave it its whole time again";

    // Other sounds stack below it, up to the limit; past it the oldest goes.
    ManejadorSubtitulos::Avisar(Tipo::Respiracion, izquierda);
    ManejadorSubtitulos::Avisar(Tipo::Puerta, izquierda);
    // The steps line is still up, so breath and door bring the strip to three, its limit. The
    // glass then pushes out the steps, which came first.
    ASSERT_EQ(Lineas().size(), 3u);
    ManejadorSubtitulos::Avisar(Tipo::Vidrio, derecha);
    ASSERT_EQ(Lineas().size(), 3u);
    EXPECT_EQ(Lineas()[0], "[Respiración ronca, a la izquierda]");
    EXPECT_EQ(Lineas()[2], "[Cristales rotos, a la derecha]");
    // The strip shows its lines joined by newlines with the oldest on top, and the middle one is
    // checked here too.
    EXPECT_EQ(texto->text,
              "[Respiración ronca, a la izquierda]\n[Se abre una puerta, a la izquierda]\n"
              "[Cristales rotos, a la derecha]");
    EXPECT_FLOAT_EQ(fondo->gameObject().GetComponent<UiRect>()->sizeDelta.y,
                    3 * subtitulos->alturaLinea + subtitulos->margenFondo)
        << "the band fits its lines";

    // The three remaining lines were raised in the same frame, so one wait clears them together.
    StepSeconds(subtitulos->duracion + 0.1);
    EXPECT_TRUE(Lineas().empty());
    EXPECT_FALSE(fondo->Enabled());
}

// A language picked while a line shows (from the pause panel, say) rewrites it in the next frame.
TEST_F(ManejadorSubtitulosTest, ALineOnScreenFollowsAChangeOfLanguage) {
    // The line is raised in Spanish and must come back in English without a new sound, so the
    // strip has to keep the kind of sound and the side and not just the finished text.
    Subtitulos(1);
    ManejadorSubtitulos::Avisar(Tipo::Grito, Fuente({0, 1.7f, -5}));
    ASSERT_EQ(texto->text, "[Un grito, detrás]");
    ManejadorIdiomas::Instancia->CambiarIdioma(1);
    Step();
    EXPECT_EQ(texto->text, "[A scream, behind]");
}

TEST_F(ManejadorSubtitulosTest, WithoutAStripTheMonstersSoundsCaptionNothing) {
    // The preference is on and the source is 5 m away, so neither of them is a reason for the last
    // call to be ignored.
    Subtitulos(1);
    AudioSource& fuente = Fuente({-5, 1.7f, 0});
    world.Destroy(subtitulos->gameObject());
    // A frame is run so that the destruction has taken effect before Instancia is read.
    Step();
    EXPECT_FALSE(ManejadorSubtitulos::Instancia);
    ManejadorSubtitulos::Avisar(Tipo::Grito, fuente);  // must not reach a dead strip
}

}  // namespace
