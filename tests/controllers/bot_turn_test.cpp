/*
 * Plays 200 bot turns on a fixed set of bases and collects which list positions get attacked,
 * expecting exactly those the bot does not own. No frame runs between turns, so owners and counts
 * stay as they were made and each turn chooses from the same bases.
 */
#include "controllers/bot_turn.h"
#include "engine/random.h"
#include "fixtures/battle_fixture.h"

#include <map>
#include <set>
#include <string>

namespace game::testing {
namespace {

using BotTurn = BattleFixture;

TEST_F(BotTurn, OverManyTurnsEveryBaseThatIsNotTheBotsIsAttackedTheLastInTheListIncluded) {
    struct Case {
        const char* what;
        std::vector<int32_t> owners; // in list order: 0 neutral, 1 the player, 2 the bot
    };
    const Case cases[] = {
        {"the last base is a candidate", {1, 0, 2, 0, 0}},
        {"the bot's bases come last", {0, 1, 0, 2, 2}},
        {"two candidates", {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bases of the previous case must go, and their transfers with them, before a new list is
        // built.
        engine_.scene().unloadNonPersistent();
        clearRegistries();
        engine::Random::seed(11);
        std::vector<engine::Ref<engine::GameObject>> allCells;
        std::map<const Cell*, std::size_t> positionOf;
        std::set<std::size_t> candidates;
        for (std::size_t i = 0; i < c.owners.size(); ++i) {
            Cell& base = makeBase({10.0f * static_cast<float>(i), 0, 0}, c.owners[i], 1000);
            allCells.emplace_back(&base.gameObject());
            positionOf[&base] = i;
            if (c.owners[i] != 2) {
                candidates.insert(i);
            }
        }
        std::set<std::size_t> attacked; // list positions
        for (int turn = 0; turn < 200; ++turn) {
            // Emptied every turn, so entry 0 is the launch this turn made.
            ActionRegistry<WorldBattle>::actionList.clear();
            makeBotTurn(allCells, 1);
            ASSERT_EQ(ActionRegistry<WorldBattle>::actionList.size(), 1u);
            // A target outside the list makes `at` throw, which fails the test.
            attacked.insert(positionOf.at(ActionRegistry<WorldBattle>::actionList[0]->toCell.get()));
        }
        EXPECT_EQ(attacked, candidates) << "each of the candidates has a 1 in " << candidates.size()
                                        << " chance a turn, so 200 turns reach them all";
    }
}

} // namespace
} // namespace game::testing
