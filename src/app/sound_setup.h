#pragma once

#include <functional>

namespace app {

/// Puts the process's hit sound into the current scene: an object "SoundEffects" with an audio source playing the
/// hit clip synthesised once per process. The first one created survives scene loads; later copies remove
/// themselves.
void addSoundEffects();

/// What a battle calls when a base changes hands: one hit on the surviving SoundEffects, if there is one.
std::function<void()> playHitOnCapture();

} // namespace app
