/*
 * Compares a loaded and started scene with its own files and with the game's rules, and adds a
 * finding for what does not hold. Positions, doors and terms come from the live world, while
 * SceneSources supplies the written sections, the storey plans and the file to name in a finding.
 * The two walking checks share one order: build a Walkable over the door obstacles, find the bed,
 * open the doorways, then ask for walks. The spawn point and item checks rest on an EscapeModel
 * built beforehand. The checks return nothing, so their results gather only in the Findings passed
 * in.
 */
#include "LevelChecks.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "hiding/EsconditeCama.h"
#include "hiding/ZonaEscondite.h"
#include "interaction/Interactuable.h"
#include "localisation/ManejadorIdiomas.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/OperationBinding.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneLoader.h"
#include "run/GameManager.h"
#include "world/ControlAleatorio.h"
#include "world/Puerta.h"

#include "Walkable.h"

using namespace platform;
using namespace desvelo;

namespace nivel {

namespace {

// A point stands on the mesh when the mesh is this close across and, for the player's points (the
// capsule's middle, a metre up), this close below.
constexpr float kAcross = 0.5f;
constexpr float kBelow = 1.5f;
// Walkable asks for a reach, but Nearest, Walks and OpenAll, the calls made here, do not read it.
constexpr float kReach = 3;

// These are the obstacles OpenAll switches off. A door marked esMueble is left out, so its
// obstacle goes on cutting the mesh even with the doorways open.
std::vector<NavMeshObstacle*> DoorObstacles(World& world) {
    std::vector<NavMeshObstacle*> obstacles;
    for (Puerta* door : world.FindObjectsOfType<Puerta>(true))
        if (NavMeshObstacle* o = door->gameObject().GetComponent<NavMeshObstacle>(); o && !door->esMueble)
            obstacles.push_back(o);
    return obstacles;
}

std::optional<Vec3> OnMesh(const Walkable& mesh, Vec3 p) {
    std::optional<Vec3> at = mesh.Nearest(p, kBelow + kAcross);
    if (!at) return std::nullopt;
    const float across = std::hypot(at->x - p.x, at->z - p.z);
    // Over a floor at y 0, a point at y 1 passes and one at y 1.6 fails. The mesh may also lie up
    // to 0.5 above the point.
    if (across > kAcross || p.y - at->y > kBelow || at->y - p.y > kAcross) return std::nullopt;
    return at;
}

// Puts each point to the same mesh and bed and remembers the reasons given: a point listed twice
// by one owner is reported once, while owners with different paths each get their finding. It
// keeps references, so the mesh, sources and findings must outlive it.
class PointCheck {
  public:
    PointCheck(Walkable& mesh, const SceneSources& sources, Findings& findings, Vec3 bed, const char* map)
        : mesh_(mesh), sources_(sources), findings_(findings), bed_(bed), map_(map) {}

    // An unset point is passed over. The walk goes to the mesh point found, not to the raw
    // position, and is asked for only when there is one, so a call adds at most one finding.
    void operator()(const Transform* point, const std::string& what, const std::string& owner) {
        if (!point) return;
        const std::string path = point->gameObject().Path();
        const std::optional<Vec3> at = OnMesh(mesh_, point->Position());
        if (!at)
            Fail(path, what + " of " + owner + " is off the walkable mesh");
        else if (!mesh_.Walks(bed_, *at))
            Fail(path, what + " of " + owner + " cannot be walked to from the bed (" + map_ + ")");
    }

  private:
    void Fail(const std::string& path, const std::string& reason) {
        if (reported_.insert(path + reason).second) findings_.Add({sources_.FileOf(path), path, reason});
    }
    Walkable& mesh_;
    const SceneSources& sources_;
    Findings& findings_;
    Vec3 bed_;
    const char* map_;
    std::set<std::string> reported_;
};

// Three cases give the same empty answer: no GameManager, no respawn point set, or no mesh within
// 2 of that point.
std::optional<Vec3> Bed(World& world, const Walkable& mesh) {
    GameManager* run = world.FindObjectOfType<GameManager>(true);
    if (!run || !run->puntoReaparicionJugador) return std::nullopt;
    return mesh.Nearest(run->puntoReaparicionJugador->Position(), 2);
}

// A list is not absent in itself; CheckReferences passes its elements here one by one. A binding
// is absent when it converts to false.
bool Absent(ConstFieldRef ref) {
    switch (ref.type->kind) {
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            return ref.type->getRef(ref.value) == nullptr;
        case FieldKind::Binding:
            return !*static_cast<const OperationBinding*>(ref.value);
        default:
            return false;
    }
}

}  // namespace

// Goes through the sections as written, finds the live component for each, and tests just the
// fields the scene gave a value.
void CheckReferences(World& world, const SceneSources& sources, Findings& findings) {
    const SceneDocument& document = sources.Document();
    std::map<std::string, int> seen;  // "path:Type": sections so far, to tell unnamed components apart
    for (const SceneSection& section : document.sections) {
        if (section.kind != SceneSectionKind::Object || section.component.empty() ||
            section.component == "Transform" || section.path.starts_with("@"))
            continue;
        // Counted before the object is looked up, so a component that is gone still uses up its
        // number and those after it keep theirs. Two unnamed sections of one type on one path get
        // 0 and 1; a named one is told apart by its name.
        const int index = section.name.empty() ? seen[section.path + ":" + section.component]++ : 0;
        GameObject* object = world.Find(section.path);
        Component* component =
            object ? FindComponentByTypeName(*object, section.component, section.name, index) : nullptr;
        if (!component) continue;  // gone with its object, or a duplicate that removed itself
        for (const SceneEntry& entry : section.entries) {
            // The scene itself leaves these empty, so there is no reference to lose.
            if (entry.value == "null" || entry.value == "[]") continue;
            WithField(*component, entry.key, [&](FieldRef ref, FieldRole) {
                bool gone = Absent(ref);
                // The first element found gone ends the loop, so a list entry gives at most one
                // finding.
                if (ref.type->kind == FieldKind::List)
                    for (std::size_t i = 0; i < ref.type->size(ref.value) && !gone; ++i)
                        gone = Absent({ref.type->element, ref.type->constAt(ref.value, i)});
                if (gone)
                    findings.Add(
                        {std::filesystem::path(document.FileOf(section)).filename().string() + ":" +
                             std::to_string(entry.line),
                         section.path + ":" + section.component + "." + entry.key,
                         "the scene sets this reference, and once the scene has started it is gone"});
                return false;
            });
        }
    }
}

void CheckWalkable(World& world, const SceneSources& sources, const EscapeModel& model, Findings& findings) {
    Walkable mesh(world, DoorObstacles(world), {}, kReach);
    // The bed is sought before the doorways open, on the mesh as it stands. Without it no walk has
    // a start, so this one finding stands in for the rest, spawn points included.
    const std::optional<Vec3> bed = Bed(world, mesh);
    if (!bed) {
        findings.Add({{}, {}, "the bed (GameManager.puntoReaparicionJugador) is not on the walkable mesh"});
        return;
    }
    // A door's obstacle cuts its doorway out of the monster's map only until the door first opens, and
    // the monster throws open any door it walks into, lock or no lock; the player opens them all. So
    // every doorway counts as open, for the monster's points as for the player's.
    mesh.OpenAll();
    PointCheck check(mesh, sources, findings, *bed, "every door open");
    for (PatrullaMonstruo* monster : world.FindObjectsOfType<PatrullaMonstruo>(true))
        for (const Ref<Transform>& p : monster->puntosDePatrulla)
            check(p.Get(), "a patrol point", monster->gameObject().Path());
    for (Puerta* door : world.FindObjectsOfType<Puerta>(true))
        for (const Ref<Transform>& p : door->waypointsNuevos)
            check(p.Get(), "a patrol point handed over", door->gameObject().Path());
    for (EsconditeCama* bedHide : world.FindObjectsOfType<EsconditeCama>(true)) {
        // The point under the bed is inside the bed's own obstacle: no walk goes there.
        check(bedHide->puntoFrenteCama.Get(), "the front of the bed", bedHide->gameObject().Path());
        check(bedHide->puntoSalida.Get(), "the way out from under the bed", bedHide->gameObject().Path());
    }
    for (ZonaEscondite* zone : world.FindObjectsOfType<ZonaEscondite>(true))
        check(zone->puntoFrenteCasillero.Get(), "the front of the locker", zone->gameObject().Path());
    // A spawn point is reached from the floor within the hand's reach; what stands between is the model's.
    for (const auto& [path, spot] : model.spots)
        if (spot.where.ways.empty())
            findings.Add({sources.FileOf(path), path,
                          "a spawn point no walk from the bed comes within reach of, with every door and "
                          "mechanism open"});
}

// A storey passes as soon as one of its floors can be walked to from the bed; the other floors are
// then not asked about.
void CheckStoreys(World& world, const SceneSources& sources, Findings& findings) {
    Walkable mesh(world, DoorObstacles(world), {}, kReach);
    const std::optional<Vec3> bed = Bed(world, mesh);
    // CheckWalkable already reports a missing bed.
    if (!bed) return;
    mesh.OpenAll();
    for (const StoreyPlanInfo& plan : sources.Plans()) {
        const GameObject* floors = world.Find(plan.path + "/Floors");
        bool reached = false;
        // A plan with no Floors object gets an empty list here and ends up reported as not
        // reached.
        for (const Transform* floor : floors ? floors->transform().Children() : std::vector<Transform*>{}) {
            // The upper face of a box of unit height centred on its position: at y 3 with a y
            // scale of 0.2, the top is at 3.1.
            const Vec3 top = floor->Position() + Vec3(0, floor->LossyScale().y / 2, 0);
            const std::optional<Vec3> at = mesh.Nearest(top, 1);
            if (at && mesh.Walks(*bed, *at)) {
                reached = true;
                break;
            }
        }
        if (!reached)
            findings.Add({plan.file, plan.path,
                          "storey " + std::to_string(plan.storey) +
                              (plan.parent.empty() ? "" : " of " + plan.parent) +
                              ": no walk from the bed reaches its floors"});
    }
}

namespace {

// A key is a text field named "clave..." or an item's name, or the argument of a localised message.
void CollectKeys(const GameObject& object, std::vector<std::pair<std::string, std::string>>& keys) {
    for (const auto& component : object.Components()) {
        // The form is path:Type, with .field added for each key. CheckTerms cuts it at the first
        // colon to get the path back for FileOf.
        const std::string where = object.Path() + ":" + std::string(component->TypeName());
        // An argument counts as a key only under this one operation; with other operations it is
        // not taken for a term.
        auto binding = [&](const OperationBinding& b, std::string_view field) {
            if (b.operation == "MostrarMensajeLocalizado" && b.argument)
                keys.emplace_back(*b.argument, where + "." + std::string(field));
        };
        ForEachField(static_cast<const Component&>(*component), [&](std::string_view field, ConstFieldRef ref,
                                                                    FieldRole role) {
            if (role != FieldRole::Setting) return;
            const bool keyField = field.starts_with("clave") || field == "nombreItem";
            const FieldType& type = *ref.type;
            if (type.kind == FieldKind::String && keyField) {
                keys.emplace_back(*static_cast<const std::string*>(ref.value),
                                  where + "." + std::string(field));
            } else if (type.kind == FieldKind::Binding) {
                binding(*static_cast<const OperationBinding*>(ref.value), field);
            } else if (type.kind == FieldKind::List && type.element->kind == FieldKind::String && keyField) {
                // The elements share one place text, so a finding names the list and the key but
                // not the index.
                for (std::size_t i = 0; i < type.size(ref.value); ++i)
                    keys.emplace_back(*static_cast<const std::string*>(type.constAt(ref.value, i)),
                                      where + "." + std::string(field));
            } else if (type.kind == FieldKind::List && type.element->kind == FieldKind::Binding) {
                for (std::size_t i = 0; i < type.size(ref.value); ++i)
                    binding(*static_cast<const OperationBinding*>(type.constAt(ref.value, i)), field);
            }
        });
    }
    // Going down through the children lets one call on a root cover its whole tree.
    for (const Transform* child : object.transform().Children())
        CollectKeys(child->gameObject(), keys);
}

}  // namespace

void CheckTerms(World& world, const SceneSources& sources, Findings& findings) {
    ManejadorIdiomas* terms = ManejadorIdiomas::Instancia.Get();
    if (!terms) {
        findings.Add({{}, {}, "no language manager (ManejadorIdiomas): no term can be shown"});
        return;
    }
    // The longest row sets the count: with rows of 2 and 3 texts, every key is asked for in
    // languages 0 to 2, so the shorter row is tested for its third text too.
    std::size_t languages = 0;
    for (const TerminoTraduccion& term : terms->tablaTraducciones)
        languages = std::max(languages, term.textos.size());
    std::vector<std::pair<std::string, std::string>> keys;
    for (const GameObject* root : world.LiveRoots())
        CollectKeys(*root, keys);
    // Templates are not among the live roots, yet their clones carry the same keys.
    for (const GameObject* root : world.TemplateRoots())
        CollectKeys(*root, keys);
    const int chosen = terms->idiomaActual;
    std::set<std::string> reported;
    for (const auto& [key, where] : keys)
        for (std::size_t language = 0; language < languages; ++language) {
            // ObtenerTexto takes no language, so the manager's current one is switched before each
            // lookup. The value kept in chosen must go back after the loops, or the world would be
            // left in the last language tried.
            terms->idiomaActual = static_cast<int>(language);
            const std::string text = terms->ObtenerTexto(key);
            if (text != ManejadorIdiomas::TEXTO_FALTANTE && !text.empty()) continue;
            const std::string object = where.substr(0, where.find(':'));
            // Components of one type on one object share the same place text, and a list may
            // repeat a key; this keeps such repeats to one finding per language.
            if (reported.insert(where + key + std::to_string(language)).second)
                findings.Add({sources.FileOf(object), where,
                              "the term '" + key + "' has no text in language " + std::to_string(language)});
        }
    terms->idiomaActual = chosen;
}

// Tries each group against every point it may use, whatever a given seed would pick, so it finds
// bad spots that no tried placement happens to hit.
void CheckItemsOutsideTheirLocks(World& world, const SceneSources& sources, const EscapeModel& model,
                                 Findings& findings) {
    for (ControlAleatorio* placement : world.FindObjectsOfType<ControlAleatorio>(true))
        for (const Ref<GrupoAparicion>& entry : placement->listaDePuzzles) {
            const GrupoAparicion* group = entry.Get();
            if (!group || !group->prefabObjeto) continue;
            const Interactuable* item = group->prefabObjeto->GetComponent<Interactuable>();
            if (!item || !model.Needed(item->idDelObjeto)) continue;
            // A group's own points replace the common ones rather than add to them.
            const auto& pool =
                group->puntosPosibles.empty() ? placement->puntosComunesGlobales : group->puntosPosibles;
            for (const Ref<PuntoAparicion>& point : pool) {
                // A point that does not admit the group's size cannot receive the item, so it is
                // no risk.
                if (!point || !point->Admite(group->tamanoRequerido)) continue;
                const std::string path = point->gameObject().Path();
                auto spot = model.spots.find(path);
                if (spot == model.spots.end()) continue;
                // An empty answer means nothing to report; otherwise the text gives the reason and
                // ends the finding.
                const std::string why = ReachableWithoutItself(model, item->idDelObjeto, spot->second);
                if (!why.empty())
                    findings.Add({sources.FileOf(path), path,
                                  item->idDelObjeto + " (group " + group->gameObject().Path() +
                                      ") can land here, and cannot be fetched without itself: " + why});
            }
        }
}

}  // namespace nivel
