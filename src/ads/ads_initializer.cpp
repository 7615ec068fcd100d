/*
 * Starts the ad network with the configured game id and, on success, asks the linked advert
 * components to load.
 */
#include "ads/ads_initializer.h"

#include "ads/interstitial_ads.h"
#include "ads/rewarded_video_ads.h"
#include "engine/log.h"

namespace game {

// The settings are read at construction, so platform::ads() must be usable before this component
// is created.
AdsInitializer::AdsInitializer() : gameId(platform::ads().settings().gameId) {}

void AdsInitializer::awake() {
    engine::log::info("initilalize ADs");
    platform::ads().initialize(gameId, testMode, this);
}

void AdsInitializer::onInitializationComplete() {
    // Each link is checked separately, so an unset one does not stop the other.
    if (RewardedVideoAds* rewarded = rewardedVideoAds.get()) {
        rewarded->loadAds();
    }
    if (InterstitialAds* interstitial = interstitialAds.get()) {
        interstitial->loadAds();
    }
}

void AdsInitializer::onInitializationFailed(platform::AdError /*error*/, const std::string& message) {
    engine::log::info("Ad network initialisation failed: " + message); // no retry
}

} // namespace game
