/*
 * Turns battle state, polled on each update, into sound cues. Launches are scanned before
 * landings, because a launch is what puts its target base on the watch list with a starting
 * arrival count. Landings then gather as a count and a pan sum until the next tick may play, and
 * one tick speaks for them all. The outcome is polled last and sounds once.
 */
#include "presentation/battle_sounds.h"

#include "battle/action_registry.h"
#include "battle/cell.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "presentation/soundscape.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// A denser stream ticks a little louder, up to full level at about eight landings per tick.
float tickGain(int landings) {
    // One landing gives 0.55 + 0.15 * log2(2) = 0.70, three give 0.85, and from seven on the cap
    // of 1.0 holds.
    return std::min(1.0f, 0.55f + 0.15f * std::log2(1.0f + static_cast<float>(landings)));
}

} // namespace

void BattleSounds::awake() {
    heardWorld_ = ActionRegistry<WorldBattle>::lastActionId;
    heardProvince_ = ActionRegistry<ProvinceBattle>::lastActionId;
}

void BattleSounds::update() {
    hearLaunches<WorldBattle>(heardWorld_);
    hearLaunches<ProvinceBattle>(heardProvince_);
    hearLandings();
    hearOutcome();
}

template <class Battle> void BattleSounds::hearLaunches(std::int64_t& heard) {
    const auto& list = ActionRegistry<Battle>::actionList;
    // Ids grow along the list, so the new transfers are at its end.
    auto first = list.end();
    // Walking back from the end visits only the new transfers and one old one: with ids 3, 4, 5, 6
    // and `heard` 5 it stops at 5.
    while (first != list.begin() && (*(first - 1))->id >= heard) {
        --first;
    }
    for (auto it = first; it != list.end(); ++it) {
        const FullAction& action = **it;
        Cell* from = action.fromCell.get();
        if (Cell* to = action.toCell.get()) {
            watch(*to);
        }
        Soundscape::play(SoundCue::Launch, from ? panOf(*from) : 0.0f, 1.0f, action.fromPlayerNumber == 1 ? 0 : 1);
    }
    heard = ActionRegistry<Battle>::lastActionId;
}

void BattleSounds::watch(Cell& cell) {
    for (const Watched& w : watched_) {
        if (w.cell.get() == &cell) {
            return;
        }
    }
    // The present count is the baseline, so landings from before the base was watched stay silent.
    watched_.push_back({engine::Ref<Cell>(&cell), cell.hostileArrivals});
}

void BattleSounds::hearLandings() {
    for (Watched& w : watched_) {
        const Cell* cell = w.cell.get();
        if (!cell || cell->hostileArrivals == w.arrivals) {
            continue;
        }
        const int landed = static_cast<int>(cell->hostileArrivals - w.arrivals);
        w.arrivals = cell->hostileArrivals;
        pendingLandings_ += landed;
        // Weighting by count makes the later division a mean: three landings at -0.5 and one at
        // 0.5 give -1 / 4 = -0.25.
        pendingPan_ += panOf(*cell) * static_cast<float>(landed);
    }
    const double now = engine::Time::time();
    // Landings that come too early stay pending and make the next tick louder.
    if (pendingLandings_ == 0 || now < nextTickAt_) {
        return;
    }
    // Four variants, never the same twice running, drawn from a stream of our own.
    variantDraw_ ^= variantDraw_ << 13;
    variantDraw_ ^= variantDraw_ >> 17;
    variantDraw_ ^= variantDraw_ << 5;
    const int variants = SoundBank::variants(SoundCue::Tick);
    int variant = static_cast<int>(variantDraw_ % static_cast<std::uint32_t>(variants));
    // A repeated draw moves on to the next variant, wrapping at the end: with four variants, 3
    // after 3 becomes 0.
    if (variant == lastVariant_) {
        variant = (variant + 1) % variants;
    }
    lastVariant_ = variant;
    Soundscape::play(SoundCue::Tick, pendingPan_ / static_cast<float>(pendingLandings_), tickGain(pendingLandings_),
                     variant);
    // A little unevenness in the gaps keeps a long stream from sounding like a clock.
    const float jitter = 0.8f + 0.4f * static_cast<float>(variantDraw_ >> 8 & 0xff) / 255.0f;
    // The jitter runs from 0.8 to 1.2, so the gap lies between 0.056 and 0.084 seconds.
    nextTickAt_ = now + kTickGapSeconds * jitter;
    pendingLandings_ = 0;
    pendingPan_ = 0;
}

void BattleSounds::hearOutcome() {
    if (decided_ || !outcome) {
        return;
    }
    const int result = outcome();
    if (result == 0) {
        return;
    }
    // Latched before playing, so later updates neither ask for the outcome nor repeat the sound.
    decided_ = true;
    Soundscape::play(result == 1 ? SoundCue::Fanfare : SoundCue::Sting);
}

float BattleSounds::panOf(const Cell& cell) const {
    const engine::Camera& camera = engine::Scene::current().camera();
    // The floor of 1 keeps panOf from dividing by a zero width.
    const float width = static_cast<float>(std::max(1, camera.viewportWidth()));
    return Soundscape::panAcross(camera.worldToScreen(cell.transform().position()).x / width);
}

} // namespace game
