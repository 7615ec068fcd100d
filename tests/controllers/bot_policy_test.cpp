/*
 * Tests the bot's decisions at three levels. The forecast is run against a live battle that starts
 * from the same state; the policies are asked for launches on hand-made BattleView fields, where
 * no scene is needed; and a whole policy turn is played on real bases and read back from the
 * action registry. The last two tests cover which opponent a battle gets and how the opponents'
 * settings compare. Random choices are seeded before each decision so that every run repeats.
 */
#include "controllers/bot_policy.h"
#include "engine/random.h"
#include "engine/time.h"
#include "fixtures/battle_fixture.h"

#include <string>

namespace game::testing {
namespace {

using Policies = BattleFixture;

// Keeps the given order, which matters because results are matched to bases by index.
std::vector<engine::Ref<engine::GameObject>> handles(std::initializer_list<Cell*> cells) {
    std::vector<engine::Ref<engine::GameObject>> out;
    for (Cell* cell : cells) {
        out.emplace_back(&cell->gameObject());
    }
    return out;
}

// Position lookup handed to the view and to the policy turn; here a base is simply where its
// transform is.
engine::Vec3 standing(const Cell& cell) {
    return cell.transform().position();
}

TEST_F(Policies, TheForecastOfABattleWithoutNewLaunchesMatchesTheRealOneWithinAUnit) {
    engine_.scene().create("Stepper").addComponent<TransferStepper>();
    Cell& player = makeBase({0, 0, 0}, 1, 30, 1, std::make_shared<CellSetup>(20, 3, 50));
    Cell& taken = makeBase({3, 0, 0}, 0, 10, 1, std::make_shared<CellSetup>(10, 1, 20));
    Cell& worn = makeBase({0, 4, 0}, 0, 25, 1, std::make_shared<CellSetup>(10, 1, 20));
    Cell& bot = makeBase({6, 4, 0}, 2, 20, 1, std::make_shared<CellSetup>(50, 3, 50));
    Cell& idle = makeBase({9, 0, 0}, 0, 12, 1, std::make_shared<CellSetup>(10, 1, 20));
    const auto cells = handles({&player, &taken, &worn, &bot, &idle});
    // An odd number of frames keeps the production clock and the launches out of step, so a
    // forecast that assumed they start together would drift.
    frames(47);                              // production ticks under way, at another phase than the launches
    player.hitOtherCell(taken.gameObject()); // takes it over
    bot.hitOtherCell(worn.gameObject());     // wears it down without taking it
    frames(40);                              // units in the air and still to leave
    const auto& actions = ActionRegistry<WorldBattle>::actionList;
    ASSERT_EQ(actions.size(), 2u);
    ASSERT_GT(actions[0]->amountInTravel, 0);

    // The owners and counts in the view are a snapshot from this moment, while view.cells still
    // refers to the live bases. That lets the loop compare old predictions with what the battle
    // has become.
    const BattleView view = viewBattle(cells, actions, standing);
    // Every half second for 10 s, each base's owner and count as the forecast made from the first look.
    for (int half = 1; half <= 20; ++half) {
        // Each forecast starts again from the same first view and looks further ahead, 0.5 s up to
        // 10 s, while the battle advances 30 frames a round. Errors therefore add up over the full
        // span instead of being reset. Owners must match exactly; counts may differ by one.
        const Forecast forecast = forecastBattle(view, half * 0.5, engine::kTickSeconds);
        frames(30);
        for (std::size_t i = 0; i < view.cells.size(); ++i) {
            SCOPED_TRACE("base " + std::to_string(i) + " after " + std::to_string(half * 0.5) + " s");
            EXPECT_EQ(forecast.owner[i], view.cells[i]->playerNumber);
            EXPECT_NEAR(forecast.amount[i], view.cells[i]->amount, 1);
        }
    }
    EXPECT_EQ(taken.playerNumber, 1) << "the forecast saw a capture happen";
}

/// A hand-made field: bases at x positions one unit apart per entry, owners and amounts as given.
BattleView field(std::vector<std::pair<int32_t, int32_t>> ownersAndAmounts, std::vector<float> xs = {}) {
    BattleView view;
    for (std::size_t i = 0; i < ownersAndAmounts.size(); ++i) {
        BattleView::Base base;
        base.owner = ownersAndAmounts[i].first;
        base.amount = ownersAndAmounts[i].second;
        // Neutral bases produce 1 with a cap of 20, owned ones 3 with a cap of 50, matching the
        // setups most live bases in these tests use.
        base.production = base.owner == 0 ? 1 : 3;
        base.maxAmount = base.owner == 0 ? 20 : 50;
        // Without explicit positions a base stands at its own index: entry 3 is at x = 3.
        base.position = {xs.empty() ? static_cast<float>(i) : xs[i], 0, 0};
        base.nextProduction = 0.6;
        view.bases.push_back(base);
    }
    return view;
}

TEST_F(Policies, GreedyAndPlannerTakeWhatTheirUnitsCanWinAndDefendABaseAboutToFall) {
    struct Case {
        const char* what;
        BattleView view;
        std::size_t from, to;
    };
    // 0: own, 30 units. A neutral it can take, one it cannot, and the enemy's strong base far away.
    Case cases[] = {
        {"the cheapest base it can win", field({{2, 30}, {0, 25}, {0, 8}, {1, 50}}, {0, 1, 2, 9}), 0, 2},
        {"an emptied enemy base first", field({{2, 30}, {0, 12}, {1, 1}, {1, 50}}, {0, 1, 2, 9}), 0, 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (BotPolicy policy : {BotPolicy::Greedy, BotPolicy::Planner}) {
            SCOPED_TRACE(std::string(policyName(policy)));
            // Seeded again for each policy, so neither depends on how many random numbers the
            // other drew.
            engine::Random::seed(3);
            const auto launches = decideLaunches(policy, c.view, 2, 1);
            ASSERT_EQ(launches.size(), 1u);
            EXPECT_EQ(launches[0].from, c.from);
            EXPECT_EQ(launches[0].to, c.to);
        }
    }

    // Base 1 (5 units) will fall to the 30 units flying at it; base 0 (40) is the only one that can save it.
    BattleView threatened = field({{2, 40}, {2, 5}, {1, 0}, {0, 10}}, {0, 2, 6, 1});
    // The threat exists only in the transfer list: the attacker's own base holds 0 units, so a
    // policy that looked at base counts alone would see no danger. Without production, base 1 is
    // short by 30 - 5 = 25 units, which base 0 can cover from its 40.
    threatened.transfers.push_back({2, 1, 1, 0, 30, 1.5f, 0, 3, 50, false});
    engine::Random::seed(3);
    const auto defence = decideLaunches(BotPolicy::Greedy, threatened, 2, 2);
    ASSERT_FALSE(defence.empty());
    EXPECT_EQ(defence[0].from, 0u);
    EXPECT_EQ(defence[0].to, 1u);
    for (const Launch& l : defence) {
        EXPECT_NE(l.from, 1u) << "the saved base keeps its units";
    }

    // Nothing worth doing: a source too weak to take anything launches nothing.
    for (BotPolicy policy : {BotPolicy::Greedy, BotPolicy::Planner}) {
        EXPECT_TRUE(decideLaunches(policy, field({{2, 3}, {0, 20}, {1, 50}}, {0, 1, 9}), 2, 3).empty())
            << policyName(policy);
    }
}

// A launch gone astray still leaves the planned source, at a base the side does not own; none goes astray without
// mistakes.
TEST_F(Policies, AShareOfMistakesSendsPlannedLaunchesAtRandomOtherBases) {
    Cell& own = makeBase({0, 0, 0}, 2, 30, 1, std::make_shared<CellSetup>(20, 3, 50));
    // Belongs to the bot, so it must never be a target, not even of a stray launch. Its single
    // unit also makes `own` the expected source of every launch.
    Cell& spare = makeBase({0, 1, 0}, 2, 1, 1, std::make_shared<CellSetup>(20, 3, 50));
    Cell& planned = makeBase({2, 0, 0}, 0, 8, 1, std::make_shared<CellSetup>(10, 1, 20));
    Cell& strong = makeBase({0, 3, 0}, 0, 25, 1, std::make_shared<CellSetup>(10, 1, 20));
    Cell& enemy = makeBase({9, 0, 0}, 1, 50, 1, std::make_shared<CellSetup>(20, 3, 50));
    const auto cells = handles({&own, &spare, &planned, &strong, &enemy});
    auto& actions = ActionRegistry<WorldBattle>::actionList;
    for (float mistakes : {0.0f, 1.0f}) {
        SCOPED_TRACE("mistakes " + std::to_string(mistakes));
        int astray = 0;
        for (std::uint32_t seed = 1; seed <= 24; ++seed) {
            engine::Random::seed(seed);
            // Each seed starts from the same field: the list is emptied so that it holds this
            // turn's launch only, the count is restored, and no frame runs in between.
            actions.clear();
            own.amount = 30;
            takePolicyTurn(BotPolicy::Planner, cells, actions, standing, 2, 1, {.mistakes = mistakes});
            ASSERT_EQ(actions.size(), 1u);
            EXPECT_EQ(actions[0]->fromCell.get(), &own);
            const Cell* to = actions[0]->toCell.get();
            EXPECT_NE(to, &own);
            EXPECT_NE(to, &spare);
            astray += to != &planned;
        }
        if (mistakes == 0) {
            EXPECT_EQ(astray, 0);
        } else {
            // Two in three of 24 launches is about 16, so a floor of 10 leaves room for chance.
            EXPECT_GE(astray, 10) << "two of three other bases are not the planned one";
        }
    }
}

TEST_F(Policies, TheOpponentOfABattleIsTheChosenOneRaisedByTheLevelWhenRising) {
    struct Case {
        int32_t chosen;
        bool rising;
        int32_t level;
        Opponent expected;
    };
    // The rows fit taking the higher of the choice and level / 5, held within the list of
    // opponents. Level 4 still gives Classic and level 5 Tactician. Choice 1 at level 12 gives
    // General, since 12 / 5 = 2; adding the two would have given Marshal. Out-of-range choices end
    // at the nearest opponent: 7 at Marshal, -1 at Classic.
    const Case cases[] = {
        {0, false, 19, Opponent::Classic}, {2, false, 0, Opponent::General},  {0, true, 4, Opponent::Classic},
        {0, true, 5, Opponent::Tactician}, {0, true, 19, Opponent::Marshal},  {3, true, 0, Opponent::Marshal},
        {7, false, 0, Opponent::Marshal},  {-1, false, 0, Opponent::Classic}, {1, true, 12, Opponent::General},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chosen) + (c.rising ? " rising" : "") + " level " + std::to_string(c.level));
        EXPECT_EQ(opponentForLevel(c.chosen, c.rising, c.level), c.expected);
    }
    EXPECT_EQ(opponentPlay(Opponent::Classic, BattleKind::World).policy, BotPolicy::Seed);
    for (int32_t i = 0; i < kOpponentCount; ++i) {
        const auto opponent = static_cast<Opponent>(i);
        // Each name must lead back to its own opponent, so two opponents sharing a name would fail
        // here.
        EXPECT_EQ(opponentNamed(opponentName(opponent)), opponent);
    }
    // An unknown name yields no opponent rather than a default one.
    EXPECT_FALSE(opponentNamed("grandmaster"));
}

TEST_F(Policies, InBothBattlesEachOpponentPlaysAtLeastAsHardAsTheOneBelowIt) {
    for (BattleKind battle : {BattleKind::World, BattleKind::Province}) {
        SCOPED_TRACE(battle == BattleKind::World ? "world battle" : "province battle");
        // Classic is the game's original bot, on its original clock in each battle.
        const OpponentPlay classic = opponentPlay(Opponent::Classic, battle);
        EXPECT_EQ(classic.policy, BotPolicy::Seed);
        EXPECT_EQ(classic.firstTurn, battle == BattleKind::World ? 8.0f : 1.0f);
        EXPECT_EQ(classic.period, 10.0f);
        EXPECT_EQ(classic.maxLaunches, 0) << "the battle's own cap";
        // Starts at 2 because tier 1 would be compared with Classic, which plays another policy
        // and whose launch limit of 0 means the battle's own cap, not fewer launches.
        for (int32_t tier = 2; tier < kOpponentCount; ++tier) {
            const OpponentPlay lower = opponentPlay(static_cast<Opponent>(tier - 1), battle);
            const OpponentPlay upper = opponentPlay(static_cast<Opponent>(tier), battle);
            SCOPED_TRACE(std::string(opponentName(static_cast<Opponent>(tier))));
            EXPECT_EQ(lower.policy, BotPolicy::Planner);
            EXPECT_EQ(upper.policy, BotPolicy::Planner);
            EXPECT_GT(upper.firstTurn, 0.0f);
            EXPECT_GT(upper.period, 0.0f);
            EXPECT_LE(upper.period, lower.period) << "turns no slower";
            EXPECT_GE(upper.maxLaunches, lower.maxLaunches) << "no fewer launches a turn";
            EXPECT_LE(upper.limits.mistakes, lower.limits.mistakes) << "no more careless launches";
            // The checks above all allow equality, so two identical tiers would pass them; this
            // one demands a strict gain in period, launches or mistakes.
            EXPECT_TRUE(upper.period < lower.period || upper.maxLaunches > lower.maxLaunches ||
                        upper.limits.mistakes < lower.limits.mistakes)
                << "stronger in at least one way";
        }
    }
}

} // namespace
} // namespace game::testing
