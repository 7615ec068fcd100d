/*
 * A request stores the item to unlock in a pending field and then tries to show the video; the
 * reward comes later, when the network calls onShowComplete. There the item goes to the settings
 * screen if the scene has one, otherwise straight into the game settings and the store. A pending
 * field keeps its value until a reward consumes it or a new request of its kind replaces it, so a
 * request made before the video is ready still has its item when the video is shown later.
 */
#include "ads/rewarded_video_ads.h"

#include "ads/reward_unlocks.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "platform/analytics.h"
#include "platform/prefs_store.h"
#include "state/game_instance.h"
#include "state/stored_keys.h"

namespace game {

void RewardedVideoAds::loadAds() {
    platform::ads().load(myPlacementId, this);
}

void RewardedVideoAds::ShowRewardedVideoDifficulty(int32_t difficultyLevel) {
    difficultyLevelToUnlock = difficultyLevel;
    ShowRewardedVideo();
}

void RewardedVideoAds::ShowRewardedVideoWeapon(int32_t weapon) {
    weaponToUnlock = weapon;
    ShowRewardedVideo();
}

void RewardedVideoAds::ShowRewardedVideoOpponent(int32_t opponent) {
    opponentToUnlock = opponent;
    ShowRewardedVideo();
}

void RewardedVideoAds::ShowRewardedVideo() {
    if (adReady) {
        platform::ads().show(myPlacementId, this);
        return;
    }
    platform::analytics().customEvent("Rewarded Video Not Loaded");
    engine::log::info("Rewarded video is not ready at the moment! Please try again later!");
    ++amountOfMissedVideos;
}

void RewardedVideoAds::showMissedVideo() {
    if (amountOfMissedVideos > 0 && adReady) {
        --amountOfMissedVideos;
        platform::ads().show(myPlacementId, this);
        platform::analytics().customEvent("Rewarded Video Loaded Delayed");
    }
}

void RewardedVideoAds::onAdLoaded(const std::string& /*placementId*/) {
    adReady = true;
}

void RewardedVideoAds::onAdFailedToLoad(const std::string& /*placementId*/, platform::AdError /*error*/,
                                        const std::string& /*message*/) {
    adReady = false;
}

void RewardedVideoAds::onShowFailure(const std::string& /*placementId*/, platform::AdError /*error*/,
                                     const std::string& /*message*/) {
    // No reward is given here and the pending item stays set, so a later video can still unlock
    // it.
    loadAds();
}

void RewardedVideoAds::onShowStart(const std::string& /*placementId*/) {}

void RewardedVideoAds::onShowClick(const std::string& /*placementId*/) {}

void RewardedVideoAds::onShowComplete(const std::string& placementId, platform::AdShowState state) {
    if (placementId != myPlacementId) {
        return;
    }
    // State values 0 and 1 earn the reward. From 2 up nothing is unlocked and the pending item is
    // kept, but the next video is still loaded below.
    if (static_cast<int32_t>(state) < 2) {
        if (onRewarded) {
            onRewarded();
        }
        // Looked up at each reward, because the scene may have changed since the request. A
        // missing object and an object without the component both end in the unlock without a
        // screen.
        engine::GameObject* screen = engine::Scene::current().findWithTag("SettingsController");
        RewardUnlocks* unlocks = screen ? screen->getComponent<RewardUnlocks>() : nullptr;
        if (!unlocks) {
            unlockWithoutScreen();
        } else if (difficultyLevelToUnlock != 0) {
            // One video pays for one item: with difficulty 3 and weapon 2 both pending, this
            // unlocks 3 and clears it, and weapon 2 waits for the next reward.
            unlocks->unlockDifficulty(difficultyLevelToUnlock);
            difficultyLevelToUnlock = 0;
        } else if (weaponToUnlock != 0) {
            unlocks->unlockWeapon(weaponToUnlock);
            weaponToUnlock = 0;
        } else if (opponentToUnlock != 0) {
            unlocks->unlockOpponent(opponentToUnlock);
            opponentToUnlock = 0;
        }
    }
    loadAds();
}

void RewardedVideoAds::unlockWithoutScreen() {
    GameSettings& settings = GameInstance::getInstance().gameSettings;
    if (difficultyLevelToUnlock != 0) {
        engine::log::info("Rewarded video ended with no settings screen: difficulty " +
                          std::to_string(difficultyLevelToUnlock) + " is unlocked in the settings");
        // The list in memory grows first, because the store call below is handed that whole list.
        settings.allowedDifficulties.push_back(difficultyLevelToUnlock);
        StoredKeys::storeAllowedDifficulties(platform::prefs(), settings.allowedDifficulties);
        // Cleared last, since the log line and the append read it; at 0 the next reward passes on
        // to a pending weapon or opponent.
        difficultyLevelToUnlock = 0;
    } else if (weaponToUnlock != 0) {
        engine::log::info("Rewarded video ended with no settings screen: weapon " + std::to_string(weaponToUnlock) +
                          " is unlocked in the settings");
        settings.allowedWeapons.push_back(weaponToUnlock);
        StoredKeys::storeAllowedWeapons(platform::prefs(), settings.allowedWeapons);
        weaponToUnlock = 0;
    } else if (opponentToUnlock != 0) {
        engine::log::info("Rewarded video ended with no settings screen: opponent " + std::to_string(opponentToUnlock) +
                          " is unlocked in the settings");
        settings.allowedOpponents.push_back(opponentToUnlock);
        StoredKeys::storeAllowedOpponents(platform::prefs(), settings.allowedOpponents);
        opponentToUnlock = 0;
    }
}

} // namespace game
