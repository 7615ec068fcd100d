#pragma once

#include <cstdint>

namespace engine {

/// The one source of pseudo-random draws (the bot's turns). Seeded from the clock unless seed() is called, so a
/// run with --seed N is repeatable.
class Random {
public:
    static void seed(std::uint32_t seed);
    /// A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    /// A float in [0, 1).
    static float value();
};

} // namespace engine
