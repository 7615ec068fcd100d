/*
 * Follows a running battle tick by tick and puts up, updates or withdraws the result panel.
 * awake() starts a routine that calls observe(), which feeds the counter, reads the outcome and
 * leads on to show(), refresh() or hide(). A scene the controller asks for is either let through
 * or kept in heldScene_ until continuePressed() loads it, so the press and the request may come in
 * either order.
 */
#include "controllers/result_screen.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "platform/prefs_store.h"
#include "presentation/confetti_burst.h"
#include "state/stored_keys.h"

#include <cmath>
#include <sstream>

namespace game {

namespace {
const engine::Color kWinColor = engine::Color::bytes(255, 208, 64);
const engine::Color kLossColor = engine::Color::bytes(235, 110, 96);
} // namespace

void ResultScreen::awake() {
    showParts(false);
    startRoutine(watchRoutine());
}

void ResultScreen::showParts(bool on) {
    for (const auto& handle : parts) {
        if (engine::Component* part = handle.get()) {
            part->enabled = on;
        }
    }
}

void ResultScreen::battleClockStarted() {
    started_ = true;
    firstTick_ = engine::Time::tickCount();
    // Empty until watch() has run. The starting transfer id is read at this call, so launches made
    // earlier stay out of the new counts.
    if (freshCounter_) {
        counter_ = freshCounter_();
    }
}

void ResultScreen::onDestroy() {
    heldScene_.reset();
}

engine::Routine ResultScreen::watchRoutine() {
    // Resumed in every tick after the contacts, so a base taken by a landing unit is seen in the same tick.
    while (true) {
        observe();
        co_await engine::nextFrame();
    }
}

void ResultScreen::observe() {
    const auto* bases = bases_ ? bases_() : nullptr;
    const auto* transfers = transfers_ ? transfers_() : nullptr;
    // Before watch(), or once the controller is gone, there is nothing to follow and the panel
    // stays as it is.
    if (!bases || !transfers) {
        return;
    }
    // Without a call of battleClockStarted(), the battle is timed from the first tick that has
    // something to observe.
    if (!started_) {
        started_ = true;
        firstTick_ = engine::Time::tickCount();
    }
    // Counted before the outcome is read, so the capture that decides the battle is already in the
    // recap show() fills.
    counter_.observe(*bases, *transfers);
    const Outcome now = outcome_ ? outcome_() : Outcome::InProgress;
    // Once a scene is held or the recap is stored, the panel stays up even if the outcome reads
    // InProgress again.
    if (!shown_ && now != Outcome::InProgress) {
        show(now);
    } else if (shown_ && now == Outcome::InProgress && !heldScene_ && !stored_) {
        hide(); // the province battle goes on: the loser's units took a base back
        return;
    }
    if (!shown_) {
        return;
    }
    refresh();
    // The controller asks for the next scene once its last transfers have landed: the battle is over for good.
    if (!engine::SceneManager::pendingScene().empty()) {
        storeRecap();
        // After a press the request is left pending, so the load goes ahead without being held.
        if (!continuePressed_) {
            // A controller that asks again while the player reads (the province battle's check) is held again.
            const bool first = !heldScene_;
            heldScene_ = engine::SceneManager::takePending();
            if (first) {
                engine::log::info("battle over; \"" + *heldScene_ + "\" waits for the player to go on");
                refresh();
            }
        }
    }
}

void ResultScreen::show(Outcome outcome) {
    shown_ = true;
    shownOutcome_ = outcome;
    recap_ = BattleRecap{};
    recap_.won = outcome == Outcome::PlayerWon;
    // The first and the deciding tick both count: 100 and 399 make 300 ticks, which are then
    // rounded to whole seconds.
    recap_.seconds = static_cast<int32_t>(
        std::lround(static_cast<double>(engine::Time::tickCount() + 1 - firstTick_) * engine::kTickSeconds));
    if (describeBattle) {
        describeBattle(recap_);
    }
    counter_.fill(recap_);
    showParts(true);
    hiddenByPanel_.clear();
    for (const auto& handle : hideWhenShown) {
        engine::GameObject* object = handle.get();
        if (object && object->activeSelf()) {
            object->setActive(false);
            hiddenByPanel_.emplace_back(object);
        }
    }
    if (engine::Text* text = title.get()) {
        text->text = recap_.title();
        text->color = recap_.won ? kWinColor : kLossColor;
    }
    if (ConfettiBurst* burst = confetti.get(); burst && recap_.won) {
        burst->burst();
    }
    refresh();
    engine::log::info("result shown: " + recap_.title() + " after " + recap_.clock());
    if (onShown) {
        onShown(recap_.won);
    }
}

void ResultScreen::hide() {
    shown_ = false;
    shownOutcome_ = Outcome::InProgress;
    continuePressed_ = false;
    showParts(false);
    for (const auto& handle : hiddenByPanel_) { // only what the panel put away comes back
        if (engine::GameObject* object = handle.get()) {
            object->setActive(true);
        }
    }
    hiddenByPanel_.clear();
    engine::log::info("result withdrawn: the battle goes on");
}

void ResultScreen::refresh() {
    counter_.fill(recap_);
    std::istringstream details(recap_.details());
    std::string line;
    for (const auto& handle : lines) {
        if (!std::getline(details, line)) {
            // At the end of the text getline leaves the old string in place; without clearing it,
            // spare lines would repeat the last one.
            line.clear();
        }
        if (engine::Text* text = handle.get()) {
            text->text = line;
        }
    }
    if (engine::Text* label = continueLabel.get()) {
        if (continuePressed_ && !heldScene_ && engine::SceneManager::pendingScene().empty()) {
            label->text = "Waiting for the last units\u2026";
        } else {
            label->text = recap_.won ? "Continue" : "Retry";
        }
    }
}

void ResultScreen::storeRecap() {
    // Only the first call stores; the flag also keeps observe() from hiding the panel afterwards.
    if (stored_) {
        return;
    }
    stored_ = true;
    counter_.fill(recap_);
    StoredKeys::storeBattleRecap(platform::prefs(), recap_);
}

void ResultScreen::continuePressed() {
    if (!shown_) {
        return;
    }
    // Set even when no scene is held yet: observe() then lets the controller's request through
    // when it comes.
    continuePressed_ = true;
    if (heldScene_) {
        // Copied first, because the reset destroys the held string.
        const std::string next = *heldScene_;
        heldScene_.reset();
        engine::SceneManager::loadScene(next);
        return;
    }
    refresh();
}

} // namespace game
