// The start of a run scatters the items: which points a group may use (its own or the shared pool,
// free and large enough), how many copies land, how each copy is attached, hidden or frozen, the line
// a short group logs, and the shuffle: the same seed gives the same placement, different seeds reach
// every point. Last, the game scene's own groups over many seeds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "world/Cajon.h"
#include "world/ControlAleatorio.h"
#include "world/GrupoAparicion.h"
#include "world/PuntoAparicion.h"

using namespace platform;
using namespace desvelo;
using ::testing::HasSubstr;

namespace {

using Tamano = PuntoAparicion::CategoriaTamano;
using Tipo = PuntoAparicion::TipoPunto;

// Every object named `nombre` in the scene, inactive ones too, in hierarchy order.
void Reunir(GameObject& o, const std::string& nombre, std::vector<GameObject*>& out) {
    if (o.Name() == nombre) out.push_back(&o);
    for (Transform* hijo : o.transform().Children())
        Reunir(hijo->gameObject(), nombre, out);
}

// A few points and templates built in code, and the control that places them, in a world of its own.
struct Escena {
    World world;
    ControlAleatorio* control = nullptr;
    int puntos = 0;

    explicit Escena(std::uint64_t semilla = 7) {
        Random::InitState(semilla);
        control = &world.CreateObject("Azar").AddComponent<ControlAleatorio>();
    }

    // A template item with a physics body, turned so that its own rotation can be told from a point's.
    GameObject& Plantilla(const std::string& nombre) {
        GameObject& p = world.CreateObject(nombre, nullptr, ObjectGroup::Template);
        p.transform().SetEulerAngles({0, 30, 0});
        p.AddComponent<BoxCollider>().size = {0.2f, 0.1f, 0.2f};
        p.AddComponent<Rigidbody>();
        return p;
    }
    PuntoAparicion& Punto(const std::string& nombre, Tamano tamano = Tamano::Grande, Tipo tipo = Tipo::Normal,
                          Transform* padre = nullptr) {
        GameObject& o = world.CreateObject(nombre, padre);
        o.transform().SetPosition({static_cast<float>(puntos++), 1, 2});
        o.transform().SetEulerAngles({0, -90, 0});
        auto& p = o.AddComponent<PuntoAparicion>();
        p.tamanoMaximoSoportado = tamano;
        p.tipo = tipo;
        return p;
    }
    GrupoAparicion& Grupo(const std::string& nombre, GameObject* prefab, int cantidad, Tamano tamano,
                          std::vector<PuntoAparicion*> propios = {}) {
        auto& g = world.CreateObject(nombre, &control->transform()).AddComponent<GrupoAparicion>();
        g.nombreObjeto = nombre + " del diseñador";
        if (prefab) g.prefabObjeto = *prefab;
        g.cantidadAColocar = cantidad;
        g.tamanoRequerido = tamano;
        for (PuntoAparicion* p : propios)
            g.puntosPosibles.emplace_back(p);
        control->listaDePuzzles.emplace_back(&g);
        return g;
    }
    void Comunes(std::vector<PuntoAparicion*> comunes) {
        for (PuntoAparicion* p : comunes)
            control->puntosComunesGlobales.emplace_back(p);
    }
    // The scene goes live, then the placement runs as at the start of a run.
    void Generar() {
        world.Awaken();
        control->GenerarPartida();
    }
    std::vector<GameObject*> Copias(const std::string& nombre) const {
        std::vector<GameObject*> out;
        for (GameObject* raiz : world.LiveRoots())
            Reunir(*raiz, nombre, out);
        return out;
    }
    // The names of the points holding a copy of `nombre`, in hierarchy order.
    std::vector<std::string> Donde(const std::string& nombre) const {
        std::vector<std::string> donde;
        for (GameObject* copia : Copias(nombre)) {
            Transform* padre = copia->transform().Parent();
            donde.push_back(padre ? padre->gameObject().Name() : "(free)");
        }
        return donde;
    }
};

// Which points a group may take, and how many copies land. A group short of points places what it can
// and says so in one line; a group that wants nothing says nothing.
TEST(ControlAleatorioTest, AGroupTakesFreeLargeEnoughPointsOfItsOwnListOrElseOfTheSharedPool) {
    struct Case {
        const char* what;
        int cantidad;
        Tamano requerido;
        std::vector<Tamano> propios;  // empty: the group uses the shared pool
        std::vector<bool> propiosOcupados;
        std::vector<Tamano> comunes;
        std::size_t colocadas;
        std::set<std::string> en;  // the points the copies may land on
        bool avisa;
    };
    const Tamano P = Tamano::Pequeno, M = Tamano::Mediano, G = Tamano::Grande;
    const Case cases[] = {
        {"three wanted, two free points large enough", 3, M, {}, {}, {M, P, G}, 2, {"C0", "C2"}, true},
        {"own list, shared pool ignored", 2, P, {P, P}, {}, {P, P}, 2, {"O0", "O1"}, false},
        {"own list entirely taken: nothing, never the shared pool", 1, P, {G, G}, {true, true}, {G}, 0, {},
         true},
        {"own list partly taken", 2, P, {G, G}, {true, false}, {G}, 1, {"O1"}, true},
        {"a small point takes only small objects", 1, M, {}, {}, {P, P}, 0, {}, true},
        {"small on small", 2, P, {}, {}, {P, P}, 2, {"C0", "C1"}, false},
        {"a large point takes a small object", 1, P, {}, {}, {G}, 1, {"C0"}, false},
        {"a large point takes a medium object", 1, M, {}, {}, {G}, 1, {"C0"}, false},
        {"a large point takes a large object", 1, G, {}, {}, {G}, 1, {"C0"}, false},
        {"a medium point refuses a large object", 1, G, {}, {}, {M}, 0, {}, true},
        {"none wanted", 0, P, {}, {}, {G, G}, 0, {}, false},
        {"fewer than none wanted", -2, P, {}, {}, {G, G}, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Escena e;
        GameObject& llave = e.Plantilla("Llave");
        std::vector<PuntoAparicion*> propios, comunes;
        for (std::size_t i = 0; i < c.propios.size(); ++i) {
            propios.push_back(&e.Punto("O" + std::to_string(i), c.propios[i]));
            propios.back()->estaOcupado = i < c.propiosOcupados.size() && c.propiosOcupados[i];
        }
        for (std::size_t i = 0; i < c.comunes.size(); ++i)
            comunes.push_back(&e.Punto("C" + std::to_string(i), c.comunes[i]));
        e.Comunes(comunes);
        e.Grupo("Llaves", &llave, c.cantidad, c.requerido, propios);

        testsupport::LogCapture log;
        e.Generar();

        const std::vector<std::string> donde = e.Donde("Llave");
        EXPECT_EQ(donde.size(), c.colocadas);
        EXPECT_EQ(std::set<std::string>(donde.begin(), donde.end()).size(), donde.size()) << "one per point";
        for (const std::string& punto : donde)
            EXPECT_TRUE(c.en.count(punto)) << "a copy on " << punto;
        for (PuntoAparicion* p : comunes)
            EXPECT_EQ(p->estaOcupado, p->transform().ChildCount() > 0) << p->gameObject().Name();
        if (c.avisa) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_THAT(log.lines[0], HasSubstr("Azar/Llaves"));
            EXPECT_THAT(log.lines[0], HasSubstr("Llaves del diseñador"));
            EXPECT_THAT(log.lines[0], HasSubstr(std::to_string(c.colocadas) + " of " + std::to_string(c.cantidad)));
        } else {
            EXPECT_TRUE(log.lines.empty()) << log.lines[0];
        }
    }
}

// Groups run in list order and points are marked as they are used: a point two groups share goes to
// the first that draws it, and a point marked taken in the scene is never used.
TEST(ControlAleatorioTest, EarlierGroupsTakeSharedPointsFirstAndTakenPointsStayUnused) {
    Escena e;
    GameObject& libro = e.Plantilla("Libro");
    GameObject& fusible = e.Plantilla("Fusible");
    PuntoAparicion& a = e.Punto("A");
    PuntoAparicion& b = e.Punto("B");
    PuntoAparicion& tomado = e.Punto("Tomado");
    tomado.estaOcupado = true;
    e.Comunes({&a, &b, &tomado});
    e.Grupo("Libros", &libro, 1, Tamano::Pequeno, {&a});
    e.Grupo("Fusibles", &fusible, 5, Tamano::Pequeno);

    testsupport::LogCapture log;
    e.Generar();

    EXPECT_EQ(e.Donde("Libro"), std::vector<std::string>{"A"});
    EXPECT_EQ(e.Donde("Fusible"), std::vector<std::string>{"B"}) << "A went to the book, Tomado to nobody";
    EXPECT_EQ(tomado.transform().ChildCount(), 0);
    EXPECT_TRUE(a.estaOcupado && b.estaOcupado);
    ASSERT_EQ(log.lines.size(), 1u) << "the fuses came up short";
    EXPECT_THAT(log.lines[0], HasSubstr("Fusibles"));
}

// Bad entries are skipped: an empty entry in a list, a group without a template (which says so), a
// group switched off, a point listed twice (one copy on it, not two).
TEST(ControlAleatorioTest, EmptyEntriesMissingTemplatesAndRepeatedPointsAreSkipped) {
    Escena e;
    GameObject& llave = e.Plantilla("Llave");
    PuntoAparicion& a = e.Punto("A");
    PuntoAparicion& b = e.Punto("B");
    e.control->listaDePuzzles.emplace_back();
    e.control->puntosComunesGlobales.emplace_back();
    e.Comunes({&a, &b});
    e.Grupo("SinPlantilla", nullptr, 1, Tamano::Pequeno);
    e.Grupo("Apagado", &llave, 2, Tamano::Pequeno).SetEnabled(false);
    GrupoAparicion& repetido = e.Grupo("Repetido", &llave, 2, Tamano::Pequeno, {&a});
    repetido.puntosPosibles.emplace_back(&a);
    repetido.puntosPosibles.emplace_back();

    testsupport::LogCapture log;
    e.Generar();

    EXPECT_EQ(e.Donde("Llave"), std::vector<std::string>{"A"});
    EXPECT_FALSE(b.estaOcupado) << "the switched-off group placed nothing";
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_THAT(log.lines[0], HasSubstr("SinPlantilla"));
    EXPECT_THAT(log.lines[0], HasSubstr("template"));
    EXPECT_THAT(log.lines[1], HasSubstr("Repetido"));
    EXPECT_THAT(log.lines[1], HasSubstr("1 of 2"));
}

// How a copy lies: at the point, turned as its template; hung under the point (at its origin) unless
// the point is on fixed furniture; frozen inside a box, and hidden there while it hangs under the
// point. A point in a drawer always holds its copy, whatever it says about fixed furniture.
TEST(ControlAleatorioTest, ACopyIsAttachedFrozenOrHiddenAsItsPointSays) {
    struct Case {
        const char* what;
        Tipo tipo;
        bool mantenerEstatico;
        bool enCajon;
        bool colgado, cinematico, activo;
    };
    const Case cases[] = {
        {"open place", Tipo::Normal, false, false, true, false, true},
        {"open place on fixed furniture", Tipo::Normal, true, false, false, false, true},
        {"inside a box", Tipo::DentroDeCaja, false, false, true, true, false},
        {"inside a box on fixed furniture", Tipo::DentroDeCaja, true, false, false, true, true},
        {"inside a drawer", Tipo::DentroDeCaja, false, true, true, true, false},
        {"inside a drawer, marked fixed", Tipo::DentroDeCaja, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Escena e;
        GameObject& cajon = e.world.CreateObject("Cajon");
        cajon.AddComponent<Cajon>();
        GameObject& plantilla = e.Plantilla("Item");
        PuntoAparicion& p = e.Punto("P", Tamano::Grande, c.tipo, c.enCajon ? &cajon.transform() : nullptr);
        p.mantenerEstatico = c.mantenerEstatico;
        e.Grupo("G", &plantilla, 1, Tamano::Pequeno, {&p});
        e.Generar();

        const std::vector<GameObject*> copias = e.Copias("Item");
        ASSERT_EQ(copias.size(), 1u);
        GameObject& copia = *copias[0];
        EXPECT_EQ(copia.transform().Parent() == &p.transform(), c.colgado);
        if (!c.colgado) {
            EXPECT_EQ(copia.transform().Parent(), nullptr);
        }
        EXPECT_LT((copia.transform().Position() - p.transform().Position()).Magnitude(), 1e-5f);
        if (c.colgado) {
            EXPECT_LT(copia.transform().LocalPosition().Magnitude(), 1e-6f);
        }
        EXPECT_NEAR(copia.transform().EulerAngles().y, 30, 1e-3) << "the template's rotation, not the point's";
        EXPECT_EQ(copia.GetComponent<Rigidbody>()->isKinematic, c.cinematico);
        EXPECT_EQ(copia.ActiveSelf(), c.activo);
        EXPECT_TRUE(p.estaOcupado);
    }
}

// The points each copy of each group lands on, for one seed, in a fresh world.
std::map<std::string, std::vector<std::string>> Colocacion(std::uint64_t semilla) {
    Escena m(semilla);
    GameObject& llave = m.Plantilla("Llave");
    GameObject& hacha = m.Plantilla("Hacha");
    std::vector<PuntoAparicion*> comunes;
    for (int i = 0; i < 6; ++i)
        comunes.push_back(&m.Punto("P" + std::to_string(i)));
    m.Comunes(comunes);
    m.Grupo("Llaves", &llave, 2, Tamano::Pequeno);
    m.Grupo("Hachas", &hacha, 1, Tamano::Grande);
    m.Generar();
    return {{"Llave", m.Donde("Llave")}, {"Hacha", m.Donde("Hacha")}};
}

TEST(ControlAleatorioTest, TheSameSeedGivesTheSamePlacementAndSeedsSpreadCopiesOverEveryPoint) {
    EXPECT_EQ(Colocacion(5), Colocacion(5));

    // Over many seeds the one axe lands on each of the six points about as often (a shuffle that never
    // leaves a point in its place, or always does, fails here).
    constexpr int kSemillas = 1200;
    std::map<std::string, int> hachas;
    std::set<std::vector<std::string>> llaves;
    for (int semilla = 1; semilla <= kSemillas; ++semilla) {
        const auto colocacion = Colocacion(static_cast<std::uint64_t>(semilla));
        ASSERT_EQ(colocacion.at("Hacha").size(), 1u);
        ++hachas[colocacion.at("Hacha")[0]];
        llaves.insert(colocacion.at("Llave"));
    }
    ASSERT_EQ(hachas.size(), 6u) << "every point of the pool";
    for (const auto& [punto, veces] : hachas) {
        // The axe takes one of the four points the keys left: 1 in 6 for each point, 200 of 1200.
        EXPECT_GT(veces, 140) << punto;
        EXPECT_LT(veces, 260) << punto;
    }
    EXPECT_EQ(llaves.size(), 15u) << "every pair of the six points holds the two keys some time";
}

}  // namespace

namespace {

// The game scene's own groups, over thousands of seeds: every group places every copy it wants (the
// log stays silent), no point ever holds two things, and every point a group may use is used by it
// for some seed.
TEST(ControlAleatorioEscenaTest, TheGameSceneGroupsPlaceEveryCopyAndReachEveryPointTheyMayUse) {
    World mundo;
    mundo.SetSceneDirectory(DESVELO_SCENES_DIR);
    mundo.LoadSceneNow("Pruebas");  // creation calls only: the placement waits for the first frame
    ControlAleatorio* control = mundo.FindObjectOfType<ControlAleatorio>();
    ASSERT_NE(control, nullptr);
    const std::vector<PuntoAparicion*> puntos = mundo.FindObjectsOfType<PuntoAparicion>(true);
    std::map<PuntoAparicion*, bool> ocupadoAlEmpezar;
    for (PuntoAparicion* p : puntos)
        ocupadoAlEmpezar[p] = p->estaOcupado;

    // Where each group may put a copy, read from the scene as a level designer reads it.
    std::map<std::string, std::set<std::string>> posibles, alcanzados;
    std::map<std::string, std::string> grupoDe;  // template name -> group
    for (const Ref<GrupoAparicion>& ref : control->listaDePuzzles) {
        ASSERT_TRUE(ref && ref->prefabObjeto);
        const GrupoAparicion& g = *ref;
        const auto& pool = g.puntosPosibles.empty() ? control->puntosComunesGlobales : g.puntosPosibles;
        for (const Ref<PuntoAparicion>& p : pool)
            if (p && !p->estaOcupado && p->Admite(g.tamanoRequerido))
                posibles[g.nombreObjeto].insert(p->gameObject().Path());
        grupoDe[g.prefabObjeto->Name()] = g.nombreObjeto;
    }
    ASSERT_EQ(grupoDe.size(), control->listaDePuzzles.size()) << "one template per group";

    constexpr int kSemillas = 2000;
    for (int semilla = 1; semilla <= kSemillas; ++semilla) {
        SCOPED_TRACE("seed " + std::to_string(semilla));
        for (PuntoAparicion* p : puntos)
            p->estaOcupado = ocupadoAlEmpezar[p];
        Random::InitState(static_cast<std::uint64_t>(semilla));
        testsupport::LogCapture log;
        control->GenerarPartida();
        ASSERT_TRUE(log.lines.empty()) << log.lines[0];

        std::vector<GameObject*> copias;
        for (PuntoAparicion* p : puntos) {
            const std::vector<Transform*> hijos = p->transform().Children();
            ASSERT_LE(hijos.size(), 1u) << p->gameObject().Path() << " holds two things";
            for (Transform* hijo : hijos) {
                ASSERT_TRUE(grupoDe.count(hijo->gameObject().Name())) << hijo->gameObject().Path();
                alcanzados[grupoDe[hijo->gameObject().Name()]].insert(p->gameObject().Path());
                copias.push_back(&hijo->gameObject());
            }
        }
        ASSERT_EQ(copias.size(), grupoDe.size()) << "one copy of each item, each hung under its point";
        for (GameObject* copia : copias)
            mundo.DestroyImmediate(*copia);
    }
    EXPECT_EQ(alcanzados, posibles);
}

}  // namespace
