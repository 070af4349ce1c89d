#pragma once

#include <cstdint>

namespace platform {

// The global generator. The game draws from it and never seeds it; only the command line does, so a
// run can be replayed.
class Random {
  public:
    static int Range(int minInclusive, int maxExclusive);        // [a, b); a when b <= a
    static float Range(float minInclusive, float maxInclusive);  // [a, b], both ends reachable
    static float Value();                                        // [0, 1]
    static void InitState(std::uint64_t seed);
    static void InitFromEntropy();
};

}  // namespace platform
