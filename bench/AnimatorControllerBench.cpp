// Reading an animator controller of many parameters, bones and states: every name is found without
// walking all the others, so the time grows with the size of the file, not its square.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/animation/AnimatorController.h"

using namespace platform;

namespace {

// n parameters, one clip of n bones, n states each with a transition on its own parameter.
std::string ManyNames(int n) {
    std::string parameters, bones, states, transitions;
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        const char* comma = i == 0 ? "" : ", ";
        parameters += comma + std::string(R"({"name": "p)") + k + R"(", "type": "float"})";
        bones += comma + std::string(R"("b)") + k + R"(": {"rotation": [[0, 0, 0, 0], [1, 0, 0, 0]]})";
        states += comma + std::string(R"({"name": "s)") + k + R"(", "clip": "C"})";
        transitions += comma + std::string(R"({"from": "s)") + k + R"(", "to": "s)" +
                       std::to_string((i + 1) % n) + R"(", "conditions": ["p)" + k + R"( > 0.5"]})";
    }
    return R"({"parameters": [)" + parameters + R"(], "clips": {"C": {"bones": {)" + bones +
           R"(}}}, "layers": [{"states": [)" + states + R"(], "transitions": [)" + transitions + "]}]}";
}

void BM_ParseControllerOfManyNames(benchmark::State& state) {
    const std::string text = ManyNames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        AnimatorControllerRef controller = AnimatorController::Parse(text, "Muchos", "Muchos.json");
        benchmark::DoNotOptimize(controller->bones.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseControllerOfManyNames)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
