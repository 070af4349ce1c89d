#pragma once

// What a map shows, read from a live world in world space: the level's solid shapes seen from
// above, the walkable mesh, the doors and their locks, and the markers a level designer places.
// Drawing is left to MapPainter.

#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/World.h"

namespace tools {

// A shape seen from above: its outline on the ground plane (x, z) and the heights it spans.
struct Footprint {
    std::vector<platform::Vec2> outline;
    float bottom = 0, top = 0;
};

struct DoorMark {
    Footprint leaf;  // the leaf's collider where it stands when shut
    platform::Vec3 position;
    std::string locks;  // what holds it shut, as the scene names it ("Candado + Barricada"); "" when nothing
    bool exit = false;
};

enum class MarkKind {
    Waypoint,        // a patrol waypoint the monster starts with
    DoorWaypoint,    // one a door hands over the first time it opens
    SpawnPoint,      // coloured by its pool
    Item,            // goes into the backpack; where it lies for the seed
    ThingOnTheSpot,  // used where it lies (a locked cabinet)
    Battery,
    NoiseTrap,
    HidingBed,
    HidingLocker,
    Mechanism,
    Bed,             // where the player wakes up
    MonsterRestart,  // where the monster goes after a capture
    Light,           // the last: the map style counts the kinds by it
};

struct Mark {
    MarkKind kind;
    platform::Vec3 position;
    std::string label;
    int pool = -1;  // spawn points: index into SceneMap::pools, -1 in none
};

struct SceneMap {
    std::vector<Footprint> solids;         // static colliders that stop a body
    std::vector<Footprint> triggers;       // noise traps' areas
    std::vector<platform::Vec3> walkable;  // triangle corners
    std::vector<DoorMark> doors;
    std::vector<Mark> marks;
    std::vector<std::string> pools;  // names of the spawn pools, the shared one first
    platform::Vec2 min, max;         // on the ground plane, everything above included
};

// Bakes the walkable mesh if need be. Templates and what hangs under the player or the monster are
// left out.
SceneMap ReadSceneMap(platform::World& world);

}  // namespace tools
