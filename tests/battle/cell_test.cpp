/*
 * Checks how a base produces units, takes arrivals, launches transfers and answers the pointer.
 * Tests build bases through the fixture, run one frame where creation has to be complete, then
 * call the base directly or push input and step further frames. Time is counted in frames, 60 to
 * the second, so the frame counts decide how many production rounds fall inside a test. The action
 * registry, the input queue and the log sink are shared between tests, and the pointer and log
 * tests put back what they changed before they end.
 */
#include "engine/input.h"
#include "engine/line_renderer.h"
#include "engine/log.h"
#include "engine/text_mesh.h"
#include "fixtures/battle_fixture.h"

#include <string>

namespace game::testing {
namespace {

using CellTest = BattleFixture;

// The lookup result is dereferenced unchecked, so the base must have a TextMesh on itself or on a
// child.
engine::TextMesh& countText(Cell& cell) {
    return *cell.gameObject().getComponentInChildren<engine::TextMesh>();
}

TEST_F(CellTest, ProductionStartsAfterOneSecondThenEverySixTenths) {
    // The second setup value is the number of units made per round and the third is the maximum,
    // so this base gains one unit a round and stays far from its limit.
    Cell& base = makeBase({0, 0, 0}, 1, 0, 1, std::make_shared<CellSetup>(0, 1, 100));
    frames(1); // creation handler
    // Taken after the creation frame, because the first second of waiting is measured from there.
    const float created = engine::Time::time();
    std::vector<float> ticks;
    int32_t last = base.amount;
    for (int i = 0; i < 180; ++i) { // three seconds
        engine_.frame();
        if (base.amount != last) {
            ticks.push_back(engine::Time::time() - created);
            last = base.amount;
        }
    }
    // The next round would come at 3.4 s, outside the three-second window. The assert also keeps
    // the loop below within the bounds of expected.
    ASSERT_EQ(ticks.size(), 4u);
    const float expected[] = {1.0f, 1.6f, 2.2f, 2.8f};
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i], expected[i], 1e-3f) << "tick " << i;
    }
}

TEST_F(CellTest, ProductionStopsAtTheMaximumButArrivalsHaveNoCap) {
    struct Case {
        int32_t start;
        int32_t after;
    };
    // With 3 units per round, 49 is cut off at 50 and 10 grows to 19 in three rounds. A base
    // already above the maximum, like the one at 70, neither grows nor is trimmed back.
    const Case cases[] = {{49, 50}, {50, 50}, {70, 70}, {10, 19}};
    std::vector<Cell*> bases;
    float x = 0;
    for (const Case& c : cases) {
        bases.push_back(&makeBase({x, 0, 0}, 1, c.start, 1, std::make_shared<CellSetup>(20, 3, 50)));
        x += 5;
    }
    frames(1);
    // Rounds fall on frames 60, 96 and 132 after creation, and this stops right on the third.
    frames(60 + 2 * 36); // three production rounds
    for (std::size_t i = 0; i < bases.size(); ++i) {
        SCOPED_TRACE("start " + std::to_string(cases[i].start));
        EXPECT_EQ(bases[i]->amount, cases[i].after);
    }
    bases[0]->addAmount(25, 1, bases[0]->cellSetup); // reinforcement above the maximum
    EXPECT_EQ(bases[0]->amount, 75);
}

TEST_F(CellTest, ArrivalsReinforceWearDownAndTakeOverWithTheAttackersLooks) {
    struct Case {
        int32_t owner;
        int32_t attacker;
        float red;
    };
    // The red value is the mark of the attacker, not of the owner: 0.99 for player 1 and 0.95 for
    // player 2.
    const Case cases[] = {{0, 1, 0.99f}, {0, 2, 0.95f}, {1, 2, 0.95f}, {2, 1, 0.99f}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("owner " + std::to_string(c.owner) + " attacked by " + std::to_string(c.attacker));
        Cell& base = makeBase({x, 0, 0}, c.owner, 1);
        x += 5;
        auto ownerFlag = std::make_shared<RecordingDecorator>();
        auto attackerSetup = std::make_shared<CellSetup>(20, 3, 50);
        attackerSetup->entityDecorator = ownerFlag;
        frames(1);
        // Kept as a copy, since the takeover below changes the live colour.
        const engine::Color neutralText = countText(base).color;
        base.amount = 1;

        // The first arrival brings the count from 1 to 0. An empty base still belongs to its owner
        // and nothing is repainted yet.
        base.addAmount(1, c.attacker, attackerSetup);
        EXPECT_EQ(base.amount, 0);
        EXPECT_EQ(base.playerNumber, c.owner);
        EXPECT_TRUE(ownerFlag->calls.empty());

        // The second arrival finds nothing left to fight, so it takes the base and is itself the
        // first unit of the new garrison.
        base.addAmount(1, c.attacker, attackerSetup);
        EXPECT_EQ(base.amount, 1);
        EXPECT_EQ(base.playerNumber, c.attacker);
        EXPECT_TRUE(base.isPlayer);
        EXPECT_EQ(base.isBot, c.attacker == 2);
        // The base adopts the attacker's setup object itself, so from now on it also produces by
        // the attacker's values.
        EXPECT_EQ(base.cellSetup, attackerSetup);
        EXPECT_EQ(base.getAmountBasedOnPlayer(c.attacker), 1);
        EXPECT_EQ(base.getAmountBasedOnPlayer(c.owner), 0);
        ASSERT_EQ(ownerFlag->calls.size(), 1u);
        EXPECT_EQ(ownerFlag->calls[0].location, base.entityDecorator.get());
        EXPECT_EQ(ownerFlag->calls[0].color, (engine::Color{c.red, 1, 1, 1}));
        EXPECT_EQ(base.planetSprite->color, base.planetBackgroundColors[static_cast<std::size_t>(c.attacker)]);

        base.addAmount(1, c.attacker, attackerSetup);
        EXPECT_EQ(base.amount, 2);
        // The label is read only after another frame has passed, unlike the count, which changes
        // at once.
        frames(1);
        EXPECT_EQ(countText(base).text, "2");
        EXPECT_EQ(countText(base).color, (engine::Color{1, 1, 1, 1}));
        if (c.owner == 0) {
            EXPECT_NE(neutralText, (engine::Color{1, 1, 1, 1}));
        }
    }
}

TEST_F(CellTest, ANeutralBaseIsNeverPaintedAndKeepsItsTextColour) {
    Cell& base = makeBase({0, 0, 0}, 0, 5);
    auto flag = std::make_shared<RecordingDecorator>();
    // Set before the first frame, so that painting during creation would be recorded too.
    base.cellSetup->entityDecorator = flag;
    const engine::Color before = countText(base).color;
    frames(2);
    EXPECT_TRUE(flag->calls.empty());
    EXPECT_EQ(countText(base).color, before);
    EXPECT_EQ(base.planetSprite->color, base.planetBackgroundColors[0]);
}

TEST_F(CellTest, ProductionPausesWhileLaunchingAndWhileAnIncomingTransferLands) {
    auto setup = std::make_shared<CellSetup>(20, 3, 50);
    Cell& launching = makeBase({0, 0, 0}, 1, 10, 1, setup);
    Cell& landing = makeBase({5, 0, 0}, 1, 10, 1, setup);
    Cell& other = makeBase({10, 0, 0}, 2, 10);
    frames(1);
    auto outgoing = makeAction(launching, other);
    launching.addActionFrom(outgoing);
    auto incoming = makeAction(other, landing);
    // No units left to launch and two in the air: the transfer is still open, but nothing has
    // reached the base.
    incoming->amountLeft = 0;
    incoming->amountInTravel = 2;
    landing.addActionTo(incoming);
    frames(60); // first production round
    EXPECT_EQ(launching.amount, 10);
    EXPECT_EQ(landing.amount, 13);     // nothing has landed yet: it produces
    // A loss in flight also marks the transfer as landing, which is what stops production in the
    // next round although no unit has arrived.
    incoming->reduceAmountInTravel(1); // one unit shot down in flight
    frames(36);
    EXPECT_EQ(landing.amount, 13);
    EXPECT_EQ(landing.incomingActions().size(), 1u);

    outgoing->amountLeft = 0;          // fully launched
    incoming->reduceAmountInTravel(1); // finished
    frames(36);
    // Only one round is added, 10 to 13. The two rounds missed while launching are not made up.
    EXPECT_EQ(launching.amount, 13);
    EXPECT_EQ(landing.amount, 16);
    EXPECT_TRUE(launching.outgoingActions().empty());
    EXPECT_TRUE(landing.incomingActions().empty());
}

TEST_F(CellTest, CleanActionsKeepsTheOrderOfWhatRemains) {
    Cell& base = makeBase({0, 0, 0}, 1, 10);
    Cell& other = makeBase({5, 0, 0}, 2, 10);
    std::vector<std::shared_ptr<FullAction>> out;
    std::vector<std::shared_ptr<FullAction>> in;
    for (int i = 0; i < 4; ++i) {
        out.push_back(makeAction(base, other));
        base.addActionFrom(out.back());
        in.push_back(makeAction(other, base));
        in.back()->amountInTravel = 1;
        base.addActionTo(in.back());
    }
    out[1]->amountLeft = 0;
    in[2]->amountLeft = 0;
    // An incoming transfer stays listed while units are in the air, so amountInTravel has to reach
    // zero as well as amountLeft.
    in[2]->amountInTravel = 0;
    base.cleanActions();
    // Shared pointers compare by address, so this checks that the same actions remain, in their
    // old order.
    EXPECT_EQ(base.outgoingActions(), (std::vector<std::shared_ptr<FullAction>>{out[0], out[2], out[3]}));
    EXPECT_EQ(base.incomingActions(), (std::vector<std::shared_ptr<FullAction>>{in[0], in[1], in[3]}));
}

TEST_F(CellTest, ALaunchTakesTheWholeCountAndFliesAtTwoAndAHalfTimesTheScale) {
    Cell& source = makeBase({0, 0, 0}, 1, 30, 2);
    // The distance is 10 (6, 8) and the speed 2.5 * 2 = 5, which gives the two seconds expected
    // below.
    Cell& target = makeBase({6, 8, 0}, 0, 0);
    source.hitOtherCell(target.gameObject(), true);
    ASSERT_EQ(ActionRegistry<WorldBattle>::actionList.size(), 1u);
    const auto& action = ActionRegistry<WorldBattle>::actionList[0];
    EXPECT_FLOAT_EQ(action->travelDuration, 2.0f);
    EXPECT_EQ(action->amountLeft, 30);
    EXPECT_EQ(action->fromPlayerNumber, 1);
    EXPECT_EQ(action->fromCellSetup, source.cellSetup);
    EXPECT_EQ(action->fromCell.get(), &source);
    EXPECT_EQ(action->toCell.get(), &target);
    // Both bases and the registry hold the same action object, so a change to its counters is seen
    // by all three.
    EXPECT_EQ(source.outgoingActions(), (std::vector<std::shared_ptr<FullAction>>{action}));
    EXPECT_EQ(target.incomingActions(), (std::vector<std::shared_ptr<FullAction>>{action}));
    EXPECT_EQ(source.amount, 30); // units leave only when the registry steps the transfer
}

TEST_F(CellTest, TheArrowSnapsAndHides) {
    Cell& base = makeBase({1, 2, 0}, 1, 5, 2);
    Cell& other = makeBase({7, 2, 0}, 0, 5);
    frames(1);
    base.arrowFollowMouse = true;
    base.correctArrow(other.gameObject());
    EXPECT_FALSE(base.arrowFollowMouse);
    // Point 1 is the tip. It snaps to the other base's centre, in world coordinates and slightly
    // offset in z.
    EXPECT_EQ(base.arrowLine->getPosition(1), (engine::Vec3{7, 2, -0.2f}));

    // correctArrow cleared the flag, so it is set again to show that hitAndHideArrow clears it
    // too.
    base.arrowFollowMouse = true;
    base.hitAndHideArrow(other.gameObject());
    EXPECT_FALSE(base.arrowFollowMouse);
    // With both ends on the same point the line has no length. The transfer itself is started by
    // the same call.
    EXPECT_EQ(base.arrowLine->getPosition(0), (engine::Vec3{}));
    EXPECT_EQ(base.arrowLine->getPosition(1), (engine::Vec3{}));
    EXPECT_EQ(ActionRegistry<WorldBattle>::actionList.size(), 1u);
}

TEST_F(CellTest, TheArrowFollowsThePointerOnlyWhereTheRayHits) {
    Cell& base = makeBase({0, 0, 0}, 1, 5, 2);
    engine::Camera& camera = engine_.scene().camera();
    camera.center = {0, 0};
    camera.viewHeight = 20;
    frames(1);
    base.arrowFollowMouse = true;
    // The event is queued in screen coordinates and takes effect in the next frame. The way there
    // and back explains the tolerance of 0.05.
    engine::Input::push({engine::PointerEvent::Type::Move, camera.worldToScreen({0.3f, 0.2f, 0})});
    frames(1);
    const engine::Vec3 onBase = base.arrowLine->getPosition(1);
    EXPECT_NEAR(onBase.x, 0.3f, 0.05f);
    EXPECT_NEAR(onBase.y, 0.2f, 0.05f);
    EXPECT_FLOAT_EQ(base.arrowLine->startWidth, 1.04f);
    engine::Input::push({engine::PointerEvent::Type::Move, camera.worldToScreen({8, 8, 0})}); // nothing there
    frames(1);
    // When the ray hits nothing the tip stays at its last valid position instead of jumping or
    // resetting.
    EXPECT_EQ(base.arrowLine->getPosition(1), onBase);
    // Input state is static, so the last pointer position would otherwise carry over into the next
    // test.
    engine::Input::reset();
}

TEST_F(CellTest, HoverShowsAndHidesTheRing) {
    Cell& base = makeBase({0, 0, 0}, 0, 5);
    ASSERT_TRUE(base.hoverObj);
    EXPECT_FALSE(base.hoverObj->activeSelf());
    base.hover();
    EXPECT_TRUE(base.hoverObj->activeSelf());
    base.unhover();
    EXPECT_FALSE(base.hoverObj->activeSelf());
    // The ring is optional: without one, hover() has to return quietly rather than dereference
    // null.
    base.hoverObj = nullptr;
    base.hover(); // no marker: nothing happens
}

TEST_F(CellTest, AClickOnABaseOnlyWritesClickedToTheLog) {
    Cell& base = makeBase({0, 0, 0}, 1, 5);
    engine::Camera& camera = engine_.scene().camera();
    camera.center = {0, 0};
    camera.viewHeight = 10;
    frames(1);
    std::vector<std::string> lines;
    // Each line is copied into a string, because the view passed to the sink need not outlive the
    // call.
    auto previous = engine::log::setSink([&](engine::log::Level, std::string_view line) { lines.emplace_back(line); });
    const engine::Vec2 at = camera.worldToScreen({0, 0, 0});
    engine::Input::push({engine::PointerEvent::Type::Down, at});
    frames(1);
    // Press and release are sent in separate frames at the same spot, so both happen over the
    // base.
    engine::Input::push({engine::PointerEvent::Type::Up, at});
    frames(1);
    // The sink writes to the local vector by reference, so it must be replaced before the test
    // returns.
    engine::log::setSink(previous);
    engine::Input::reset();
    // Other log lines are allowed; just this one has to appear exactly once per click.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "clicked"), 1);
    EXPECT_EQ(base.amount, 5);
    EXPECT_TRUE(ActionRegistry<WorldBattle>::actionList.empty());
}

} // namespace
} // namespace game::testing
