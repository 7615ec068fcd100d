/*
 * Exercises the two static transfer registries, one for world battles and one for province
 * battles: handing out ids, routing a launch by game mode, stepping, pruning and teardown. The
 * fixture owns a pair of opposing bases and builds transfers between them that are either pending
 * or already finished. The registries and their id counters outlive a scene, so tests clear the
 * lists where leftovers would matter and compare ids with the counter's value at the start.
 * Unloading the scene destroys the bases, so source and target must be made again before they are
 * used afterwards.
 */
#include "controllers/main_controller.h"
#include "controllers/single_country_main_controller.h"
#include "fixtures/battle_fixture.h"

#include <string>

namespace game::testing {
namespace {

class RegistryTest : public BattleFixture {
public:
    RegistryTest() {
        source = &makeBase({0, 0, 0}, 1, 10);
        target = &makeBase({20, 0, 0}, 2, 10);
    }
    std::shared_ptr<FullAction> pending() { return makeAction(*source, *target); }
    std::shared_ptr<FullAction> finished() {
        // No units left to send and none in travel is what counts as finished, so clearing
        // amountLeft is enough and no step has to run.
        auto action = makeAction(*source, *target);
        action->amountLeft = 0;
        return action;
    }
    static std::vector<int64_t> ids(const std::vector<std::shared_ptr<FullAction>>& list) {
        std::vector<int64_t> out;
        out.reserve(list.size());
        for (const auto& a : list) {
            out.push_back(a->id);
        }
        return out;
    }
    // These public members let the function template below, which is not part of the fixture,
    // reach the protected engine, frames and clearRegistries.
    engine::Engine& engine() { return engine_; }
    void run(int count) { frames(count); }
    using BattleFixture::clearRegistries;
    Cell* source;
    Cell* target;
};

TEST_F(RegistryTest, IdsRunOnAcrossBattlesAndEachKindOfBattleCountsAlone) {
    // lastActionId holds the id the next transfer will get. If it reads 1, the two transfers below
    // get 1 and 2, and the one added after the unload gets 3, or world + 2. Other tests in the
    // same process may have moved it on, hence no fixed number here.
    const int64_t world = MainController::lastActionId;
    const int64_t province = SingleCountryMainController::lastActionId;
    ASSERT_GE(world, 1);

    MainController::addAction(finished());
    MainController::addAction(finished());
    SingleCountryMainController::addAction(finished());
    EXPECT_EQ(ids(MainController::actionList), (std::vector<int64_t>{world, world + 1}));
    EXPECT_EQ(ids(SingleCountryMainController::actionList), (std::vector<int64_t>{province}));

    MainController::cleanActions(); // the battle ends once its list is empty
    ASSERT_TRUE(MainController::actionList.empty());
    engine_.scene().unloadNonPersistent();
    source = &makeBase({0, 0, 0}, 1, 10);
    target = &makeBase({20, 0, 0}, 2, 10);
    MainController::addAction(pending());
    EXPECT_EQ(ids(MainController::actionList), (std::vector<int64_t>{world + 2}));
    EXPECT_EQ(SingleCountryMainController::lastActionId, province + 1);
}

TEST_F(RegistryTest, ALaunchGoesToTheRegistryOfTheGameMode) {
    struct Case {
        GameInstance::GameMode mode;
        std::size_t world;
        std::size_t province;
    };
    const Case cases[] = {{GameInstance::GameMode::MULTI_COUNTRY, 1, 0},
                          {GameInstance::GameMode::SINGLE_COUNTRY, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)));
        clearRegistries();
        // The mode must be set before the launch, because hitOtherCell picks the registry from it.
        GameInstance::getInstance().gameMode = c.mode;
        source->hitOtherCell(target->gameObject());
        EXPECT_EQ(MainController::actionList.size(), c.world);
        EXPECT_EQ(SingleCountryMainController::actionList.size(), c.province);
    }
}

/// The controller of one kind of battle steps only its own registry and prunes it at once and then every 2 s.
template <class Controller, class Other> void expectControllerStepsAndPrunesItsOwn(RegistryTest& test) {
    test.clearRegistries();
    test.engine().scene().create("Battle").addComponent<Controller>();
    // The first frame also makes the first pruning pass, from which the 2 s below are counted.
    test.run(1);
    test.source->amount = 10;
    auto mine = test.pending();
    auto theirs = test.pending();
    // Both transfers are equally due, so the only thing that can keep `theirs` at zero is that
    // this controller does not step it. The extra frame makes it 0.517 s, which still rounds to
    // five units.
    mine->lastTick = theirs->lastTick = engine::Time::time() - 0.5f; // five units due
    Controller::addAction(mine);
    Other::addAction(theirs);
    test.run(1);
    EXPECT_EQ(mine->amountInTravel, 5);
    EXPECT_EQ(theirs->amountInTravel, 0);

    Controller::actionList.clear();
    Controller::addAction(test.finished());
    // With the single frame run above this makes 119 frames since the first pass. The next one is
    // the 120th, exactly 2 s, and prunes.
    test.run(118); // 1.98 s after the first pass
    EXPECT_EQ(Controller::actionList.size(), 1u);
    test.run(1);
    EXPECT_TRUE(Controller::actionList.empty());
    EXPECT_EQ(Other::actionList.size(), 1u) << "the other battle's list is not pruned";
}

TEST_F(RegistryTest, EachControllerStepsAndPrunesOnlyItsOwnTransfers) {
    {
        SCOPED_TRACE("world battle");
        expectControllerStepsAndPrunesItsOwn<MainController, SingleCountryMainController>(*this);
    }
    // The world controller has to go first: it would otherwise step the world list, which is the
    // untouched one in the second half.
    engine_.scene().unloadNonPersistent();
    source = &makeBase({0, 0, 0}, 1, 10);
    target = &makeBase({20, 0, 0}, 2, 10);
    {
        SCOPED_TRACE("province battle");
        expectControllerStepsAndPrunesItsOwn<SingleCountryMainController, MainController>(*this);
    }
}

TEST_F(RegistryTest, PruningDropsFinishedTransfersAndKeepsTheOrder) {
    std::vector<std::shared_ptr<FullAction>> all;
    for (int i = 0; i < 5; ++i) {
        all.push_back(i % 2 == 1 ? finished() : pending());
        MainController::addAction(all.back());
    }
    all[4]->amountLeft = 0;
    // Makes both halves of the finished condition matter: nothing is left to send, yet one unit in
    // the air keeps the transfer listed. Only entries 1 and 3 go.
    all[4]->amountInTravel = 1; // launched but still flying: not finished
    const auto before = ids(MainController::actionList);
    MainController::cleanActions();
    EXPECT_EQ(ids(MainController::actionList), (std::vector<int64_t>{before[0], before[2], before[4]}));
}

TEST_F(RegistryTest, AForcedUnloadMidBattleLeavesNoTransferOrSetupAlive) {
    auto playerSetup = std::make_shared<CellSetup>(20, 3, 50);
    auto botSetup = std::make_shared<CellSetup>(50, 3, 50);
    clearRegistries();
    Cell& player = makeBase({-5, 0, 0}, 1, 40, 1.5f, playerSetup);
    Cell& bot = makeBase({5, 0, 0}, 2, 40, 1.5f, botSetup);
    Cell& neutral = makeBase({0, 8, 0}, 0, 10);
    engine_.scene().create("World").addComponent<MainController>();
    frames(1);
    player.hitOtherCell(bot.gameObject());
    bot.hitOtherCell(player.gameObject());
    player.hitOtherCell(neutral.gameObject());
    // One second into flights of 8 to 10 units of distance, so projectiles are in the air when the
    // scene is torn down.
    frames(60);
    ASSERT_FALSE(bulletsUnder(player).empty());
    ASSERT_FALSE(bulletsUnder(bot).empty());

    // Weak pointers watch the transfers without keeping them alive.
    const std::vector<std::weak_ptr<FullAction>> actions(MainController::actionList.begin(),
                                                         MainController::actionList.end());
    ASSERT_EQ(actions.size(), 3u);
    std::weak_ptr<CellSetup> weakPlayerSetup = playerSetup;
    std::weak_ptr<CellSetup> weakBotSetup = botSetup;
    // The test's own references must be dropped before the unload, or they would keep the setups
    // alive and the expiry checks would fail.
    playerSetup.reset();
    botSetup.reset();

    engine_.scene().unloadNonPersistent();
    EXPECT_TRUE(MainController::actionList.empty());
    for (const auto& a : actions) {
        EXPECT_TRUE(a.expired());
    }
    EXPECT_TRUE(weakPlayerSetup.expired());
    EXPECT_TRUE(weakBotSetup.expired());
    // Frames after the teardown show that nothing still scheduled reaches for the destroyed bases.
    frames(3);
}

TEST_F(RegistryTest, StepsOnATransferWhoseBasesAreGoneDoNothing) {
    frames(1);
    auto action = pending();
    // Ten units are overdue, so the step below has a reason to send and must notice that the bases
    // are gone.
    action->lastTick = engine::Time::time() - 1.0f;
    MainController::addAction(action);
    engine_.scene().unloadNonPersistent();
    EXPECT_FALSE(action->fromCell);
    MainController::calculateState();
    // A late change to the travel count must not bring the transfer back to life: with 5 in travel
    // it would never count as finished.
    action->appendToTravelAmount(5);
    EXPECT_EQ(action->amountLeft, 0);
    EXPECT_EQ(action->amountInTravel, 0);
    EXPECT_TRUE(action->isFinished());
    frames(2);
}

} // namespace
} // namespace game::testing
