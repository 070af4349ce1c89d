#pragma once

// The memory this process holds, as the kernel counts it (Linux: /proc/self/status and getrusage).

namespace platform {

// Resident pages by kind, in KiB: the process's own (heap, stacks, the driver's buffers), the pages of
// mapped files (the game's and the libraries' code) and shared memory. Zero where the system does
// not say.
struct ResidentMemory {
    long anonKiB = 0;
    long fileKiB = 0;
    long shmemKiB = 0;
};

ResidentMemory CurrentResidentMemory();
// The most the process has held resident at once, in KiB.
long PeakResidentKiB();

}  // namespace platform
