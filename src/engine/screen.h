#pragma once

namespace engine {

/// How large the screen's pixels look to a person. A point is one pixel of the page in a browser (a CSS pixel: the
/// drawing buffer there is the page size times the pixel ratio) and one window pixel on the desktop. The sizes a
/// finger and an eye need are set in points, so they hold on a phone's dense screen as on a monitor.
class Screen {
public:
    /// Smallest press target a finger can hit reliably, points across in each direction.
    static constexpr float kMinTouchTargetPoints = 48;
    /// Smallest height of a text that is meant to be read, in points.
    static constexpr float kMinLabelPoints = 12;

    /// Drawing pixels per point; 1 until the host says otherwise.
    static float pixelsPerPoint() { return pixelsPerPoint_; }
    /// Set by the host when it knows the ratio (the browser's canvas); values outside 0.25..8 are clamped, a value
    /// that is not a number is ignored.
    static void setPixelsPerPoint(float ratio);
    static float pixels(float points) { return points * pixelsPerPoint_; }

private:
    static inline float pixelsPerPoint_ = 1;
};

} // namespace engine
