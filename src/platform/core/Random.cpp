#include "platform/core/Random.h"

#include <chrono>
#include <random>

namespace platform {

namespace {
// Our own draws over a fixed engine, so a seed gives the same run with any standard library.
std::mt19937_64& Engine() {
    static std::mt19937_64 engine{0x9E3779B97F4A7C15ull};
    return engine;
}
}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw;
    do
        draw = Engine()();
    while (draw >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
    const std::uint32_t bits = static_cast<std::uint32_t>(Engine()() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

void Random::InitState(std::uint64_t seed) {
    Engine().seed(seed);
}

void Random::InitFromEntropy() {
    std::random_device device;
    std::uint64_t seed =
        (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Engine().seed(seed);
}

}  // namespace platform
