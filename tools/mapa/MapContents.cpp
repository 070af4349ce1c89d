/*
 * Walks a live world once and copies what a map needs into plain footprints, door marks and marks,
 * so that drawing no longer touches the world. ReadSceneMap first gathers the solids and doors,
 * then lets the Add helpers append their marks to the same SceneMap, and last computes the bounds,
 * which have to wait until the shapes and marks they cover are in. The player and the monster,
 * found through the GameManager, decide which colliders and lights count as moving and are left
 * out.
 */
#include "MapContents.h"

#include <algorithm>
#include <limits>

#include "hiding/EsconditeCama.h"
#include "hiding/ZonaEscondite.h"
#include "interaction/Interactuable.h"
#include "monster/PatrullaMonstruo.h"
#include "monster/TrampaDeRuido.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Light.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/ItemBateria.h"
#include "run/GameManager.h"
#include "world/Barricada.h"
#include "world/CajaFusibles.h"
#include "world/Candado.h"
#include "world/ControlAleatorio.h"
#include "world/InteraccionMicroondas.h"
#include "world/LectorTarjeta.h"
#include "world/Puerta.h"
#include "world/PuzleLibro.h"
#include "world/RelojPuzzle.h"
#include "world/TecladoMicroondas.h"
#include "world/TuboPiscina.h"
#include "world/TvSecuencia.h"

namespace tools {

using namespace platform;
using namespace desvelo;

namespace {

// Twice the signed area of the triangle o, a, b: positive when it turns anticlockwise, zero when
// the three are in line. For (0,0), (1,0), (1,1) it is 1 * 1 - 0 * 1 = 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The smallest convex outline round the points (Andrew's monotone chain), anticlockwise.
std::vector<Vec2> ConvexHull(std::vector<Vec2> points) {
    // Both passes below rely on this order, by x and then by y.
    std::sort(points.begin(), points.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Each pass adds a point at most once, so twice the count is room enough.
    std::vector<Vec2> hull(points.size() * 2);
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Zero counts as a wrong turn too, which drops points in line and repeated ones. An
        // upright box needs that: its eight corners fall on four places.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // Back along the upper side. The first i used is size - 2, as the last point is already on the
    // hull, and `lower` stops this pass from removing points of the finished lower side.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The second pass ends on the starting point again, so that repeat is cut off; a lone point is
    // kept.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// The heights start at opposite infinities so that the first corner sets both. A tilted box can
// give an outline of six points instead of four, which is why the hull is taken rather than four
// fixed corners.
Footprint FootprintOf(const BoxCollider& box) {
    std::vector<Vec2> corners;
    Footprint f{{}, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (const Vec3& w : box.WorldCorners()) {
        corners.emplace_back(w.x, w.z);
        f.bottom = std::min(f.bottom, w.y), f.top = std::max(f.top, w.y);
    }
    f.outline = ConvexHull(std::move(corners));
    return f;
}

// An unset root matches nothing, so in a scene with no GameManager no object is taken for the
// player's or the monster's.
bool Under(const GameObject& object, const Ref<GameObject>& root) {
    return root && (&object == root.Get() || object.transform().IsChildOf(root->transform()));
}

// A part of a door, of a lock or of what moves about: drawn in its own way or not at all.
template <class... Types>
bool HasInParent(const GameObject& object) {
    return ((object.GetComponentInParent<Types>() != nullptr) || ...);
}

// Unset entries are skipped, and a lock that is neither a Candado nor a Barricada goes by its
// object's name. A padlock on a door that also wants a card gives "Candado + Tarjeta". DrawDoors
// takes an empty text to mean that the door is not locked.
std::string LocksOf(const Puerta& door) {
    std::vector<std::string> locks;
    for (const Ref<GameObject>& lock : door.candadosFisicos) {
        if (!lock) continue;
        if (lock->GetComponent<Candado>())
            locks.push_back("Candado");
        else if (lock->GetComponent<Barricada>())
            locks.push_back("Barricada");
        else
            locks.push_back(lock->Name());
    }
    if (door.requiereTarjeta) locks.push_back("Tarjeta");
    std::string text;
    for (const std::string& lock : locks)
        text += (text.empty() ? "" : " + ") + lock;
    return text;
}

// The mechanisms, each by the name the scene files give its component.
template <class... Types>
void AddMechanisms(std::vector<Mark>& marks, const World& world) {
    // The fold below runs one search for each type, in the order the types are listed, so the
    // marks of one type stay together.
    auto add = [&](const Component& c) {
        marks.push_back({MarkKind::Mechanism, c.transform().Position(), std::string(c.TypeName())});
    };
    (
        [&] {
            for (const Types* c : world.FindObjectsOfType<Types>())
                add(*c);
        }(),
        ...);
}

// One counter runs through both loops: with four patrol points, the first door waypoint is number
// 5. Unset points use up no number.
void AddWaypoints(std::vector<Mark>& marks, const World& world) {
    int number = 0;
    for (PatrullaMonstruo* patrol : world.FindObjectsOfType<PatrullaMonstruo>())
        for (const Ref<Transform>& point : patrol->puntosDePatrulla)
            if (point) marks.push_back({MarkKind::Waypoint, point->Position(), std::to_string(++number)});
    for (Puerta* door : world.FindObjectsOfType<Puerta>())
        for (const Ref<Transform>& point : door->waypointsNuevos)
            if (point) marks.push_back({MarkKind::DoorWaypoint, point->Position(), std::to_string(++number)});
}

// Works in two passes: the pools are read first to learn which point belongs to which, then each
// active point gets its mark, whether or not a pool lists it.
void AddSpawnPoints(SceneMap& map, const World& world) {
    std::vector<std::pair<const PuntoAparicion*, int>> pooled;
    auto addPool = [&](std::string name, const std::vector<Ref<PuntoAparicion>>& points) {
        // The name goes in before the points are read, so size - 1 is this pool's own index.
        // Groups without points are not added and take no index.
        map.pools.push_back(std::move(name));
        for (const Ref<PuntoAparicion>& p : points)
            if (p) pooled.emplace_back(p.Get(), static_cast<int>(map.pools.size()) - 1);
    };
    for (ControlAleatorio* control : world.FindObjectsOfType<ControlAleatorio>()) {
        addPool("shared pool", control->puntosComunesGlobales);
        for (const Ref<GrupoAparicion>& group : control->listaDePuzzles)
            if (group && !group->puntosPosibles.empty())
                addPool(group->nombreObjeto.empty() ? group->gameObject().Name() : group->nombreObjeto,
                        group->puntosPosibles);
    }
    for (PuntoAparicion* point : world.FindObjectsOfType<PuntoAparicion>()) {
        int pool = -1;
        // The first pool that lists a point wins. The shared pool of a control is added before its
        // groups, so a point in both keeps the shared one; a point in none stays at -1.
        for (const auto& [p, index] : pooled)
            if (p == point && pool < 0) pool = index;
        map.marks.push_back({MarkKind::SpawnPoint, point->transform().Position(), "", pool});
    }
}

void AddThings(SceneMap& map, const World& world) {
    // What the placement put in a box or a drawer stays switched off until it is opened: it is there
    // all the same.
    for (Interactuable* thing : world.FindObjectsOfType<Interactuable>(true)) {
        // These have a mark of their own below or are drawn with the doors, so without this test
        // they could show up twice.
        const GameObject& object = thing->gameObject();
        if (HasInParent<Puerta, Candado, Barricada, CajaFusibles, LectorTarjeta, TuboPiscina, RelojPuzzle,
                        TvSecuencia, PuzleLibro, InteraccionMicroondas, EsconditeCama, ItemBateria>(object))
            continue;
        // An active thing with an empty id gets an empty label, and DrawMarks then draws its
        // symbol alone.
        map.marks.push_back({thing->seGuardaEnMochila ? MarkKind::Item : MarkKind::ThingOnTheSpot,
                             object.transform().Position(),
                             thing->idDelObjeto + (object.ActiveInHierarchy() ? "" : " (hidden)")});
    }
    for (ItemBateria* battery : world.FindObjectsOfType<ItemBateria>(true))
        map.marks.push_back({MarkKind::Battery, battery->transform().Position(), ""});
    // A trap may have several boxes or none: each becomes an area, and the mark is added either
    // way.
    for (TrampaDeRuido* trap : world.FindObjectsOfType<TrampaDeRuido>()) {
        map.marks.push_back({MarkKind::NoiseTrap, trap->transform().Position(), ""});
        std::vector<BoxCollider*> areas;
        trap->gameObject().GetComponents(areas);
        for (const BoxCollider* area : areas)
            map.triggers.push_back(FootprintOf(*area));
    }
    for (EsconditeCama* bed : world.FindObjectsOfType<EsconditeCama>())
        map.marks.push_back({MarkKind::HidingBed, bed->transform().Position(), ""});
    for (ZonaEscondite* locker : world.FindObjectsOfType<ZonaEscondite>())
        map.marks.push_back({MarkKind::HidingLocker, locker->transform().Position(), ""});
    AddMechanisms<CajaFusibles, LectorTarjeta, TuboPiscina, RelojPuzzle, TvSecuencia, PuzleLibro,
                  InteraccionMicroondas>(map.marks, world);
    // The safe is the door the microwave's keypad opens.
    for (TecladoMicroondas* keypad : world.FindObjectsOfType<TecladoMicroondas>())
        if (keypad->puertaCajaFuerte)
            map.marks.push_back(
                {MarkKind::Mechanism, keypad->puertaCajaFuerte->transform().Position(), "CajaFuerte"});
}

}  // namespace

SceneMap ReadSceneMap(World& world) {
    SceneMap map;
    map.walkable = world.System<NavMeshSystem>().DebugTriangles();
    const GameManager* run = world.FindObjectOfType<GameManager>();
    const Ref<GameObject> player = run ? run->jugador : Ref<GameObject>{};
    const Ref<GameObject> monster = run ? run->monstruo : Ref<GameObject>{};
    auto moves = [&](const GameObject& object) { return Under(object, player) || Under(object, monster); };

    for (BoxCollider* box : world.FindObjectsOfType<BoxCollider>()) {
        const GameObject& object = box->gameObject();
        // Only what stays put and blocks the way is a solid. Door leaves are left out here because
        // they are drawn from their own DoorMark, in the colour of their state.
        if (!box->IsActiveAndEnabled() || box->isTrigger || box->GetRigidbody() || moves(object) ||
            HasInParent<Puerta, Candado, Barricada>(object))
            continue;
        map.solids.push_back(FootprintOf(*box));
    }
    for (Puerta* door : world.FindObjectsOfType<Puerta>()) {
        if (door->esMueble) continue;  // a locker's, the safe's, the clock's: their own marks say it
        DoorMark mark{{}, door->transform().Position(), LocksOf(*door), door->esPuertaDeSalida};
        // A door without a collider keeps an empty outline, which DrawDoors replaces with a disc
        // at the door's position.
        if (BoxCollider* leaf = door->gameObject().GetComponentInChildren<BoxCollider>())
            mark.leaf = FootprintOf(*leaf);
        map.doors.push_back(std::move(mark));
    }
    AddWaypoints(map.marks, world);
    AddSpawnPoints(map, world);
    AddThings(map, world);
    if (run && run->puntoReaparicionJugador)
        map.marks.push_back({MarkKind::Bed, run->puntoReaparicionJugador->Position(), "Cama"});
    if (run && run->puntoReaparicionMonstruo)
        map.marks.push_back(
            {MarkKind::MonsterRestart, run->puntoReaparicionMonstruo->Position(), "Monstruo"});
    // A directional light shines from no particular place, and one carried by the player or the
    // monster has no fixed one.
    for (Light* light : world.FindObjectsOfType<Light>())
        if (light->type != LightType::Directional && !moves(light->gameObject()))
            map.marks.push_back({MarkKind::Light, light->transform().Position(), ""});

    // Everything drawn fits in the frame.
    map.min = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    // Minus infinity, so that the first point passed to grow sets both ends.
    map.max = -map.min;
    auto grow = [&](Vec2 p) {
        map.min = {std::min(map.min.x, p.x), std::min(map.min.y, p.y)};
        map.max = {std::max(map.max.x, p.x), std::max(map.max.y, p.y)};
    };
    for (const Footprint& f : map.solids)
        for (Vec2 p : f.outline)
            grow(p);
    for (Vec3 p : map.walkable)
        grow({p.x, p.z});
    for (const Mark& m : map.marks)
        grow({m.position.x, m.position.z});
    // Still inverted means that nothing was gathered. Zeros keep infinities out of MapFrame::Of
    // and the picture size worked out from it.
    if (map.min.x > map.max.x) map.min = map.max = {};
    return map;
}

}  // namespace tools
