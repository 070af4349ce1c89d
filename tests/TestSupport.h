#pragma once

// Small fixtures the test files share.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace testsupport {

// A fresh folder of its own, removed with everything in it at the end of the test.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "desvelo-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    TempDir(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void Write(const std::filesystem::path& relative, const std::string& text) const {
        std::filesystem::create_directories((path / relative).parent_path());
        std::ofstream(path / relative, std::ios::binary) << text;
    }
};

// Collects the log lines written while it lives.
class LogCapture {
  public:
    LogCapture() {
        previous_ =
            platform::Log::SetSink([this](platform::LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    LogCapture(const LogCapture&) = delete;
    ~LogCapture() { platform::Log::SetSink(std::move(previous_)); }
    std::vector<std::string> lines;

  private:
    platform::Log::Sink previous_;
};

}  // namespace testsupport
