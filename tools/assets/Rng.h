#pragma once

// The generator's own random numbers. Every asset seeds one from its name, so adding or reordering
// assets never changes the bytes of another, and two runs always agree.

#include <cstdint>
#include <string_view>

namespace assets {

// FNV-1a over the name.
inline std::uint64_t HashName(std::string_view name) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    explicit Rng(std::string_view name) : state_(HashName(name)) {}

    // splitmix64: small, fast and good enough for textures and noise.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Float() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }  // [0, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Float(); }
    float Bipolar() { return Float() * 2.0f - 1.0f; }
    int Int(int lo, int hiExclusive) {
        if (hiExclusive <= lo) return lo;
        return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hiExclusive - lo));
    }
    bool Chance(float p) { return Float() < p; }
    // A child stream, so a part of an asset can draw without shifting the rest.
    Rng Fork() { return Rng(Next()); }

  private:
    std::uint64_t state_;
};

}  // namespace assets
