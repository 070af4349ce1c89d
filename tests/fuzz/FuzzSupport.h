#pragma once

// What every harness shares: a quiet log (a bad input is expected to be refused, often with a warning)
// and the in-memory texts of the real files the seeds come from.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace fuzzsupport {

inline void QuietLog() {
    platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
}

// A folder of the harness's own for the files each run writes, removed at exit: memory-backed when the
// machine has it, as every run writes and flushes files.
inline const std::filesystem::path& ScratchFolder(const char* harness) {
    namespace fs = std::filesystem;
    static const fs::path folder = [harness] {
        const fs::path base = fs::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        std::string pattern = (base / (std::string("desvelo-") + harness + "-fuzz-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    // Registered once the folder exists, so it runs before the folder's own destructor.
    static const bool removedAtExit = (std::atexit([] {
                                           std::error_code ec;
                                           fs::remove_all(folder, ec);
                                       }),
                                       true);
    (void)removedAtExit;
    return folder;
}

// With DESVELO_FUZZ_SHOW set (when running one input by hand), how the input was refused.
inline void ShowRefusal(const std::exception& e) {
    static const bool show = std::getenv("DESVELO_FUZZ_SHOW") != nullptr;
    if (show) std::fprintf(stderr, "refused: %s\n", e.what());
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Every file of `folder` ending in `extension`, as (name without the extension, text).
inline std::vector<std::pair<std::string, std::string>> FilesIn(const std::filesystem::path& folder,
                                                                const std::string& extension) {
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == extension)
            files.emplace_back(entry.path().stem().string(), ReadText(entry.path()));
    return files;
}

}  // namespace fuzzsupport
