#pragma once

namespace engine {

/// Assets that arrive after the game has started: a browser's first visit shows its first screen with a few files
/// and fetches the rest meanwhile. Where every asset is there from the start (the desktop), nothing is pending and
/// complete() is always true. Main thread only.
class LateAssets {
public:
    /// Some assets are still on their way; `fraction` (clamped to 0..1) of their bytes are in.
    static void setProgress(float fraction);
    /// Every asset is in: textures that were missed while they were on their way are looked up again.
    static void setComplete();
    static bool complete();
    /// The share of the late assets that is in: 1 once complete.
    static float fraction();
};

} // namespace engine
