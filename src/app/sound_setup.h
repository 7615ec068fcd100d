#pragma once

#include "presentation/sound_bank.h"

#include <functional>

namespace engine {
class GameObject;
}

namespace app {

/// Once per process, after the preference store is open: hands the stored volumes and mute switch to the mixer,
/// lets every button click, and bakes the effect clips a slice per displayed frame once a sound device is open.
void startSound();

/// Puts the process's takeover sound into the current scene: an object "SoundEffects" with an audio source playing
/// the queued takeover clips. The first one created survives scene loads; later copies remove themselves.
void addSoundEffects();

/// The current scene's music: crossfades to `track` unless it already plays.
void playSceneMusic(game::MusicTrack track);

/// Gives the battle's launch, landing and outcome sounds to `host` (the controller's object: a scene object of its
/// own would take a slot, and the order of contacts follows the slots); `outcome` reports the controller's
/// judgement (0 undecided, 1 the player won, 2 the bot won).
void addBattleSounds(engine::GameObject& host, std::function<int()> outcome);

} // namespace app
