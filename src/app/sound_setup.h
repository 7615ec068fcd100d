#pragma once

namespace app {

/// Puts the process's hit sound into the current scene: an object "SoundEffects" with an audio source playing the
/// hit clip synthesised once per process. The first one created survives scene loads; later copies remove
/// themselves.
void addSoundEffects();

} // namespace app
