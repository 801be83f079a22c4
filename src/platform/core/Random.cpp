#include "platform/core/Random.h"

#include <random>

namespace tl {

namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 gen(std::random_device{}());
    return gen;
}
// Our own mapping from raw bits, so a seed gives the same sequence with any standard library.
}  // namespace

void Random::InitState(uint64_t seed) {
    Generator().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps it unbiased.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = Generator()();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    double u = static_cast<double>(Generator()() >> 11) * (1.0 / 9007199254740991.0);  // [0, 1]
    return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * u);
}

float Random::value() {
    return Range(0.0f, 1.0f);
}

}  // namespace tl
