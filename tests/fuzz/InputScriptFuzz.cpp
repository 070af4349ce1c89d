// An input script, read and played for its first frames into a small world. A bad line must end in
// an InputScriptError naming it: anything else is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Assets.h"
#include "FuzzSupport.h"
#include "InputScript.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;
using desvelo::app::InputScript;
using desvelo::app::InputScriptError;

namespace {

// Objects whose fields and operations the lines can set and call: every kind of argument is taken
// by one of them.
constexpr const char* kScene = R"(
[Jugador]
position = [0, 1, 0]
[:AudioSource]
[:AudioSource voz]
[:Animator]
controller = Prueba
[./Camara]
[:Camera]
[Interfaz]
[:UiCanvas]
[./Deslizador]
[:UiSlider]
[./Interruptor]
[:UiToggle]
[./Boton]
[:UiButton]
)";

constexpr const char* kController = R"({
  "parameters": [{"name": "V", "type": "float"}, {"name": "T", "type": "trigger"}],
  "clips": {"C": {"bones": {"Camara": {"rotation": [[0, 0, 0, 0], [1, 10, 0, 0]]}}}},
  "layers": [{"states": [{"name": "A", "clip": "C"}, {"name": "B"}],
              "transitions": [{"from": "Any", "to": "B", "conditions": ["T"]}]}]
})";

// Frames the harness plays: a script's later lines are read but never applied.
constexpr int kFrames = 4;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    desvelo::app::UseGeneratedAssets();
    Audio::UseBackend(Audio::Backend::Null);
    AnimatorControllers::Add("Prueba", kController);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputScript script;
    try {
        script = InputScript::Parse(std::string(fuzzsupport::AsText(data, size)), "in.jsonl");
    } catch (const InputScriptError& e) {
        fuzzsupport::ShowRefusal(e);
        return 0;
    }
    if (script.Empty()) return 0;
    Input::Reset();
    Random::InitState(1);
    World world;
    world.AddSceneText("T", kScene);
    world.LoadSceneNow("T");
    try {
        for (int frame = 0; frame < kFrames; ++frame) {
            script.Apply(frame, world);
            world.Step(1.0 / 60);
            Input::EndFrame();
        }
    } catch (const InputScriptError& e) {
        fuzzsupport::ShowRefusal(e);
    }
    return 0;
}
