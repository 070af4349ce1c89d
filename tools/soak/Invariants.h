#pragma once

// What must hold in "Juego" whatever the player does. Each fault is reported once, with the game
// time it was first seen.

#include <string>
#include <vector>

#include "interaction/Interactuable.h"
#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/scene/World.h"

namespace soak {

class Invariants {
  public:
    // Takes the run's first picture: the items and where the house is.
    explicit Invariants(platform::World& world);

    // The cheap ones, every frame: the backpack, the items that vanish, the day.
    void EveryFrame();
    // Every transform finite, the monster on its mesh, the player and the items in the house.
    void Sweep();

    const std::vector<std::string>& Faults() const { return faults_; }

  private:
    struct Item {
        platform::Ref<desvelo::Interactuable> item;
        const desvelo::Interactuable* address =
            nullptr;  // to tell, once it is gone, whether it was in the hand
        std::string path, id;
        bool key = false;
        bool gone = false;
    };

    void Fault(const std::string& what);
    void CheckPlace(const char* who, const std::string& path, platform::Vec3 at);

    platform::World& world_;
    std::vector<Item> items_;
    const desvelo::Interactuable* heldBefore_ = nullptr;  // the item in the hand last frame
    platform::Vec3 low_, high_;                           // the house with a margin round it
    int day_ = 1;
    std::vector<std::string> faults_;
    std::vector<std::string> seen_;  // the kinds already reported
};

}  // namespace soak
