#include "engine/time.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {
double wallSeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

double Time::realtimeSinceStartup() {
    return wallSeconds();
}

void Time::setTimeScale(double scale) {
    scale_ = std::clamp(scale, 0.0, 4.0);
}

double FrameClock::nextDelta() {
    if (fixedStep_ > 0) {
        return fixedStep_;
    }
    double now = wallSeconds();
    double delta = last_ < 0 ? 0 : now - last_;
    last_ = now;
    return std::max(delta, 0.0); // a stall is bounded by the engine's tick budget, not here
}

} // namespace engine
