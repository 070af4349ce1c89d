#include "Runner.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include <nlohmann/json.hpp>

#include "Assets.h"
#include "InputScript.h"
#include "StateDump.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/ProcessMemory.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/input/Window.h"
#include "platform/render/Font.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

namespace desvelo::app {

using namespace platform;
using nlohmann::json;

namespace {

std::filesystem::path ScenesDirectory() {
    return DataFolder("scenes", DESVELO_SCENES_DIR);
}

std::string TimestampedName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "desvelo-%Y%m%d-%H%M%S.png", &local);
    return text;
}

bool SaveScreenshot(RenderBackend& renderer, const std::filesystem::path& file) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!renderer.ReadPixels(width, height, rgba)) {
        std::fprintf(stderr, "desvelo: no frame was drawn, so there is no screenshot for %s\n",
                     file.string().c_str());
        return false;
    }
    if (!WritePng(file, width, height, rgba.data(), error)) {
        std::fprintf(stderr, "desvelo: %s\n", error.c_str());
        return false;
    }
    Log::Info("screenshot saved to " + file.string());
    return true;
}

bool WriteFile(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

json Percentiles(const std::vector<double>& ms) {
    return {{"p50", Percentile(ms, 0.5)},
            {"p90", Percentile(ms, 0.9)},
            {"p99", Percentile(ms, 0.99)},
            {"max", ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end())}};
}

// The resident memory at the end, by kind: the process's own (heap, stacks, the driver's buffers)
// and the pages of mapped files (the game's and the libraries' code, the software renderer's compiler).
json ResidentByKindKiB() {
    const ResidentMemory memory = CurrentResidentMemory();
    return {{"RssAnon", memory.anonKiB}, {"RssFile", memory.fileKiB}, {"RssShmem", memory.shmemKiB}};
}

int RunChecked(const Options& o) {
    if (o.headless && !o.screenshotFile.empty()) {
        std::fprintf(stderr, "desvelo: --screenshot needs a window; leave out --headless\n");
        return 2;
    }
    std::filesystem::path dataDir =
        o.dataDir.empty() ? Preferences::DefaultDataDir() : std::filesystem::path(o.dataDir);
    Preferences::OpenGlobal(dataDir / "prefs.json");
    if (!o.prefs.empty()) {
        for (const PrefAssignment& p : o.prefs) {
            if (p.isFloat)
                Preferences::Global().SetFloat(p.key, p.floatValue);
            else
                Preferences::Global().SetInt(p.key, p.intValue);
        }
        Preferences::Global().Save();
    }
    // Headless runs keep the clocks of sound without a device.
    Audio::UseBackend(o.headless ? Audio::Backend::Null : Audio::Backend::OpenAL);
    // First, so the sounds decode on a worker while the window and the driver start.
    UseGeneratedAssets(true);
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderBackend> renderer;
    if (!o.headless) {
        std::string error;
        // A run of a set number of frames leaves the window's focus out, as it leaves out the clock:
        // windows side by side on one test display take the focus from each other, and the run would
        // pause itself at random. Its script sends the application away when it means to.
        Window::Settings settings;
        settings.focusCounts = !o.frames.has_value();
        window = Window::Open(settings, error);
        if (window) renderer = window->MakeRenderer(error);
        if (!renderer) {
            std::fprintf(stderr, "desvelo: cannot open a window (%s); run with --headless\n", error.c_str());
            return 1;
        }
    }
    if (o.seed)
        Random::InitState(*o.seed);
    else
        Random::InitFromEntropy();

    InputScript script = o.inputFile.empty() ? InputScript::Parse("", "") : InputScript::Load(o.inputFile);
    std::ofstream trace;
    if (!o.traceFile.empty()) {
        trace.open(o.traceFile, std::ios::binary | std::ios::trunc);
        if (!trace) {
            std::fprintf(stderr, "desvelo: cannot write the trace file %s\n", o.traceFile.c_str());
            return 1;
        }
    }

    Input::Reset();
    if (window)
        Input::SetScreenSize(static_cast<float>(window->DrawableWidth()),
                             static_cast<float>(window->DrawableHeight()));
    World world;
    world.SetSceneDirectory(ScenesDirectory());
    const std::string scene = o.scene.empty() ? kBootScene : o.scene;
    if (!world.SceneExists(scene)) {
        std::fprintf(stderr, "desvelo: unknown scene '%s'\n", scene.c_str());
        return 3;
    }
    world.LoadSceneNow(scene);

    // A run of a set number of frames steps a fixed time, windowed or not, so what it draws and dumps
    // does not depend on the machine's speed; an open-ended windowed run follows the clock.
    const bool fixedStep = o.headless || o.frames.has_value();
    std::vector<double> simulationMs, drawingMs;
    RenderFrame drawn;
    long long frame = 0;
    const long long frames = o.frames.value_or(-1);
    auto last = std::chrono::steady_clock::now();
    bool windowAway = false;
    // When the first picture was handed to the screen, on the wall clock: a bench that notes the time
    // before it starts the process reads the whole start from it.
    std::optional<std::chrono::system_clock::time_point> firstShown;
    for (; frames < 0 || frame < frames; ++frame) {
        auto begin = std::chrono::steady_clock::now();
        double dt = o.dt;
        if (!fixedStep) dt = std::min(std::chrono::duration<double>(begin - last).count(), 0.1);
        last = begin;
        if (window && !window->PumpEvents(static_cast<float>(dt))) break;
        // Only the window's own changes: a script's "app" action holds until the window changes.
        if (window && window->InBackground() != windowAway) {
            windowAway = window->InBackground();
            world.SetApplicationPaused(windowAway);
        }
        if (window && Input::GetKeyDown("F11")) window->SetFullscreen(!window->IsFullscreen());
        const bool screenshotKey = window && Input::GetKeyDown("F12");
        script.Apply(frame, world);
        world.Step(dt);
        auto simulated = std::chrono::steady_clock::now();
        if (window) {
            world.System<RenderSystem>().BuildFrame(drawn, window->DrawableWidth(), window->DrawableHeight());
            renderer->Draw(drawn);
            // Read before the swap: afterwards the back buffer's contents are undefined on most drivers.
            if (screenshotKey) SaveScreenshot(*renderer, dataDir / TimestampedName());
            if (frame + 1 == frames && !o.screenshotFile.empty() &&
                !SaveScreenshot(*renderer, o.screenshotFile))
                return 1;
            window->Present();
            if (frame == 0) firstShown = std::chrono::system_clock::now();
        }
        Input::EndFrame();
        auto end = std::chrono::steady_clock::now();
        if (o.stats) {
            simulationMs.push_back(std::chrono::duration<double, std::milli>(simulated - begin).count());
            if (window)
                drawingMs.push_back(std::chrono::duration<double, std::milli>(end - simulated).count());
        }
        if (trace.is_open() && (frame + 1) % o.traceEvery == 0) {
            json line = {{"frame", frame + 1},
                         {"time", world.Clock().time},
                         {"objects", ObjectRecords(world, o.watch)}};
            trace << line.dump() << '\n';
        }
        // The game asked to quit: this frame was its last.
        if (world.QuitRequested()) {
            ++frame;
            break;
        }
    }
    // A run closed before its last frame still leaves a picture of what it drew last.
    if (renderer && !o.screenshotFile.empty() && frame != frames &&
        !SaveScreenshot(*renderer, o.screenshotFile))
        return 1;
    if (!o.dumpFile.empty() && !WriteFile(o.dumpFile, WorldDump(world, frame).dump(1) + "\n")) {
        std::fprintf(stderr, "desvelo: cannot write the dump file %s\n", o.dumpFile.c_str());
        return 1;
    }
    if (o.stats) {
        json stats = {{"frames", frame},
                      {"simulation_ms", Percentiles(simulationMs)},
                      {"drawing_ms", Percentiles(drawingMs)},
                      {"peak_rss_kib", PeakResidentKiB()},
                      {"rss_at_end_kib", ResidentByKindKiB()},
                      // Where it read its data: beside itself when installed, else the build's.
                      {"folders",
                       {{"assets", DataFolder("assets", DESVELO_ASSETS_DIR).string()},
                        {"scenes", ScenesDirectory().string()},
                        {"fonts", Font::File(FontFace::Sans)}}}};
        if (firstShown)
            stats["first_frame_unix_us"] =
                std::chrono::duration_cast<std::chrono::microseconds>(firstShown->time_since_epoch()).count();
        std::printf("%s\n", stats.dump().c_str());
    }
    return 0;
}

}  // namespace

int Run(const Options& options) {
    try {
        return RunChecked(options);
    } catch (const SceneDataError& e) {
        std::fprintf(stderr, "desvelo: %s\n", e.what());
        return 3;
    } catch (const InputScriptError& e) {
        std::fprintf(stderr, "desvelo: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desvelo: %s\n", e.what());
        return 1;
    }
}

}  // namespace desvelo::app
