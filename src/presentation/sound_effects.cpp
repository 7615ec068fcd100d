/*
 * Plays takeover sounds one at a time on a single audio source. A base's hook turns a change of
 * owner into a kind and a pan, play() queues them, and update() starts the next one when the
 * source is silent.
 */
#include "presentation/sound_effects.h"

#include "battle/cell.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "presentation/sound_bank.h"
#include "presentation/soundscape.h"

#include <algorithm>

namespace game {

namespace {

// A number that is no known Takeover sounds as a capture.
SoundCue cueOf(int32_t number) {
    switch (number) {
    case SoundEffects::kBaseLost:
        return SoundCue::BaseLost;
    case SoundEffects::kRivalCapture:
        return SoundCue::RivalCapture;
    default:
        return SoundCue::Capture;
    }
}

} // namespace

void SoundEffects::awake() {
    if (SoundEffects* kept = instance.get(); kept && kept != this) {
        engine::Scene::current().destroy(gameObject());
        return;
    }
    instance = this;
    gameObject().persistent = true;
}

void SoundEffects::update() {
    engine::AudioSource* source = audioSource.get();
    if (!source) {
        return;
    }
    // Without a sound device the source never plays, so the pending plays drain silently.
    while (amount > 0 && !source->isPlaying()) {
        const Pending next = pending_.empty() ? Pending{kCapture, 0} : pending_.front();
        if (!pending_.empty()) {
            pending_.pop_front();
        }
        const SoundCue cue = cueOf(next.number);
        // If no clip can be had, the source keeps the one it has and the request is still used up.
        if (auto clip = Soundscape::clip(cue)) {
            source->clip = std::move(clip);
        }
        source->pan = next.pan;
        source->volume = SoundBank::mixGain(cue);
        // This source bypasses Soundscape::play(), which does its own counting, so the play is
        // counted here.
        Soundscape::count(cue);
        source->play();
        --amount;
    }
}

void SoundEffects::playHit() {
    play(kCapture, 0);
}

void SoundEffects::play(int32_t number, float pan) {
    ++amount;
    pending_.push_back({number, std::clamp(pan, -1.0f, 1.0f)});
}

void SoundEffects::stopAudio() {
    if (engine::AudioSource* source = audioSource.get()) {
        source->stop();
    }
}

void SoundEffects::playHitIfPresent() {
    if (SoundEffects* sound = Instance()) {
        sound->playHit();
    }
}

std::function<void()> SoundEffects::takeoverSound(Cell& cell) {
    return [base = engine::Ref<Cell>(&cell), owner = cell.playerNumber]() mutable {
        const Cell* taken = base.get();
        if (!taken) {
            return;
        }
        const int32_t from = owner;
        // Recorded before the check for a live instance, so a change of owner that goes unheard
        // still leaves the right owner for the next one.
        owner = taken->playerNumber;
        SoundEffects* sound = Instance();
        if (!sound) {
            return;
        }
        // Player 1 is the human side: 2 to 1 is a capture, 1 to 2 a loss, 0 to 2 a rival's
        // capture.
        const Takeover kind = taken->playerNumber == 1 ? kCapture : from == 1 ? kBaseLost : kRivalCapture;
        const engine::Camera& camera = engine::Scene::current().camera();
        // At least 1, so a viewport without width cannot cause a division by zero.
        const float width = static_cast<float>(std::max(1, camera.viewportWidth()));
        sound->play(kind, Soundscape::panAcross(camera.worldToScreen(taken->transform().position()).x / width));
    };
}

} // namespace game
