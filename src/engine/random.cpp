/*
 * Draws repeatable integers and floats from one process-wide Mersenne Twister and one run seed.
 * Seeding or starting a stream resets the generator and the draw count together. range() and
 * value() both go through draw(), so the count gives the position that discard() can return to.
 */
#include "engine/random.h"

#include <chrono>
#include <random>

namespace engine {

namespace {
std::uint32_t& runSeedValue() {
    static std::uint32_t seed = static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return seed;
}
std::mt19937& generator() {
    static std::mt19937 g(runSeedValue());
    return g;
}
std::uint64_t gDraws = 0; // of the current stream
std::uint32_t draw() {
    ++gDraws;
    return static_cast<std::uint32_t>(generator()()); // the generator's values are 32-bit
}
} // namespace

void Random::seed(std::uint32_t seed) {
    runSeedValue() = seed;
    generator().seed(seed);
    gDraws = 0;
}

std::uint32_t Random::runSeed() {
    return runSeedValue();
}

void Random::beginStream(std::uint64_t index) {
    std::seed_seq seq{runSeedValue(), static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(index >> 32)};
    generator().seed(seq);
    gDraws = 0;
}

int Random::range(int minInclusive, int maxExclusive) {
    // An empty range returns before draw(), so neither the stream nor the count moves.
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Multiply-shift keeps every library's result the same; its bias is below 2^-32 per value for game ranges.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // For range(10, 20) a draw of 0x80000000 gives (2^31 * 10) >> 32 = 5, hence 15.
    std::uint64_t scaled = (static_cast<std::uint64_t>(draw()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(scaled));
}

float Random::value() {
    // The top 24 bits fit a float exactly, so no result rounds up to 1.
    return static_cast<float>(draw() >> 8) * (1.0f / 16777216.0f);
}

} // namespace engine

namespace engine {

std::uint64_t Random::drawCount() {
    return gDraws;
}

void Random::discard(std::uint64_t draws) {
    generator().discard(draws);
    gDraws += draws;
}

} // namespace engine
