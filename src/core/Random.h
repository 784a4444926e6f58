#pragma once
#include <cstdint>
#include <random>

#include "core/Dates.h"

namespace pictoday {

// The program's one pseudo-random generator, seeded once at start-up.
class TRandom {
public:
    void Randomize(std::uint32_t seed) { engine_.seed(seed); }
    // Uniform over 0 .. n-1 (n > 0), without the bias of a plain modulo.
    int Below(int n);

private:
    std::mt19937 engine_{0};
};

// ((hour * 60 + minute) * 60 + second) * 1000 + millisecond, in UTC.
std::uint32_t ClockSeed(UtcMoment now);

} // namespace pictoday
