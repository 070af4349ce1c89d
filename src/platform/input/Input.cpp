/*
 * Keeps one shared input state that the setters fill and the getters read. EndFrame drops key
 * presses and touches but leaves the axes and screen size, so an axis holds its value until it is
 * set again or Reset is called.
 */
#include "platform/input/Input.h"

#include <map>

#include "platform/core/Math.h"
#include "platform/scene/World.h"

namespace platform {

namespace {
struct State {
    std::map<std::string, float, std::less<>> axes;
    std::vector<std::string> keysDown;
    std::vector<Touch> touches;
    float width = 1280, height = 720;
};
// Built on first use, so calls made while other statics initialise still find it ready.
State& S() {
    static State state;
    return state;
}
}  // namespace

float Input::GetAxis(std::string_view name) {
    // Reading an axis that was not set gives 0 and adds no entry.
    auto it = S().axes.find(name);
    return it == S().axes.end() ? 0.f : it->second;
}
void Input::SetAxis(std::string_view name, float value) {
    S().axes[std::string(name)] = Mathf::Clamp(value, -1.f, 1.f);
}
bool Input::GetKeyDown(std::string_view key) {
    for (const auto& k : S().keysDown)
        if (k == key) return true;
    return false;
}
const std::vector<std::string>& Input::KeysDown() {
    return S().keysDown;
}

void Input::PressKey(std::string_view key) {
    S().keysDown.emplace_back(key);
}
const std::vector<Touch>& Input::Touches() {
    return S().touches;
}
void Input::AddTouch(const Touch& touch) {
    S().touches.push_back(touch);
}
float Input::ScreenWidth() {
    return S().width;
}
float Input::ScreenHeight() {
    return S().height;
}
void Input::SetScreenSize(float width, float height) {
    S().width = width;
    S().height = height;
}
void Input::EndFrame() {
    S().keysDown.clear();
    S().touches.clear();
}
void Input::Reset() {
    S() = State();
}

}  // namespace platform
