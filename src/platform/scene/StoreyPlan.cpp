/*
 * Turns every plan section of a scene document, a small floor map drawn in characters, into
 * ordinary sections that place boxes, sloped slabs and named points. PlanReader parses the
 * settings, legend, rooms and grid and checks them; LayOut then gives each row and column its
 * coordinates; PlanBuilder collects floors, walls, openings, ceilings and slopes in lists, and its
 * Emit merges the boxes and writes the sections. ExpandStoreyPlans drives this and reads all plans
 * before building one, because stairs must look at the plan of the storey above. Bad input ends in
 * a SceneDataError carrying file and line, thrown before the document is changed.
 */
#include "platform/scene/StoreyPlan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

namespace {

constexpr int kMaxCells = 256;           // along each side of a grid
constexpr double kDefaultSlab = 0.2;     // floors and ceilings, metres
constexpr double kDefaultWall = 0.2;     // wall thickness
constexpr double kDefaultDoor = 2.1;     // height of a door's opening
// In metres, like all lengths here. It is also the limit under which AddWall drops a piece and a
// raised or lowered block is not built.
constexpr double kSame = 1e-6;           // lengths closer than this are one
// An upper limit: Opening takes the wall's thickness instead when that is smaller, so glass does
// not stick out of a thin wall.
constexpr double kPaneThickness = 0.04;  // a window's glass

enum class Kind { Outside, Wall, Door, Window, Floor, Ramp, Stairs, Stairwell };
enum class Dir { None, North, South, East, West };

// One legend entry, shared by all grid cells drawn with its character. A length of -1 means the
// cell line did not give it: thickness then falls back to the plan's, width to the whole run of
// cells, a door's height to the default, and Check fills in sill and top. An empty preset sends
// the search on to the room and then the plan.
struct Cell {
    Kind kind = Kind::Outside;
    char symbol = ' ';
    std::string name;  // the room of a floor or ramp; the name of a door, window or stairs
    double thickness = -1, width = -1, height = -1, sill = -1, top = -1;
    // raise and headroom are both heights above the storey's floor, not above each other. rise is
    // the height a ramp reaches at its end, not the difference: from=0.5 rise=1.5 climbs one
    // metre.
    double raise = 0, headroom = -1, rise = 0, from = 0;
    Dir up = Dir::None;
    std::string floor, wall, ceiling, pane;  // presets
    int line = 0;
};

// Presets shared by the floor and ramp cells that carry the room's name. Check sets used when a
// legend entry names the room, so that a misspelt room line is reported instead of being ignored.
struct Room {
    std::string floor, wall, ceiling;
    int line = 0;
    bool used = false;
};

// A box in the plan's space: x east, y up, z north.
struct Box {
    // Low bound first on each axis. Height 0 is the walking surface of the storey, so the floor
    // slab lies below it, from -slab to 0.
    double x0, x1, y0, y1, z0, z1;
    std::string preset;
};

// A named point at floor height, written as a section of its own directly under the plan's path.
// The yaw is in degrees.
struct Anchor {
    std::string name;
    double x, z, yaw;
};

// A slab that a Box cannot describe because it is tilted: position is its centre, rotation is in
// degrees, and scale holds width, thickness and sloping length.
struct Sloped {
    std::string preset;
    Vec3 position, scale, rotation;
};

// Everything known about one plan, filled in two steps: PlanReader sets the part read from the
// text, LayOut the coordinates. The section pointer aims into the document's own list, so that
// list must not grow or be reordered while plans are in use.
struct Plan {
    const SceneSection* section = nullptr;
    std::string file;
    std::string path, parent;
    int storey = 0;
    Vec3 position;
    double cell = 1, height = 3, slab = kDefaultSlab, wall = kDefaultWall;
    std::string floorPreset, wallPreset, ceilingPreset;
    int positionLine = 0;

    // The first row is the northernmost one. After Check all rows have the same length and hold
    // only spaces and characters of the legend.
    std::vector<std::string> rows;
    std::vector<int> rowLines;
    std::map<char, Cell> legend;
    // The transparent comparison lets a string_view be looked up without building a string first.
    std::map<std::string, Room, std::less<>> rooms;

    // The layout: which rows and columns are wall lines, and where every cell's borders are.
    int rowCount = 0, columnCount = 0;
    // A row or column marked here is a wall line: it takes no width of its own, so its two borders
    // coincide and the rooms beside it keep whole cells.
    std::vector<bool> rowLine, columnLine;
    std::vector<double> x;     // columnCount + 1 borders, west to east
    // Rows run north to south while z grows north, so these values fall or stay equal as the row
    // index rises.
    std::vector<double> zLow;  // of each row
    std::vector<double> zHigh;

    // Gives the outside cell for any position beyond the grid, so callers can look at neighbours
    // without checking bounds. Its symbol is a space, which no legend entry can have, and this is
    // what stops the loops that follow a run of equal characters at the edge. A character missing
    // from the legend would throw here; Check has ruled that out.
    const Cell& At(int r, int c) const {
        static const Cell outside;
        if (r < 0 || c < 0 || r >= rowCount || c >= columnCount) return outside;
        const char symbol = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        if (symbol == ' ') return outside;
        return legend.at(symbol);
    }
    double X0(int c) const { return x[static_cast<std::size_t>(c)]; }
    double X1(int c) const { return x[static_cast<std::size_t>(c) + 1]; }
    double Z0(int r) const { return zLow[static_cast<std::size_t>(r)]; }
    double Z1(int r) const { return zHigh[static_cast<std::size_t>(r)]; }
    // On a wall line both borders are the same, so the centre is the line itself.
    double CX(int c) const { return (X0(c) + X1(c)) / 2; }
    double CZ(int r) const { return (Z0(r) + Z1(r)) / 2; }
};

bool Walled(Kind k) {
    return k == Kind::Wall || k == Kind::Door || k == Kind::Window;
}
// What a wall line may contain: outside cells are allowed, so a wall shorter than the grid still
// makes a line.
bool LineKind(Kind k) {
    return Walled(k) || k == Kind::Outside;
}
// Decides on which side of a wall there is a room. A stairwell counts, although it has no floor,
// so walls around it are placed as around any room.
bool Inside(Kind k) {
    return k == Kind::Floor || k == Kind::Ramp || k == Kind::Stairs || k == Kind::Stairwell;
}

// The carriage return is dropped only at the end, where files with Windows line endings leave one.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One to 64 characters. Leaving out the slash matters because names become parts of section paths,
// and leaving out '=' keeps them apart from options. The cast is needed because isalnum is
// undefined for negative values.
bool ValidName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// Rounds to five decimals and prints the shortest text for the float, so 0.1 + 0.2 comes out as
// 0.3 and not 0.30000000000000004. A tiny negative value rounds to minus zero, which the
// comparison with 0 turns into a plain 0.
std::string Number(double value) {
    // Millimetres are plenty for a house, and round numbers keep the dump readable.
    const double rounded = std::round(value * 1e5) / 1e5;
    char buffer[32];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(rounded == 0 ? 0 : rounded));
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

std::string Vector(double a, double b, double c) {
    return "[" + Number(a) + ", " + Number(b) + ", " + Number(c) + "]";
}

// Reads one plan and is then spent, since Read moves the result out.
class PlanReader {
  public:
    PlanReader(const SceneDocument& document, const SceneSection& section) : plan_() {
        plan_.section = &section;
        plan_.file = document.FileOf(section);
        plan_.path = section.path;
        // Everything before the last slash is the building: Casa/Baja and Casa/Alta both have the
        // parent Casa. A path without a slash gets an empty parent, which groups such plans
        // together as well.
        const std::size_t slash = plan_.path.rfind('/');
        plan_.parent = slash == std::string::npos ? std::string() : plan_.path.substr(0, slash);
    }

    // Settings may come in any order, so entries are only stored here and whatever depends on
    // several of them, such as a door's height against the storey's, waits for Check.
    Plan Read() {
        if (plan_.path.front() == '@')
            Fail(plan_.section->line, "a plan builds live objects, not a template");
        for (const SceneEntry& entry : plan_.section->entries)
            Entry(entry);
        if (plan_.rows.empty()) Fail(plan_.section->line, "a plan needs a grid = [\"...\", ...]");
        Check();
        return std::move(plan_);
    }

  private:
    // Throws, so callers rely on not coming back and go on without an else.
    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw SceneDataError(plan_.file + ":" + std::to_string(line) + ": plan '" + plan_.path +
                             "': " + message);
    }
    // Points at the line of the row itself, as a grid can span many lines, and counts rows and
    // columns from 1. The position must lie in the grid, because the character is read from it.
    [[noreturn]] void FailCell(int r, int c, const std::string& message) const {
        const char symbol = plan_.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        Fail(plan_.rowLines[static_cast<std::size_t>(r)], "row " + std::to_string(r + 1) + ", column " +
                                                              std::to_string(c + 1) + " ('" +
                                                              std::string(1, symbol) + "'): " + message);
    }

    // The whole text must be the number: 2m fails because parsing stops before its end. from_chars
    // also accepts inf and nan, hence the test for a finite value. Both limits are allowed values,
    // and from_chars ignores the locale, so the decimal mark is a point everywhere.
    double ReadNumber(std::string_view text, int line, std::string_view what, double low, double high) const {
        double value = 0;
        text = Trim(text);
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            Fail(line, std::string(what) + " takes a number, got '" + std::string(text) + "'");
        if (value < low || value > high)
            Fail(line, std::string(what) + " must be from " + Number(low) + " to " + Number(high) + ", got " +
                           std::string(text));
        return value;
    }

    // Checks only the form of the name; whether such a preset exists is not looked up here.
    std::string ReadPreset(std::string_view text, int line, std::string_view what) const {
        text = Trim(text);
        if (!ValidName(text))
            Fail(line, std::string(what) + " names a preset, got '" + std::string(text) + "'");
        return std::string(text);
    }

    // Sends one line of the section to its reader. A second grid, or a cell or room described
    // twice, is an error, while a plain setting given twice keeps the later value.
    void Entry(const SceneEntry& e) {
        const std::string_view key = e.key;
        if (key == "grid") return Grid(e);
        // The blank after the word tells the legend line 'cell X' from the setting cellSize, whose
        // fifth character is an S.
        if (key.rfind("cell", 0) == 0 && key.size() > 4 && (key[4] == ' ' || key[4] == '\t'))
            return Legend(e, Trim(key.substr(4)));
        if (key.rfind("room", 0) == 0 && key.size() > 4 && (key[4] == ' ' || key[4] == '\t'))
            return RoomLine(e, Trim(key.substr(4)));
        if (key == "position") {
            Vec3 p;
            if (!ReadVector(e.value, p)) Fail(e.line, "position takes [x, y, z], got '" + e.value + "'");
            plan_.position = p;
            plan_.positionLine = e.line;
        } else if (key == "cellSize") {
            plan_.cell = ReadNumber(e.value, e.line, "cellSize", 0.05, 100);
        } else if (key == "height") {
            plan_.height = ReadNumber(e.value, e.line, "height", 0.5, 100);
        } else if (key == "slab") {
            plan_.slab = ReadNumber(e.value, e.line, "slab", 0.01, 10);
        } else if (key == "wallThickness") {
            plan_.wall = ReadNumber(e.value, e.line, "wallThickness", 0.01, 10);
        } else if (key == "storey") {
            // The cast cuts off decimals, so comparing with the number read again exposes them:
            // 1.5 becomes 1, which differs from 1.5, and fails.
            plan_.storey = static_cast<int>(ReadNumber(e.value, e.line, "storey", -100, 100));
            if (plan_.storey != ReadNumber(e.value, e.line, "storey", -100, 100))
                Fail(e.line, "storey is a whole number");
        } else if (key == "floor") {
            plan_.floorPreset = ReadPreset(e.value, e.line, "floor");
        } else if (key == "wall") {
            plan_.wallPreset = ReadPreset(e.value, e.line, "wall");
        } else if (key == "ceiling") {
            plan_.ceilingPreset = ReadPreset(e.value, e.line, "ceiling");
        } else {
            // Unknown keys are errors, so a misspelt setting cannot quietly leave its default in
            // force.
            Fail(e.line,
                 "unknown plan setting '" + e.key +
                     "' (plans take position, cellSize, height, slab, wallThickness, storey, floor, wall, "
                     "ceiling, grid, and 'cell X = ...' and 'room Name = ...' lines)");
        }
    }

    // Returns false instead of failing, which leaves the message, with the text as written, to the
    // caller. It leaves out untouched unless all three numbers are good and no larger than 100000
    // either way.
    bool ReadVector(std::string_view text, Vec3& out) const {
        text = Trim(text);
        if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
        text = text.substr(1, text.size() - 2);
        double v[3];
        for (int i = 0; i < 3; ++i) {
            // The third part takes all that is left, so [1, 2, 3, 4] gives '3, 4' as its last
            // number, where parsing stops at the comma and the vector is refused. With only two
            // numbers the second comma is not found.
            const std::size_t comma = i < 2 ? text.find(',') : text.size();
            if (comma == std::string_view::npos) return false;
            const std::string_view part = Trim(text.substr(0, comma));
            auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v[i]);
            if (ec != std::errc() || end != part.data() + part.size() || !std::isfinite(v[i]) ||
                std::fabs(v[i]) > 1e5)
                return false;
            text = i < 2 ? text.substr(comma + 1) : std::string_view();
        }
        out = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
        return true;
    }

    // grid = ["row", "row", ...]: quoted rows, so leading spaces (outside) survive.
    void Grid(const SceneEntry& e) {
        // Rows being present is a sure sign of an earlier grid, because a grid without rows fails
        // at the end of this method.
        if (!plan_.rows.empty()) Fail(e.line, "a plan has one grid");
        const std::string& v = e.value;
        std::size_t i = 0;
        // Commas count as blanks, so a trailing comma after the last row is accepted, and so are
        // rows with no comma between them.
        auto skip = [&] {
            while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == ',' || v[i] == '\r'))
                ++i;
        };
        skip();
        if (i >= v.size() || v[i] != '[') Fail(e.line, "grid takes a list of quoted rows: [\"#..#\", ...]");
        ++i;
        while (true) {
            skip();
            if (i >= v.size()) Fail(e.line, "the grid's list is not closed");
            if (v[i] == ']') break;
            // Taken at the opening quote of the row, so that later messages about one of its cells
            // lead to the right line of a long grid.
            const int line = e.LineAt(i);
            if (v[i] != '"') Fail(line, "each row of the grid is quoted: \"#..#\"");
            std::string row;
            for (++i; i < v.size() && v[i] != '"'; ++i) {
                // A backslash or a quote therefore cannot stand in a grid, even though a cell line
                // would accept either as its character.
                if (v[i] == '\\') Fail(line, "a grid row takes no escapes");
                row += v[i];
            }
            if (i >= v.size()) Fail(line, "a grid row is not closed with '\"'");
            ++i;
            // Tested before the row is added, so the grid never holds more than the limit.
            if (plan_.rows.size() >= static_cast<std::size_t>(kMaxCells))
                Fail(line, "a grid has at most " + std::to_string(kMaxCells) + " rows");
            plan_.rows.push_back(std::move(row));
            plan_.rowLines.push_back(line);
        }
        ++i;
        skip();
        if (i != v.size()) Fail(e.line, "unexpected text after the grid");
        if (plan_.rows.empty()) Fail(e.line, "the grid has no rows");
    }

    // Only these four lower-case words are known. None is not a result: it stays the mark of a
    // cell line without up=.
    Dir ReadDir(std::string_view text, int line) const {
        if (text == "north") return Dir::North;
        if (text == "south") return Dir::South;
        if (text == "east") return Dir::East;
        if (text == "west") return Dir::West;
        Fail(line, "up is north, south, east or west, got '" + std::string(text) + "'");
    }

    // Reads a line such as cell D = door Entrada width=0.9 height=2: the first word is the kind,
    // the second the name if it has no '=', and the rest are options. Here that gives a door named
    // Entrada, 0.9 wide and 2 high, whose thickness stays -1 and so follows the plan.
    void Legend(const SceneEntry& e, std::string_view symbolText) {
        // The range 33 to 126 is printable ASCII without the space, which is reserved for outside.
        if (symbolText.size() != 1 || static_cast<unsigned char>(symbolText[0]) < 33 ||
            static_cast<unsigned char>(symbolText[0]) > 126)
            Fail(e.line, "a cell line names one visible character: cell # = wall");
        const char symbol = symbolText[0];
        if (plan_.legend.count(symbol)) Fail(e.line, "'" + std::string(1, symbol) + "' is described twice");
        Cell cell;
        cell.symbol = symbol;
        cell.line = e.line;
        std::vector<std::string_view> words;
        std::string_view rest = Trim(e.value);
        // rest is trimmed before each round, so a word always has at least one character and the
        // loop moves on. If no blank is left, the position is npos and substr takes everything.
        while (!rest.empty()) {
            const std::size_t space = rest.find_first_of(" \t");
            words.push_back(rest.substr(0, space));
            rest = space == std::string_view::npos ? std::string_view() : Trim(rest.substr(space));
        }
        if (words.empty())
            Fail(e.line, "say what '" + std::string(1, symbol) + "' is: wall, floor Room, door, ...");
        static const std::map<std::string_view, Kind> kinds{
            {"wall", Kind::Wall},       {"door", Kind::Door},          {"window", Kind::Window},
            {"floor", Kind::Floor},     {"ramp", Kind::Ramp},          {"stairs", Kind::Stairs},
            {"outside", Kind::Outside}, {"stairwell", Kind::Stairwell}};
        const auto kind = kinds.find(words[0]);
        if (kind == kinds.end())
            Fail(e.line, "unknown kind '" + std::string(words[0]) +
                             "' (wall, floor, ramp, door, window, stairs, stairwell, outside)");
        cell.kind = kind->second;
        std::size_t next = 1;
        const bool needsName = cell.kind == Kind::Floor || cell.kind == Kind::Ramp;
        const bool takesName =
            needsName || cell.kind == Kind::Door || cell.kind == Kind::Window || cell.kind == Kind::Stairs;
        // A bare word after a kind without a name, as in wall Norte, is left alone here and then
        // refused by the option loop, which wants an '='.
        if (takesName && next < words.size() && words[next].find('=') == std::string_view::npos) {
            if (!ValidName(words[next]))
                Fail(e.line, "'" + std::string(words[next]) + "' is not a name (letters, digits, '_', '-')");
            cell.name = std::string(words[next++]);
        }
        // The name is what ties a floor or ramp to its room line and gives the room its point, so
        // it cannot be left out. For doors, windows and stairs it is optional.
        if (needsName && cell.name.empty())
            Fail(e.line, words[0] == "floor" ? "a floor names its room: floor Sala"
                                             : "a ramp names its room: ramp Sala");
        // Which options each kind takes.
        std::set<std::string_view> allowed;
        // Stairs take no rise or from, because Slopes works out their climb from the heights of
        // the two storeys.
        switch (cell.kind) {
            case Kind::Wall:
                allowed = {"thickness", "wall"};
                break;
            case Kind::Door:
                allowed = {"width", "height", "thickness", "wall"};
                break;
            case Kind::Window:
                allowed = {"width", "sill", "top", "thickness", "wall", "pane"};
                break;
            case Kind::Floor:
                allowed = {"raise", "headroom", "floor", "ceiling"};
                break;
            case Kind::Ramp:
                allowed = {"up", "rise", "from", "floor", "ceiling"};
                break;
            case Kind::Stairs:
                allowed = {"up", "floor"};
                break;
            case Kind::Stairwell:
            case Kind::Outside:
                break;
        }
        for (; next < words.size(); ++next) {
            const std::string_view word = words[next];
            const std::size_t eq = word.find('=');
            // An '=' at the start would leave an empty option name. An empty value, as in width=,
            // is caught later by the reader of the number or preset.
            if (eq == std::string_view::npos || eq == 0)
                Fail(e.line, "expected option=value, got '" + std::string(word) + "'");
            const std::string_view name = word.substr(0, eq), value = word.substr(eq + 1);
            if (!allowed.count(name))
                Fail(e.line, "a " + std::string(words[0]) + " takes no option '" + std::string(name) + "'");
            // Lengths in metres, each with the range it may take; presets by name.
            struct Length {
                std::string_view name;
                double Cell::*field;
                double low, high;
            };
            // A new length needs a row here, a field in Cell and its name in the allowed set of
            // each kind that takes it. The limits are checked for each value alone; how values fit
            // together is left to Check.
            static constexpr Length kLengths[] = {
                {"thickness", &Cell::thickness, 0.01, 10},
                {"width", &Cell::width, 0.05, 1000},
                {"height", &Cell::height, 0.1, 100},
                {"sill", &Cell::sill, 0, 100},
                {"top", &Cell::top, 0, 100},
                {"raise", &Cell::raise, 0, 100},
                {"headroom", &Cell::headroom, 0.1, 100},
                {"rise", &Cell::rise, -100, 100},
                {"from", &Cell::from, 0, 100},
            };
            static const std::pair<std::string_view, std::string Cell::*> kPresets[] = {
                {"floor", &Cell::floor},
                {"wall", &Cell::wall},
                {"ceiling", &Cell::ceiling},
                {"pane", &Cell::pane}};
            // The name has already passed the allowed set, so exactly one of these three steps
            // matches it. If an option is repeated, the last one counts.
            if (name == "up") cell.up = ReadDir(value, e.line);
            for (const Length& length : kLengths)
                if (name == length.name)
                    cell.*length.field = ReadNumber(value, e.line, name, length.low, length.high);
            for (const auto& [presetName, field] : kPresets)
                if (name == presetName) cell.*field = ReadPreset(value, e.line, name);
        }
        // There is no default direction: without it Slopes could not tell which side of the
        // rectangle is the length.
        if ((cell.kind == Kind::Ramp || cell.kind == Kind::Stairs) && cell.up == Dir::None)
            Fail(e.line, "say which way it climbs: up=north, south, east or west");
        plan_.legend.emplace(symbol, std::move(cell));
    }

    // Reads a line such as room Sala = floor=Madera wall=Cal. Any of the three presets may be
    // missing, even all of them; an empty one means that the plan's preset is used.
    void RoomLine(const SceneEntry& e, std::string_view name) {
        if (!ValidName(name)) Fail(e.line, "'" + std::string(name) + "' is not a room name");
        if (plan_.rooms.count(name)) Fail(e.line, "room '" + std::string(name) + "' is described twice");
        Room room;
        room.line = e.line;
        std::string_view rest = Trim(e.value);
        while (!rest.empty()) {
            const std::size_t space = rest.find_first_of(" \t");
            const std::string_view word = rest.substr(0, space);
            rest = space == std::string_view::npos ? std::string_view() : Trim(rest.substr(space));
            const std::size_t eq = word.find('=');
            const std::string_view option = eq == std::string_view::npos ? word : word.substr(0, eq);
            if (eq == std::string_view::npos ||
                (option != "floor" && option != "wall" && option != "ceiling"))
                Fail(e.line,
                     "a room takes floor=, wall= and ceiling= presets, got '" + std::string(word) + "'");
            // The conditional yields the field itself, not a copy, so the assignment writes into
            // the room.
            std::string preset = ReadPreset(word.substr(eq + 1), e.line, option);
            (option == "floor"  ? room.floor
             : option == "wall" ? room.wall
                                : room.ceiling) = std::move(preset);
        }
        plan_.rooms.emplace(std::string(name), std::move(room));
    }

    // Runs once all entries are stored, and sets up what the later steps take for granted: a grid
    // of equal rows, every character in the legend, and complete window heights.
    void Check() {
        Plan& p = plan_;
        p.rowCount = static_cast<int>(p.rows.size());
        p.columnCount = static_cast<int>(p.rows.front().size());
        if (p.columnCount == 0) Fail(p.rowLines.front(), "the grid's rows are empty");
        if (p.columnCount > kMaxCells)
            Fail(p.rowLines.front(), "a grid has at most " + std::to_string(kMaxCells) + " columns");
        for (int r = 0; r < p.rowCount; ++r) {
            const std::string& row = p.rows[static_cast<std::size_t>(r)];
            // Plan::At tests a column against the first row only, so a shorter row would be read
            // past its end.
            if (static_cast<int>(row.size()) != p.columnCount)
                Fail(p.rowLines[static_cast<std::size_t>(r)],
                     "row " + std::to_string(r + 1) + " has " + std::to_string(row.size()) +
                         " characters, the first has " + std::to_string(p.columnCount) +
                         " (every row of a grid is as long as the first)");
            for (int c = 0; c < p.columnCount; ++c) {
                const char symbol = row[static_cast<std::size_t>(c)];
                if (symbol != ' ' && !p.legend.count(symbol))
                    FailCell(r, c,
                             "not in the legend (add a line: cell " + std::string(1, symbol) + " = ...)");
            }
        }
        // Goes through the legend rather than the grid, so an entry with impossible measures fails
        // even if its character is not drawn.
        for (auto& [symbol, cell] : p.legend) {
            // Both are measured from the storey's floor: raise=0.5 with headroom=2 leaves 1.5
            // metres to stand in, while headroom=0.5 would leave nothing.
            if (cell.kind == Kind::Floor && cell.headroom >= 0 && cell.headroom <= cell.raise)
                Fail(cell.line, "headroom must be above the raised floor");
            if (cell.kind == Kind::Floor && cell.headroom > p.height)
                Fail(cell.line, "headroom is above the storey's height (" + Number(p.height) + ")");
            if (cell.kind == Kind::Door && cell.height > p.height)
                Fail(cell.line, "the door is taller than the storey (" + Number(p.height) + ")");
            if (cell.kind == Kind::Window) {
                // The defaults are filled in before the comparison, so they are checked too. In a
                // storey 0.8 high the top becomes 0.8, which lies under the default sill of 0.9,
                // and the window fails until it states a lower sill.
                if (cell.sill < 0) cell.sill = 0.9;
                if (cell.top < 0) cell.top = std::min(2.1, p.height);
                if (cell.sill >= cell.top || cell.top > p.height)
                    Fail(cell.line, "a window's sill is below its top, and its top within the storey");
            }
            if (cell.kind == Kind::Floor || cell.kind == Kind::Ramp) {
                auto room = p.rooms.find(cell.name);
                if (room != p.rooms.end()) room->second.used = true;
            }
        }
        for (const auto& [name, room] : p.rooms)
            if (!room.used) Fail(room.line, "room '" + name + "' has no floor in the grid");
    }

    Plan plan_;
};

// Where every row and column goes, once the wall lines are known.
void LayOut(Plan& p) {
    // Take three rows, ##### then #...# then #####, with a cell of 1 metre. The first and last
    // rows and columns are wall lines without width, so the x borders are 0, 0, 1, 2, 3, 3 and the
    // middle row runs from z 0 to 1. The room measures exactly 3 by 1, however thick its walls
    // are.
    p.rowLine.assign(static_cast<std::size_t>(p.rowCount), false);
    p.columnLine.assign(static_cast<std::size_t>(p.columnCount), false);
    for (int r = 0; r < p.rowCount; ++r) {
        // A line needs at least one wall, door or window. A row of nothing but outside cells is no
        // line and keeps its full width as a gap.
        bool line = true, walled = false;
        for (int c = 0; c < p.columnCount; ++c) {
            line = line && LineKind(p.At(r, c).kind);
            walled = walled || Walled(p.At(r, c).kind);
        }
        p.rowLine[static_cast<std::size_t>(r)] = line && walled;
    }
    for (int c = 0; c < p.columnCount; ++c) {
        bool line = true, walled = false;
        for (int r = 0; r < p.rowCount; ++r) {
            line = line && LineKind(p.At(r, c).kind);
            walled = walled || Walled(p.At(r, c).kind);
        }
        p.columnLine[static_cast<std::size_t>(c)] = line && walled;
    }
    // Each border is built on the one before it, so the first must be 0 and the columns must be
    // taken from west to east.
    p.x.assign(static_cast<std::size_t>(p.columnCount) + 1, 0);
    for (int c = 0; c < p.columnCount; ++c)
        p.x[static_cast<std::size_t>(c) + 1] =
            p.X0(c) + (p.columnLine[static_cast<std::size_t>(c)] ? 0 : p.cell);
    p.zLow.assign(static_cast<std::size_t>(p.rowCount), 0);
    p.zHigh.assign(static_cast<std::size_t>(p.rowCount), 0);
    double z = 0;
    // Starts at the last row, the southernmost, because z counts from the south edge northwards.
    for (int r = p.rowCount - 1; r >= 0; --r) {
        p.zLow[static_cast<std::size_t>(r)] = z;
        z += p.rowLine[static_cast<std::size_t>(r)] ? 0 : p.cell;
        p.zHigh[static_cast<std::size_t>(r)] = z;
    }
}

// The span across a wall standing at `at`: centred between two rooms (or between nothing), and just
// outside a room that has the outside beyond it.
std::pair<double, double> Across(double at, bool insideLow, bool insideHigh, double thickness) {
    // With a line at 4 and a thickness of 0.2, a room only on the high side gives 3.8 to 4, a room
    // only on the low side 4 to 4.2, and rooms on both sides 3.9 to 4.1. An outer wall thus takes
    // nothing from its room, while a shared one takes half its thickness from each.
    if (insideHigh && !insideLow) return {at - thickness, at};
    if (insideLow && !insideHigh) return {at, at + thickness};
    return {at - thickness / 2, at + thickness / 2};
}

// Builds one laid out plan. The steps gather boxes, slopes and points in the lists below, and the
// lists are not cleared, so an object is good for a single Build.
class PlanBuilder {
  public:
    PlanBuilder(const Plan& plan, const Plan* above) : p_(plan), above_(above) {}

    void Build(std::vector<SceneSection>& out) {
        // Rooms register their points here, before doors, windows and stairs do, so a name clash
        // is reported at the opening or the stairs and not at the room. Emit has to come last, as
        // it writes what the others gathered.
        Floors();
        Walls();
        Openings();
        Ceilings();
        Slopes();
        Emit(out);
    }

  private:
    [[noreturn]] void FailCell(int r, int c, const std::string& message) const {
        const char symbol = p_.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        throw SceneDataError(p_.file + ":" + std::to_string(p_.rowLines[static_cast<std::size_t>(r)]) +
                             ": plan '" + p_.path + "': row " + std::to_string(r + 1) + ", column " +
                             std::to_string(c + 1) + " ('" + std::string(1, symbol) + "'): " + message);
    }

    bool InsideAt(int r, int c) const { return Inside(p_.At(r, c).kind); }
    // False beyond the grid, so that callers may ask about a neighbour without checking the edge.
    bool ColumnLine(int c) const {
        return c >= 0 && c < p_.columnCount && p_.columnLine[static_cast<std::size_t>(c)];
    }
    bool RowLine(int r) const { return r >= 0 && r < p_.rowCount && p_.rowLine[static_cast<std::size_t>(r)]; }

    // Null for a cell that has no room, and also for a floor or ramp whose room has no line of its
    // own in the plan; callers then go on to the plan's preset. The name of a door or of stairs is
    // not a room, hence the test of the kind.
    const Room* RoomOf(int r, int c) const {
        const Cell& cell = p_.At(r, c);
        if (cell.name.empty() || !(cell.kind == Kind::Floor || cell.kind == Kind::Ramp)) return nullptr;
        auto it = p_.rooms.find(cell.name);
        return it == p_.rooms.end() ? nullptr : &it->second;
    }

    // The end of each search for a preset: an empty one here means that nobody gave it, which is
    // an error at the cell. The position must lie in the grid.
    std::string Need(const std::string& preset, int r, int c, const char* what) const {
        if (preset.empty())
            FailCell(r, c,
                     std::string("no ") + what + " preset (say " + what + "= on the cell or its room, or " +
                         what + " = ... on the plan)");
        return preset;
    }

    // The floor (or ceiling) preset of a cell: its own, its room's, that of the first room beside a wall
    // standing in the cell, or the plan's.
    std::string SurfacePreset(int r, int c, bool floor, bool ownFirst) const {
        // With ownFirst false the cell's own preset is passed over. Floors and Ceilings ask this
        // way for the slab behind a raised or lowered block, since the cell's own preset belongs
        // to the block.
        const Cell& cell = p_.At(r, c);
        const std::string& own = floor ? cell.floor : cell.ceiling;
        if (ownFirst && !own.empty()) return own;
        if (const Room* room = RoomOf(r, c)) {
            const std::string& ofRoom = floor ? room->floor : room->ceiling;
            if (!ofRoom.empty()) return ofRoom;
        }
        if (Walled(cell.kind)) {
            // Tries east, west, south and north in that order. The neighbour is a floor or ramp
            // and so not walled, which means the call goes only one level deep.
            for (auto [dr, dc] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}}) {
                const Cell& n = p_.At(r + dr, c + dc);
                if (n.kind == Kind::Floor || n.kind == Kind::Ramp)
                    return SurfacePreset(r + dr, c + dc, floor, true);
            }
        }
        return Need(floor ? p_.floorPreset : p_.ceilingPreset, r, c, floor ? "floor" : "ceiling");
    }
    std::string FloorPreset(int r, int c) const { return SurfacePreset(r, c, true, true); }
    std::string RoomFloorPreset(int r, int c) const { return SurfacePreset(r, c, true, false); }
    std::string CeilingPreset(int r, int c) const { return SurfacePreset(r, c, false, true); }
    std::string RoomCeilingPreset(int r, int c) const { return SurfacePreset(r, c, false, false); }
    // Row by row, the same numbering that Merge uses for its keys; the two must stay alike.
    std::size_t Index(int r, int c) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(p_.columnCount) +
               static_cast<std::size_t>(c);
    }
    // The wall preset on the side of a wall that faces the cell (r, c).
    std::string WallPresetFacing(int r, int c, int wr, int wc) const {
        // The wall cell's own preset wins, then that of the room it faces, then the plan's. The
        // faced cell may lie beyond the grid and then has no room; a missing preset is therefore
        // reported at the wall cell, which is in the grid.
        const Cell& wallCell = p_.At(wr, wc);
        if (!wallCell.wall.empty()) return wallCell.wall;
        if (const Room* room = RoomOf(r, c); room && !room->wall.empty()) return room->wall;
        return Need(p_.wallPreset, wr, wc, "wall");
    }

    double Thickness(const Cell& cell) const { return cell.thickness > 0 ? cell.thickness : p_.wall; }

    // Lays a wall box whose span across runs from `a0` to `a1` (x when `alongZ`, else z). Between two
    // rooms of different wall presets it is split down the middle, each half facing its own room.
    void AddWall(bool alongZ, double a0, double a1, double b0, double b1, double y0, double y1, int wr,
                 int wc, std::pair<int, int> low, std::pair<int, int> high) {
        // Callers may pass pieces without any extent, such as the side of a door that fills its
        // whole run or the wall above a window that reaches the ceiling. They are dropped here.
        if (y1 - y0 < kSame || a1 - a0 < kSame || b1 - b0 < kSame) return;
        const bool lowInside = InsideAt(low.first, low.second),
                   highInside = InsideAt(high.first, high.second);
        std::string lowPreset = WallPresetFacing(low.first, low.second, wr, wc);
        std::string highPreset = WallPresetFacing(high.first, high.second, wr, wc);
        // A side with no room takes the preset of the other side, so an outer wall is one box and
        // not two. With no room on either side both end up with the high side's preset.
        if (!lowInside) lowPreset = highPreset;
        if (!highInside) highPreset = lowPreset;
        // Turns across and along into x and z: for a wall running north-south the span across is
        // x, otherwise it is z.
        auto box = [&](double s0, double s1, const std::string& preset) {
            if (alongZ)
                walls_.push_back({s0, s1, y0, y1, b0, b1, preset});
            else
                walls_.push_back({b0, b1, y0, y1, s0, s1, preset});
        };
        if (lowPreset == highPreset) {
            box(a0, a1, lowPreset);
        } else {
            // A wall from 3.9 to 4.1 becomes 3.9 to 4 for the west or south room and 4 to 4.1 for
            // the east or north one.
            const double mid = (a0 + a1) / 2;
            box(a0, mid, lowPreset);
            box(mid, a1, highPreset);
        }
    }

    // Where the wall of the structural cell (r, c) stands across: for the column line the x span, for
    // the row line the z span. Crossings take the placement of the line's neighbouring segment.
    std::pair<double, double> ColumnSpan(int r, int c, double t) const {
        // Where two wall lines cross, the row holds no rooms that could tell which side is inside,
        // so the wall cell directly north or south is asked instead, north first. The corner then
        // lines up with the wall it continues. If neither is a wall, the crossing is centred on
        // the line.
        int rr = r;
        if (RowLine(r)) {
            rr = -1;
            for (int d : {-1, 1})
                if (!RowLine(r + d) && Walled(p_.At(r + d, c).kind)) {
                    rr = r + d;
                    break;
                }
            if (rr < 0) return {p_.X0(c) - t / 2, p_.X0(c) + t / 2};
        }
        return Across(p_.X0(c), InsideAt(rr, c - 1), InsideAt(rr, c + 1), t);
    }
    std::pair<double, double> RowSpan(int r, int c, double t) const {
        // The same as ColumnSpan turned by a quarter: at a crossing the segment to the west is
        // tried before the one to the east.
        int cc = c;
        if (ColumnLine(c)) {
            cc = -1;
            for (int d : {-1, 1})
                if (!ColumnLine(c + d) && Walled(p_.At(r, c + d).kind)) {
                    cc = c + d;
                    break;
                }
            if (cc < 0) return {p_.Z0(r) - t / 2, p_.Z0(r) + t / 2};
        }
        // South of a row is the row below it.
        return Across(p_.Z0(r), InsideAt(r + 1, cc), InsideAt(r - 1, cc), t);
    }

    // Handles plain wall cells only; the wall around doors and windows comes from Opening. A cell
    // falls into one of four cases: crossing of two lines, on a column line, on a row line, or
    // standing within its own cell.
    void Walls() {
        const double h = p_.height;
        for (int r = 0; r < p_.rowCount; ++r) {
            for (int c = 0; c < p_.columnCount; ++c) {
                const Cell& cell = p_.At(r, c);
                if (cell.kind != Kind::Wall) continue;
                const double t = Thickness(cell);
                const bool colLine = ColumnLine(c), rowLine = RowLine(r);
                if (colLine && rowLine) {
                    // Fills the corner that the segments leave open, as those end at the cell
                    // borders. For a room to the north-east of a crossing at 0, 0 and walls of
                    // 0.2, this box covers -0.2 to 0 both ways. No room touches the crossing
                    // directly, so its preset is the cell's own or the plan's.
                    const auto [x0, x1] = ColumnSpan(r, c, t);
                    const auto [z0, z1] = RowSpan(r, c, t);
                    AddWall(true, x0, x1, z0, z1, 0, h, r, c, {r, c - 1}, {r, c + 1});
                } else if (colLine) {
                    const auto [x0, x1] = ColumnSpan(r, c, t);
                    AddWall(true, x0, x1, p_.Z0(r), p_.Z1(r), 0, h, r, c, {r, c - 1}, {r, c + 1});
                } else if (rowLine) {
                    const auto [z0, z1] = RowSpan(r, c, t);
                    AddWall(false, z0, z1, p_.X0(c), p_.X1(c), 0, h, r, c, {r + 1, c}, {r - 1, c});
                } else {
                    // In the middle of its cell, with an arm to each wall around it.
                    const double cx = p_.CX(c), cz = p_.CZ(r);
                    const bool east = Walled(p_.At(r, c + 1).kind), west = Walled(p_.At(r, c - 1).kind);
                    const bool north = Walled(p_.At(r - 1, c).kind), south = Walled(p_.At(r + 1, c).kind);
                    // An arm reaches the cell's border only where a wall adjoins; elsewhere it
                    // ends half a thickness from the centre. In a cell of 1 metre with walls of
                    // 0.2 and a neighbour only to the east, the box runs from 0.4 to 1.
                    const double x0 = west ? p_.X0(c) : cx - t / 2, x1 = east ? p_.X1(c) : cx + t / 2;
                    const double z0 = south ? p_.Z0(r) : cz - t / 2, z1 = north ? p_.Z1(r) : cz + t / 2;
                    // A wall cell with no walls around it satisfies the last part and becomes a
                    // single square pillar. One with neighbours in both directions gets two boxes
                    // that overlap in the middle.
                    if (east || west || !(north || south))
                        AddWall(false, cz - t / 2, cz + t / 2, x0, x1, 0, h, r, c, {r + 1, c}, {r - 1, c});
                    if (north || south)
                        AddWall(true, cx - t / 2, cx + t / 2, z0, z1, 0, h, r, c, {r, c - 1}, {r, c + 1});
                }
            }
        }
    }

    // Doors and windows: each run of one character along its wall is one opening.
    void Openings() {
        // Cells already belonging to an opening. The scan goes south and east, so the first cell
        // met is the north-west end of its run and the rest must be skipped later.
        std::set<std::pair<int, int>> done;
        for (int r = 0; r < p_.rowCount; ++r) {
            for (int c = 0; c < p_.columnCount; ++c) {
                const Cell& cell = p_.At(r, c);
                if ((cell.kind != Kind::Door && cell.kind != Kind::Window) || done.count({r, c})) continue;
                const bool colLine = ColumnLine(c), rowLine = RowLine(r);
                if (colLine && rowLine) FailCell(r, c, "an opening cannot stand where two walls cross");
                bool alongZ;  // the wall it opens runs north-south
                if (colLine) {
                    alongZ = true;
                } else if (rowLine) {
                    alongZ = false;
                } else {
                    // Off the wall lines the direction comes from the surroundings: the run is
                    // followed both ways, and the ends must meet walls on both sides, as in #DD#.
                    // If both directions qualify, east-west is taken.
                    int c0 = c, c1 = c;
                    while (p_.At(r, c1 + 1).symbol == cell.symbol)
                        ++c1;
                    int r0 = r, r1 = r;
                    while (p_.At(r1 + 1, c).symbol == cell.symbol)
                        ++r1;
                    const bool eastWest = Walled(p_.At(r, c0 - 1).kind) && Walled(p_.At(r, c1 + 1).kind);
                    const bool northSouth = Walled(p_.At(r0 - 1, c).kind) && Walled(p_.At(r1 + 1, c).kind);
                    if (!eastWest && !northSouth)
                        FailCell(r, c,
                                 std::string(cell.kind == Kind::Door ? "a door" : "a window") +
                                     " stands on no wall (it needs a wall on both sides, in a line)");
                    alongZ = !eastWest;
                }
                // The run of the same character along the wall.
                int r1 = r, c1 = c;
                // Runs are compared by character, not by kind: two doors side by side need two
                // characters, otherwise they are one wide door.
                if (alongZ)
                    while (p_.At(r1 + 1, c).symbol == cell.symbol)
                        ++r1;
                else
                    while (p_.At(r, c1 + 1).symbol == cell.symbol)
                        ++c1;
                for (int rr = r; rr <= r1; ++rr)
                    for (int cc = c; cc <= c1; ++cc)
                        done.insert({rr, cc});
                Opening(cell, r, c, r1, c1, alongZ);
            }
        }
    }

    // Fills the wall cells of one run, from r0, c0 in the north-west to r1, c1, with wall around a
    // hole. The position along the wall and the one across it are kept apart, so the same steps
    // serve both directions.
    void Opening(const Cell& cell, int r0, int c0, int r1, int c1, bool alongZ) {
        const double t = Thickness(cell);
        const double h = p_.height;
        // Along the wall: a0..a1; across: s0..s1.
        double a0, a1, s0, s1;
        std::pair<int, int> low, high;
        if (alongZ) {
            // The row with the higher index lies further south, so r1 gives the low end.
            a0 = p_.Z0(r1);
            a1 = p_.Z1(r0);
            if (ColumnLine(c0)) {
                // Any cell of the run with a room beside it settles that side, so an opening that
                // lies only partly along a room is still placed like that room's wall.
                bool west = false, east = false;
                for (int r = r0; r <= r1; ++r) {
                    west = west || InsideAt(r, c0 - 1);
                    east = east || InsideAt(r, c0 + 1);
                }
                std::tie(s0, s1) = Across(p_.X0(c0), west, east, t);
            } else {
                s0 = p_.CX(c0) - t / 2;
                s1 = p_.CX(c0) + t / 2;
            }
            // The cells beside the first cell of the run decide the wall presets of all pieces.
            low = {r0, c0 - 1};
            high = {r0, c0 + 1};
        } else {
            a0 = p_.X0(c0);
            a1 = p_.X1(c1);
            if (RowLine(r0)) {
                bool south = false, north = false;
                for (int c = c0; c <= c1; ++c) {
                    south = south || InsideAt(r0 + 1, c);
                    north = north || InsideAt(r0 - 1, c);
                }
                std::tie(s0, s1) = Across(p_.Z0(r0), south, north, t);
            } else {
                s0 = p_.CZ(r0) - t / 2;
                s1 = p_.CZ(r0) + t / 2;
            }
            low = {r0 + 1, c0};
            high = {r0 - 1, c0};
        }
        const double length = a1 - a0;
        const double width = cell.width > 0 ? cell.width : length;
        // The tolerance lets a width equal to the run pass despite rounding in the sums of cell
        // sizes.
        if (width > length + kSame)
            FailCell(
                r0, c0,
                "the opening is " + Number(width) + " m wide but its cells give " + Number(length) + " m");
        // The opening sits in the middle of its run: 0.9 in a run of 2 metres leaves 0.55 of wall
        // on each side, with the hole from 0.55 to 1.45.
        const double mid = (a0 + a1) / 2, w0 = mid - width / 2, w1 = mid + width / 2;
        auto piece = [&](double b0, double b1, double y0, double y1) {
            AddWall(alongZ, s0, s1, b0, b1, y0, y1, r0, c0, low, high);
        };
        piece(a0, w0, 0, h);  // beside the opening
        piece(w1, a1, 0, h);
        if (cell.kind == Kind::Door) {
            // In a storey of 3 metres a door without a height gets a lintel from 2.1 to 3. In one
            // lower than 2.1 the door takes the full height and no lintel is left.
            piece(w0, w1, cell.height > 0 ? cell.height : std::min(kDefaultDoor, h), h);  // the lintel
        } else {
            piece(w0, w1, 0, cell.sill);
            piece(w0, w1, cell.top, h);
            // Without a pane preset the window stays an open hole.
            if (!cell.pane.empty()) {
                // pt is half of the glass thickness, so the pane is centred in the wall: 0.02 to
                // each side for a wall of 4 centimetres or more.
                const double sm = (s0 + s1) / 2, pt = std::min(kPaneThickness, t) / 2;
                if (alongZ)
                    panes_.push_back({sm - pt, sm + pt, cell.sill, cell.top, w0, w1, cell.pane});
                else
                    panes_.push_back({w0, w1, cell.sill, cell.top, sm - pt, sm + pt, cell.pane});
            }
        }
        // The point lies at the centre of the opening, with yaw 90 in a wall that runs north-south
        // and 0 in one that runs east-west. Openings without a name get none.
        if (!cell.name.empty()) {
            const double across = (s0 + s1) / 2;
            AddAnchor(cell.name, alongZ ? across : mid, alongZ ? mid : across, alongZ ? 90 : 0, r0, c0);
        }
    }

    // Each name becomes a section path under the plan, where two equal ones would collide, so all
    // kinds of names share one list. The cell is passed only for the message.
    void AddAnchor(const std::string& name, double ax, double az, double yaw, int r, int c) {
        for (const Anchor& a : anchors_)
            if (a.name == name)
                FailCell(r, c,
                         "'" + name +
                             "' names two places of this storey (each door, window, stairs and "
                             "room has a name of its own)");
        anchors_.push_back({name, ax, az, yaw});
    }

    // Cells merged into rectangles of one key, greedily: as wide as they go, then as deep as whole rows
    // of that width allow.
    template <class Key>
    void Merge(const std::vector<std::optional<Key>>& keys,
               const std::function<void(int, int, int, int, const Key&)>& emit) {
        // Keys hold one entry per grid cell, row by row, and an empty one is left out of every
        // rectangle. Since wall lines carry no keys in Floors and Ceilings, a rectangle does not
        // reach across them.
        std::vector<bool> used(keys.size(), false);
        auto at = [&](int r, int c) {
            return static_cast<std::size_t>(r) * static_cast<std::size_t>(p_.columnCount) +
                   static_cast<std::size_t>(c);
        };
        for (int r = 0; r < p_.rowCount; ++r) {
            for (int c = 0; c < p_.columnCount; ++c) {
                const auto& key = keys[at(r, c)];
                if (!key || used[at(r, c)]) continue;
                int c1 = c;
                while (c1 + 1 < p_.columnCount && !used[at(r, c1 + 1)] && keys[at(r, c1 + 1)] == key)
                    ++c1;
                int r1 = r;
                // A row is added only if all its cells across the width are free and have the same
                // key. For AAA above AA. the width is 3, the second row fails at its last cell,
                // and the result is one rectangle of 3 by 1 and one of 2 by 1.
                for (bool whole = true; whole && r1 + 1 < p_.rowCount;) {
                    for (int cc = c; cc <= c1 && whole; ++cc)
                        whole = !used[at(r1 + 1, cc)] && keys[at(r1 + 1, cc)] == key;
                    if (whole) ++r1;
                }
                for (int rr = r; rr <= r1; ++rr)
                    for (int cc = c; cc <= c1; ++cc)
                        used[at(rr, cc)] = true;
                emit(r, c, r1, c1, *key);
            }
        }
    }

    std::size_t Count() const {
        return static_cast<std::size_t>(p_.rowCount) * static_cast<std::size_t>(p_.columnCount);
    }

    // A slab under every room cell and under the walls that stand inside cells (never in a stairwell),
    // and a block on it where the floor is raised.
    void Floors() {
        // One key per cell: equal presets next to each other become one slab, and cells left
        // empty, such as outside and stairwell, get no floor.
        std::vector<std::optional<std::string>> slabs(Count());
        using Raised = std::pair<std::string, double>;  // preset, top
        std::vector<std::optional<Raised>> raised(Count());
        for (int r = 0; r < p_.rowCount; ++r) {
            for (int c = 0; c < p_.columnCount; ++c) {
                const Cell& cell = p_.At(r, c);
                // Walls on a line have no area of their own, so only those within a full cell need
                // floor beneath them.
                const bool structuralInCell = Walled(cell.kind) && !ColumnLine(c) && !RowLine(r);
                if (!(cell.kind == Kind::Floor || cell.kind == Kind::Ramp || cell.kind == Kind::Stairs ||
                      structuralInCell))
                    continue;
                const std::size_t i = Index(r, c);
                const bool isRaised = cell.kind == Kind::Floor && cell.raise > kSame;
                // For raise=0.15 and a slab of 0.2 the slab from -0.2 to 0 uses the room's preset,
                // and the block from 0 to 0.15 uses the cell's own, if it has one.
                slabs[i] = isRaised ? RoomFloorPreset(r, c) : FloorPreset(r, c);
                if (isRaised) raised[i] = Raised{FloorPreset(r, c), cell.raise};
            }
        }
        Merge<std::string>(slabs, [&](int r0, int c0, int r1, int c1, const std::string& preset) {
            floors_.push_back({p_.X0(c0), p_.X1(c1), -p_.slab, 0, p_.Z0(r1), p_.Z1(r0), preset});
        });
        Merge<Raised>(raised, [&](int r0, int c0, int r1, int c1, const Raised& block) {
            floors_.push_back({p_.X0(c0), p_.X1(c1), 0, block.second, p_.Z0(r1), p_.Z1(r0), block.first});
        });
        // Each room's corner: where its cells begin, west and south.
        std::map<std::string, std::pair<double, double>> corners;
        std::map<std::string, std::pair<int, int>> firstCell;
        for (int r = 0; r < p_.rowCount; ++r) {
            for (int c = 0; c < p_.columnCount; ++c) {
                const Cell& cell = p_.At(r, c);
                if (!(cell.kind == Kind::Floor || cell.kind == Kind::Ramp)) continue;
                auto [it, added] = corners.emplace(cell.name, std::pair{p_.X0(c), p_.Z0(r)});
                // Kept only to have a cell to name if the room's name clashes with another.
                if (added) firstCell.emplace(cell.name, std::pair{r, c});
                it->second.first = std::min(it->second.first, p_.X0(c));
                it->second.second = std::min(it->second.second, p_.Z0(r));
            }
        }
        for (const auto& [name, corner] : corners) {
            const auto [r, c] = firstCell.at(name);
            AddAnchor(name, corner.first, corner.second, 0, r, c);
        }
    }

    // A slab over every room cell, and a block hanging from it where the ceiling is lowered.
    void Ceilings() {
        // Stairs and stairwells are left out, unlike in Floors, where stairs do get a slab: the
        // way up has to stay open.
        std::vector<std::optional<std::string>> slabs(Count());
        using Low = std::pair<std::string, double>;  // preset, headroom
        std::vector<std::optional<Low>> lowered(Count());
        for (int r = 0; r < p_.rowCount; ++r) {
            for (int c = 0; c < p_.columnCount; ++c) {
                const Cell& cell = p_.At(r, c);
                const bool structuralInCell = Walled(cell.kind) && !ColumnLine(c) && !RowLine(r);
                if (!(cell.kind == Kind::Floor || cell.kind == Kind::Ramp || structuralInCell)) continue;
                const std::size_t i = Index(r, c);
                // A headroom that matches the storey's height gives no block, as its thickness
                // would be practically nothing.
                const bool isLowered =
                    cell.kind == Kind::Floor && cell.headroom > 0 && cell.headroom < p_.height - kSame;
                slabs[i] = isLowered ? RoomCeilingPreset(r, c) : CeilingPreset(r, c);
                if (isLowered) lowered[i] = Low{CeilingPreset(r, c), cell.headroom};
            }
        }
        Merge<std::string>(slabs, [&](int r0, int c0, int r1, int c1, const std::string& preset) {
            ceilings_.push_back(
                {p_.X0(c0), p_.X1(c1), p_.height, p_.height + p_.slab, p_.Z0(r1), p_.Z1(r0), preset});
        });
        // With a height of 3 and headroom=2.4 the block fills 2.4 to 3, just under the slab.
        Merge<Low>(lowered, [&](int r0, int c0, int r1, int c1, const Low& low) {
            ceilings_.push_back(
                {p_.X0(c0), p_.X1(c1), low.second, p_.height, p_.Z0(r1), p_.Z1(r0), low.first});
        });
    }

    // Ramps and stairs: one sloped slab over the rectangle of their cells.
    void Slopes() {
        // A character stands for one ramp or one flight of stairs in the whole plan; a second one
        // needs a character of its own, or the rectangle check fails.
        std::set<char> seen;
        for (int r = 0; r < p_.rowCount; ++r) {
            for (int c = 0; c < p_.columnCount; ++c) {
                const Cell& cell = p_.At(r, c);
                if ((cell.kind != Kind::Ramp && cell.kind != Kind::Stairs) || seen.count(cell.symbol))
                    continue;
                seen.insert(cell.symbol);
                int r1 = r, c1 = c;
                while (p_.At(r, c1 + 1).symbol == cell.symbol)
                    ++c1;
                while (p_.At(r1 + 1, c).symbol == cell.symbol)
                    ++r1;
                // The extent is measured only along the first row and first column, so the whole
                // grid is compared with it: each cell inside must have the character, and none
                // outside may.
                for (int rr = 0; rr < p_.rowCount; ++rr)
                    for (int cc = 0; cc < p_.columnCount; ++cc)
                        if ((p_.At(rr, cc).symbol == cell.symbol) !=
                            (rr >= r && rr <= r1 && cc >= c && cc <= c1))
                            FailCell(rr, cc, "the cells of a ramp or stairs make one rectangle");
                // rise is an end height, so both values count from the storey's floor. If it is
                // lower than from, the difference is negative and the ramp goes down in the
                // direction of up.
                double from = cell.from, to = cell.rise;
                if (cell.kind == Kind::Stairs) {
                    if (!above_)
                        FailCell(r, c,
                                 "stairs up, but there is no storey above (a plan of storey " +
                                     std::to_string(p_.storey + 1) + " beside this one)");
                    from = 0;
                    // The climb is the difference between the two plans' positions, not this
                    // plan's height setting, so the stairs end on the upper floor even when slabs
                    // lie between.
                    to = above_->position.y - p_.position.y;
                    if (to <= kSame) FailCell(r, c, "the storey above is not higher than this one");
                    CheckStairwell(r, c, r1, c1);
                }
                const double x0 = p_.X0(c), x1 = p_.X1(c1), z0 = p_.Z0(r1), z1 = p_.Z1(r);
                const bool alongZ = cell.up == Dir::North || cell.up == Dir::South;
                // The length always follows the climb, so a rectangle wider than it is long is a
                // valid, broad ramp.
                const double length = alongZ ? z1 - z0 : x1 - x0, across = alongZ ? x1 - x0 : z1 - z0;
                const double rise = to - from;
                const double slope = std::atan2(rise, length);
                const double yaw = cell.up == Dir::North   ? 0
                                   : cell.up == Dir::South ? 180
                                   : cell.up == Dir::East  ? 90
                                                           : -90;
                // The slab is modelled with its length along z: yaw turns it towards the climb,
                // north being 0, and the pitch is the slope in degrees, negated so that the far
                // end goes up.
                const Vec3 rotation{static_cast<float>(-slope * 180 / kPi), static_cast<float>(yaw), 0};
                const Vec3 up = Quat::Euler(rotation) * Vec3{0, 1, 0};
                // The middle of the walking surface. The slab's centre lies half a thickness below
                // it along the tilted normal, not straight down; otherwise the surface would miss
                // the heights at both ends.
                const Vec3 top{static_cast<float>((x0 + x1) / 2), static_cast<float>(from + rise / 2),
                               static_cast<float>((z0 + z1) / 2)};
                const Vec3 centre = top - up * static_cast<float>(p_.slab / 2);
                // The sloping length is the hypotenuse: 4 metres of floor and a rise of 3 give a
                // slab 5 long.
                const Vec3 scale{static_cast<float>(across), static_cast<float>(p_.slab),
                                 static_cast<float>(std::sqrt(length * length + rise * rise))};
                slopes_.push_back({FloorPreset(r, c), centre, scale, rotation});
                // A ramp's name is that of its room, which already has its point from Floors;
                // adding it again would be reported as a duplicate.
                if (cell.kind == Kind::Stairs && !cell.name.empty())
                    AddAnchor(cell.name, (x0 + x1) / 2, (z0 + z1) / 2, yaw, r, c);
            }
        }
    }

    // Every cell of the stairs rises into a stairwell of the storey above.
    void CheckStairwell(int r0, int c0, int r1, int c1) const {
        // Needs a storey above, which Slopes has tested. Both positions are relative to the same
        // parent, so the difference between them carries a cell centre from one plan to the other:
        // centre 1.5 in a plan at x 2 is 0.5 in a plan at x 3.
        const Plan& a = *above_;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const double wx = p_.position.x + p_.CX(c) - a.position.x;
                const double wz = p_.position.z + p_.CZ(r) - a.position.z;
                int ac = -1, ar = -1;
                // The comparisons are strict, so wall lines, having no width, can never match. A
                // centre exactly on a border finds no cell either and is refused.
                for (int cc = 0; cc < a.columnCount; ++cc)
                    if (wx > a.X0(cc) && wx < a.X1(cc)) ac = cc;
                for (int rr = 0; rr < a.rowCount; ++rr)
                    if (wz > a.Z0(rr) && wz < a.Z1(rr)) ar = rr;
                if (ac < 0 || ar < 0 || a.At(ar, ac).kind != Kind::Stairwell)
                    FailCell(r, c,
                             "the stairs rise into no stairwell of the storey above ('" + a.path + "')");
            }
        }
    }

    // Boxes of one preset that share a face merge, so a wall of many cells is one box.
    static void MergeBoxes(std::vector<Box>& boxes) {
        // Joining along one axis can make boxes match along another, so passes over the three axes
        // repeat until one changes nothing. Each merge removes a box, so this ends.
        for (bool merged = true; merged;) {
            merged = false;
            for (int axis = 0; axis < 3; ++axis) {
                auto low = [axis](const Box& b) { return axis == 0 ? b.x0 : axis == 1 ? b.y0 : b.z0; };
                auto high = [axis](const Box& b) { return axis == 0 ? b.x1 : axis == 1 ? b.y1 : b.z1; };
                // Boxes equal in the other two axes, sorted along this one.
                auto others = [axis](const Box& b) {
                    return axis == 0   ? std::tuple{b.y0, b.y1, b.z0, b.z1}
                           : axis == 1 ? std::tuple{b.x0, b.x1, b.z0, b.z1}
                                       : std::tuple{b.x0, b.x1, b.y0, b.y1};
                };
                // Sorting puts all candidates for a merge next to each other in rising order,
                // which is why comparing with the last box kept is enough.
                std::sort(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) {
                    if (a.preset != b.preset) return a.preset < b.preset;
                    if (others(a) != others(b)) return others(a) < others(b);
                    return low(a) < low(b);
                });
                std::vector<Box> out;
                for (const Box& b : boxes) {
                    if (!out.empty()) {
                        Box& last = out.back();
                        // The other two axes must agree exactly, whereas along this one a gap up
                        // to the tolerance still counts as touching. Two walls of 1 metre from 0
                        // to 1 and 1 to 2 become one from 0 to 2.
                        if (last.preset == b.preset && others(last) == others(b) &&
                            low(b) <= high(last) + kSame) {
                            // A box that lies within the previous one must not shorten it.
                            if (high(b) > high(last)) {
                                (axis == 0 ? last.x1 : axis == 1 ? last.y1 : last.z1) = high(b);
                            }
                            merged = true;
                            continue;
                        }
                    }
                    out.push_back(b);
                }
                boxes = std::move(out);
            }
        }
    }

    // Writes the plan's own section first, then the named points, then a group for each sort of
    // part, so a parent always comes before its children.
    void Emit(std::vector<SceneSection>& out) {
        // All written sections and entries carry the plan's line and file, so later errors about
        // them lead back to the plan.
        const int line = p_.section->line;
        auto section = [&](const std::string& path) {
            SceneSection s;
            s.path = path;
            s.line = line;
            s.file = p_.file;
            return s;
        };
        auto entry = [&](SceneSection& s, std::string key, std::string value) {
            SceneEntry e;
            e.key = std::move(key);
            e.value = std::move(value);
            e.line = line;
            e.file = p_.file;
            s.entries.push_back(std::move(e));
        };
        SceneSection root = section(p_.path);
        entry(root, "position", Vector(p_.position.x, p_.position.y, p_.position.z));
        out.push_back(std::move(root));
        for (const Anchor& a : anchors_) {
            SceneSection s = section(p_.path + "/" + a.name);
            entry(s, "position", Vector(a.x, 0, a.z));
            // No rotation entry is written for a yaw of 0, as for rooms and for openings in
            // east-west walls.
            if (a.yaw != 0) entry(s, "rotation", Vector(0, a.yaw, 0));
            out.push_back(std::move(s));
        }
        // Merges the list in place and writes nothing at all for an empty one, so a plan without
        // panes has no Windows section.
        auto group = [&](const char* name, const char* item, std::vector<Box>& boxes) {
            MergeBoxes(boxes);
            if (boxes.empty()) return;
            // Keep the file's order readable: west to east, south to north, bottom to top.
            std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
                return std::tie(a.y0, a.z0, a.x0, a.preset) < std::tie(b.y0, b.z0, b.x0, b.preset);
            });
            out.push_back(section(p_.path + "/" + name));
            int n = 0;
            for (const Box& b : boxes) {
                // The number follows the sorted order, so the same plan always gives the same
                // paths, but adding a wall may renumber the others. Other scene data should not
                // rely on them.
                SceneSection s = section(p_.path + "/" + name + "/" + item + std::to_string(n++));
                entry(s, "preset", b.preset);
                // Centre and full size, so a box from x 3.9 to 4.1 is written as position 4 and
                // scale 0.2.
                entry(s, "position", Vector((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, (b.z0 + b.z1) / 2));
                entry(s, "scale", Vector(b.x1 - b.x0, b.y1 - b.y0, b.z1 - b.z0));
                out.push_back(std::move(s));
            }
        };
        group("Floors", "Floor", floors_);
        group("Walls", "Wall", walls_);
        group("Windows", "Pane", panes_);
        group("Ceilings", "Ceiling", ceilings_);
        if (!slopes_.empty()) {
            out.push_back(section(p_.path + "/Slopes"));
            int n = 0;
            // Slopes are not merged or sorted; they keep the order in which the scan of the grid
            // met them.
            for (const Sloped& s : slopes_) {
                SceneSection o = section(p_.path + "/Slopes/Slope" + std::to_string(n++));
                entry(o, "preset", s.preset);
                entry(o, "position", Vector(s.position.x, s.position.y, s.position.z));
                entry(o, "rotation", Vector(s.rotation.x, s.rotation.y, s.rotation.z));
                entry(o, "scale", Vector(s.scale.x, s.scale.y, s.scale.z));
                out.push_back(std::move(o));
            }
        }
    }

    // Borrowed, like the storey above, so both plans must outlive the builder.
    const Plan& p_;
    // Null when no plan of the next storey shares this one's parent, which matters only to stairs.
    const Plan* above_;
    std::vector<Box> floors_, walls_, panes_, ceilings_;
    std::vector<Sloped> slopes_;
    std::vector<Anchor> anchors_;
};

}  // namespace

// Replaces each plan section by the sections built from it and leaves all others as they are.
// Everything that can fail on bad data happens before the first section is moved, so after an
// error the document still has its old content.
void ExpandStoreyPlans(SceneDocument& document) {
    std::vector<Plan> plans;
    for (const SceneSection& section : document.sections)
        if (section.kind == SceneSectionKind::Plan) {
            plans.push_back(PlanReader(document, section).Read());
            // The layout is made for all plans here, because building one may need the coordinates
            // of the plan above it.
            LayOut(plans.back());
        }
    if (plans.empty()) return;
    // The storeys of one building share its parent.
    std::map<std::pair<std::string, int>, const Plan*> storeys;
    // Pointers to the plans are taken only now, when the vector has stopped growing; taken during
    // the reading they would dangle after a reallocation.
    for (const Plan& p : plans) {
        auto [it, added] = storeys.emplace(std::pair{p.parent, p.storey}, &p);
        if (!added)
            throw SceneDataError(p.file + ":" + std::to_string(p.section->line) + ": plan '" + p.path +
                                 "': storey " + std::to_string(p.storey) + " of '" + p.parent +
                                 "' is also plan '" + it->second->path + "'");
    }
    // Keyed by the address of the plan's section, which holds because the document's list is not
    // touched until the very end.
    std::map<const SceneSection*, std::vector<SceneSection>> expanded;
    for (const Plan& p : plans) {
        // Only the number directly above counts: with storeys 0 and 2 alone, storey 0 has none
        // above it and stairs in it fail.
        auto above = storeys.find({p.parent, p.storey + 1});
        PlanBuilder(p, above == storeys.end() ? nullptr : above->second).Build(expanded[p.section]);
    }
    std::vector<SceneSection> sections;
    // The new sections take the place of their plan, so the order of the rest of the document is
    // kept. Moving a section out empties it but does not change its address, so the lookup still
    // works.
    for (SceneSection& section : document.sections) {
        auto it = expanded.find(&section);
        if (it == expanded.end()) {
            sections.push_back(std::move(section));
            continue;
        }
        for (SceneSection& s : it->second)
            sections.push_back(std::move(s));
    }
    document.sections = std::move(sections);
}

}  // namespace platform
