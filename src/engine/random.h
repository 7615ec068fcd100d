#pragma once

#include <cstdint>

namespace engine {

/// The one source of pseudo-random draws that affect a battle (the bot's turns). The run has one seed, from
/// --seed N or the clock; every scene load starts a fresh stream derived from that seed and the load's number, so
/// a battle is repeatable from the seed alone, whatever ran before it in the process. The draws are our own
/// arithmetic on a 32-bit Mersenne Twister, so they are the same with every standard library.
class Random {
public:
    /// Sets the run's seed and restarts the stream as stream 0.
    static void seed(std::uint32_t seed);
    static std::uint32_t runSeed();
    /// Restarts the stream as stream `index` of the run's seed (the engine calls it on every scene load).
    static void beginStream(std::uint64_t index);
    /// A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    /// A float in [0, 1).
    static float value();
    /// Draws taken from the current stream since it began (each range() or value() takes one).
    static std::uint64_t drawCount();
    /// Moves the stream on by `draws` draws, as if they had been taken.
    static void discard(std::uint64_t draws);
};

} // namespace engine
