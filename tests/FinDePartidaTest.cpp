// The end of a run: the victory's fade, escape footsteps, play time and screen, with the
// achievements it grants; the game over that counts the lost run and goes back to the menu by itself;
// the menu button; and a run that ends only once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MonstruoFixture.h"
#include "PartidaFixture.h"
#include "localisation/ManejadorIdiomas.h"
#include "progress/ManejadorDeLogros.h"

using namespace platform;
using namespace desvelo;
using testsupport::FieldValue;

namespace {

using C = ClavesPreferencias;

const std::vector<std::string_view> kLogros = {C::LOGRO_CUALQUIERA, C::LOGRO_DIFICIL,    C::LOGRO_EXTREMO,
                                               C::LOGRO_SPEEDRUN,   C::LOGRO_SIN_MORIR,  C::LOGRO_MUERTES_25,
                                               C::LOGRO_MUERTES_50, C::LOGRO_MUERTES_100};

class FinDePartidaTest : public partida::PartidaTest {
  protected:
    void SetUp() override {
        PartidaTest::SetUp();
        BorrarLogros();
    }
    void TearDown() override {
        BorrarLogros();
        PartidaTest::TearDown();
    }
    static void BorrarLogros() {
        for (std::string_view clave : kLogros)
            Preferences::Global().DeleteKey(clave);
        Preferences::Global().DeleteKey(C::KEY_TOTAL_MUERTES);
    }
    ManejadorDeLogros& Logros() {
        ManejadorDeLogros& m = world.CreateObject("Logros").AddComponent<ManejadorDeLogros>();
        world.Awaken();
        return m;
    }
    std::set<std::string> Concedidos() const {
        std::set<std::string> concedidos;
        for (std::string_view clave : kLogros)
            if (ManejadorDeLogros::TieneLogro(clave)) concedidos.emplace(clave);
        return concedidos;
    }
    // The run built, the player up, the fixture's frame time.
    void EnJuego() {
        BuildRun();
        SinDespertar();
        Step();
        Despertar();
    }
    bool Congelado() const {
        return !gm->CronometroActivo() && !musica->IsPlaying() && !joystickUI->ActiveSelf() &&
               !look->Enabled() && !mano->ActiveSelf() && !movimiento->Enabled() && !capsula->Enabled() &&
               !monstruo->gameObject().ActiveSelf();
    }
};

TEST(TiempoFinalTest, MinutesAndSecondsRoundedDownWithTwoDigitsAtLeast) {
    struct Caso {
        double segundos;
        const char* texto;
    };
    const Caso casos[] = {
        {0, "00:00"},      {59.9, "00:59"},    {60, "01:00"},    {65, "01:05"},      {754.3, "12:34"},
        {1799.9, "29:59"}, {3599.99, "59:59"}, {6000, "100:00"}, {6059.5, "100:59"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormatearTiempoFinal(c.segundos), c.texto) << c.segundos;
}

// The victory, against the clock: the world stops at once, the screen fades to black in 1 s, 0.2 s,
// then 16 steps on the grass 0.32 s apart at a varied pitch, 1 s, and the time, the impact and the
// screen: 7.32 s in all.
TEST_F(FinDePartidaTest, TheVictoryFadesOutWalksAwayOnTheGrassAndShowsThePlayTime) {
    EnJuego();
    StepSeconds(65);
    AudioListener::SetPause(true);
    gm->JugadorEscapo();

    EXPECT_TRUE(Congelado());
    EXPECT_FALSE(AudioListener::Paused());
    EXPECT_TRUE(gm->PartidaTerminada());
    EXPECT_TRUE(negra->gameObject().ActiveSelf());
    const float primera = negra->color.a;
    EXPECT_NEAR(primera, FrameTime(), 1e-5) << "the fade's first step in the same frame";

    const double inicio = world.Clock().time;
    std::optional<double> negro, primerPaso, pantalla;
    std::vector<float> opacidades;
    std::size_t pasos = 0;
    std::set<float> tonos;
    while (!pantalla && world.Clock().time - inicio < 10) {
        const std::size_t antes = efectos->OneShotVolumes().size();
        Step();
        const double t = world.Clock().time - inicio;
        if (!negro) opacidades.push_back(negra->color.a);
        if (!negro && negra->color.a == 1.0f) negro = t;
        if (efectos->OneShotVolumes().size() > antes && !victoria->ActiveSelf()) {
            ++pasos;
            if (!primerPaso) primerPaso = t;
            tonos.insert(efectos->pitch);
            EXPECT_GE(efectos->pitch, 0.9f);
            EXPECT_LE(efectos->pitch, 1.1f);
        }
        if (victoria->ActiveSelf()) pantalla = t;
    }
    ASSERT_TRUE(negro && primerPaso && pantalla);
    EXPECT_NEAR(*negro, 1.0, 1.5 * FrameTime());
    for (std::size_t i = 1; i < opacidades.size(); ++i)
        EXPECT_GE(opacidades[i], opacidades[i - 1]) << "the fade only darkens";
    EXPECT_NEAR(*primerPaso, 1.0 + 0.2, 2 * FrameTime());
    EXPECT_EQ(pasos, 16u);
    EXPECT_GT(tonos.size(), 3u) << "each step at a pitch of its own";
    EXPECT_NEAR(*pantalla, 1.0 + 0.2 + 16 * 0.32 + 1.0, 20 * FrameTime());
    EXPECT_EQ(efectos->pitch, 1.0f) << "the pitch goes back to 1";
    EXPECT_EQ(tiempo->text, "Tiempo: 01:05") << "the play time up to the door, and no more";
    EXPECT_TRUE(negra->gameObject().ActiveSelf()) << "the victory screen comes up over the black";
    // The screen stays: the run does not leave the scene by itself.
    StepSeconds(10);
    EXPECT_TRUE(victoria->ActiveSelf());
    EXPECT_EQ(world.ActiveSceneName(), "");
}

// Without footstep clips the victory waits 3 s instead; with none to take, the pitch goes back to 1
// and 1 s follows; an empty entry costs its wait without a sound. (No black screen here: no fade.)
TEST_F(FinDePartidaTest, TheVictorysTimesWithoutFootstepsOrWithEmptyEntries) {
    struct Caso {
        const char* que;
        std::vector<AudioClipRef> clips;
        int cantidad;
        double pantalla;
        std::size_t sonidos;  // one-shots before the impact
    };
    const Caso casos[] = {
        {"no clips", {}, 16, 0.2 + 3 + 1, 0},
        {"no steps to take", {AudioClips::Find("pasto1")}, 0, 0.2 + 1, 0},
        {"empty entries", {nullptr, nullptr}, 4, 0.2 + 4 * 0.32 + 1, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        World run;
        GameManager& g = run.CreateObject("GM").AddComponent<GameManager>();
        AudioSource& fx = run.CreateObject("Efectos").AddComponent<AudioSource>();
        GameObject& v = run.CreateObject("Victoria");
        v.SetActive(false);
        g.sourceEfectos = fx;
        g.pantallaVictoriaUI = v;
        g.sonidosPasosPasto = c.clips;
        g.cantidadPasosEscape = c.cantidad;
        for (int f = 0; f < 400 && !g.CronometroActivo(); ++f)
            run.Step(FrameTime());
        fx.pitch = 1.3f;
        g.JugadorEscapo();
        const double inicio = run.Clock().time;
        while (!v.ActiveSelf() && run.Clock().time - inicio < 10)
            run.Step(FrameTime());
        // Each wait ends on the first frame at or past it: up to a frame late each.
        EXPECT_NEAR(run.Clock().time - inicio, c.pantalla, (c.cantidad + 3) * FrameTime());
        EXPECT_TRUE(fx.OneShotVolumes().empty()) << "no footstep, and no impact clip";
        if (!c.clips.empty()) {
            EXPECT_EQ(fx.pitch, 1.0f);
        }
    }
}

// The final time's label through the language manager, or "Tiempo: " without it.
TEST_F(FinDePartidaTest, TheFinalTimeIsLabelledInThePlayersLanguage) {
    struct Caso {
        const char* que;
        std::optional<int> idioma;
        const char* texto;
    };
    const Caso casos[] = {{"no manager", std::nullopt, "Tiempo: 00:59"},
                          {"Spanish", 0, "Tiempo: 00:59"},
                          {"English", 1, "Time: 00:59"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        World run;
        if (c.idioma) {
            Preferences::Global().SetInt(C::KEY_IDIOMA, *c.idioma);
            run.CreateObject("Idiomas").AddComponent<ManejadorIdiomas>().tablaTraducciones = {
                {"LBL_TIEMPO", {"Tiempo", "Time"}}};
        }
        GameManager& g = run.CreateObject("GM").AddComponent<GameManager>();
        UiText& t = run.CreateObject("Tiempo").AddComponent<UiText>();
        g.textoTiempoFinalUI = t;
        g.sonidosPasosPasto.clear();
        for (int f = 0; f < 400 && !g.CronometroActivo(); ++f)
            run.Step(FrameTime());
        monstruofixture::FijarEstado(g, "tiempoJugado", 59.9f);
        g.JugadorEscapo();
        for (int f = 0; f < 600 && t.text.empty(); ++f)
            run.Step(FrameTime());
        EXPECT_EQ(t.text, c.texto);
        Preferences::Global().DeleteKey(C::KEY_IDIOMA);
    }
}

// The rules of the win, each on its own: always "Logro_Cualquiera"; the saved difficulty 2 gives
// "Logro_Dificil" and exactly 3 "Logro_Extremo"; under 1800 s of play "Logro_Speedrun"; day 1
// "Logro_SinMorir". Without the achievements manager, nothing.
TEST_F(FinDePartidaTest, TheWinGrantsTheAchievementsItsRulesSay) {
    struct Caso {
        const char* que;
        std::optional<int> dificultad;  // the saved value; none: absent (normal)
        float tiempo;
        int dia;
        bool conManejador;
        std::set<std::string> logros;
    };
    const Caso casos[] = {
        {"normal, day 1, 25 min", 1, 1500, 1, true, {"Logro_Cualquiera", "Logro_Speedrun", "Logro_SinMorir"}},
        {"no difficulty saved", std::nullopt, 1500, 2, true, {"Logro_Cualquiera", "Logro_Speedrun"}},
        {"a tenth under half an hour", 1, 1799.9f, 2, true, {"Logro_Cualquiera", "Logro_Speedrun"}},
        {"half an hour exactly", 1, 1800, 2, true, {"Logro_Cualquiera"}},
        {"hard", 2, 2000, 2, true, {"Logro_Cualquiera", "Logro_Dificil"}},
        {"extreme", 3, 2000, 2, true, {"Logro_Cualquiera", "Logro_Extremo"}},
        {"a stored 7 plays no extreme run", 7, 2000, 2, true, {"Logro_Cualquiera"}},
        {"easy, after a capture", 0, 100, 2, true, {"Logro_Cualquiera", "Logro_Speedrun"}},
        {"extreme on day 1 fast",
         3,
         100,
         1,
         true,
         {"Logro_Cualquiera", "Logro_Extremo", "Logro_Speedrun", "Logro_SinMorir"}},
        {"no manager", 3, 100, 1, false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        BorrarLogros();
        World run;
        if (c.dificultad)
            Preferences::Global().SetInt(C::KEY_DIFICULTAD, *c.dificultad);
        else
            Preferences::Global().DeleteKey(C::KEY_DIFICULTAD);
        if (c.conManejador) run.CreateObject("Logros").AddComponent<ManejadorDeLogros>();
        GameManager& g = run.CreateObject("GM").AddComponent<GameManager>();
        for (int f = 0; f < 400 && !g.CronometroActivo(); ++f)
            run.Step(FrameTime());
        monstruofixture::FijarEstado(g, "tiempoJugado", c.tiempo);
        g.diaActual = c.dia;
        // The difficulty is read when the door opens, not when the run began.
        g.JugadorEscapo();
        EXPECT_EQ(Concedidos(), c.logros);
    }
    Preferences::Global().DeleteKey(C::KEY_DIFICULTAD);
}

// The game over, against the real clock: the world stops and the black screen goes at once, the lost
// run is counted at once, 0.5 s later the screen, its content and its sound, 4 s later the menu, which
// replaces the game scene and everything in it but the managers that live on.
TEST_F(FinDePartidaTest, TheGameOverCountsTheLostRunShowsItsScreenAndReturnsToTheMenu) {
    Preferences::Global().SetInt(C::KEY_DIFICULTAD, 3);
    ManejadorDeLogros& logros = Logros();
    Preferences::Global().SetInt(C::KEY_TOTAL_MUERTES, 7);
    EnJuego();
    AudioListener::SetMenuPause(true);
    world.SetTimeScale(0.5f);  // whatever the time scale, the game over counts real time
    gm->IniciarCambioDeDia();
    const double inicio = world.Clock().realTime;
    StepUntil([&] { return gm->PartidaTerminada(); }, 5);
    EXPECT_NEAR(world.Clock().realTime - inicio, 2 * FrameTime() + 2.0, 1.5 * FrameTime());
    EXPECT_TRUE(Congelado());
    EXPECT_FALSE(negra->gameObject().ActiveSelf()) << "the day change's black is removed";
    EXPECT_EQ(Preferences::Global().GetInt(C::KEY_TOTAL_MUERTES), 8) << "counted at the first step";
    EXPECT_FALSE(gameOver->ActiveSelf());

    const double finDelDia = world.Clock().realTime;
    StepUntil([&] { return gameOver->ActiveSelf(); }, 5);
    EXPECT_NEAR(world.Clock().realTime - finDelDia, 0.5, 1.5 * FrameTime());
    EXPECT_TRUE(contenido->ActiveSelf());
    EXPECT_FALSE(efectos->OneShotVolumes().empty()) << "the game-over sound";

    const Ref<GameObject> jugadorRef(*jugador);
    const double pantalla = world.Clock().realTime;
    StepUntil([&] { return world.ActiveSceneName() == "Menu_Principal"; }, 10);
    EXPECT_NEAR(world.Clock().realTime - pantalla, 4.0, 3 * FrameTime());
    EXPECT_FALSE(jugadorRef) << "the game scene's objects are left behind";
    EXPECT_FALSE(GameManager::Instancia);
    EXPECT_EQ(ManejadorDeLogros::Instancia.Get(), &logros) << "the achievements manager lives on";
    EXPECT_EQ(world.Clock().timeScale, 1.0f) << "the menu is never entered frozen";
    EXPECT_FALSE(AudioListener::AnyPaused()) << "nor silenced";
    EXPECT_EQ(Preferences::Global().GetInt(C::KEY_TOTAL_MUERTES), 8) << "once per game over";
}

// A capture that is not on the last day costs a day, not a lost run; the game over counts one.
TEST_F(FinDePartidaTest, TheLostRunIsCountedPerGameOverNotPerCapture) {
    Preferences::Global().SetInt(C::KEY_DIFICULTAD, 2);  // three days
    Logros();
    EnJuego();
    for (int captura = 1; captura <= 2; ++captura) {
        gm->IniciarCambioDeDia();
        TerminarDia();
        EXPECT_EQ(Preferences::Global().GetInt(C::KEY_TOTAL_MUERTES, 0), 0) << "capture " << captura;
    }
    gm->IniciarCambioDeDia();
    StepUntil([&] { return gm->PartidaTerminada(); }, 5);
    EXPECT_EQ(Preferences::Global().GetInt(C::KEY_TOTAL_MUERTES, 0), 1);
}

// The end screens' button: back to the menu at once, with the time scale at 1 and both audio pauses
// lifted; a second press loads nothing more.
TEST_F(FinDePartidaTest, TheMenuButtonGoesBackToTheMenuOnce) {
    EnJuego();
    gm->JugadorEscapo();
    StepSeconds(8);
    ASSERT_TRUE(victoria->ActiveSelf());
    int cargas = 0;
    world.AddSceneLoadedListener([&](const std::string&) { ++cargas; });
    AudioListener::SetPause(true);
    AudioListener::SetMenuPause(true);
    world.SetTimeScale(0);
    gm->BotonIrAlMenu();
    gm->BotonIrAlMenu();
    EXPECT_EQ(world.Clock().timeScale, 1.0f);
    EXPECT_FALSE(AudioListener::AnyPaused());
    Step();
    EXPECT_EQ(world.ActiveSceneName(), "Menu_Principal");
    Step(5);
    EXPECT_EQ(cargas, 1);
}

// A run ends once: the exit door's second call, a day change after the end and an escape during a
// capture, while a day changes or while the player still lies in bed do nothing.
TEST_F(FinDePartidaTest, ARunEndsOnlyOnce) {
    Logros();
    BuildRun();
    Step();
    monstruo->ejecutandoScreamer = false;  // even with the monster looking on
    gm->JugadorEscapo();
    EXPECT_FALSE(gm->PartidaTerminada()) << "not while the player lies in bed";
    Despertar();
    monstruo->ejecutandoScreamer = true;  // a capture is running
    gm->JugadorEscapo();
    EXPECT_FALSE(gm->PartidaTerminada());
    monstruo->ejecutandoScreamer = false;
    gm->IniciarCambioDeDia();
    gm->JugadorEscapo();
    EXPECT_FALSE(gm->PartidaTerminada()) << "not while the day changes";
    TerminarDia();
    ASSERT_EQ(gm->diaActual, 2);

    gm->JugadorEscapo();
    ASSERT_TRUE(gm->PartidaTerminada());
    StepSeconds(3);
    const std::size_t sonidos = efectos->OneShotVolumes().size();
    gm->JugadorEscapo();
    gm->IniciarCambioDeDia();
    EXPECT_FALSE(gm->CambioDeDiaEnCurso());
    StepSeconds(8);
    EXPECT_EQ(gm->diaActual, 2);
    EXPECT_TRUE(victoria->ActiveSelf());
    EXPECT_LE(efectos->OneShotVolumes().size(), sonidos + 17) << "one walk on the grass, not two";
    EXPECT_FALSE(gameOver->ActiveSelf());
}

}  // namespace
