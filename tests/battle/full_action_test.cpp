/*
 * Pins down how a transfer between two bases turns elapsed time into batches of flying units. The
 * tests either let a TransferStepper component step the registered transfers each frame, or build
 * an action and call executeSingleStep themselves, moving lastTick back to fake a gap. Units pass
 * from amountLeft to amountInTravel as they leave, and a transfer is finished once both are zero.
 * Several tests run a frame first and then set the source's count by hand, so that the numbers
 * start out known.
 */
#include "fixtures/battle_fixture.h"

#include <string>
#include <utility>

namespace game::testing {
namespace {

class FullActionTest : public BattleFixture {
protected:
    /// Lets the bases and the controller start, then runs until game time has passed `seconds`.
    void warmUpTo(float seconds) {
        // The body runs before the check, so at least one frame passes even if the clock is
        // already beyond `seconds`.
        do {
            engine_.frame();
        } while (engine::Time::time() < seconds);
    }
};

// Ticks are 1/60 s and ten units fall due per second. After 15 ticks 2.5 units round to 2, too few
// for a batch; after 16 ticks 2.67 round to 3 and leave. With 7 units that gives 3 at tick 16 and
// 3 at tick 32. The last one needs no full batch, so it goes 4 ticks later, when 0.67 rounds to 1.
TEST_F(FullActionTest, BatchesLeaveAtTenPerSecondAndAtLeastThreeAtATime) {
    struct Case {
        int32_t units;
        std::vector<std::pair<int, int32_t>> batches; // tick after the launch, units in that batch
    };
    const Case cases[] = {
        {7, {{16, 3}, {32, 3}, {36, 1}}},
        {2, {{10, 2}}},
        {1, {{4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("units " + std::to_string(c.units));
        clearRegistries();
        Cell& source = makeBase({0, 0, 0}, 1, c.units);
        Cell& target = makeBase({20, 0, 0}, 0, 0);
        engine_.scene().create("Controller").addComponent<TransferStepper>();
        frames(1);
        source.amount = c.units; // production must not add to it before the launch
        source.hitOtherCell(target.gameObject());
        // The registry was cleared at the top of the loop, so the last entry is the launch just
        // made.
        auto action = ActionRegistry<WorldBattle>::actionList.back();
        std::vector<std::pair<int, int32_t>> seen;
        int32_t before = action->amountLeft;
        for (int frame = 1; frame <= 40; ++frame) {
            engine_.frame();
            if (action->amountLeft != before) {
                seen.emplace_back(frame, before - action->amountLeft);
                before = action->amountLeft;
            }
        }
        EXPECT_EQ(seen, c.batches);
        // Nothing can have landed yet: 40 frames are 0.67 s, while 20 units of distance take about
        // 8 s.
        EXPECT_EQ(action->amountInTravel, c.units);
        EXPECT_EQ(static_cast<int32_t>(bulletsUnder(source).size()), c.units);
    }
}

TEST_F(FullActionTest, DueUnitsRoundHalvesToEvenAndGrowWithTheGap) {
    struct Case {
        float elapsed;
        int32_t amountLeft;
        int32_t sent;
    };
    const Case cases[] = {
        {0.25f, 10, 0},  // 2.5 rounds to 2: below a batch, and lastTick stays
        {0.25f, 2, 2},   // but 2 is all that is left
        {0.75f, 20, 8},  // 7.5 rounds to 8
        {1.25f, 20, 12}, // 12.5 rounds to 12
        {0.7f, 20, 7},   // a slow frame sends a bigger batch
        {0.7f, 5, 5},    // ... or whatever is left
    };
    Cell& source = makeBase({0, 0, 0}, 1, 0);
    Cell& target = makeBase({20, 0, 0}, 0, 0);
    warmUpTo(2.0f); // from 2 s on, whole quarters of a second are exact in float
    for (const Case& c : cases) {
        SCOPED_TRACE("elapsed " + std::to_string(c.elapsed) + " left " + std::to_string(c.amountLeft));
        source.amount = c.amountLeft;
        auto action = makeAction(source, target);
        const float now = engine::Time::time();
        // Moving lastTick back stands in for a slow frame: the step sees the whole gap at once,
        // without frames in between that would send smaller batches.
        action->lastTick = now - c.elapsed;
        const float lastTickBefore = action->lastTick;
        action->executeSingleStep();
        EXPECT_EQ(c.amountLeft - action->amountLeft, c.sent);
        EXPECT_EQ(source.amount, c.amountLeft - c.sent);
        EXPECT_EQ(action->amountInTravel, c.sent);
        // A step that sends nothing must leave lastTick alone so that the gap keeps growing. If it
        // moved on every frame, each step would see 1/60 s, or 0.17 units, round that to 0, and no
        // batch would ever leave.
        EXPECT_EQ(action->lastTick, c.sent > 0 ? now : lastTickBefore);
    }
}

TEST_F(FullActionTest, SourceWornDownDuringTheLaunchSendsWhatItHasThenStops) {
    Cell& source = makeBase({0, 0, 0}, 1, 10);
    Cell& target = makeBase({20, 0, 0}, 0, 0);
    frames(1);
    source.amount = 10;
    auto action = makeAction(source, target);
    // Steps the action by hand after each frame, since this test creates no controller to do it.
    auto step = [&](int count) {
        for (int i = 0; i < count; ++i) {
            engine_.frame();
            action->executeSingleStep();
        }
    };
    step(16);
    ASSERT_EQ(action->amountInTravel, 3);
    source.amount = 2; // an attack takes 5 of the remaining 7
    step(16);
    // Three more units are due, but the source holds only 2, so 2 leave and 3 + 2 = 5 are in
    // travel. The 5 units still planned are given up only at the next due step, which finds the
    // source empty.
    EXPECT_EQ(action->amountInTravel, 5);
    EXPECT_EQ(source.amount, 0);
    EXPECT_GT(action->amountLeft, 0);
    step(16);
    EXPECT_EQ(action->amountLeft, 0);
    EXPECT_EQ(action->amountInTravel, 5);
    EXPECT_FALSE(action->isFinished()); // five still flying
}

TEST_F(FullActionTest, ConquestOfTheSourceEndsTheLaunchButFlyingUnitsStillLandForTheSender) {
    auto playerSetup = std::make_shared<CellSetup>(20, 0, 50); // no production: counts show only arrivals
    auto botSetup = std::make_shared<CellSetup>(50, 0, 50);
    Cell& source = makeBase({0, 0, 0}, 1, 10, 1, playerSetup);
    Cell& target = makeBase({2, 0, 0}, 0, 0); // setup (0, 0, 0): produces nothing
    engine_.scene().create("Controller").addComponent<TransferStepper>();
    frames(1);
    source.amount = 10;
    source.hitOtherCell(target.gameObject());
    auto action = ActionRegistry<WorldBattle>::actionList.back();
    frames(16);
    ASSERT_EQ(action->amountInTravel, 3);
    source.amount = 0;
    // One unit of player 2 landing on an empty base conquers it, which leaves the base with that
    // single unit.
    source.addAmount(1, 2, botSetup);
    ASSERT_EQ(source.playerNumber, 2);
    // Sixteen frames bring the next batch due; that step finds the source in other hands and drops
    // the rest of the launch.
    frames(16);
    EXPECT_EQ(action->amountLeft, 0);
    frames(60); // 2 units apart: 0.8 s of flight
    EXPECT_TRUE(action->isFinished());
    EXPECT_EQ(target.playerNumber, 1);
    // The target receives the sender's setup even though the source has carried botSetup since its
    // conquest.
    EXPECT_EQ(target.cellSetup, playerSetup);
    EXPECT_EQ(target.amount, 3); // the first unit takes it, the next two reinforce
    // Still the conqueror's one unit: the old launch took nothing from the new owner.
    EXPECT_EQ(source.amount, 1);
}

TEST_F(FullActionTest, ALaunchFromAnEmptyBaseIsFinishedAtOnceAndSendsNothing) {
    Cell& source = makeBase({0, 0, 0}, 1, 0);
    Cell& target = makeBase({5, 0, 0}, 0, 0);
    auto action = makeAction(source, target);
    EXPECT_TRUE(action->isFinished());
    frames(30);
    action->executeSingleStep();
    EXPECT_TRUE(bulletsUnder(source).empty());
}

TEST_F(FullActionTest, ABatchFansOutOnParallelLanesAcrossTheLineOfTravel) {
    struct Case {
        engine::Vec3 target;
        float scale;
    };
    const Case cases[] = {{{10, 0, 0}, 2.0f}, {{3, 4, 0}, 1.0f}};
    // Lane per projectile in launch order: the middle first, then pairs at growing distance on
    // either side. Lanes are a fifth of the base's scale apart.
    const float laneFactors[] = {0, -1, 1, -2, 2};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        GameInstance::getInstance().gameSettings.selectedWeapon = 2;
        const engine::Vec3 origin{x, 0, 0};
        // Nothing is unloaded between the cases, so the second pair of bases is set up 40 units
        // further along.
        x += 40;
        Cell& source = makeBase(origin, 2, 5, c.scale);
        Cell& target = makeBase(origin + c.target, 0, 0);
        auto action = makeAction(source, target);
        // Half a second makes exactly five units due, so the whole launch leaves as one batch.
        action->lastTick = engine::Time::time() - 0.5f;
        action->executeSingleStep();
        auto bullets = bulletsUnder(source);
        ASSERT_EQ(bullets.size(), 5u);
        const float length = c.target.length();
        const engine::Vec3 across{c.target.y / length, -c.target.x / length, 0}; // travel turned clockwise
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            SCOPED_TRACE("projectile " + std::to_string(i));
            // For the target at (3, 4) the length is 5 and `across` is (0.8, -0.6). At scale 1 a
            // lane is 0.2 wide, so projectile 1, with factor -1, is shifted by (-0.16, 0.12).
            const engine::Vec3 expected = across * (laneFactors[i] * c.scale / 5.0f);
            const engine::Vec3 shift = bullets[i]->getPosShift();
            EXPECT_NEAR(shift.x, expected.x, 1e-5f);
            EXPECT_NEAR(shift.y, expected.y, 1e-5f);
            EXPECT_EQ(shift.z, 0.0f);
            const engine::Vec3 at = bullets[i]->transform().position();
            EXPECT_NEAR(at.x, origin.x + expected.x, 1e-4f);
            EXPECT_NEAR(at.y, origin.y + expected.y, 1e-4f);
            EXPECT_LT(at.z, 0.0f); // in front of the base
            EXPECT_NEAR(bullets[i]->transform().lossyScale().x, c.scale, 1e-5f);
            EXPECT_EQ(bullets[i]->scale, c.scale);
            const auto* sprite = bullets[i]->gameObject().getComponent<engine::SpriteRenderer>();
            ASSERT_NE(sprite, nullptr);
            // The colour follows the owner, player 2, while the sprite follows the selected
            // weapon, also 2 here.
            EXPECT_EQ(sprite->color, source.planetBackgroundColors[2]);
            EXPECT_EQ(sprite->sprite, source.bulletImages[2]);
            EXPECT_EQ(bullets[i]->gameObject().name.rfind("Bullet", 0), 0u);
        }
    }
}

} // namespace
} // namespace game::testing
