#include "ads/interstitial_ads.h"
#include "engine/game_object.h"
#include "fixtures/ads_fixture.h"

namespace game::testing {
namespace {

/// Adverts that complete as soon as they are shown, as in a headless run.
class Interstitial : public AdsFixture {
protected:
    Interstitial() : AdsFixture(platform::AdSettings{.autoComplete = true}) {}
};

TEST_F(Interstitial, MissedAdvertsAreShownOnePerCheckOnceLoaded) {
    auto& interstitial = engine_.scene().create("Ads").addComponent<InterstitialAds>();
    frames(1); // created: the check runs at 1 s, then every 3 s
    interstitial.ShowInterstitialAd();
    interstitial.ShowInterstitialAd();
    EXPECT_EQ(events("Interstitial Ad Not Loaded"), 2);
    interstitial.loadAds();
    struct Step {
        double until;
        int delayed;
    };
    for (Step s : {Step{1.4, 0}, Step{3.9, 0}, Step{4.2, 1}, Step{6.9, 1}, Step{7.2, 2}, Step{12, 2}}) {
        SCOPED_TRACE(s.until);
        frames(static_cast<int>(s.until * 60) - static_cast<int>(engine::Time::tickCount()));
        EXPECT_EQ(events("Interstitial Ad Loaded Delayed"), s.delayed);
    }
    EXPECT_EQ(interstitial.amountOfMissedVideos, 0);
}

} // namespace
} // namespace game::testing
