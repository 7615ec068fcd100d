#pragma once

#include "battle/full_action.h"
#include "controllers/recap_counter.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "state/battle_recap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
class Text;
} // namespace engine

namespace game {

class ConfettiBurst;

/// The end of a battle as the player sees it, for either kind of battle. On the tick the outcome is decided it
/// enables the panel's `parts` ("Victory" or "Defeat" with the recap) over the field, bursts `confetti` on a win, and
/// hides what must not be pressed any more (the pause control). The battle's own flow is left as it is: when the
/// controller asks for the next scene (once the last transfers have landed) the recap is stored, and the load goes on
/// at once if Continue (Retry after a loss) was pressed; otherwise it waits for that press. A province battle whose
/// outcome is undone (the loser's last units take a base back) hides the panel again. Scene setup calls watch() and
/// fills the parts before the first tick.
class ResultScreen : public engine::Component {
public:
    enum class Outcome : int32_t { InProgress = 0, PlayerWon = 1, BotWon = 2 };

    std::vector<engine::Ref<engine::Component>> parts; // the panel's elements; disabled until the outcome
    engine::Ref<engine::Text> title;                   // "Victory" / "Defeat"
    std::vector<engine::Ref<engine::Text>> lines;      // the recap, a line each
    engine::Ref<engine::Button> continueButton;        // the Continue control
    engine::Ref<engine::Text> continueLabel;           // "Continue" / "Retry" / waiting
    engine::Ref<ConfettiBurst> confetti;               // may be empty
    std::vector<engine::Ref<engine::GameObject>> hideWhenShown;
    /// Fills in where the battle was fought (level or country), called when the outcome is decided.
    std::function<void(BattleRecap&)> describeBattle;
    /// Called once each time the panel comes up, with true for a win: the moment for a fanfare or a sting.
    std::function<void(bool won)> onShown;

    /// Follows the battle run by `controller` (the world's or the province's): its outcome, bases and transfers.
    template <class Controller> void watch(Controller& controller) {
        engine::Ref<Controller> handle(&controller);
        outcome_ = [handle] {
            const Controller* c = handle.get();
            return c ? static_cast<Outcome>(c->getGameResult()) : Outcome::InProgress;
        };
        bases_ = [handle]() -> const std::vector<engine::Ref<engine::GameObject>>* {
            const Controller* c = handle.get();
            return c ? &c->allCells : nullptr;
        };
        transfers_ = [] { return &Controller::actionList; };
        counter_ = RecapCounter(Controller::lastActionId);
        freshCounter_ = [] { return RecapCounter(Controller::lastActionId); };
    }

    /// The battle's clock starts now (after a start count): the battle time counts from here, and the counts begin
    /// afresh, so a province battle's next country or restart tells only its own battle.
    void battleClockStarted();

    void awake() override;
    void onDestroy() override;

    /// The Continue (or Retry) control: leave as soon as the battle's flow allows.
    void continuePressed();

    bool shown() const { return shown_; }
    /// True once Continue was pressed on the panel shown now.
    bool continueRequested() const { return continuePressed_; }
    Outcome shownOutcome() const { return shownOutcome_; }
    /// The recap as shown now; its counts follow the last units landing until the scene is left.
    const BattleRecap& recap() const { return recap_; }
    /// True while the battle is over and its next scene waits for Continue.
    bool waitingForContinue() const { return heldScene_.has_value(); }

private:
    engine::Routine watchRoutine();
    void observe();
    void show(Outcome outcome);
    void hide();
    void showParts(bool on);
    void refresh();
    void storeRecap();

    std::function<Outcome()> outcome_;
    std::function<const std::vector<engine::Ref<engine::GameObject>>*()> bases_;
    std::function<const std::vector<std::shared_ptr<FullAction>>*()> transfers_;
    RecapCounter counter_;
    std::function<RecapCounter()> freshCounter_;
    std::vector<engine::Ref<engine::GameObject>> hiddenByPanel_; // of hideWhenShown, those that were showing
    BattleRecap recap_;
    std::optional<std::string> heldScene_; // the next scene, asked for while Continue was not yet pressed
    std::uint64_t firstTick_ = 0;
    bool started_ = false;
    bool shown_ = false;
    bool continuePressed_ = false;
    bool stored_ = false;
    Outcome shownOutcome_ = Outcome::InProgress;
};

} // namespace game
