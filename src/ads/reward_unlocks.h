#pragma once

#include <cstdint>

namespace game {

/// What a finished rewarded video unlocks through: the settings screen's unlock operations. The settings screen
/// implements it; the rewarded-video component finds it on the object tagged "SettingsController".
class RewardUnlocks {
public:
    virtual ~RewardUnlocks() = default;
    virtual void unlockDifficulty(int32_t difficultyLevelToUnlock) = 0;
    virtual void unlockWeapon(int32_t weaponToUnlock) = 0;
    virtual void unlockOpponent(int32_t opponentToUnlock) = 0;
};

} // namespace game
