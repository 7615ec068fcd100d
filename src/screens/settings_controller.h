#pragma once

#include "ads/reward_unlocks.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "state/play_settings.h"
#include "state/sound_settings.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace game {

class GameInstance;
class RewardedVideoAds;

/// The settings screen on the object tagged "SettingsController": the bot's difficulty, the player's weapon and the
/// opponent (how the bot plays), each locked until a rewarded video unlocks it, and the switch that lets the
/// campaign raise the opponent. Buttons are the children of difficultyParent, weaponsParent and opponentsParent
/// after the first (a header); the button at position i stands for difficulty, weapon or opponent i. The sound
/// settings (music and effects volumes, mute) are shown in three texts and applied and stored as soon as they change;
/// so are the owner palette, in its control's caption, and the battle settings (speed and input style), which the
/// next battle reads.
class SettingsController : public engine::Component, public RewardUnlocks {
private:
    GameInstance* gameInstance = nullptr;

public:
    engine::Ref<engine::GameObject> difficultyParent; // scene setup
    engine::Ref<engine::GameObject> weaponsParent;    // scene setup
    engine::Ref<engine::GameObject> opponentsParent;  // scene setup; may be empty
    engine::Ref<engine::GameObject> risingToggle;     // scene setup; its first text shows the switch; may be empty
    engine::Ref<engine::GameObject> adsController;    // the object tagged "Ads", found on creation
    engine::Ref<engine::Text> musicVolumeText;        // scene setup: shows the music volume
    engine::Ref<engine::Text> effectsVolumeText;      // scene setup: shows the effects volume
    engine::Ref<engine::Text> muteText;               // scene setup: the mute switch's caption
    engine::Ref<engine::Text> paletteText;            // scene setup: the owner palette control's caption
    engine::Ref<engine::Text> battleSpeedText;        // scene setup: shows the battle speed
    engine::Ref<engine::Text> inputStyleText;         // scene setup: shows the input style

    /// One press of a volume's minus or plus control moves it this many percent.
    static constexpr int32_t kVolumeStep = 10;

private:
    engine::Ref<RewardedVideoAds> rewardedAds;
    SoundSettings sound_;
    PlaySettings play_;

public:
    /// Loads the stored lists and choices (a restored difficulty also restores its enemy parameters) and draws.
    void awake() override;
    /// Selects an unlocked level (its enemy parameters for 0..2) and stores it; a locked one asks for a video.
    void setEnemyDifficulyLevel(int32_t level);
    void unlockDifficulty(int32_t difficultyLevelToUnlock) override;
    /// Selects an unlocked weapon and stores it; a locked one asks for a video.
    void selectWeapon(int32_t weapon);
    void unlockWeapon(int32_t weaponToUnlock) override;
    /// Selects an unlocked opponent and stores it; a locked one asks for a video.
    void selectOpponent(int32_t opponent);
    void unlockOpponent(int32_t opponentToUnlock) override;
    /// Turns "rising opponents" on or off and stores it.
    void toggleRisingOpponents();
    /// Sets a volume (percent, clamped to 0..100), hands it to the mixer and stores it.
    void setMusicVolume(int32_t percent);
    void setEffectsVolume(int32_t percent);
    /// Silences the game or brings its sound back, and stores the switch.
    void setMuted(bool muted);
    const SoundSettings& soundSettings() const { return sound_; }
    /// Shows the sound settings in those of their texts that scene setup has made so far.
    void drawSound();
    /// Sets the battle speed (1 or 2; anything else is 1) or the input style and stores it.
    void setBattleSpeed(int32_t speed);
    void setInputStyle(InputStyle style);
    const PlaySettings& playSettings() const { return play_; }
    /// Shows the battle settings in those of their texts that scene setup has made so far.
    void drawPlay();

    /// Switches the owners' colours to the next palette (from the next battle on) and stores it. The palette is
    /// read from the store once, when the game starts, where the command line may override it for a run.
    void nextOwnerPalette();
    /// Shows the owner palette in its caption, once scene setup has made it.
    void drawOwnerPalette();

    /// The buttons under a parent: its children after the first, in sibling order.
    static std::vector<engine::GameObject*> buttonsOf(engine::GameObject* parent);

private:
    void drawLockedDifficulties();
    void highlightSelectedDifficulty();
    void makeButtonEnabled(engine::GameObject& difficultyButton);
    void drawLockedWeapons();
    void highlightSelectedWeapon();
    void makeWeaponButtonEnabled(engine::GameObject& weaponButton);
    void drawDifficulties();
    void drawWeapons();
    void drawOpponents();
    /// Sets the three enemy parameters of a level 0..2; other levels leave them.
    void applyDifficultyParameters(int32_t level);
};

} // namespace game
