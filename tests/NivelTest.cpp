// The level checker and escape planner (desvelo_nivel) run as the level designer runs it: over the
// game scene, and over small broken houses in tests/data/nivel, each next to the game's own scenes so
// that they can include its templates.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "HeadlessSupport.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The scene the game plays: the house, about 35 ms a placement in an optimised build. Under the
// sanitizers (the second run of scripts/test) a load is several times slower, and fewer are run.
constexpr const char* kEscenaDelJuego = "Juego";

struct Salida {
    int codigo = -1;
    std::string out, err;
};

class NivelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy(fs::path(DESVELO_SOURCE_DIR) / "scenes", escenas.path, fs::copy_options::recursive);
        for (const auto& entrada :
             fs::directory_iterator(fs::path(DESVELO_SOURCE_DIR) / "tests" / "data" / "nivel"))
            fs::copy_file(entrada.path(), escenas.path / entrada.path().filename());
    }

    Salida Correr(const std::string& argumentos) const {
        const fs::path out = escenas.path / "stdout.txt", err = escenas.path / "stderr.txt";
        const std::string orden = headless::Quoted(DESVELO_NIVEL_BINARY) + " --scenes-dir " +
                                  headless::Quoted(escenas.path.string()) + " " + argumentos + " >" +
                                  headless::Quoted(out.string()) + " 2>" + headless::Quoted(err.string());
        const int estado = std::system(orden.c_str());
        return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, headless::ReadText(out),
                headless::ReadText(err)};
    }

    // The game itself, headless, on the same scenes.
    int CorrerElJuego(const std::string& argumentos) const {
        const std::string datos = headless::Quoted((escenas.path / "datos").string());
        const std::string orden = "HOME=" + datos + " XDG_DATA_HOME=" + datos + " " +
                                  headless::Quoted(DESVELO_BINARY) + " --headless --data-dir " + datos + " " +
                                  argumentos + " >/dev/null 2>&1";
        const int estado = std::system(orden.c_str());
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }

    testsupport::TempDir escenas;
};

// Runs of placements: the house over 2000 in four runs of 500, which a machine with cores to spare
// checks side by side, and the test level the other tests play over 200.
struct Tanda {
    const char* escena;
    int primera, semillas;
};
const Tanda kTandas[] = {
    {kEscenaDelJuego, 1, 500},    {kEscenaDelJuego, 501, 500}, {kEscenaDelJuego, 1001, 500},
    {kEscenaDelJuego, 1501, 500}, {"Pruebas", 1, 200},
};

void PrintTo(const Tanda& tanda, std::ostream* os) {
    *os << tanda.escena << ", " << tanda.semillas << " seeds from " << tanda.primera;
}

class NivelTandaTest : public NivelTest, public ::testing::WithParamInterface<Tanda> {};

TEST_P(NivelTandaTest, EscapesOnEveryPlacementAtEveryDifficulty) {
    const Tanda& tanda = GetParam();
    const int semillas = testsupport::kUnderSanitizer ? tanda.semillas / 20 : tanda.semillas;
    const Salida s = Correr("--scene " + std::string(tanda.escena) + " --first-seed " +
                            std::to_string(tanda.primera) + " --seeds " + std::to_string(semillas));
    EXPECT_EQ(s.codigo, 0) << s.out << s.err;
    const std::string resumen =
        "scene " + std::string(tanda.escena) + ", seeds " + std::to_string(tanda.primera) + ".." +
        std::to_string(tanda.primera + semillas - 1) + ", difficulties 0..3, 0 findings";
    EXPECT_NE(s.out.find(resumen), std::string::npos) << s.out;
}

INSTANTIATE_TEST_SUITE_P(Colocaciones, NivelTandaTest, ::testing::ValuesIn(kTandas),
                         [](const ::testing::TestParamInfo<Tanda>& caso) {
                             return std::string(caso.param.escena) + "Desde" +
                                    std::to_string(caso.param.primera);
                         });

// The placement checked for a seed is the one the game makes with that seed: item by item, the same
// spawn point as in the game's own dump after its first frame.
TEST_F(NivelTest, ASeedsPlacementIsTheGamesOwn) {
    const fs::path volcado = escenas.path / "volcado.json";
    ASSERT_EQ(CorrerElJuego("--seed 7 --scene " + std::string(kEscenaDelJuego) + " --frames 1 --dump " +
                            headless::Quoted(volcado.string())),
              0);
    const nlohmann::json dump = nlohmann::json::parse(headless::ReadText(volcado));
    const Salida s =
        Correr("--scene " + std::string(kEscenaDelJuego) + " --first-seed 7 --seeds 1 --verbose");
    const std::size_t inicio = s.out.find("\nseed 7: ");
    ASSERT_NE(inicio, std::string::npos) << s.out;
    const std::string colocacion = s.out.substr(inicio + 1, s.out.find('\n', inicio + 1) - inicio - 1);
    int comparados = 0;
    for (const auto& objeto : dump["objects"])
        for (const auto& componente : objeto["components"]) {
            if (componente["type"] != "Interactuable") continue;
            const std::string id = componente["fields"]["idDelObjeto"];
            const std::string camino = objeto["path"];
            const std::size_t barra = camino.rfind('/');
            if (colocacion.find(id + " at ") == std::string::npos || barra == std::string::npos) continue;
            EXPECT_NE(colocacion.find(id + " at " + camino.substr(0, barra)), std::string::npos)
                << id << " lies under " << camino << " in the game; the checker has " << colocacion;
            ++comparados;
        }
    EXPECT_GE(comparados, 5) << colocacion;
}

// A place is reached from where the eye sees it: the garage's workbench stands against the wall of
// the stairs, nearer the hall's floor than the garage's, yet only the garage's door leads to it.
TEST_F(NivelTest, APlaceIsReachedFromWhereTheEyeSeesItNotThroughAWall) {
    const Salida s = Correr("--scene " + std::string(kEscenaDelJuego) + " --seeds 1 --verbose");
    EXPECT_NE(s.out.find("  Puntos/Valvula1: the door Casa/Baja/PuertaGaraje/Puerta/Hoja open\n"),
              std::string::npos)
        << s.out;
}

// Each broken house is caught with a line naming its file, the object at fault and why.
TEST_F(NivelTest, BrokenHousesAreFoundWithTheFileTheObjectAndTheReason) {
    struct Caso {
        const char* escena;
        std::vector<std::string> linea;  // all in one line of the output
    };
    const Caso casos[] = {
        {"NivelLlaveEncerrada",
         {"NivelLlaveEncerrada.scene: Casa/Planta/Cuarto/Rincon: Llave_Oro",
          "cannot be fetched without itself", "the padlock Casa/Planta/PuertaCandado/Candado"}},
        {"NivelLlaveEncerrada",
         {"seed 1, difficulty 3 (backpack 1): cannot get out", "the door Casa/Planta/Salida/Puerta/Hoja",
          "placement: Llave_Oro at Casa/Planta/Cuarto/Rincon"}},
        {"NivelPuntoFuera",
         {"NivelPuntoFuera.scene: Jardin: a patrol point handed over of "
          "Casa/Planta/PuertaCandado/Puerta/Hoja",
          "off the walkable mesh"}},
        {"NivelCorto", {"NivelCorto.scene: Azar/LlaveOro: seed 2:", "placed 1 of 2 copies"}},
        {"NivelRefMuerta",
         {"NivelRefMuerta.scene:19: Casa/Planta/Salida/Puerta/Hoja:Puerta.candadosFisicos:",
          "once the scene has started it is gone"}},
        {"NivelDosPlantas",
         {"NivelDosPlantas.scene: Casa/Desvan: storey 1 of Casa: no walk from the bed reaches its floors"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.escena);
        const Salida s = Correr(std::string("--seeds 3 --scene ") + caso.escena);
        EXPECT_EQ(s.codigo, 1) << s.out << s.err;
        bool hallada = false;
        std::size_t inicio = 0;
        while (!hallada && inicio < s.out.size()) {
            const std::size_t fin = std::min(s.out.find('\n', inicio), s.out.size());
            const std::string linea = s.out.substr(inicio, fin - inicio);
            hallada = std::all_of(caso.linea.begin(), caso.linea.end(), [&](const std::string& parte) {
                return linea.find(parte) != std::string::npos;
            });
            inicio = fin + 1;
        }
        EXPECT_TRUE(hallada) << s.out;
    }
}

TEST_F(NivelTest, TheHouseThatCanBeLeftHasOnlyItsStrayPatrolPointAgainstIt) {
    const Salida s = Correr("--seeds 20 --scene NivelPuntoFuera");
    EXPECT_NE(s.out.find(", 1 findings"), std::string::npos) << s.out;
}

// The golden key locked in a cabinet that only an object used on the spot opens, with the master key
// carried: understood from the components, and escapable with a backpack of one.
TEST_F(NivelTest, ACabinetOpenedByItsLockWithTheMasterKeyCarriedIsUnderstood) {
    const Salida s = Correr("--seeds 20 --scene NivelArmario --verbose");
    EXPECT_EQ(s.codigo, 0) << s.out << s.err;
    EXPECT_NE(s.out.find("Casa/Planta/Sala/Armario/Dentro: the door Casa/Planta/Sala/Armario/Puerta open"),
              std::string::npos)
        << s.out;
    EXPECT_NE(s.out.find("item Llave_Maestra; gives [the door Casa/Planta/Sala/Armario/Puerta open]"),
              std::string::npos)
        << s.out;
    // Left free on its point, the master key is still the placement's, not one more the scene put down.
    const std::string una = "Llave_Maestra at Casa/Planta/Sala/Rincon";
    const std::size_t primera = s.out.find(una);
    ASSERT_NE(primera, std::string::npos) << s.out;
    EXPECT_EQ(s.out.find(una, primera + 1), std::string::npos) << s.out;
}

// Bad data stops the check with the loader's own message, as the game stops on it.
TEST_F(NivelTest, BadSceneDataEndsWithTheLoadersMessage) {
    struct Caso {
        const char* escena;
        std::vector<std::string> mensaje;
    };
    const Caso casos[] = {
        {"NivelPlanRoto", {"NivelPlanRoto.scene:", "plan 'Casa/Planta'", "('1')", "1.1 m wide"}},
        {"NivelRefRota",
         {"NivelRefRota.scene:4:", "'Casa/Planta/Salida/Puerta/Hoja'", "field 'candadosFisicos'",
          "no object 'Casa/Planta/Tablones'"}},
        {"NoHayTalEscena", {"unknown scene 'NoHayTalEscena'"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.escena);
        const Salida s = Correr(std::string("--seeds 1 --scene ") + caso.escena);
        EXPECT_EQ(s.codigo, 3) << s.out << s.err;
        for (const std::string& parte : caso.mensaje)
            EXPECT_NE(s.err.find(parte), std::string::npos) << s.err;
    }
}

TEST_F(NivelTest, BadUsageIsRefused) {
    for (const char* argumentos :
         {"--seeds 0", "--seeds", "--first-seed -4", "--scene ../Juego", "--nada 1"}) {
        SCOPED_TRACE(argumentos);
        EXPECT_EQ(Correr(argumentos).codigo, 2);
    }
}

}  // namespace
