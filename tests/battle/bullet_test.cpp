/*
 * Drives projectiles tick by tick and checks where they fly, when they land and what becomes of
 * the unit they carry. The BulletTest cases build a bullet and its transfer action by hand, step
 * the engine with frames(), then read the target's count, the action's counters and whether the
 * object still exists. The FlightTest case goes through a real launch instead and tracks five
 * units from departure to arrival. Starting counts are set after a first frame has run, so that
 * the bases are already initialised.
 */
#include "fixtures/battle_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game::testing {
namespace {

class BulletTest : public BattleFixture {
protected:
    // Both bases belong to player 1, so a landing raises the target's count from 10 to 11 instead
    // of wearing it down.
    BulletTest() {
        sender = &makeBase({30, 30, 0}, 1, 0);
        target = &makeBase({0, 0, 0}, 1, 10);
        frames(1);
        target->amount = 10;
    }
    Cell* sender;
    Cell* target;
};

TEST_F(BulletTest, LandsWithinReachOfItsAimPoint) {
    struct Case {
        float distance;
        bool lands;
    };
    // The reach radius is exclusive: a bullet at 0.19 lands, one at exactly 0.2 does not. With 100
    // s of flight a single tick hardly moves it, so the starting distance decides the result.
    const Case cases[] = {{0.19f, true}, {0.2f, false}, {0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance));
        target->amount = 10;
        auto action = makeAction(*sender, *target);
        // A Ref turns false once its object is destroyed, so it can still be tested after the
        // landing, when a plain pointer would dangle.
        engine::Ref<engine::GameObject> shot = &makeBullet({c.distance, 0, 0}, *target, 1, 100, action).gameObject();
        frames(1);
        EXPECT_EQ(target->amount, c.lands ? 11 : 10);
        EXPECT_EQ(action->amountInTravel, c.lands ? 0 : 1);
        EXPECT_EQ(action->hittingStarted, c.lands);
        EXPECT_EQ(static_cast<bool>(shot), !c.lands);
        if (shot) {
            // A bullet that has not landed is removed here, or it would still be in flight during
            // the next case.
            engine::destroy(*shot);
            frames(1);
        }
    }
}

TEST_F(BulletTest, FliesStraightAtConstantSpeedAndFacesItsAim) {
    auto action = makeAction(*sender, *target);
    const float twoTicks = 2 * static_cast<float>(engine::kTickSeconds);
    // The last argument shifts the aim point off the target's centre. One of two ticks puts the
    // bullet midway between (0, 5) and (1, 0), at (0.5, 2.5).
    Bullet& bullet = makeBullet({0, 5, 0}, *target, 1, twoTicks, action, {1, 0, 0}); // aim point (1, 0)
    frames(1);                                                                       // t = 0.5
    const engine::Vec3 at = bullet.transform().position();
    EXPECT_NEAR(at.x, 0.5f, 1e-4f);
    EXPECT_NEAR(at.y, 2.5f, 1e-4f);
    EXPECT_NEAR(bullet.transform().rotation(), -78.69f, 0.05f); // atan2(-5, 1)
}

TEST_F(BulletTest, LandsAtItsAimPointOnceItsFlightTimeIsOver) {
    // 0.03 s of flight at 1/60 s per tick: the second tick is at t = 1.11, far past the reach radius.
    auto action = makeAction(*sender, *target);
    engine::Ref<engine::GameObject> shot = &makeBullet({5, 0, 0}, *target, 1, 0.03f, action).gameObject();
    // After the first tick the bullet is at t = 0.56, near x = 2.2 and still out of reach, so it
    // has to be the elapsed time that ends the flight.
    frames(2);
    EXPECT_EQ(target->amount, 11);
    EXPECT_TRUE(action->isFinished());
    EXPECT_FALSE(shot);
}

TEST_F(BulletTest, ReleasesItsUnitWhenTheTargetIsGone) {
    auto action = makeAction(*sender, *target);
    engine::Ref<engine::GameObject> shot = &makeBullet({5, 0, 0}, *target, 1, 10, action).gameObject();
    engine::destroy(target->gameObject());
    frames(2);
    EXPECT_FALSE(shot);
    // The unit must leave the travel count even though it can no longer land, or the transfer
    // would stay open.
    EXPECT_TRUE(action->isFinished());
}

TEST_F(BulletTest, HostileProjectilesDestroyEachOtherAndFriendlyOnesPass) {
    struct Case {
        const char* partnerName;
        int32_t partnerOwner;
        bool bothGone;
    };
    // A collision needs both a different owner and the object name "Bullet": the second row fails
    // on the owner, the third on the name.
    const Case cases[] = {{"Bullet", 2, true}, {"Bullet", 1, false}, {"Debris", 2, false}};
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partnerName) + " of player " + std::to_string(c.partnerOwner));
        Cell& east = makeBase({50, y, 0}, 2, 0);
        auto mine = makeAction(*sender, *target);
        auto theirs = makeAction(east, *target);
        engine::Ref<engine::GameObject> a = &makeBullet({10, y, 0}, *target, 1, 100, mine).gameObject();
        Bullet& other = makeBullet({10, y, 0}, east, c.partnerOwner, 100, theirs);
        other.gameObject().name = c.partnerName;
        engine::Ref<engine::GameObject> b = &other.gameObject();
        frames(2);
        EXPECT_EQ(static_cast<bool>(a), !c.bothGone);
        EXPECT_EQ(mine->amountInTravel, c.bothGone ? 0 : 1);
        // Being shot down sets hittingStarted just as a landing does.
        EXPECT_EQ(mine->hittingStarted, c.bothGone);
        // The std::string makes this compare the text; two plain character pointers would compare
        // addresses.
        if (c.partnerName == std::string("Bullet")) {
            EXPECT_EQ(static_cast<bool>(b), !c.bothGone);
            EXPECT_EQ(theirs->amountInTravel, c.bothGone ? 0 : 1);
        }
        for (auto* ref : {&a, &b}) {
            if (*ref) {
                engine::destroy(**ref);
            }
        }
        frames(1);
        y += 10;
    }
    EXPECT_EQ(target->amount, 10); // nothing landed
}

} // namespace
} // namespace game::testing

namespace game::testing {
namespace {

using FlightTest = BattleFixture;

TEST_F(FlightTest, EveryUnitFliesItsOwnLaneAwayFromTheOriginAndLandsOnTimeAtItsTarget) {
    auto setup = std::make_shared<CellSetup>(0, 0, 50); // no production: the count shows only arrivals
    Cell& source = makeBase({30, 20, 0}, 1, 5, 1.5f, setup);
    // The bases are 10 apart, and at scale 1.5 a unit covers 2.5 * 1.5 = 3.75 per second. The
    // flight takes about 2.67 s, or 160 ticks, well within the 400 frames allowed below.
    Cell& target = makeBase({36, 12, 0}, 1, 0, 1.5f, setup);
    engine_.scene().create("Controller").addComponent<TransferStepper>();
    frames(1);
    source.amount = 5;
    source.hitOtherCell(target.gameObject());
    const float duration = ActionRegistry<WorldBattle>::actionList.back()->travelDuration;
    const float reach = 0.2f * source.scale;

    // What is known of one unit, starting with the first frame it is seen in. A landed value of 0
    // means still flying, and lastProgress starts below 0 so that the first sample, taken at the
    // start itself, passes.
    struct Track {
        engine::Ref<Bullet> bullet;
        engine::Vec3 start;
        engine::Vec3 aim;
        std::uint64_t launched = 0;
        std::uint64_t landed = 0;
        float worstOffLane = 0;
        float lastProgress = -1;
    };
    std::vector<Track> tracks;
    for (int frame = 0; frame < 400 && target.amount < 5; ++frame) {
        engine_.frame();
        const std::uint64_t tick = engine::Time::tickCount();
        for (Bullet* b : bulletsUnder(source)) {
            // Tracks of landed units hold a null Ref, so they cannot match a new bullet that
            // reuses an old address.
            if (std::none_of(tracks.begin(), tracks.end(), [&](const Track& t) { return t.bullet.get() == b; })) {
                const engine::Vec3 aim = target.transform().position() + b->getPosShift();
                tracks.push_back({b, b->transform().position(), aim, tick});
            }
        }
        for (Track& t : tracks) {
            Bullet* b = t.bullet.get();
            if (!b) {
                t.landed = t.landed ? t.landed : tick;
                continue;
            }
            const engine::Vec3 p = b->transform().position();
            const engine::Vec3 lane = t.aim - t.start;
            // Projection onto the lane: 0 at the start, 1 at the aim point. The cross product
            // below, divided by the lane's length, gives the sideways distance from it.
            const float along =
                ((p.x - t.start.x) * lane.x + (p.y - t.start.y) * lane.y) / (lane.x * lane.x + lane.y * lane.y);
            const float off = std::abs((p.x - t.start.x) * lane.y - (p.y - t.start.y) * lane.x) /
                              std::sqrt(lane.x * lane.x + lane.y * lane.y);
            t.worstOffLane = std::max(t.worstOffLane, off);
            EXPECT_GE(along, t.lastProgress) << "a projectile never turns back";
            t.lastProgress = along;
        }
    }
    ASSERT_EQ(tracks.size(), 5u);
    EXPECT_EQ(target.amount, 5) << "every unit arrived";
    const float tick = static_cast<float>(engine::kTickSeconds);
    for (const Track& t : tracks) {
        SCOPED_TRACE("launched at tick " + std::to_string(t.launched));
        EXPECT_LT(t.worstOffLane, 1e-3f) << "stays on its straight lane";
        EXPECT_GT(engine::distance(t.start, source.transform().position()), 0.0f);
        // It comes within reach of its aim point that far short of the whole flight time, and lands in the next
        // tick (a tick checks the reach before it moves).
        const float lane = engine::distance(t.aim, t.start);
        // With a duration of 2.67 s, a reach of 0.3 and a lane of 10 this is about 2.59 s, or
        // 155.2 ticks, so the landing has to be seen after 156 or 157 ticks.
        const float withinReach = duration * (1 - reach / lane);
        const float flown = static_cast<float>(t.landed - t.launched) * tick;
        EXPECT_GT(flown, withinReach + 0.5f * tick);
        EXPECT_LE(flown, withinReach + 2 * tick);
    }
    EXPECT_NE(tracks[1].aim, tracks[2].aim) << "a batch fans out on parallel lanes";
}

} // namespace
} // namespace game::testing
