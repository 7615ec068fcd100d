/*
 * Single projectiles are flown against a real base, and the tests watch the base's amount, the
 * shot's existence and the transfer that counts units in travel. Making a bullet adds one to that
 * count, and landing, losing the target or a hostile collision must take it off again. Time moves
 * only through the frame helper, one tick per frame, so positions and landing times can be worked
 * out exactly.
 */
#include "battle_fixture.h"

#include <string>

namespace game::testing {
namespace {

class BulletTest : public BattleFixture {
protected:
    BulletTest() {
        sender = &makeBase({30, 30, 0}, 1, 0);
        target = &makeBase({0, 0, 0}, 1, 10);
        frames(1);
        // Set again after the first frame, so each test starts from exactly 10 whatever that tick
        // did.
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
    // The reach is exclusive: 0.19 lands and 0.2 does not. With 100 seconds of flight, one tick
    // hardly moves the shot, so distance alone decides.
    const Case cases[] = {{0.19f, true}, {0.2f, false}, {0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance));
        target->amount = 10;
        auto action = makeAction(*sender, *target);
        engine::Ref<engine::GameObject> shot = &makeBullet({c.distance, 0, 0}, *target, 1, 100, action).gameObject();
        frames(1);
        EXPECT_EQ(target->amount, c.lands ? 11 : 10);
        EXPECT_EQ(action->amountInTravel, c.lands ? 0 : 1);
        EXPECT_EQ(action->hittingStarted, c.lands);
        EXPECT_EQ(static_cast<bool>(shot), !c.lands);
        // A shot still flying is removed before the next case, where it could otherwise add to the
        // same base.
        if (shot) {
            engine::destroy(*shot);
            frames(1);
        }
    }
}

TEST_F(BulletTest, FliesStraightAtConstantSpeedAndFacesItsAim) {
    auto action = makeAction(*sender, *target);
    // One tick is then exactly half the flight: from (0, 5) toward (1, 0) the bullet must be at
    // (0.5, 2.5).
    const float twoTicks = 2 * static_cast<float>(engine::kTickSeconds);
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
    // The first tick leaves the shot at about x = 2.2, still out of reach, so only the elapsed
    // time can land it on the second.
    engine::Ref<engine::GameObject> shot = &makeBullet({5, 0, 0}, *target, 1, 0.03f, action).gameObject();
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
    // The unit must leave the count although it never landed, or the transfer would stay
    // unfinished.
    EXPECT_TRUE(action->isFinished());
}

TEST_F(BulletTest, HostileProjectilesDestroyEachOtherAndFriendlyOnesPass) {
    struct Case {
        const char* partnerName;
        int32_t partnerOwner;
        bool bothGone;
    };
    const Case cases[] = {{"Bullet", 2, true}, {"Bullet", 1, false}, {"Debris", 2, false}};
    // Each case gets its own row, 10 units further up, to keep its projectiles apart from the
    // other cases.
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partnerName) + " of player " + std::to_string(c.partnerOwner));
        Cell& east = makeBase({50, y, 0}, 2, 0);
        auto mine = makeAction(*sender, *target);
        auto theirs = makeAction(east, *target);
        engine::Ref<engine::GameObject> a = &makeBullet({10, y, 0}, *target, 1, 100, mine).gameObject();
        Bullet& other = makeBullet({10, y, 0}, east, c.partnerOwner, 100, theirs);
        // The object keeps its Bullet component and changes only its name, so the last case shows
        // that a hostile owner is not enough for a collision.
        other.gameObject().name = c.partnerName;
        engine::Ref<engine::GameObject> b = &other.gameObject();
        frames(2);
        EXPECT_EQ(static_cast<bool>(a), !c.bothGone);
        EXPECT_EQ(mine->amountInTravel, c.bothGone ? 0 : 1);
        EXPECT_EQ(mine->hittingStarted, c.bothGone);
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
