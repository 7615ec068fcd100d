/*
 * Runs flights, blinks and capture wipes on a WorldMap inside a headless engine and samples them
 * part way and after their end. The fixture creates the map and steps one frame; a test then
 * starts an animation and calls runFor, which advances the clock in frames of 0.02 s. Expected
 * values are ranges wherever they depend on the exact frame.
 */
#include "engine/engine.h"
#include "engine/time.h"
#include "fixtures/map_fixture.h"
#include "mapkit/world_map.h"

#include <cmath>
#include <gtest/gtest.h>

namespace mapkit {
namespace {

/// A headless engine without pictures stepping 0.02 s per frame, with the fixture map in its scene.
class WorldMapAnimationTest : public ::testing::Test {
protected:
    WorldMapAnimationTest() : engine_{engine::EngineConfig{.headless = true, .render = false, .fixedDt = 0.02}} {
        map = &WorldMap::create(testing::threeCountryMap());
        engine_.frame();
    }
    void runFor(float seconds) {
        // Rounded, not truncated: 0.74f / 0.02f may come out just below 37 and would lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) {
            engine_.frame();
        }
    }
    engine::Engine engine_;
    WorldMap* map = nullptr;
};

TEST_F(WorldMapAnimationTest, AFlightEasesToTheCountryAndZoomAndThenStops) {
    engine::Camera& camera = engine_.scene().camera();
    EXPECT_NEAR(camera.viewHeight, 112.5f, 1e-3f);
    float zoom = map->getZoomExtents(2, false) + 0.001f;
    ASSERT_TRUE(map->flyToCountry(2, 1.5f, zoom));
    // 0.74 s is about half of the 1.5 s flight, so x lies strictly between the start at 0 and the
    // target at 0.2 × 200 = 40. The next 0.9 s run past the end.
    runFor(0.74f);
    EXPECT_TRUE(map->isFlying());
    EXPECT_GT(camera.center.x, 1.0f);
    EXPECT_LT(camera.center.x, 39.0f);
    EXPECT_LT(camera.viewHeight, 112.5f);
    EXPECT_GT(camera.viewHeight, zoom * 112.5f);
    runFor(0.9f);
    EXPECT_FALSE(map->isFlying());
    EXPECT_NEAR(camera.center.x, 0.2f * 200, 1e-3f);
    EXPECT_NEAR(camera.viewHeight, zoom * 112.5f, 1e-3f);
    EXPECT_FLOAT_EQ(map->zoomLevel(), zoom);
}

TEST_F(WorldMapAnimationTest, ABlinkPulsesSmoothlyAtItsSpeedAndEndsAfterItsDuration) {
    const engine::Color red{1, 0, 0, 1};
    const engine::Color blue{0, 0, 1, 1};
    ASSERT_TRUE(map->blinkCountry("Beta", red, blue, 1.0f, 2.0f)); // a full cycle every 0.5 s
    // A blink that has ended reads as no red instead of dereferencing an empty optional.
    auto redShare = [&] { return map->blinkColor(1).value_or(engine::Color{0, 0, 0, 0}).r; };
    EXPECT_NEAR(redShare(), 1, 1e-4f);
    runFor(0.12f); // about a quarter of the cycle: a mix of both, no hard swap
    EXPECT_GT(redShare(), 0.25f);
    EXPECT_LT(redShare(), 0.75f);
    EXPECT_NEAR(redShare() + map->blinkColor(1)->b, 1, 1e-4f);
    runFor(0.14f); // about half the cycle: the second colour
    EXPECT_LT(redShare(), 0.05f);
    runFor(0.24f); // about a whole cycle: the first colour again
    EXPECT_GT(redShare(), 0.95f);
    runFor(0.6f);
    EXPECT_FALSE(map->isBlinking(1));
    EXPECT_FALSE(map->blinkColor(1).has_value());
}

TEST_F(WorldMapAnimationTest, ACaptureWipeFollowsTheGameClockAndHoldsWhilePaused) {
    const engine::Color red{1, 0, 0, 1};
    ASSERT_TRUE(map->setCountrySurface(1, true, red));
    // The wipe starts on the red surface and the blue one is set while it runs; blue is what
    // remains at the end.
    ASSERT_TRUE(map->revealCountrySurface(1, {0, 0}, 0.4f));
    ASSERT_TRUE(map->setCountrySurface(1, true, engine::Color{0, 0, 1, 1}));
    ASSERT_TRUE(map->countryRevealProgress(1).has_value());
    EXPECT_FALSE(map->countryRevealProgress(0).has_value());
    runFor(0.2f);
    const float halfway = *map->countryRevealProgress(1);
    // One frame is 0.02 / 0.4 = 0.05 of the wipe, so the tolerance allows for a single frame.
    EXPECT_NEAR(halfway, 0.5f, 0.06f);

    engine::Time::setTimeScale(0);
    runFor(1.0f);
    const std::optional<float> paused = map->countryRevealProgress(1);
    // The time scale is shared by the whole process, so it is restored before the assertion, which
    // could otherwise leave the clock stopped for later tests.
    engine::Time::setTimeScale(1);
    ASSERT_TRUE(paused.has_value()) << "a paused wipe must not finish";
    EXPECT_FLOAT_EQ(*paused, halfway);

    runFor(0.1f);
    EXPECT_GT(*map->countryRevealProgress(1), halfway);
    // Game time is now 0.2 + 0.1 + 0.2 = 0.5 s, past the 0.4 s; the paused second adds nothing.
    runFor(0.2f);
    EXPECT_FALSE(map->countryRevealProgress(1).has_value()) << "the wipe ends after its duration";
    EXPECT_EQ(map->surfaceOf(1)->color, (engine::Color{0, 0, 1, 1}));
}

TEST_F(WorldMapAnimationTest, AWipeIsRefusedForUnknownEntitiesAndEmptyDurations) {
    EXPECT_FALSE(map->revealCountrySurface(99, {0, 0}, 0.4f));
    EXPECT_FALSE(map->revealCountrySurface(1, {0, 0}, 0.0f));
    EXPECT_FALSE(map->revealProvinceSurface(-1, {0, 0}, 0.4f));
    EXPECT_TRUE(map->revealProvinceSurface(0, {0, 0}, 0.4f));
    EXPECT_TRUE(map->provinceRevealProgress(0).has_value());
}

} // namespace
} // namespace mapkit
