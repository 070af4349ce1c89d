/*
 * Parses the arguments, then either reports bad usage on stderr with code 2, prints the help with
 * code 0, or returns what Run returns.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = desvelo::app::ParseCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "desvelo: %s\n%s", error.c_str(), desvelo::app::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(desvelo::app::UsageText(), stdout);
        return 0;
    }
    return desvelo::app::Run(*options);
}
