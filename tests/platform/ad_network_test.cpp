/*
 * Drives the advert network headless, one engine frame at a time, and checks what a load reports
 * and what a shown advert puts in the scene. A test makes a network, loads a placement, lets
 * frames pass until the load is done, then shows it and reads the overlay back. Engine frames are
 * the only clock here, so time passes only through the fixture's helpers. The engine belongs to
 * the fixture and so outlives the network that each test makes locally.
 */
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "platform/ad_network.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace platform {
namespace {

/// Notes every load report it hears, as "loaded ID" or "failed ID".
class LoadReports : public AdLoadListener {
public:
    void onAdLoaded(const std::string& placementId) override { heard.push_back("loaded " + placementId); }
    void onAdFailedToLoad(const std::string& placementId, AdError /*error*/, const std::string& /*message*/) override {
        heard.push_back("failed " + placementId);
    }
    std::vector<std::string> heard;
};

/// A headless engine without pictures, one tick per displayed frame; the network is made by each test.
class AdNetworkTest : public ::testing::Test {
protected:
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine_.frame();
        }
    }
    // Turns seconds into frames at 60 a second, so 1.4 s is 84 frames. Rounding to the nearest
    // keeps a product a hair under a whole number from losing a frame.
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }

    engine::Engine engine_{engine::EngineConfig{.headless = true, .render = false, .fixedDt = engine::kTickSeconds}};
};

TEST_F(AdNetworkTest, ALoadReportsOnceAfterItsDelayAndOnlyAGoodPlacementBecomesShowable) {
    struct Case {
        const char* what;
        AdSettings settings;
        bool initialize;
        const char* placement;
        // Zero means that the check for silence before the delay is skipped.
        double reportAfter; // seconds until the one report
        const char* report;
    };
    const Case cases[] = {
        {"a placement of an initialised network", {}, true, "Rewarded_Android", 1.5, "loaded Rewarded_Android"},
        {"an empty placement id", {}, true, "", 1.5, "failed "},
        {"no advert to fill it", {.failLoad = true}, true, "Rewarded_Android", 1.5, "failed Rewarded_Android"},
        {"a network not initialised", {}, false, "Rewarded_Android", 0, "failed Rewarded_Android"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdNetwork network(c.settings);
        if (c.initialize) {
            network.initialize("game", false, nullptr);
        }
        LoadReports reports;
        network.load(c.placement, &reports);
        if (c.reportAfter > 0) {
            seconds(c.reportAfter - 0.1);
            EXPECT_TRUE(reports.heard.empty()) << "nothing is reported before the delay";
        }
        // This wait comes on top of the first one: for 1.5 s, 84 silent frames and then 96 more,
        // so the report has to fall in frames 85 to 180.
        seconds(c.reportAfter + 0.1);
        EXPECT_EQ(reports.heard, (std::vector<std::string>{c.report}));
        seconds(3);
        EXPECT_EQ(reports.heard.size(), 1u) << "one report per load";

        // The expected report also decides the rest: after a failed load, show() must leave no
        // advert and no overlay.
        const bool good = std::string(c.report).starts_with("loaded");
        EXPECT_EQ(network.isLoaded(c.placement), good);
        network.show(c.placement);
        EXPECT_EQ(network.showing(), good);
        EXPECT_EQ(network.overlay() != nullptr, good);
    }
}

TEST_F(AdNetworkTest, TheOverlayCountsDownWholeSecondsLeftThenOffersSkipAndClose) {
    AdNetwork network; // 5 s adverts, Skip after 2 s
    network.initialize("game", false, nullptr);
    network.load("Interstitial_Android", nullptr);
    // 120 frames, more than the 1.5 s a load takes.
    seconds(2);
    ASSERT_TRUE(network.isLoaded("Interstitial_Android"));
    network.show("Interstitial_Android");
    ASSERT_NE(network.overlay(), nullptr);
    EXPECT_TRUE(engine::Audio::musicCovered()) << "the advert has the sound: the game's music holds";
    // Looks the text up afresh on each call. It dereferences what find() gives, so the overlay
    // must exist first, hence the assertion above.
    auto countdown = [this] { return engine_.scene().find("AdCountdown")->getComponent<engine::Text>()->text; };
    auto shown = [this](const char* name) { return engine_.scene().find(name)->activeSelf(); };
    EXPECT_EQ(countdown(), "5") << "the first picture already counts";

    struct Step {
        // Counted from the show, not from the step before: the second row runs 60 more frames, not
        // 90. The text is the time left rounded up, so frame 110 is 1.83 s in, 3.17 s are left and
        // it reads "4".
        int frame; // displayed frames since the show
        const char* countdown;
        bool skip;
        bool close;
    };
    const Step steps[] = {
        {30, "5", false, false},  // 4.5 s left
        {90, "4", false, false},  // 3.5 s left
        {110, "4", false, false}, // 1.8 s in: no Skip yet
        {130, "3", true, false},  // 2.2 s in: Skip
        {210, "2", true, false},  // 1.5 s left
        {270, "1", true, false},  // 0.5 s left
        {294, "1", true, false},  // 0.1 s left
        {306, "Thanks for watching", false, true},
    };
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        for (; frame < s.frame; ++frame) {
            frames(1);
            // Once Close is shown the text is no longer a number. Until then a "0" on any single
            // frame fails, also between the rows of the table.
            if (!shown("AdClose")) {
                ASSERT_NE(countdown(), "0") << "frame " << frame + 1 << ": time is left";
            }
        }
        EXPECT_EQ(countdown(), s.countdown);
        EXPECT_EQ(shown("AdSkip"), s.skip);
        EXPECT_EQ(shown("AdClose"), s.close);
    }
    network.pressClose();
    EXPECT_FALSE(network.showing());
    EXPECT_FALSE(engine::Audio::musicCovered()) << "the music plays on once the advert ends";
}

} // namespace
} // namespace platform
