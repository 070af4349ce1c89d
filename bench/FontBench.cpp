// What each face costs: the first use bakes its atlas (start-up time, once per process), and the
// atlas stays in memory for the run; then laying a line out, which the interface does every frame.
#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

#include "platform/render/Font.h"

using namespace platform;

namespace {

// Resident memory of this process, KiB.
double ResidentKib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4.0;
}

// One iteration only: a face bakes on its first use and never again in the process.
void BM_FontFaceFirstUse(benchmark::State& state) {
    const auto face = static_cast<FontFace>(state.range(0));
    const double before = ResidentKib();
    const bool baked = Font::Baked(face);
    for (auto _ : state)
        benchmark::DoNotOptimize(&Font::Get(face));
    const TextureRef& atlas = Font::Get(face).Atlas();
    state.counters["already_baked"] = baked;
    state.counters["atlas_w"] = atlas->Width();
    state.counters["atlas_h"] = atlas->Height();
    state.counters["atlas_kib"] = static_cast<double>(atlas->Rgba().size()) / 1024.0;
    state.counters["rss_growth_kib"] = ResidentKib() - before;
    state.SetLabel(EnumNames<FontFace>::info.NameOf(static_cast<int>(face)));
}
BENCHMARK(BM_FontFaceFirstUse)
    ->DenseRange(0, kFontFaceCount - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_FontLayOutACaption(benchmark::State& state) {
    const auto face = static_cast<FontFace>(state.range(0));
    const Font& font = Font::Get(face);
    std::vector<GlyphQuad> quads;
    for (auto _ : state) {
        font.Layout("[Respiración ronca, a la izquierda]", 40, {0, 0, 900, 72}, TextAlignment::MiddleCenter,
                    true, quads);
        benchmark::DoNotOptimize(quads.data());
    }
    state.SetLabel(EnumNames<FontFace>::info.NameOf(static_cast<int>(face)));
}
BENCHMARK(BM_FontLayOutACaption)->DenseRange(0, kFontFaceCount - 1);

}  // namespace
