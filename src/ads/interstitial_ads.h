#pragma once

#include "engine/component.h"
#include "platform/ad_network.h"

#include <cstdint>
#include <string>

namespace game {

/// The interstitial advert between battles, on the object tagged "Ads". A request made before the advert has
/// loaded is counted and shown later by the repeating check showMissedVideo (1 s, then every 3 s), but only while
/// the campaign screen is up: the object outlives the screen, and an advert never covers a battle.
class InterstitialAds : public engine::Component, public platform::AdLoadListener {
public:
    std::string myPlacementId = "Interstitial_Android";
    bool isReady = false;             // loaded; a show does not clear it
    int32_t amountOfMissedVideos = 0; // requested while not ready, not yet shown
    /// The campaign screen is up and not leaving. The object is made on that screen; the screen clears this when it
    /// goes and sets it again on its next visit, so a missed advert waits for that visit.
    bool onCampaignScreen = true;

    /// Logs "Inter ADs" and schedules showMissedVideo.
    void awake() override;
    /// Loads the placement; called once the ad network is ready.
    void loadAds();
    /// Shows the advert when ready; otherwise counts a miss, records "Interstitial Ad Not Loaded" and logs it.
    void ShowInterstitialAd();
    /// Shows one missed advert when ready and on the campaign screen, recording "Interstitial Ad Loaded Delayed".
    void showMissedVideo();

    void onAdLoaded(const std::string& placementId) override;
    void onAdFailedToLoad(const std::string& placementId, platform::AdError error, const std::string& message) override;
};

} // namespace game
