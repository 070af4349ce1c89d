// Reading and building a scene of many sections: every step (includes, presets, templates, the
// builder's lookups by path) must grow with the size of the file, not its square.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

using namespace platform;

namespace {

class SceneBenchPart : public Component {
  public:
    int count = 0;
    Ref<SceneBenchPart> other;
    void Reflect(Reflector& r) override {
        r.field("count", count);
        r.field("other", other);
    }
};
DESVELO_COMPONENT(SceneBenchPart);

// About eight sections for each wall once presets and templates are expanded.
std::string ManyWalls(int walls) {
    std::string text =
        "[!preset Pared]\nlayer = 3\n[:SceneBenchPart]\ncount = 1\n"
        "[@Mueble]\n[:SceneBenchPart]\n[./Pata]\n[:SceneBenchPart]\n"
        "[Casa]\n";
    for (int i = 0; i < walls; ++i) {
        const std::string n = std::to_string(i);
        text += "[Casa/Pared" + n + "]\npreset = Pared\nposition = [" + n +
                ", 0, 0]\n[:SceneBenchPart]\nother = Casa/Pared" + std::to_string((i + 1) % walls) +
                ":SceneBenchPart\n[:SceneBenchPart voz]\n[./Mueble]\ntemplate = "
                "@Mueble\n[./Mueble/Pata:SceneBenchPart]\n"
                "count = 2\n";
    }
    return text;
}

void BM_ParseScene(benchmark::State& state) {
    const std::string text = ManyWalls(static_cast<int>(state.range(0)));
    std::size_t sections = 0;
    for (auto _ : state) {
        SceneDocument doc = SceneDocument::Parse(text, "Paredes.scene");
        sections = doc.sections.size();
        benchmark::DoNotOptimize(sections);
    }
    state.counters["sections"] = static_cast<double>(sections);
    state.SetComplexityN(static_cast<std::int64_t>(sections));
}
BENCHMARK(BM_ParseScene)->Arg(2500)->Arg(12500)->Unit(benchmark::kMillisecond)->Complexity();

// Into an empty world: tearing down the scene before is another matter.
void BM_LoadScene(benchmark::State& state) {
    const std::string text = ManyWalls(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        world->AddSceneText("Paredes", text);
        state.ResumeTiming();
        world->LoadSceneNow("Paredes");
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadScene)->Arg(2500)->Arg(12500)->Unit(benchmark::kMillisecond)->Complexity();

// Lookups by type and name: a preset of many parts, each laid over by a section the object writes for
// it, and an object of many named components.
std::string ManyParts(int parts) {
    std::string text = "[!preset Muchas]\n";
    for (int i = 0; i < parts; ++i)
        text += "[!preset Muchas:SceneBenchPart p" + std::to_string(i) + "]\n";
    text += "[Casa]\npreset = Muchas\n";
    for (int i = 0; i < parts; ++i)
        text += "[Casa:SceneBenchPart p" + std::to_string(i) + "]\ncount = 1\n";
    return text;
}

void BM_ParsePresetOfManyParts(benchmark::State& state) {
    const std::string text = ManyParts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SceneDocument doc = SceneDocument::Parse(text, "Partes.scene");
        benchmark::DoNotOptimize(doc.sections.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParsePresetOfManyParts)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LoadManyNamedComponents(benchmark::State& state) {
    std::string text = "[Casa]\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "[Casa:SceneBenchPart p" + std::to_string(i) + "]\n";
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        world->AddSceneText("Nombres", text);
        state.ResumeTiming();
        world->LoadSceneNow("Nombres");
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadManyNamedComponents)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
