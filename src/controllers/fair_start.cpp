#include "controllers/fair_start.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui.h"

#include <algorithm>
#include <string>

namespace game {

namespace {
constexpr int kCountFrom = 3;
} // namespace

void FairStart::awake() {
    if (engine::Component* shown = cover.get()) {
        shown->enabled = false;
    }
    show(-1, 0);
    // The count runs once per displayed frame: while the clock is held no tick comes to run it.
    service_ = engine::Engine::addFrameService([self = engine::Ref<FairStart>(this)] {
        if (FairStart* start = self.get()) {
            start->onFrame();
        }
    });
}

void FairStart::update() {
    if (started_ && ready && !ready()) {
        rearm(); // a new field is on its way (the next country, a restart): it gets its own count
    }
    if (started_ || hold_ != 0 || (ready && !ready()) || (settled && !settled())) {
        return;
    }
    begin();
}

void FairStart::begin() {
    if (hold_ != 0) {
        return;
    }
    if (started_) {
        rearm();
    }
    // Asked for inside a tick: the clock stops once the tick is over, with the field built and started.
    hold_ = engine::Engine::get().holdClock();
    counted_ = 0;
    if (engine::Component* shown = cover.get()) {
        shown->enabled = true;
    }
    engine::log::info("battle clock held for the start count");
}

void FairStart::rearm() {
    if (hold_ != 0) {
        engine::Engine::get().releaseClock(hold_);
    }
    hold_ = 0;
    started_ = false;
    counted_ = 0;
    goShown_ = 0;
    if (engine::Component* shown = cover.get()) {
        shown->enabled = false;
    }
    show(-1, 0);
}

void FairStart::onDestroy() {
    engine::Engine::removeFrameService(service_);
    if (hold_ != 0 && engine::Engine::exists()) {
        engine::Engine::get().releaseClock(hold_); // the next scene starts with a running clock
    }
    hold_ = 0;
}

void FairStart::onFrame() {
    const engine::Engine& engine = engine::Engine::get();
    const double step = engine::Time::unscaledDeltaTime();
    if (started_) {
        goShown_ += step;
        show(goShown_ < goSeconds ? 0 : -1, static_cast<float>(goShown_ / std::max(goSeconds, 0.01f)));
        return;
    }
    if (hold_ == 0) {
        return;
    }
    // A paused game (the pause menu, a lost focus) keeps the count where it is.
    if (engine::Time::timeScale() > 0 && engine.focused()) {
        counted_ += step;
    }
    const double stepLength = std::max(stepSeconds, 0.01f);
    if (counted_ < kCountFrom * stepLength) {
        const int index = static_cast<int>(counted_ / stepLength);
        show(kCountFrom - index, static_cast<float>(counted_ / stepLength - index));
        return;
    }
    engine::Engine::get().releaseClock(hold_);
    hold_ = 0;
    started_ = true;
    if (engine::Component* shown = cover.get()) {
        shown->enabled = false;
    }
    show(0, 0);
    engine::log::info("battle clock starts");
    if (onStart) {
        onStart();
    }
}

void FairStart::show(int count, float stepShare) {
    const bool fresh = count != shown_;
    shown_ = count;
    if (fresh && count >= 0 && onCount) {
        auto callback = onCount; // may replace itself
        callback(count);
    }
    // Each figure comes in large and settles, then fades a little before the next; "Go!" grows as it fades.
    const float share = std::clamp(stepShare, 0.0f, 1.0f);
    const float grow = 1 + 0.35f * (1 - share) * (1 - share);
    const float size = engine::Screen::pixels(labelPoints) * (count > 0 ? grow : 1 + 0.2f * share);
    const float alpha = count > 0 ? 1 - 0.45f * share * share : 1 - share;
    for (engine::Text* text : {label.get(), shadow.get()}) {
        if (!text) {
            continue;
        }
        text->enabled = count >= 0;
        if (count < 0) {
            continue;
        }
        text->text = count > 0 ? std::to_string(count) : "Go!";
        text->fontSize = size;
        text->color.a = text == shadow.get() ? 0.6f * alpha : alpha;
    }
}

} // namespace game
