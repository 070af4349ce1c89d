#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desvelo::app {

struct PrefAssignment {
    std::string key;
    bool isFloat = false;
    int intValue = 0;
    float floatValue = 0;
};

struct Options {
    bool headless = false;
    std::string scene;  // empty: the boot scene
    std::optional<long long> frames;
    double dt = 1.0 / 60.0;
    std::optional<unsigned long long> seed;
    std::string dataDir;
    std::vector<PrefAssignment> prefs;
    std::string inputFile;
    std::string dumpFile;
    std::string traceFile;
    int traceEvery = 1;
    std::vector<std::string> watch;
    bool stats = false;
    std::string screenshotFile;
    bool help = false;
};

// Parses the arguments; on bad usage returns nothing and puts the reason in `error`.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* UsageText();

}  // namespace desvelo::app
