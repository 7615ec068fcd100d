#pragma once

#include <cstdint>

namespace engine {

/// The game clock. time() is game seconds at the start of the current frame; it advances by the frame's delta,
/// either real elapsed time or a fixed step.
class Time {
public:
    static float time() { return static_cast<float>(now_); }
    static double timePrecise() { return now_; }
    static float deltaTime() { return static_cast<float>(delta_); }
    static std::uint64_t frameCount() { return frame_; }
    /// Wall-clock seconds since the engine started, unaffected by the fixed step.
    static double realtimeSinceStartup();

private:
    friend class Engine;
    friend class Scene;
    static inline double now_ = 0;
    static inline double delta_ = 0;
    static inline std::uint64_t frame_ = 0;
};

/// Where frame deltas come from: a fixed step (headless, tests) or the wall clock.
class FrameClock {
public:
    explicit FrameClock(double fixedStep = 0) : fixedStep_(fixedStep) {}
    /// Seconds for the frame about to start. Real deltas are capped so a stall (debugger, suspend) is one long frame.
    double nextDelta();
    bool fixed() const { return fixedStep_ > 0; }

private:
    double fixedStep_;
    double last_ = -1;
};

} // namespace engine
