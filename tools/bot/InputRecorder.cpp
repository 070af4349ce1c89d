/*
 * Queues one frame's input as JSON lines; Play then stamps them with the frame number, runs the
 * text through the script parser into the world and writes the same text out. Nothing reaches the
 * world before Play, and lines keep the order they were added in.
 */
#include "InputRecorder.h"

#include <cmath>

#include "InputScript.h"

namespace bot {

using nlohmann::json;

namespace {
// Three decimals: what a replay reads back is what was played.
double Rounded(float value) {
    return std::round(static_cast<double>(value) * 1000.0) / 1000.0;
}
}  // namespace

void InputRecorder::Add(json line) {
    lines_.push_back(std::move(line));
}

void InputRecorder::Axes(float horizontal, float vertical) {
    const double h = Rounded(horizontal), v = Rounded(vertical);
    // Compared after rounding, so 0.7071 followed by 0.70712 writes nothing, both being 0.707. The
    // stored axes start at 0, so a stick at rest from the start writes no line either.
    if (h == horizontal_ && v == vertical_) return;
    horizontal_ = h;
    vertical_ = v;
    Add({{"axes", {{"Horizontal", h}, {"Vertical", v}}}});
}

void InputRecorder::Key(const std::string& name) {
    Add({{"key", name}});
}

void InputRecorder::Touch(const std::string& phase, float x, float y, float dx, float dy, int finger) {
    Add({{"touch",
          {{"finger", finger},
           {"phase", phase},
           {"x", Rounded(x)},
           {"y", Rounded(y)},
           {"dx", Rounded(dx)},
           {"dy", Rounded(dy)}}}});
}

void InputRecorder::Set(const std::string& target, const json& value) {
    Add({{"set", target}, {"value", value}});
}

void InputRecorder::Call(const std::string& target, const json& argument) {
    json line = {{"call", target}};
    if (!argument.is_null()) line["arg"] = argument;
    Add(std::move(line));
}

void InputRecorder::App(bool background) {
    Add({{"app", background ? "background" : "foreground"}});
}

void InputRecorder::TimeScale(float scale) {
    Add({{"timescale", Rounded(scale)}});
}

void InputRecorder::Play(std::int64_t frame, platform::World& world) {
    // A frame without input leaves no line, so the frame numbers in the output can skip.
    if (lines_.empty()) return;
    std::string text;
    for (json& line : lines_) {
        line["frame"] = frame;
        text += line.dump() + "\n";
    }
    lines_.clear();
    desvelo::app::InputScript::Parse(text, "bot").Apply(frame, world);
    out_ << text;
}

}  // namespace bot
