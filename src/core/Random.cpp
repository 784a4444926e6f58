#include "core/Random.h"

namespace pictoday {

int TRandom::Below(int n)
{
    const std::uint64_t range = std::uint64_t(std::mt19937::max()) + 1;
    const std::uint64_t count = std::uint64_t(n);
    const std::uint64_t limit = range - range % count;
    std::uint64_t draw;
    do
        draw = engine_();
    while (draw >= limit);
    return int(draw % count);
}

std::uint32_t ClockSeed(UtcMoment now)
{
    using namespace std::chrono;
    const auto sinceMidnight = floor<milliseconds>(now) - floor<days>(now);
    return std::uint32_t(sinceMidnight.count());
}

} // namespace pictoday
