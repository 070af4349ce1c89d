#pragma once

// Storey plans: a storey drawn as a character grid, expanded at load into floor, wall and ceiling
// boxes. The boxes take their components from presets, so the plan knows nothing of colliders or
// renderers: a floor preset brings its collider, renderer and walkable layer, a wall preset its own.
//
//   [!plan Casa/Baja]
//   position = [-8, 0, -6]        the grid's south-west corner, in the parent's space
//   cellSize = 1                  metres a character covers each way
//   height = 2.6                  floor to ceiling
//   storey = 0                    plans under one parent are the storeys of one building
//   floor = Parquet               the presets used where neither a room nor a cell says otherwise
//   wall = Yeso
//   ceiling = Techo
//   grid = [
//     "###########",
//     "#kkkk#ssss#",
//     "#kkkk1ssss#",
//     "####2######",
//   ]
//   cell # = wall
//   cell k = floor Cocina
//   cell s = floor Sala raise=0.2
//   cell 1 = door PuertaCocina width=0.9 height=2.1
//   room Cocina = floor=Baldosa wall=Azulejo
//
// The grid is seen from above, north (+Z) at the top; a space is outside. What each other character
// stands for is a `cell` line: a kind, a name for the kinds that take one, and options.
//   wall       [thickness= wall=]
//   floor Room [raise= headroom= floor= ceiling=]   headroom lowers the ceiling over those cells
//   ramp Room  up=north|south|east|west rise= [from= floor=]   a slope across its cells
//   door [Name] [width= height= thickness= wall=]
//   window [Name] [width= sill= top= thickness= wall= pane=]
//   stairs [Name] up=north|south|east|west [floor=]   up to the storey above, through its stairwell
//   stairwell                                         the opening over the stairs below
//   outside
// Walls are thin. A row or column made only of walls, doors, windows and outside is a wall line: it
// takes no room in the grid and stands on the border between its neighbours, centred between two
// rooms and just outside a room that has the outside beyond it. Any other wall stands in the middle
// of its cell, joined to the walls around it.
//
// Each room gets an empty object at the south-west corner of its floor (`Casa/Baja/Cocina`), and each
// named door, window or stairs one at the middle of its opening, on the floor, facing across the wall
// (`Casa/Baja/PuertaCocina`), so that furniture and mechanisms are placed relative to them.

#include "platform/scene/SceneLoader.h"

namespace platform {

// Replaces every plan section of the document with the sections of the objects it expands into.
// Throws SceneDataError naming the file, the line and the cell of a fault.
void ExpandStoreyPlans(SceneDocument& document);

}  // namespace platform
