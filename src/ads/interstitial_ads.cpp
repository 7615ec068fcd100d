/*
 * A request for an interstitial either shows at once or becomes a count that a repeating check
 * works off. The load callbacks set the readiness flag that both paths read, so nothing shows
 * until loadAds has been called and the network has reported a loaded advert.
 */
#include "ads/interstitial_ads.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "platform/analytics.h"

namespace game {

void InterstitialAds::awake() {
    engine::log::info("Inter ADs");
    invokeRepeating("showMissedVideo", &InterstitialAds::showMissedVideo, 1.0f, 3.0f);
}

void InterstitialAds::loadAds() {
    platform::ads().load(myPlacementId, this);
}

void InterstitialAds::ShowInterstitialAd() {
    if (isReady) {
        platform::ads().show(myPlacementId);
        return;
    }
    platform::analytics().customEvent("Interstitial Ad Not Loaded");
    ++amountOfMissedVideos;
    engine::log::info("Interstitial ad not ready at the moment! Please try again later!");
}

void InterstitialAds::showMissedVideo() {
    // A scene load already asked for (the battle after a press on Start) would start under the advert.
    const bool betweenBattles = onCampaignScreen && engine::SceneManager::pendingScene().empty();
    if (amountOfMissedVideos >= 1 && isReady && betweenBattles) {
        // One pass takes off one miss: with 2 counted, this pass shows one advert and leaves 1 for
        // a later check.
        --amountOfMissedVideos;
        platform::ads().show(myPlacementId);
        platform::analytics().customEvent("Interstitial Ad Loaded Delayed");
    }
}

void InterstitialAds::onAdLoaded(const std::string& /*placementId*/) {
    isReady = true;
}

void InterstitialAds::onAdFailedToLoad(const std::string& /*placementId*/, platform::AdError /*error*/,
                                       const std::string& /*message*/) {
    isReady = false;
}

} // namespace game
