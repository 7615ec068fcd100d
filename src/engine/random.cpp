#include "engine/random.h"

#include <chrono>
#include <random>

namespace engine {

namespace {
std::mt19937& generator() {
    static std::mt19937 g(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return g;
}
} // namespace

void Random::seed(std::uint32_t seed) {
    generator().seed(seed);
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(generator());
}

float Random::value() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator());
}

} // namespace engine
