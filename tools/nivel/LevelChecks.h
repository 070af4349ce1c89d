#pragma once

// The checks that hold for the scene whatever the placement: the walkable mesh under every point the
// monster and the player use, the storeys joined, the term keys, and items that could land behind
// what they open.

#include "platform/scene/World.h"

#include "Escape.h"
#include "Findings.h"
#include "SceneSources.h"

namespace nivel {

// A reference to a path the scene lacks already stops the load; this finds those the scene sets that
// are gone once the scene has started (their object destroyed itself, a duplicate manager say).
void CheckReferences(platform::World& world, const SceneSources& sources, Findings& findings);
void CheckWalkable(platform::World& world, const SceneSources& sources, const EscapeModel& model,
                   Findings& findings);
void CheckStoreys(platform::World& world, const SceneSources& sources, Findings& findings);
void CheckTerms(platform::World& world, const SceneSources& sources, Findings& findings);
void CheckItemsOutsideTheirLocks(platform::World& world, const SceneSources& sources,
                                 const EscapeModel& model, Findings& findings);

}  // namespace nivel
