// Uniform random numbers for game code, from one seedable generator per process.
#pragma once

#include <cstdint>

namespace tl {

struct Random {
    static void InitState(uint64_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1].
    static float value();
};

}  // namespace tl
