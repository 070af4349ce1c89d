/*
 * Reads a script of timed actions and plays them into a running world. Parsing checks each line by
 * itself, stores it with its kind, frame and line number, and sorts the list by frame so that
 * playing can find a frame by binary search. Whether a component, operation or field exists, and
 * which argument it takes, is settled only when the action's frame comes, since the world may have
 * changed by then. A bad line found in either stage is thrown as an InputScriptError with its line
 * number.
 */
#include "InputScript.h"

#include <algorithm>
#include <sstream>

#include "platform/core/Files.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldJson.h"
#include "platform/scene/World.h"

namespace desvelo::app {

using nlohmann::json;
using namespace platform;

namespace {

// "Casa/Cocina:Puerta.Interactuar", "Monstruo:AudioSource voz.Play" -> path, component, member.
bool SplitTarget(const std::string& text, std::string& path, std::string& component, std::string& member) {
    // The first ':' ends the path and the first '.' after it ends the component. A path may
    // therefore hold dots and a member may too: "A.b:C.d.e" gives "A.b", "C" and "d.e".
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::size_t dot = text.find('.', colon);
    if (dot == std::string::npos || dot == colon + 1 || dot + 1 >= text.size()) return false;
    path = text.substr(0, colon);
    component = text.substr(colon + 1, dot - colon - 1);
    member = text.substr(dot + 1);
    // Parsed only to learn whether the selector is well formed; the component stays text until the
    // action plays. The three outputs are already written here, so they mean nothing after a
    // false.
    ComponentSelector selector;
    std::string error;
    return ParseComponentSelector(component, selector, error);
}

// ParsePhase compares against these names, so they are spelled once. A new phase needs a case here
// and an entry in that loop.
const char* PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Canceled:
            return "canceled";
    }
    return "";
}

const char* const kFloatRange = "finite and within float range (about 3.4e38 either way)";

// `out` is touched only on a match, so a caller's default survives an unknown name.
bool ParsePhase(const std::string& name, TouchPhase& out) {
    for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                         TouchPhase::Canceled})
        if (name == PhaseName(p)) {
            out = p;
            return true;
        }
    return false;
}

}  // namespace

InputScript InputScript::Load(const std::string& file) {
    std::string text, problem;
    if (!platform::ReadWholeFile(file, text, &problem))
        throw InputScriptError("input " + file + ": cannot be read (" + problem + ")");
    return Parse(text, file);
}

// The first bad line throws, so a caller gets the whole script or none of it. Empty text gives a
// script without actions, which is what a run without an input file plays.
InputScript InputScript::Parse(const std::string& text, const std::string& fileName) {
    InputScript script;
    script.file_ = fileName;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines are skipped, so the number in a message is the line's place
        // in the file.
        ++lineNo;
        auto fail = [&](const std::string& message) {
            throw InputScriptError("input " + fileName + ":" + std::to_string(lineNo) + ": " + message);
        };
        // '\r' is in the set because getline leaves it on the lines of a file with CRLF endings.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json j;
        std::string error;
        if (!ParseJsonText(line, j, error)) fail("not JSON (" + error + ")");
        if (!j.is_object()) fail("not a JSON object");
        // A number written as 5.0 is a float to the JSON library and is refused, even though it is
        // whole.
        if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<std::int64_t>() < 0)
            fail("\"frame\" must be a whole number from 0");
        Action a;
        a.line = lineNo;
        a.frame = j["frame"].get<std::int64_t>();
        int kinds = 0;
        // Counting catches a line with no action as well as one with two, such as "key" beside
        // "quit", where the chain below would take the first it tests and drop the other.
        for (const char* key : {"call", "set", "axes", "key", "touch", "timescale", "quit", "app"})
            kinds += j.contains(key) ? 1 : 0;
        if (kinds != 1)
            fail("each line holds exactly one of call, set, axes, key, touch, timescale, quit, app");
        // A misspelt member stops the script here and is not silently ignored. A new kind of
        // action must be added to this list as well as to the count above.
        for (const auto& [key, v] : j.items())
            if (key != "frame" && key != "call" && key != "arg" && key != "set" && key != "value" &&
                key != "axes" && key != "key" && key != "touch" && key != "timescale" && key != "quit" &&
                key != "app")
                fail("unknown member \"" + key + "\"");
        if (j.contains("call")) {
            a.kind = Kind::Call;
            if (!j["call"].is_string() ||
                !SplitTarget(j["call"].get<std::string>(), a.path, a.component, a.member))
                fail(
                    "\"call\" takes \"Path:Component.Operation\" (\"Path:Component name.Operation\" for a "
                    "named one)");
            // Without "arg" the value stays null, and Apply takes null to mean that no argument
            // was given.
            if (j.contains("arg")) a.value = j["arg"];
        } else if (j.contains("set")) {
            a.kind = Kind::Set;
            if (!j["set"].is_string() ||
                !SplitTarget(j["set"].get<std::string>(), a.path, a.component, a.member))
                fail(
                    "\"set\" takes \"Path:Component.field\" (\"Path:Component name.field\" for a named one)");
            // Only a missing member is refused: an explicit null is a value, and whether the field
            // accepts it is found out when the action plays.
            if (!j.contains("value")) fail("\"set\" needs a \"value\"");
            a.value = j["value"];
        } else if (j.contains("axes")) {
            a.kind = Kind::Axes;
            if (!j["axes"].is_object() || j["axes"].empty())
                fail("\"axes\" takes {\"Horizontal\": h, \"Vertical\": v}");
            a.value = j["axes"];
            // `v` refers into the stored copy, so each checked number is written back as a float
            // and Apply can read it without testing the range again.
            for (auto& [axis, v] : a.value.items()) {
                float f = 0;
                if (!FloatFromJson(v, f))
                    fail("axis \"" + axis + "\" needs a number, " + kFloatRange + ", got " + v.dump());
                v = f;
            }
        } else if (j.contains("key")) {
            a.kind = Kind::Key;
            if (!j["key"].is_string() || j["key"].get<std::string>().empty())
                fail("\"key\" takes a key name");
            a.value = j["key"];
        } else if (j.contains("touch")) {
            a.kind = Kind::Touch;
            const json& t = j["touch"];
            // Filled only to check the name; the action keeps the text, and Apply translates it
            // again.
            TouchPhase phase;
            if (!t.is_object() || !t.contains("x") || !t.contains("y") || !t["x"].is_number() ||
                !t["y"].is_number())
                fail("\"touch\" needs numbers x and y");
            if (t.contains("phase") &&
                (!t["phase"].is_string() || !ParsePhase(t["phase"].get<std::string>(), phase)))
                fail("a touch phase is one of began, moved, stationary, ended, canceled");
            a.value = t;
            // `t` is the line as read and `a.value` the copy being narrowed to floats. Absent
            // members stay absent, so Apply can supply 0 for dx and dy.
            for (const char* k : {"x", "y", "dx", "dy"}) {
                float f = 0;
                if (t.contains(k) && !FloatFromJson(t[k], f))
                    fail(std::string("touch \"") + k + "\" needs a number, " + kFloatRange + ", got " +
                         t[k].dump());
                if (t.contains(k)) a.value[k] = f;
            }
            int finger = 0;
            if (t.contains("finger") && !IntFromJson(t["finger"], finger))
                fail("touch \"finger\" needs a whole number, got " + t["finger"].dump());
        } else if (j.contains("app")) {
            a.kind = Kind::App;
            // A value of another type compares unequal to both texts, so it needs no check of its
            // own.
            if (j["app"] != "background" && j["app"] != "foreground")
                fail("\"app\" takes \"background\" or \"foreground\", got " + j["app"].dump());
            a.value = j["app"] == "background";
        } else if (j.contains("quit")) {
            a.kind = Kind::Quit;
            if (j["quit"] != true) fail("\"quit\" takes true");
        } else {
            // The count above leaves "timescale" as the only key that can reach this branch. The
            // message spells out the upper limit, so it has to be changed together with
            // kMaxTimeScale.
            a.kind = Kind::TimeScale;
            float scale = 0;
            if (!FloatFromJson(j["timescale"], scale) || scale < 0 || scale > World::kMaxTimeScale)
                fail("\"timescale\" takes a number from 0 to 100, got " + j["timescale"].dump());
            a.value = scale;
        }
        script.actions_.push_back(std::move(a));
    }
    std::stable_sort(script.actions_.begin(), script.actions_.end(),
                     [](const Action& x, const Action& y) { return x.frame < y.frame; });
    return script;
}

void InputScript::Fail(const Action& a, const std::string& message) const {
    throw InputScriptError("input " + file_ + ":" + std::to_string(a.line) + ": " + message);
}

// No position is kept between calls: a frame asked for twice plays twice, and one that is passed
// over is not caught up later. When an action fails, the earlier ones of its frame have already
// taken effect.
void InputScript::Apply(std::int64_t frame, World& world) const {
    // Relies on the order Parse leaves. With actions at frames 0, 2, 2, 5, frame 2 starts at the
    // second and stops at the fourth; frame 3 lands on the 5 and plays nothing.
    auto first = std::lower_bound(actions_.begin(), actions_.end(), frame,
                                  [](const Action& a, std::int64_t f) { return a.frame < f; });
    for (auto it = first; it != actions_.end() && it->frame == frame; ++it) {
        const Action& a = *it;
        switch (a.kind) {
            case Kind::Axes:
                for (const auto& [axis, v] : a.value.items())
                    Input::SetAxis(axis, v.get<float>());
                break;
            case Kind::Key:
                Input::PressKey(a.value.get<std::string>());
                break;
            case Kind::Touch: {
                Touch t;
                t.fingerId = a.value.value("finger", 0);
                t.position = Vec2(a.value["x"].get<float>(), a.value["y"].get<float>());
                t.deltaPosition = Vec2(a.value.value("dx", 0.f), a.value.value("dy", 0.f));
                // The name was checked in Parse, so the result is not looked at; without one, the
                // touch keeps the phase it was constructed with.
                if (a.value.contains("phase")) ParsePhase(a.value["phase"].get<std::string>(), t.phase);
                Input::AddTouch(t);
                break;
            }
            case Kind::TimeScale:
                world.SetTimeScale(a.value.get<float>());
                break;
            case Kind::App:
                // As the window reports it: before the frame, and only a change is heard.
                world.SetApplicationPaused(a.value.get<bool>());
                break;
            case Kind::Quit:
                world.Quit();  // as the game's quit button would: the frame runs, then the run ends
                break;
            case Kind::Call:
            case Kind::Set: {
                std::string error;
                // Asks for the component base type, so the selector text alone decides which
                // component is meant.
                static const FieldType anyComponent = FieldTypeOf<Ref<Component>>();
                Object* found = ResolveInWorld(world, a.path + ":" + a.component, anyComponent, error);
                // A null result and an object that is not a component both come out as null here,
                // so one test covers them.
                auto* component = dynamic_cast<Component*>(found);
                if (!component) Fail(a, error);
                if (a.kind == Kind::Call) {
                    OperationRef op;
                    if (!FindOperation(*component, a.member, op))
                        Fail(a, a.component + " has no operation '" + a.member + "'");
                    const json& arg = a.value;
                    // Catches a missing argument before the conversions below, so the message says
                    // what the operation wants and not that it got null.
                    auto needArg = [&](const char* what) {
                        if (arg.is_null()) Fail(a, a.member + " takes " + what + " (\"arg\")");
                    };
                    // The operation's own argument kind decides how "arg" is read, not its JSON
                    // type. `invoke` has one slot for each kind, and the slots not in use get
                    // zero, false or empty text.
                    switch (op.arg) {
                        case ArgKind::None:
                            // An "arg" given to such an operation is not looked at.
                            op.invoke(0, 0, false, {});
                            break;
                        case ArgKind::Int: {
                            needArg("a whole number");
                            int n = 0;
                            if (arg.is_number()) {
                                if (!IntFromJson(arg, n))
                                    Fail(a, a.member + " takes a whole number, got " + arg.dump());
                            } else if (arg.is_string()) {
                                try {
                                    std::size_t used = 0;
                                    n = std::stoi(arg.get<std::string>(), &used);
                                    // stoi stops at the first character it cannot use, so "12abc"
                                    // would pass as 12 without this length check. The throw joins
                                    // stoi's own exceptions, for no number and for one out of
                                    // range, so the three cases share one message.
                                    if (used != arg.get<std::string>().size())
                                        throw std::invalid_argument("");
                                } catch (const std::exception&) {
                                    Fail(a, a.member + " takes a whole number, got " + arg.dump());
                                }
                            } else
                                Fail(a, a.member + " takes a whole number, got " + arg.dump());
                            op.invoke(n, 0, false, {});
                            break;
                        }
                        case ArgKind::Float: {
                            needArg("a number");
                            float f = 0;
                            // Numeric text is taken like a number: 1.5 and "1.5" both reach the
                            // operation as a float.
                            if (!(arg.is_number() && FloatFromJson(arg, f)) &&
                                !(arg.is_string() && FloatFromText(arg.get<std::string>(), f)))
                                Fail(a, a.member + " takes a number, " + kFloatRange + ", got " + arg.dump());
                            op.invoke(0, f, false, {});
                            break;
                        }
                        case ArgKind::Bool: {
                            needArg("true or false");
                            bool b = false;
                            // The texts "true" and "false" count too, but the numbers 1 and 0 do
                            // not.
                            if (arg.is_boolean())
                                b = arg.get<bool>();
                            else if (arg == "true" || arg == "false")
                                b = arg == "true";
                            else
                                Fail(a, a.member + " takes true or false, got " + arg.dump());
                            op.invoke(0, 0, b, {});
                            break;
                        }
                        case ArgKind::Text: {
                            needArg("a text");
                            // Anything but a JSON string is passed on as its JSON spelling, so 5
                            // arrives as "5" and true as "true".
                            op.invoke(0, 0, false, arg.is_string() ? arg.get<std::string>() : arg.dump());
                            break;
                        }
                    }
                } else {
                    // A boolean for "enabled" goes through the component's setter, not a plain
                    // field write; other values fall to the field lookup below. The break leaves
                    // the switch over kinds, and the loop goes on with the next action.
                    if (a.member == "enabled" && a.value.is_boolean()) {
                        component->SetEnabled(a.value.get<bool>());
                        break;
                    }
                    // Looks names up in the world as it stands when the action plays, not as it
                    // stood when the script was read.
                    RefResolver resolve = [&world](std::string_view text, const FieldType& type,
                                                   std::string& err) {
                        return ResolveInWorld(world, text, type, err);
                    };
                    // Two flags keep two failures apart: `exists` is false when the component has
                    // no such field, `written` when the field is there but did not take the value,
                    // with the reason in `error`.
                    bool written = false;
                    bool exists = WithField(*component, a.member, [&](FieldRef ref, FieldRole) {
                        written = AssignFromJson(ref, a.value, resolve, error);
                        return written;
                    });
                    if (!exists) Fail(a, a.component + " has no field '" + a.member + "'");
                    if (!written) Fail(a, a.member + ": " + error);
                }
                break;
            }
        }
    }
}

}  // namespace desvelo::app
