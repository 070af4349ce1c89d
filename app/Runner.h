#pragma once

#include "CommandLine.h"

namespace desvelo::app {

inline constexpr const char* kBootScene = "Arranque";

// Runs the game as the options say and returns the process exit code:
// 0 done, 2 bad usage or input script, 3 bad scene data, 1 anything else.
int Run(const Options& options);

}  // namespace desvelo::app
