#pragma once

#include "engine/component.h"
#include "platform/ad_network.h"

#include <cstdint>
#include <functional>
#include <string>

namespace game {

/// Rewarded videos that unlock a difficulty or a weapon, on the object tagged "Ads". A video that ends skipped or
/// completed unlocks the pending item (a difficulty before a weapon, a weapon before an opponent) through the object
/// tagged "SettingsController"; every end of a show of its placement, and a failed show, loads the next video.
class RewardedVideoAds : public engine::Component, public platform::AdLoadListener, public platform::AdShowListener {
public:
    std::string myPlacementId = "Rewarded_Android";
    int32_t amountOfMissedVideos = 0;
    int32_t difficultyLevelToUnlock = 0; // 0: none pending
    int32_t weaponToUnlock = 0;          // 0: none pending
    int32_t opponentToUnlock = 0;        // 0: none pending
    bool adReady = false;
    /// Runs when a video ends with its reward, before the unlock: the reward chime. Set by scene setup; may be empty.
    std::function<void()> onRewarded;

    void loadAds();
    /// Records `difficultyLevel` as pending, then ShowRewardedVideo().
    void ShowRewardedVideoDifficulty(int32_t difficultyLevel);
    /// Records `weapon` as pending, then ShowRewardedVideo().
    void ShowRewardedVideoWeapon(int32_t weapon);
    /// Records `opponent` as pending, then ShowRewardedVideo().
    void ShowRewardedVideoOpponent(int32_t opponent);
    /// Shows the video when ready; otherwise records "Rewarded Video Not Loaded", logs it and counts a miss.
    void ShowRewardedVideo();
    /// Shows one missed video when ready, recording "Rewarded Video Loaded Delayed". Nothing schedules it.
    void showMissedVideo();

    void onAdLoaded(const std::string& placementId) override;
    void onAdFailedToLoad(const std::string& placementId, platform::AdError error, const std::string& message) override;
    void onShowFailure(const std::string& placementId, platform::AdError error, const std::string& message) override;
    void onShowStart(const std::string& placementId) override;
    void onShowClick(const std::string& placementId) override;
    void onShowComplete(const std::string& placementId, platform::AdShowState state) override;

private:
    /// Without a settings screen the reward still reaches the game instance and the store.
    void unlockWithoutScreen();
};

} // namespace game
