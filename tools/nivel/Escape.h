#pragma once

// The escape as the scene's components make it: facts the player can establish (a door open, the
// power on, the pool drained...), the places where things are done and items lie, and the mechanisms
// that turn an item in the hand and facts already held into new facts. Built from the live scene, so
// a house is understood by what it holds, never by name.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "interaction/Interactuable.h"
#include "platform/core/Math.h"
#include "platform/scene/World.h"
#include "world/PuntoAparicion.h"

#include "Findings.h"
#include "SceneSources.h"

namespace nivel {

using Facts = std::uint64_t;

// How a place is reached: once every fact of any one way holds. No way: never.
struct Access {
    std::vector<Facts> ways;
    bool OpenWith(Facts facts) const {
        for (Facts w : ways)
            if ((w & facts) == w) return true;
        return false;
    }
};

struct Mechanism {
    std::string name;  // what it is and its object's path
    Access where;      // where the player stands to use it
    Facts needs = 0;   // facts it needs besides
    std::string item;  // the item it takes from the backpack (held, or only carried), or none
    bool consumes = false;
    Facts gives = 0;
    bool escapes = false;   // using it ends the run: the way out
    std::string path = {};  // the object it is used at
};

// A place an item can lie: a spawn point, or where the scene itself put an item.
struct Spot {
    std::string path;
    Access where;
};

struct PlacedItem {
    std::string id;  // Interactuable.idDelObjeto
    const Spot* spot = nullptr;
};

class EscapeModel {
  public:
    // Reads the loaded, started scene. Faults that leave the model unsound go to `findings`.
    EscapeModel(platform::World& world, const SceneSources& sources, Findings& findings);
    EscapeModel(const EscapeModel&) = delete;  // the placed items point into it

    std::vector<std::string> factNames;
    Facts initial = 0;
    std::vector<Mechanism> mechanisms;
    std::map<std::string, Spot> spots;   // every spawn point, by path
    std::vector<PlacedItem> sceneItems;  // items lying in the scene from the start
    std::vector<Spot> sceneItemSpots;
    std::vector<std::string> neededItems;  // the identifiers some mechanism takes
    bool valid = true;                     // false when the scene lacks what any escape needs

    bool Needed(const std::string& id) const;
    std::string FactsText(Facts facts) const;
};

// One thing the player does on the way out.
struct EscapeStep {
    enum class Kind { Take, Drop, Use };
    Kind kind;
    std::string item;                      // Take, Drop: the item's identifier
    const Spot* spot = nullptr;            // Take: where it lies (none for one dropped earlier)
    const Mechanism* mechanism = nullptr;  // Use
};

// Searches the states of one placement with a backpack of `capacity` places.
class EscapePlanner {
  public:
    // `atHand`: identifiers taken as carried from the start, wherever their copies lie.
    EscapePlanner(const EscapeModel& model, std::vector<PlacedItem> items, int capacity,
                  std::vector<std::string> atHand = {});
    bool Solvable();
    // The shortest escape, in the order a player takes its steps (every mechanism, the free ones
    // too); empty when there is none.
    std::vector<EscapeStep> Steps() const;
    // Why not: the chain of steps that cannot be taken.
    std::string Why() const;
    // Why no copy of `id` can be fetched; empty when one can.
    std::string Unreachable(const std::string& id) const;

  private:
    Facts Relaxed(std::vector<bool>* obtainable) const;
    std::string ExplainFact(int fact, Facts held, const std::vector<bool>& obtainable, int depth,
                            std::vector<bool>& seen) const;
    std::string ExplainAccess(const Access& access, Facts held, const std::vector<bool>& obtainable,
                              int depth, std::vector<bool>& seen) const;
    std::string ExplainItem(const std::string& id, Facts held, const std::vector<bool>& obtainable, int depth,
                            std::vector<bool>& seen) const;

    const EscapeModel& model_;
    std::vector<PlacedItem> items_;
    int capacity_;
    std::vector<std::string> atHand_;
};

// The spawn point the placement put an item on: the one it hangs under, or an occupied one at its very
// position (a point on fixed furniture leaves the item free). None for an item the scene put down.
const desvelo::PuntoAparicion* SpawnPointOf(const desvelo::Interactuable& item);

// Where each item the escape needs landed in the started scene: under its spawn point, or free on it
// (a point on fixed furniture), or where the scene put it.
std::vector<PlacedItem> Placement(platform::World& world, const EscapeModel& model);

// Item `id` lying at `spot`, every other item at hand: can it be fetched? Empty when it can, else why.
std::string ReachableWithoutItself(const EscapeModel& model, const std::string& id, const Spot& spot);

}  // namespace nivel
