// Storey plans: a character grid expanded into floor, wall and ceiling boxes, and the errors that
// point at the line and cell of a fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/StoreyPlan.h"
#include "platform/scene/World.h"

using namespace platform;
using ::testing::HasSubstr;

namespace {

// A box as a plan writes it: a preset, and its extent in the plan's space.
struct Extent {
    // The full object path, such as `Casa/Baja/Floors/Floor0`, is kept so a failed match can list
    // which boxes were there.
    std::string path, preset;
    // Opposite corners, with min the lower one on each axis. The plan's own position is not added,
    // so a plan set at x = 10 still has its first floor cell starting at x = 0.
    Vec3 min, max;
};

// Reads the `[x, y, z]` form in which the expander writes vectors. Dropping the first character
// removes the bracket, each `char` read swallows a comma, and the closing bracket is left in the
// stream. The text can't be empty, since `substr(1)` would throw.
Vec3 ParseVector(const std::string& text) {
    Vec3 v;
    std::stringstream s(text.substr(1));
    char comma;
    s >> v.x >> comma >> v.y >> comma >> v.z;
    return v;
}

// A missing key gives an empty optional instead of an error, because for some keys the absence is
// itself the expected result, as with the rotation of a door in a wall that needs no turn.
std::optional<std::string> Value(const SceneSection& section, const std::string& key) {
    for (const SceneEntry& e : section.entries)
        if (e.key == key) return e.value;
    // The first entry with the key wins if a section repeats it.
    return std::nullopt;
}

// The expanded document with the lookups the tests need. They work on the text of the sections, so
// geometry can be checked without building a world or any physics.
struct Expanded {
    SceneDocument doc;

    // An object and its components are separate sections sharing one path, so those naming a
    // component are passed over to reach the object's own. The pointer leads into `doc` and holds
    // only while this Expanded lives and its sections stay unchanged.
    const SceneSection* Find(const std::string& path) const {
        for (const SceneSection& s : doc.sections)
            if (s.path == path && s.component.empty()) return &s;
        return nullptr;
    }
    // The boxes of one kind ("Floors", "Walls", "Ceilings", "Windows") of the plan at `plan`.
    std::vector<Extent> Boxes(const std::string& plan, const std::string& group) const {
        std::vector<Extent> out;
        // The closing slash limits the match to objects below the group. Without it the group's
        // own section would match too, and the reads below count on every match having a position,
        // a scale and a preset.
        const std::string prefix = plan + "/" + group + "/";
        for (const SceneSection& s : doc.sections) {
            if (s.path.rfind(prefix, 0) != 0) continue;
            // Position is the box's centre and scale its full size, so half the scale goes each
            // way: centre (2, -0.1, 1.5) with scale (4, 0.2, 3) gives (0, -0.2, 0)..(4, 0, 3).
            // Rotation is not read, which is why the sloped boxes are examined by hand in their
            // tests.
            const Vec3 p = ParseVector(*Value(s, "position")), k = ParseVector(*Value(s, "scale"));
            out.push_back({s.path, *Value(s, "preset"), p - k * 0.5f, p + k * 0.5f});
        }
        return out;
    }
    // The path must name an object of the document, as the result of Find is used unchecked. An
    // object without a position throws from `value()`.
    Vec3 Position(const std::string& path) const {
        return ParseVector(Value(*Find(path), "position").value());
    }
};

// The plans of a scene expanded, before presets and templates are applied.
Expanded Expand(const std::string& text) {
    // The name given here is the one error messages carry, so the tests of bad plans look for
    // `casa.scene:` followed by a line number.
    Expanded e{SceneDocument::ReadSections(text, "casa.scene")};
    // Expansion rewrites the document in place, and a faulty plan leaves by SceneDataError before
    // anything is returned.
    ExpandStoreyPlans(e.doc);
    return e;
}

// A plan of one storey under `Casa`, with the presets every plan here uses.
std::string Plan(const std::string& grid, const std::string& legend, const std::string& settings = "") {
    return "[Casa]\n[!plan Casa/Baja]\ncellSize = 1\nheight = 3\nfloor = Suelo\nwall = Pared\nceiling = "
           "Techo\n" +
           settings + "grid = [\n" + grid + "]\n" + legend;
}

// Rows are given as seen on a map: the first is the north edge, with the highest z, and the last
// the south edge. Each becomes a quoted line of its own, so a fault in a row has its own line
// number.
std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows)
        out += std::string("  \"") + r + "\",\n";
    return out;
}

bool Near(Vec3 a, Vec3 b) {
    // A millimetre of slack absorbs the rounding of floats written to text and read back. A
    // coordinate that is not a number compares false, so it can't pass as a match.
    return (a - b).Magnitude() < 1e-3f;
}

// Passes when one box has both corners and, if a preset is given, that preset; an empty preset
// accepts whichever is found. Surplus boxes don't make it fail, so tests that care about the
// number check the size separately.
testing::AssertionResult HasBox(const std::vector<Extent>& boxes, Vec3 min, Vec3 max,
                                const std::string& preset = "") {
    for (const Extent& b : boxes)
        if (Near(b.min, min) && Near(b.max, max) && (preset.empty() || b.preset == preset))
            return testing::AssertionSuccess();
    // On failure the whole list is printed, since a wrong corner is easiest to understand beside
    // the boxes that were really made.
    std::stringstream s;
    s << "no box " << preset << " (" << min.x << ", " << min.y << ", " << min.z << ")..(" << max.x << ", "
      << max.y << ", " << max.z << ") among:";
    for (const Extent& b : boxes)
        s << "\n  " << b.path << " " << b.preset << " (" << b.min.x << ", " << b.min.y << ", " << b.min.z
          << ")..(" << b.max.x << ", " << b.max.y << ", " << b.max.z << ")";
    return testing::AssertionFailure() << s.str();
}

TEST(StoreyPlan, AWalledRoomIsOneFloorOneCeilingAndWallsJustOutsideIt) {
    const Expanded e = Expand(Plan(Rows({"######", "#....#", "#....#", "#....#", "######"}),
                                   "cell # = wall\ncell . = floor Sala\n", "position = [10, 0, 20]\n"));
    // The plan's position stays on its own object, while the boxes below are measured from its
    // corner and so begin at 0.
    EXPECT_TRUE(Near(e.Position("Casa/Baja"), {10, 0, 20}));
    // Wall lines take no room: four cells by three of floor, with the walls standing around them.
    const auto floors = e.Boxes("Casa/Baja", "Floors");
    // The count matters as much as the extent: twelve cells of the same floor have to merge into
    // one slab.
    ASSERT_EQ(floors.size(), 1u);
    EXPECT_TRUE(HasBox(floors, {0, -0.2f, 0}, {4, 0, 3}, "Suelo"));
    const auto ceilings = e.Boxes("Casa/Baja", "Ceilings");
    ASSERT_EQ(ceilings.size(), 1u);
    EXPECT_TRUE(HasBox(ceilings, {0, 3, 0}, {4, 3.2f, 3}, "Techo"));
    const auto walls = e.Boxes("Casa/Baja", "Walls");
    EXPECT_LE(walls.size(), 4u) << "a wall of many cells is one box";
    // Every wall's inner face is on the room's edge, and together they close the corners.
    EXPECT_TRUE(HasBox(walls, {-0.2f, 0, -0.2f}, {0, 3, 3.2f}) || HasBox(walls, {-0.2f, 0, 0}, {0, 3, 3}));
    // Which of two meeting walls fills the corner is left open: either one runs 0.2 m past the
    // room or it stops at the edge. The loop below checks that the corner is filled by one of
    // them.
    EXPECT_TRUE(HasBox(walls, {-0.2f, 0, -0.2f}, {4.2f, 3, 0}) || HasBox(walls, {0, 0, -0.2f}, {4, 3, 0}));
    for (float x : {-0.1f, 4.1f})
        for (float z : {-0.1f, 3.1f}) {
            // The probes at -0.1 and 4.1 or 3.1 are the middle of the 0.2 m wall thickness, clear
            // of the box faces, so the strict comparisons don't hang on rounding.
            const bool covered = std::any_of(walls.begin(), walls.end(), [&](const Extent& b) {
                return x > b.min.x && x < b.max.x && z > b.min.z && z < b.max.z;
            });
            EXPECT_TRUE(covered) << "the corner at " << x << ", " << z << " is open";
        }
    // The room's object sits at its south-west corner, so what is placed in it counts from there.
    EXPECT_TRUE(Near(e.Position("Casa/Baja/Sala"), {0, 0, 0}));
}

TEST(StoreyPlan, AWallBetweenTwoRoomsIsCentredAndFacesEachWithItsOwnPreset) {
    const Expanded e = Expand(Plan(Rows({"#######", "#aa#bb#", "#aa#bb#", "#######"}),
                                   "cell # = wall\ncell a = floor Cocina\ncell b = floor Sala\n"
                                   "room Cocina = wall=Azulejo floor=Baldosa\n"));
    const auto walls = e.Boxes("Casa/Baja", "Walls");
    // The line between x = 2 and x = 2: half of it tiled for the kitchen, half papered for the room.
    EXPECT_TRUE(HasBox(walls, {1.9f, 0, 0}, {2, 3, 2}, "Azulejo"));
    // Sala has no `room` line, so its side falls back to the plan's wall preset. The two halves of
    // 0.1 m add up to the usual 0.2 m.
    EXPECT_TRUE(HasBox(walls, {2, 0, 0}, {2.1f, 3, 2}, "Pared"));
    // A change of preset ends a slab, so the floors part at x = 2, where the rooms meet.
    EXPECT_TRUE(HasBox(e.Boxes("Casa/Baja", "Floors"), {0, -0.2f, 0}, {2, 0, 2}, "Baldosa"));
    EXPECT_TRUE(HasBox(e.Boxes("Casa/Baja", "Floors"), {2, -0.2f, 0}, {4, 0, 2}, "Suelo"));
    // Its first cell is the fifth character of the row, yet it starts at x = 2: neither the west
    // wall nor the one between the rooms adds width.
    EXPECT_TRUE(Near(e.Position("Casa/Baja/Sala"), {2, 0, 0}));
}

TEST(StoreyPlan, AWallThatStopsShortStandsInTheMiddleOfItsCells) {
    // The wall between the two small rooms ends where the big room goes on: its row is not a line.
    const Expanded e = Expand(Plan(Rows({"########", "#aaa#bb#", "####.bb#", "#cccbbb#", "########"}),
                                   "cell # = wall\ncell a = floor A\ncell b = floor B\ncell c = floor C\n"
                                   "cell . = floor C\n"));
    // The expected ends come from the half cell plus half the wall's thickness. The last wall cell
    // of row 3 spans x 2..3, so the wall stops at 2.5 + 0.1 = 2.6. The one between A and B has its
    // cell at z 2..3 and stops at 2.5 - 0.1 = 2.4.
    const auto walls = e.Boxes("Casa/Baja", "Walls");
    // Row 3 is one metre deep (z 1..2); its wall runs along the middle, z = 1.5, from the west line to
    // just past the middle of its last cell.
    EXPECT_TRUE(HasBox(walls, {0, 0, 1.4f}, {2.6f, 3, 1.6f}));
    // The wall between A and B comes down from the north line to just past the middle of its cell.
    EXPECT_TRUE(HasBox(walls, {3.4f, 0, 2.4f}, {3.6f, 3, 3}));
    // The cells under it still have floor, so no gap opens at its foot.
    const auto floors = e.Boxes("Casa/Baja", "Floors");
    // One slab must cover the whole cell from (1, 1) to (2, 2), which lies under the wall of row
    // 3. Two slabs meeting under the wall would not satisfy this.
    const bool floored = std::any_of(floors.begin(), floors.end(), [](const Extent& b) {
        return b.min.x <= 1 && b.max.x >= 2 && b.min.z <= 1 && b.max.z >= 2;
    });
    EXPECT_TRUE(floored);
}

TEST(StoreyPlan, DoorsAndWindowsOpenTheirWallAndNameThePlace) {
    const Expanded e = Expand(Plan(Rows({"#####", "#...#", "#...W", "#...#", "##D##"}),
                                   "cell # = wall\ncell . = floor Sala\n"
                                   "cell D = door Entrada width=0.9 height=2.1\n"
                                   "cell W = window Ventana sill=1 top=2 pane=Vidrio\n"));
    const auto walls = e.Boxes("Casa/Baja", "Walls");
    // The door: 0.9 m centred in its one-metre cell of the south line, a lintel from 2.1 up.
    EXPECT_TRUE(HasBox(walls, {1.05f, 2.1f, -0.2f}, {1.95f, 3, 0}));
    // Looks along the vertical line through the middle of the doorway for a box that starts below
    // 1 m. The lintel crosses that line too but starts at 2.1, so it is not counted.
    const bool open = std::none_of(walls.begin(), walls.end(), [](const Extent& b) {
        return b.min.x < 1.5f && b.max.x > 1.5f && b.min.z < -0.1f && b.max.z > -0.1f && b.min.y < 1;
    });
    EXPECT_TRUE(open) << "something stands in the doorway";
    // Its place: the middle of the opening, on the floor, facing across the wall (north-south).
    EXPECT_TRUE(Near(e.Position("Casa/Baja/Entrada"), {1.5f, 0, -0.1f}));
    // A place that needs no turn is written without a rotation, so the entry must be absent, not
    // zero.
    EXPECT_FALSE(Value(*e.Find("Casa/Baja/Entrada"), "rotation").has_value());
    // The window in the east line: wall under the sill and over the top, glass between.
    EXPECT_TRUE(HasBox(walls, {3, 0, 1}, {3.2f, 1, 2}));
    // No width was given, so the window takes its full cell, z 1..2. Wall and gap share the
    // height: 0..1 below, glass from 1 to 2, and 2..3 above.
    EXPECT_TRUE(HasBox(walls, {3, 2, 1}, {3.2f, 3, 2}));
    EXPECT_EQ(e.Boxes("Casa/Baja", "Windows").size(), 1u);
    // The place lies at floor level, y = 0, even though the sill is at 1 m; x = 3.1 is the middle
    // of the wall's thickness.
    EXPECT_TRUE(Near(e.Position("Casa/Baja/Ventana"), {3.1f, 0, 1.5f}));
    // The comparison is on the text, so the way the expander formats a vector counts here.
    EXPECT_EQ(Value(*e.Find("Casa/Baja/Ventana"), "rotation"), "[0, 90, 0]") << "it faces east-west";
}

TEST(StoreyPlan, RaisedFloorsLowCeilingsAndRamps) {
    const Expanded e =
        Expand(Plan(Rows({"#####", "#.rl#", "#.rl#", "#srt#", "#####"}),
                    "cell # = wall\ncell . = floor Sala\ncell s = floor Sala raise=0.2 floor=Piedra\n"
                    "cell t = floor Sala headroom=1.6 ceiling=TechoBajo\n"
                    "cell r = ramp Sala up=north rise=1\ncell l = floor Sala raise=1\n"));
    const auto floors = e.Boxes("Casa/Baja", "Floors");
    // The base slab ignores raised cells and ramps. What is raised is a further box standing on
    // it, from 0 up to its height.
    EXPECT_TRUE(HasBox(floors, {0, -0.2f, 0}, {3, 0, 3}, "Suelo")) << "one slab under everything";
    EXPECT_TRUE(HasBox(floors, {0, 0, 0}, {1, 0.2f, 1}, "Piedra"));
    // The two `l` cells lie one behind the other and merge into a single block, z 1..3.
    EXPECT_TRUE(HasBox(floors, {2, 0, 1}, {3, 1, 3}, "Suelo"));
    // Low headroom thickens the ceiling downwards: the box fills everything from 1.6 m to the
    // storey's height of 3.
    EXPECT_TRUE(HasBox(e.Boxes("Casa/Baja", "Ceilings"), {2, 1.6f, 0}, {3, 3, 1}, "TechoBajo"));
    // The ramp's top runs from the floor at its south end to 1 m at its north end.
    const SceneSection* ramp = e.Find("Casa/Baja/Slopes/Slope0");
    ASSERT_NE(ramp, nullptr);
    // A slope is a rotated box, so its edges are found by turning local offsets from the centre:
    // half the height up to the top face, then half the length back or forward.
    const Vec3 centre = ParseVector(*Value(*ramp, "position")), size = ParseVector(*Value(*ramp, "scale"));
    const Quat turn = Quat::Euler(ParseVector(*Value(*ramp, "rotation")));
    const Vec3 south = centre + turn * Vec3{0, size.y / 2, -size.z / 2};
    const Vec3 north = centre + turn * Vec3{0, size.y / 2, size.z / 2};
    // Checking both top edges fixes the angle and the length together. A run of 3 m with a rise of
    // 1 m needs a box √10, about 3.16 m, long; one of just 3 m would miss both ends.
    EXPECT_TRUE(Near(south, {1.5f, 0, 0})) << south.y << " " << south.z;
    EXPECT_TRUE(Near(north, {1.5f, 1, 3})) << north.y << " " << north.z;
}

TEST(StoreyPlan, StairsClimbToTheStoreyAboveThroughItsStairwell) {
    // Written out in full because the storeys differ: the lower one is 2.6 m high and the upper
    // one starts at 2.8 m. The stair cells and the stairwell cells take the same places in both
    // grids.
    const std::string text =
        "[Casa]\n"
        "[!plan Casa/Baja]\nfloor = Suelo\nwall = Pared\nceiling = Techo\nheight = 2.6\n"
        "grid = [\n" +
        Rows({"#####", "#.^.#", "#.^.#", "#...#", "#####"}) +
        "]\n"
        "cell # = wall\ncell . = floor Hall\ncell ^ = stairs Escalera up=north floor=Peldanos\n"
        "[!plan Casa/Alta]\nposition = [0, 2.8, 0]\nstorey = 1\nfloor = Suelo\nwall = Pared\nceiling = "
        "Techo\n"
        "grid = [\n" +
        Rows({"#####", "#.v.#", "#.v.#", "#...#", "#####"}) +
        "]\n"
        "cell # = wall\ncell . = floor Rellano\ncell v = stairwell\n";
    const Expanded e = Expand(text);
    const SceneSection* stairs = e.Find("Casa/Baja/Slopes/Slope0");
    ASSERT_NE(stairs, nullptr);
    // The `floor` option of the stairs names the preset of the slope itself.
    EXPECT_EQ(*Value(*stairs, "preset"), "Peldanos");
    const Vec3 centre = ParseVector(*Value(*stairs, "position")),
               size = ParseVector(*Value(*stairs, "scale"));
    const Vec3 top =
        centre + Quat::Euler(ParseVector(*Value(*stairs, "rotation"))) * Vec3{0, size.y / 2, size.z / 2};
    // The climb is the 2.8 m between the two plans' origins, not the 2.6 m of headroom. Stopping
    // at 2.6 would leave a ledge of 0.2 m at the top.
    EXPECT_TRUE(Near(top, {1.5f, 2.8f, 3})) << "the top step is the floor above";
    // No ceiling over the stairs, no floor in the stairwell.
    auto covers = [](const std::vector<Extent>& boxes, float x, float z) {
        // Height is ignored: this asks whether any box lies over or under a point of the map. The
        // points used are cell middles, away from shared edges.
        return std::any_of(boxes.begin(), boxes.end(), [&](const Extent& b) {
            return x > b.min.x && x < b.max.x && z > b.min.z && z < b.max.z;
        });
    };
    EXPECT_FALSE(covers(e.Boxes("Casa/Baja", "Ceilings"), 1.5f, 2.5f));
    // The neighbouring cell is the control. Without it the check above would also pass if no
    // ceiling had been made at all.
    EXPECT_TRUE(covers(e.Boxes("Casa/Baja", "Ceilings"), 0.5f, 2.5f));
    EXPECT_FALSE(covers(e.Boxes("Casa/Alta", "Floors"), 1.5f, 2.5f));
    EXPECT_TRUE(covers(e.Boxes("Casa/Alta", "Floors"), 0.5f, 2.5f));
    // Besides the slope, the name given in the legend becomes an object other sections can refer
    // to.
    EXPECT_NE(e.Find("Casa/Baja/Escalera"), nullptr);
}

TEST(StoreyPlan, ALargeOpenPlanStaysAFewBoxes) {
    // 200 cells a side stays below the limit of 256. Inside the walls are 198 × 198 = 39,204 floor
    // cells, which must still merge into one slab.
    std::vector<std::string> rows(200, "#" + std::string(198, '.') + "#");
    rows.front() = rows.back() = std::string(200, '#');
    std::string grid;
    for (const std::string& r : rows)
        grid += "\"" + r + "\",\n";
    const Expanded e = Expand(Plan(grid, "cell # = wall\ncell . = floor Sala\n"));
    EXPECT_EQ(e.Boxes("Casa/Baja", "Floors").size(), 1u);
    EXPECT_EQ(e.Boxes("Casa/Baja", "Ceilings").size(), 1u);
    EXPECT_LE(e.Boxes("Casa/Baja", "Walls").size(), 4u);
}

TEST(StoreyPlan, ALoadedPlanIsMadeOfItsPresetsAndCanBeWalkedOn) {
    World world;
    // Takes the full route through the loader, unlike the other tests: layers, presets, plan and
    // an ordinary section in one text. The table sits under `Casa/Baja/Sala`, an object that
    // exists only because the plan makes it.
    world.AddSceneText(
        "Casa",
        "[!layers]\n8 = Suelo\n"
        "[!preset Suelo]\nlayer = Suelo\n[:BoxCollider]\n[:MeshRenderer]\nmesh = Cube\n"
        "[!preset Pared]\n[:BoxCollider]\n[:MeshRenderer]\nmesh = Cube\n"
        "[!preset Techo]\n[:MeshRenderer]\nmesh = Cube\n" +
            Plan(Rows({"#####", "#...#", "#...#", "##D##"}),
                 "cell # = wall\ncell . = floor Sala\ncell D = door Puerta\n", "position = [10, 0, 0]\n") +
            "[Casa/Baja/Sala/Mesa]\nposition = [1, 0, 1]\n");
    world.LoadSceneNow("Casa");
    GameObject* floor = world.Find("Casa/Baja/Floors/Floor0");
    ASSERT_NE(floor, nullptr);
    // The plan gives just the preset's name; the layer number comes from the preset through the
    // scene's own layer list.
    EXPECT_EQ(floor->Layer(), Layers::NameToLayer("Suelo"));
    EXPECT_NE(floor->GetComponent<BoxCollider>(), nullptr);
    EXPECT_NE(floor->GetComponent<MeshRenderer>(), nullptr);
    GameObject* ceiling = world.Find("Casa/Baja/Ceilings/Ceiling0");
    ASSERT_NE(ceiling, nullptr);
    EXPECT_EQ(ceiling->GetComponent<BoxCollider>(), nullptr) << "the ceiling preset has no collider";
    // Things placed in a room count from its south-west corner.
    EXPECT_TRUE(Near(world.Find("Casa/Baja/Sala/Mesa")->transform().Position(), {11, 0, 1}));
    world.Step(1.0 / 60.0);
    RaycastHit hit;
    // The origin is above the middle of the door's column: x = 10 + 1.5. From this one point the
    // three rays test the floor below, the wall 1.5 m to the west and the opening to the south.
    ASSERT_TRUE(Physics::Raycast({11.5f, 1, 1.5f}, {0, -1, 0}, hit, 5));
    EXPECT_NEAR(hit.point.y, 0, 1e-3);
    EXPECT_TRUE(Physics::Raycast({11.5f, 1, 1.5f}, {-1, 0, 0}, hit, 5)) << "the west wall";
    EXPECT_NEAR(hit.point.x, 10, 1e-3);
    // At a height of 1 m the ray passes under any lintel, so a hit here would mean wall left
    // standing in the doorway.
    EXPECT_FALSE(Physics::Raycast({11.5f, 1, 1.5f}, {0, 0, -1}, hit, 5)) << "the door is open";
}

TEST(StoreyPlan, BadPlansNameTheFileLineAndCell) {
    struct Case {
        const char* name;
        std::string text;
        // Every fragment must appear in the same message, so a case can demand the line, the cell
        // and the reason at once.
        std::vector<std::string> expected;
    };
    const std::string legend = "cell # = wall\ncell . = floor Sala\n";
    const Case cases[] = {
        {"ragged grid",
         Plan(Rows({"####", "#..#", "#...#", "####"}), legend),
         {"casa.scene:11:", "plan 'Casa/Baja'", "row 3 has 5 characters, the first has 4"}},
        {"unknown character",
         Plan(Rows({"####", "#.x#", "####"}), legend),
         {"casa.scene:10:", "row 2, column 3 ('x')", "not in the legend"}},
        {"door on no wall",
         Plan(Rows({"#####", "#...#", "#.D.#", "#...#", "#####"}), legend + "cell D = door\n"),
         {"casa.scene:11:", "row 3, column 3 ('D')", "on no wall"}},
        {"stairs with no storey above",
         Plan(Rows({"####", "#.^#", "####"}), legend + "cell ^ = stairs up=north\n"),
         {"casa.scene:10:", "row 2, column 3 ('^')", "no storey above"}},
        {"stairs into a floor above",
         Plan(Rows({"###", "#^#", "###"}), legend + "cell ^ = stairs up=north\n") +
             "[!plan Casa/Alta]\nstorey = 1\nposition = [0, 3, 0]\nfloor = Suelo\nwall = Pared\nceiling = "
             "Techo\n"
             "grid = [\"###\", \"#.#\", \"###\"]\ncell # = wall\ncell . = floor Arriba\n",
         {"row 2, column 2 ('^')", "no stairwell of the storey above ('Casa/Alta')"}},
        {"opening wider than its cells",
         Plan(Rows({"####", "#..#", "#D##"}), legend + "cell D = door width=1.5\n"),
         {"row 3, column 2 ('D')", "1.5 m wide but its cells give 1 m"}},
        {"ramp not a rectangle",
         Plan(Rows({"####", "#rr#", "#r.#", "####"}), legend + "cell r = ramp Sala up=north rise=1\n"),
         {"row 3, column 3 ('.')", "one rectangle"}},
        {"unknown kind",
         Plan(Rows({"##"}), legend + "cell x = pared\n"),
         {"casa.scene:13:", "unknown kind 'pared'"}},
        {"unknown option",
         Plan(Rows({"##"}), legend + "cell x = wall colour=red\n"),
         {"casa.scene:13:", "a wall takes no option 'colour'"}},
        {"not a number",
         Plan(Rows({"##"}), legend + "cell x = floor Sala raise=alto\n"),
         {"casa.scene:13:", "raise takes a number, got 'alto'"}},
        {"not finite",
         Plan(Rows({"##"}), legend, "cellSize = nan\n"),
         {"casa.scene:8:", "cellSize takes a number"}},
        {"out of range",
         Plan(Rows({"##"}), legend, "height = 1e9\n"),
         {"casa.scene:8:", "height must be from"}},
        {"floor without a room", Plan(Rows({"##"}), legend + "cell x = floor\n"), {"a floor names its room"}},
        {"ramp without a way up",
         Plan(Rows({"##"}), legend + "cell x = ramp Sala rise=1\n"),
         {"which way it climbs"}},
        {"described twice",
         Plan(Rows({"##"}), legend + "cell # = floor Sala\n"),
         {"casa.scene:13:", "'#' is described twice"}},
        {"two characters", Plan(Rows({"##"}), legend + "cell ab = wall\n"), {"names one visible character"}},
        {"room never used",
         Plan(Rows({"##"}), legend + "room Cocina = floor=Baldosa\n"),
         {"casa.scene:13:", "room 'Cocina' has no floor in the grid"}},
        {"no grid", "[Casa]\n[!plan Casa/Baja]\ncellSize = 1\n", {"casa.scene:2:", "a plan needs a grid"}},
        {"row not quoted", Plan("  ####,\n", legend), {"casa.scene:9:", "each row of the grid is quoted"}},
        {"unknown setting",
         Plan(Rows({"##"}), legend, "colour = red\n"),
         {"casa.scene:8:", "unknown plan setting 'colour'"}},
        {"no preset for a floor",
         "[Casa]\n[!plan Casa/Baja]\nwall = Pared\ngrid = [\"#.#\"]\n" + legend,
         {"row 1, column 2 ('.')", "no floor preset"}},
        {"two places of one name",
         Plan(Rows({"#####", "#...#", "##D##"}), "cell # = wall\ncell . = floor Sala\ncell D = door Sala\n"),
         {"'Sala' names two places"}},
        {"two plans of one storey",
         Plan(Rows({"##"}), legend) + "[!plan Casa/Otra]\ngrid = [\"##\"]\ncell # = wall\n",
         {"storey 0 of 'Casa' is also plan 'Casa/Baja'"}},
        {"a plan path", "[!plan Casa/]\n", {"casa.scene:1:", "a plan names the object it builds under"}},
        {"a plan in a template",
         "[@Casa]\n[!plan @Casa/Baja]\ngrid = [\"##\"]\ncell # = wall\n",
         {"casa.scene:2:", "not a template"}},
    };
    for (const Case& c : cases) {
        try {
            Expand(c.text);
            // Reached only if the plan was accepted. The failure is recorded without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const SceneDataError& error) {
            for (const std::string& part : c.expected)
                EXPECT_THAT(error.what(), HasSubstr(part)) << c.name;
        }
    }
}

TEST(StoreyPlan, GridsBeyondTheLimitAreRefused) {
    // One row too many here and one column too many in `wide`: each grid is a single cell across
    // in the other direction, so the two limits are tested separately.
    std::string tall;
    for (int i = 0; i < 257; ++i)
        tall += "\"#\",\n";
    const std::string wide = "\"" + std::string(257, '#') + "\"\n";
    for (const std::string& grid : {tall, wide}) {
        try {
            Expand(Plan(grid, "cell # = wall\n"));
            ADD_FAILURE() << "a grid over 256 cells was taken";
        } catch (const SceneDataError& error) {
            EXPECT_THAT(error.what(), HasSubstr("at most 256"));
        }
    }
}

// Grids of every kind of cell thrown together: each expands, or is refused with a reason; none crashes.
TEST(StoreyPlan, RandomPlansExpandOrSayWhy) {
    // A fixed seed, with plain remainders instead of the library's distributions, gives the same
    // grids on every platform, so a failing one can be reproduced.
    std::mt19937 rng(1);
    const std::string symbols = "#.DWr^v~tdw";
    const std::string legend =
        "cell # = wall\ncell . = floor Sala\ncell D = door\ncell W = window\ncell r = ramp Sala up=north "
        "rise=1\n"
        "cell ^ = stairs up=east\ncell v = stairwell\ncell ~ = outside\ncell t = floor Sala raise=0.3 "
        "headroom=2\n"
        "cell d = door Puerta width=0.5\ncell w = window Ventana pane=V\n";
    // The upper storey has both stairwell and floor cells, so stairs drawn at random can meet an
    // opening, a floor or the edge of its small grid.
    const std::string upper =
        "[!plan Casa/Alta]\nstorey = 1\nposition = [0, 3, 0]\nfloor = S\nwall = P\nceiling = T\n"
        "grid = [\"v.v\", \"vvv\"]\ncell v = stairwell\ncell . = floor A\n";
    int expanded = 0;
    for (int n = 0; n < 2000; ++n) {
        std::string grid;
        // From 1 to 10 each way. A grid may be too small to hold a room, which is one of the
        // shapes to be tried.
        const int rows = 1 + static_cast<int>(rng() % 10), columns = 1 + static_cast<int>(rng() % 10);
        for (int r = 0; r < rows; ++r) {
            grid += "\"";
            // About one cell in four is a blank, which the legend doesn't list; the rest are drawn
            // evenly from the eleven symbols. Each row gets the same number of cells, so uneven
            // rows don't use up the attempts.
            for (int c = 0; c < columns; ++c)
                grid += (rng() % 4 == 0) ? ' ' : symbols[rng() % symbols.size()];
            grid += "\",\n";
        }
        // Roughly half the plans get a storey above, so stairs are tried both with and without
        // one.
        const std::string text = Plan(grid, legend) + (rng() % 2 ? upper : "");
        try {
            Expand(text);
            ++expanded;
        } catch (const SceneDataError& error) {
            // A refusal must at least name the file. An exception of another type is not caught
            // here and fails the test.
            EXPECT_THAT(error.what(), HasSubstr("casa.scene:")) << text;
        }
    }
    // Guards against a test that proves nothing: if nearly all of the 2000 grids were refused, the
    // expansion itself would hardly have been exercised.
    EXPECT_GT(expanded, 50) << "the grids should not all be refused";
}

}  // namespace
