/*
 * Plays both kinds of battle through their turning points, from the start count to the result
 * panel and the return to the campaign. The world battle test forces a quick outcome with one
 * large transfer, then compares the panel's recap with that transfer and with the stored copy. The
 * province battle test follows the camera's flight, the count and the running clock, twice in the
 * same scene. Both advance by displayed frames, because the count goes on while the game's tick
 * counter stands still.
 */
#include "app/province_scenes.h"
#include "battle/action_registry.h"
#include "battle/cell.h"
#include "battle/full_action.h"
#include "controllers/fair_start.h"
#include "controllers/result_screen.h"
#include "controllers/single_country_main_controller.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "fixtures/world_battle_fixture.h"
#include "platform/prefs_store.h"
#include "presentation/soundscape.h"
#include "state/game_instance.h"
#include "state/stored_keys.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace game::testing {
namespace {

// Gives the scene's single T, or null when there is none or more than one, so one null check also
// rules out duplicates.
template <class T> T* only(engine::Scene& scene) {
    auto found = scene.componentsOfType<T>();
    return found.size() == 1 ? found.front() : nullptr;
}

/// Both battles with pictures (the start count and the result panel show only when the game draws).
class BattleFlowTest : public WorldBattleFixture {
protected:
    // The province action list is static and could hold entries from an earlier test, so it is
    // emptied before the scenes are registered.
    BattleFlowTest() : WorldBattleFixture(/*render=*/true) {
        ActionRegistry<ProvinceBattle>::actionList.clear();
        app::registerProvinceScenes();
    }
    ~BattleFlowTest() override {
        ActionRegistry<ProvinceBattle>::actionList.clear();
        GameInstance::getInstance().singleChosenCountry = nullptr;
        GameInstance::getInstance().gameMode = GameInstance::GameMode::MULTI_COUNTRY;
    }

    /// Runs displayed frames until the start count has let the clock go; false after `limit` frames.
    bool untilGo(FairStart& start, int limit = 600) {
        // Checks before it runs a frame, so a count that is already over costs no ticks.
        for (int i = 0; i < limit && !start.started(); ++i) {
            ticks(1);
        }
        return start.started();
    }
};

TEST_F(BattleFlowTest, TheResultPanelComesUpOnTheOutcomeTickWithTheBattlesRecapAndWaitsForContinue) {
    struct Case {
        const char* what;
        bool playerWins;
        bool pressEarly; // Continue pressed while the last units still fly
    };
    const Case cases[] = {
        {"a win, Continue pressed at once", true, true},
        {"a win, Continue pressed after the last landing", true, false},
        {"a loss, Retry", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store in memory for each case; otherwise the recap saved by the case before would
        // break the checks for an empty store and for a single entry.
        platform::setPrefs(std::make_unique<platform::MemoryPrefsStore>());
        // Taken before the scene loads, so the span measured below also holds the ticks of loading
        // and counting. That is why the recap's seconds are compared with a tolerance of a whole
        // second.
        const std::uint64_t sceneTick = engine::Time::tickCount();
        MainController& controller = start(0, "Germany", "France");
        FairStart* count = only<FairStart>(engine_.scene());
        ResultScreen* result = only<ResultScreen>(engine_.scene());
        ASSERT_TRUE(count && result);
        ASSERT_TRUE(untilGo(*count));
        Cell* own = base("Germany");
        Cell* bot = base("France");
        ASSERT_TRUE(own && bot);
        Cell& winner = c.playerWins ? *own : *bot;
        Cell& loser = c.playerWins ? *bot : *own;
        // With 40 units against 3, the outcome falls after about four landings, while most of the
        // transfer is still in the air.
        winner.amount = 40;
        loser.amount = 3;
        winner.hitOtherCell(loser.gameObject());
        ASSERT_EQ(MainController::actionList.size(), 1u);
        // The shared pointer keeps the transfer readable for the checks below even if the list
        // drops it.
        const std::shared_ptr<FullAction> transfer = MainController::actionList.front();

        // Not a tick early, not a tick late.
        int frames = 0;
        // The panel must be hidden before each tick of an undecided battle and shown right after
        // the tick that decides it. The limit of 1200 frames turns a battle without an outcome
        // into a failed check instead of an endless loop.
        while (controller.getGameResult() == MainController::GameState::InProgress && frames < 1200) {
            ASSERT_FALSE(result->shown()) << "at frame " << frames;
            ticks(1);
            ++frames;
        }
        ASSERT_NE(controller.getGameResult(), MainController::GameState::InProgress);
        ASSERT_TRUE(result->shown());
        ASSERT_FALSE(transfer->amountInTravel == 0 && transfer->amountLeft == 0)
            << "the case needs units still in flight at the outcome";

        // A copy of the recap at the moment of the outcome, kept for comparison with the one that
        // is stored after the remaining units have landed.
        const BattleRecap recap = result->recap();
        EXPECT_EQ(recap.title(), c.playerWins ? "Victory" : "Defeat");
        EXPECT_EQ(recap.level, 0);
        const double battleSeconds = static_cast<double>(engine::Time::tickCount() - sceneTick) / 60.0;
        EXPECT_NEAR(recap.seconds, battleSeconds, 1.0);
        EXPECT_EQ(c.playerWins ? recap.playerCaptured : recap.botCaptured, 1);
        EXPECT_EQ(c.playerWins ? recap.botCaptured : recap.playerCaptured, 0);
        EXPECT_EQ(c.playerWins ? recap.playerSent : recap.botSent, transfer->amountSent);
        EXPECT_EQ(c.playerWins ? recap.playerLanded : recap.botLanded, transfer->amountLanded);
        EXPECT_EQ(c.playerWins ? recap.botSent : recap.playerSent, 0);
        EXPECT_GE(transfer->amountLanded, 4) << "three to wear the base down, one to take it";
        EXPECT_EQ(recap.largestTransfer, transfer->amountSent);
        // Sides are numbered here: 1 is the player, 2 the bot.
        EXPECT_EQ(recap.largestBy, c.playerWins ? 1 : 2);
        engine::Text* label = result->continueLabel.get();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, c.playerWins ? "Continue" : "Retry");
        EXPECT_TRUE(StoredKeys::readBattleRecaps(platform::prefs()).empty()) << "stored once the battle is over";

        if (c.pressEarly) {
            result->continuePressed();
        }
        // The battle goes on as it always did: the last units land, then the controller asks for the campaign.
        for (int i = 0; i < 1200 && engine::SceneManager::activeScene() == "MainScene" && !result->waitingForContinue();
             ++i) {
            ticks(1);
        }
        // The loop above ends in one of two ways. After an early press the scene changes by itself
        // once the units are down; without one the panel reports that it is waiting, and the press
        // has to come from here.
        if (!c.pressEarly) {
            ASSERT_TRUE(result->waitingForContinue());
            ticks(120);
            EXPECT_EQ(engine::SceneManager::activeScene(), "MainScene") << "the panel waits for the player";
            result->continuePressed();
        }
        for (int i = 0; i < 120 && engine::SceneManager::activeScene() == "MainScene"; ++i) {
            ticks(1);
        }
        EXPECT_EQ(engine::SceneManager::activeScene(), "ChooseCountry");
        const std::vector<BattleRecap> stored = StoredKeys::readBattleRecaps(platform::prefs());
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].won, c.playerWins);
        // The duration is fixed at the outcome, so the stored value equals the panel's, while the
        // landings go on being counted until they reach 40.
        EXPECT_EQ(stored[0].seconds, recap.seconds);
        EXPECT_EQ(c.playerWins ? stored[0].playerLanded : stored[0].botLanded, 40) << "every unit landed in the end";
        // A win moves the campaign from level 0 to 1 and a loss leaves it at 0; a win counted both
        // at the outcome and at the press would give 2.
        EXPECT_EQ(GameInstance::getInstance().currentLevel, c.playerWins ? 1 : 0) << "counted once";
        // The list is static, so it is emptied before the next case expects exactly one transfer
        // in it.
        MainController::actionList.clear();
    }
}

TEST_F(BattleFlowTest, TheProvinceBattlesClockStartsOnlyAfterTheCameraHasSettledAndTheCountIsOver) {
    // The mode and the countries are set before the scene is loaded.
    GameInstance& instance = GameInstance::getInstance();
    instance.choosenCountry = country("Germany");
    instance.enemyCountry = country("Italy");
    instance.singleChosenCountry = nullptr;
    instance.gameMode = GameInstance::GameMode::SINGLE_COUNTRY;
    engine::SceneManager::loadScene("SingleCountry");
    ticks(2);
    auto* controller = only<SingleCountryMainController>(engine_.scene());
    auto* count = only<FairStart>(engine_.scene());
    ASSERT_TRUE(controller && count);

    // Takes the units of each base in the order of allCells, so two snapshots can be compared as
    // whole vectors.
    auto amounts = [&] {
        std::vector<int32_t> all;
        for (const auto& handle : controller->allCells) {
            all.push_back(cellOf(handle)->amount);
        }
        return all;
    };
    for (const char* path : {"the first country", "the next country"}) {
        SCOPED_TRACE(path);
        const std::vector<int32_t> before = amounts();
        ASSERT_FALSE(before.empty());
        int frames = 0;
        while (controller->map->isFlying() && frames < 600) {
            EXPECT_FALSE(count->counting()) << "the flight runs on the game clock and is not held";
            EXPECT_FALSE(controller->clockRunning());
            ticks(1);
            ++frames;
        }
        ASSERT_FALSE(controller->map->isFlying());
        // Taken before the tick that starts the count, so that the sound for 3 falls inside the
        // difference checked later.
        const std::uint64_t blipsBefore = Soundscape::played(SoundCue::Count);
        // One frame after the landing is enough for the count to be under way at 3.
        ticks(1);
        ASSERT_TRUE(count->counting());
        EXPECT_EQ(count->shownCount(), 3);
        // The count runs on the real-time clock: no tick, no production, no bot turn, no transfer.
        const std::uint64_t heldAt = engine::Time::tickCount();
        std::vector<int> shown;
        for (int i = 0; i < 300 && count->counting(); ++i) {
            // Only changes are noted: frames showing 3, 3, 2, 2, 1 leave {3, 2, 1}, however long
            // each number stays up.
            if (shown.empty() || shown.back() != count->shownCount()) {
                shown.push_back(count->shownCount());
            }
            ticks(1);
            EXPECT_EQ(engine::Time::tickCount(), heldAt);
        }
        EXPECT_EQ(shown, (std::vector<int>{3, 2, 1}));
        // Production would raise these amounts, so equality shows that the bases stood still for
        // the whole count.
        EXPECT_EQ(amounts(), before);
        EXPECT_TRUE(ActionRegistry<ProvinceBattle>::actionList.empty());
        ASSERT_TRUE(untilGo(*count));
        EXPECT_EQ(count->shownCount(), 0) << "\"Go!\"";
        ticks(30);
        EXPECT_EQ(Soundscape::played(SoundCue::Count), blipsBefore + 4) << "one sound each for 3, 2, 1 and \"Go!\"";
        // Together with the 30 frames above this makes 120, well over the 60 ticks that the next
        // check asks for.
        ticks(90);
        EXPECT_GT(engine::Time::tickCount(), heldAt + 60) << "the clock runs after \"Go!\"";
        EXPECT_NE(amounts(), before) << "the bases produce once the clock runs";

        // Moves on within the same scene, so the second pass uses the same controller and count
        // and must go through flight, count and start again.
        controller->nextCountry();
        ticks(2);
    }
}

} // namespace
} // namespace game::testing
