/*
 * Reads current memory from the text of /proc/self/status and the peak from getrusage.
 */
#include "platform/core/ProcessMemory.h"

#include <sys/resource.h>

#include <fstream>
#include <string>
#include <string_view>

namespace platform {

ResidentMemory CurrentResidentMemory() {
    ResidentMemory memory;
    const std::pair<std::string_view, long*> kinds[] = {
        {"RssAnon:", &memory.anonKiB}, {"RssFile:", &memory.fileKiB}, {"RssShmem:", &memory.shmemKiB}};
    std::ifstream status("/proc/self/status");
    // "RssAnon:   1234 kB" yields 1234, as stol skips the blanks and stops at the unit; an
    // unopened file leaves zeros.
    for (std::string line; std::getline(status, line);)
        for (const auto& [label, value] : kinds)
            if (line.starts_with(label)) *value = std::stol(line.substr(label.size()));
    return memory;
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace platform
