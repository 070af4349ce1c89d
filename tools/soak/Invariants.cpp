/*
 * The constructor records the storable items, the day and a box round the scene's transforms, and
 * the later checks compare the running game with that record. It must therefore be built once the
 * scene is loaded and before play changes it. EveryFrame also carries the held item and the day
 * from one call to the next, so it has to run after each step, while Sweep walks the whole scene
 * and can run less often. Both report through Fault, which keeps the first message of each kind.
 */
#include "Invariants.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "interaction/MenuMochila.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "run/GameManager.h"

namespace soak {

using namespace platform;
using desvelo::GameManager;
using desvelo::Interactuable;
using desvelo::MenuMochila;

namespace {

// Round the objects of the house: a walk, a throw or a fall never takes anything this far out.
constexpr float kMargin = 3;

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Parents are visited before their children, and the visitor must not add or remove children while
// the walk is under way.
template <class F>
void ForEachTransform(Transform& t, F&& visit) {
    visit(t);
    for (Transform* child : t.Children())
        ForEachTransform(*child, visit);
}

std::string Show(Vec3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

}  // namespace

Invariants::Invariants(World& world) : world_(world) {
    // The box starts inside out, so the first finite position becomes both corners. Positions from
    // -10 to 12 on an axis end as -13 to 15 with the margin.
    low_ = Vec3(1e30f, 1e30f, 1e30f);
    high_ = -low_;
    for (GameObject* root : world_.LiveRoots())
        ForEachTransform(root->transform(), [this](Transform& t) {
            const Vec3 p = t.Position();
            // One infinite position would stretch the box without limit and make the place checks
            // pass everywhere.
            if (!Finite(p)) return;
            low_ = Vec3::Min(low_, p);
            high_ = Vec3::Max(high_, p);
        });
    low_ -= Vec3(kMargin, kMargin, kMargin);
    high_ += Vec3(kMargin, kMargin, kMargin);
    for (Interactuable* item : world_.FindObjectsOfType<Interactuable>(true))
        if (item->seGuardaEnMochila)
            items_.push_back({item, item, item->gameObject().Path(), item->idDelObjeto, item->esObjetoClave});
    if (const GameManager* manager = GameManager::Instancia.Get()) day_ = manager->diaActual;
}

void Invariants::Fault(const std::string& what) {
    // One report per kind of fault (what comes before the colon): a broken rule breaks every frame.
    const std::string kind = what.substr(0, what.find(':'));
    // A message without a colon is its own kind. Since names and numbers follow the colon, a
    // second vanished item gives no second report.
    if (std::find(seen_.begin(), seen_.end(), kind) != seen_.end()) return;
    seen_.push_back(kind);
    char when[32];
    std::snprintf(when, sizeof when, "at %.2f s: ", world_.Clock().time);
    faults_.push_back(when + what);
}

void Invariants::EveryFrame() {
    const MenuMochila* backpack = MenuMochila::Instancia.Get();
    if (backpack && static_cast<int>(backpack->Inventario().size()) > backpack->capacidad)
        Fault("backpack over its capacity: " + std::to_string(backpack->Inventario().size()) + " items in " +
              std::to_string(backpack->capacidad) + " places");
    if (backpack)
        for (const Ref<Interactuable>& listed : backpack->Inventario())
            if (!listed) Fault("backpack lists an item that no longer exists");

    // An item goes only when the hand used it up: it was the one held the frame before.
    for (Item& i : items_) {
        if (i.gone || i.item) continue;
        // Marked before the hand is checked, so an item that was properly used up is not examined
        // again next frame.
        i.gone = true;
        // The addresses are only compared, never followed, as the object behind them is already
        // gone.
        if (heldBefore_ == i.address) continue;
        Fault(std::string(i.key ? "key object vanished" : "item vanished") + ": " + i.path + " (" + i.id +
              ") without being used up from the hand");
    }
    // This must stay after the loop: an item used up in this frame has to be compared with what
    // the hand held in the frame before.
    heldBefore_ = backpack ? backpack->ItemSeleccionado() : nullptr;

    if (const GameManager* manager = GameManager::Instancia.Get()) {
        if (manager->diaActual < day_)
            Fault("day went down: from " + std::to_string(day_) + " to " +
                  std::to_string(manager->diaActual));
        // With a maximum of 5, days 1 to 5 are valid, day 6 only once the game has ended, and 0 or
        // 7 never.
        if (manager->diaActual < 1 || manager->diaActual > manager->diasMaximos + 1 ||
            (manager->diaActual > manager->diasMaximos && !manager->PartidaTerminada()))
            Fault("day out of range: " + std::to_string(manager->diaActual) + " of " +
                  std::to_string(manager->diasMaximos));
        // Updated even after a fault, so a later fall is measured from the previous frame and not
        // from the highest day reached.
        day_ = manager->diaActual;
        const std::string& code = manager->codigoCajaFuerte;
        if (code.size() != 4 ||
            !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c); }))
            Fault("safe code not four digits: \"" + code + "\"");
    }
}

// Positions exactly on the edge count as inside. Comparisons with NaN are false, so such a
// position raises nothing here and is left to the finite test in Sweep.
void Invariants::CheckPlace(const char* who, const std::string& path, Vec3 at) {
    if (at.x < low_.x || at.y < low_.y || at.z < low_.z || at.x > high_.x || at.y > high_.y || at.z > high_.z)
        Fault(std::string(who) + " out of the house: " + path + " at " + Show(at) + ", the house " +
              Show(low_) + " to " + Show(high_));
}

void Invariants::Sweep() {
    for (GameObject* root : world_.LiveRoots())
        ForEachTransform(root->transform(), [this](Transform& t) {
            const Quat r = t.LocalRotation();
            // Local values are tested so that the report names the transform holding the bad
            // number, not a child that inherits it.
            if (!Finite(t.LocalPosition()) || !Finite(t.LocalScale()) || !std::isfinite(r.x) ||
                !std::isfinite(r.y) || !std::isfinite(r.z) || !std::isfinite(r.w))
                Fault("transform not finite: " + t.gameObject().Path() + " at " + Show(t.LocalPosition()));
        });

    if (const GameManager* manager = GameManager::Instancia.Get()) {
        if (const GameObject* player = manager->jugador.Get())
            CheckPlace("player", player->Path(), player->transform().Position());
        if (const GameObject* monster = manager->monstruo.Get()) {
            CheckPlace("monster", monster->Path(), monster->transform().Position());
            const auto* agent = monster->GetComponent<NavMeshAgent>();
            // A disabled agent is not expected on the mesh, and one crossing an off-mesh link is
            // away from it legitimately.
            if (agent && agent->IsActiveAndEnabled() && !agent->isOnNavMesh && !agent->isOnOffMeshLink)
                Fault("monster off its mesh: at " + Show(monster->transform().Position()));
        }
    }
    for (const Item& i : items_)
        if (const Interactuable* item = i.item.Get(); item && item->gameObject().ActiveInHierarchy())
            CheckPlace("item", i.path, item->transform().Position());
}

}  // namespace soak
