#pragma once

#include <cstdint>

namespace engine {

/// Length of one simulation tick in game seconds. The rules (creation handlers, repeating calls, updates, contacts,
/// routines) advance in ticks of exactly this length, whatever the display's frame rate.
inline constexpr double kTickSeconds = 1.0 / 60.0;

/// The game clock as the rules see it, and the unscaled clock for what runs while the game is paused.
class Time {
public:
    /// Game seconds at the start of the current tick (tick number × kTickSeconds).
    static float time() { return static_cast<float>(now_); }
    static double timePrecise() { return now_; }
    /// Length of the current tick in game seconds (kTickSeconds once ticks run).
    static float deltaTime() { return static_cast<float>(delta_); }
    /// Ticks completed since the engine started; during a tick, that tick's number.
    static std::uint64_t tickCount() { return tick_; }
    /// Displayed frames completed since the engine started.
    static std::uint64_t frameCount() { return frame_; }
    /// Real seconds of displayed frames since the engine started; runs on while the game is paused (UI animation,
    /// overlays, countdowns). Under a fixed frame step it is exactly frames × step.
    static double unscaledTime() { return unscaledNow_; }
    /// Real seconds the current displayed frame stands for.
    static double unscaledDeltaTime() { return unscaledDelta_; }
    /// The time scale the game asked for: 0 paused, 1 normal, 2 double speed (two ticks per displayed frame).
    /// Losing the window's focus pauses on top of it without changing it.
    static double timeScale() { return scale_; }
    /// Values are clamped to [0, 4].
    static void setTimeScale(double scale);
    /// Wall-clock seconds since the process started, unaffected by the fixed step.
    static double realtimeSinceStartup();

private:
    friend class Engine;
    static inline double now_ = 0;
    static inline double delta_ = 0;
    static inline std::uint64_t tick_ = 0;
    static inline std::uint64_t frame_ = 0;
    static inline double unscaledNow_ = 0;
    static inline double unscaledDelta_ = 0;
    static inline double scale_ = 1;
};

/// Where the real seconds of a displayed frame come from: a fixed step (headless runs, tests) or the wall clock.
class FrameClock {
public:
    explicit FrameClock(double fixedStep = 0) : fixedStep_(fixedStep) {}
    /// Real seconds since the previous displayed frame (0 for the first one on the wall clock).
    double nextDelta();
    bool fixed() const { return fixedStep_ > 0; }

private:
    double fixedStep_;
    double last_ = -1;
};

} // namespace engine
