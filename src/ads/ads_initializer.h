#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "platform/ad_network.h"

#include <string>

namespace game {

class InterstitialAds;
class RewardedVideoAds;

/// Starts the ad network when created and, once it is ready, loads the rewarded video and the interstitial.
class AdsInitializer : public engine::Component, public platform::AdInitializationListener {
public:
    engine::Ref<RewardedVideoAds> rewardedVideoAds; // scene setup
    engine::Ref<InterstitialAds> interstitialAds;   // scene setup
    std::string gameId;                             // from the settings ("adsGameId")
    bool testMode = false;

    AdsInitializer();
    /// Logs "initilalize ADs" and initialises the network with gameId, testMode and itself as listener.
    void awake() override;
    void onInitializationComplete() override;
    void onInitializationFailed(platform::AdError error, const std::string& message) override;
};

} // namespace game
