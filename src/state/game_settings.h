#pragma once

#include "state/owner_palette.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace game {

/// The difficulty and weapon settings of the game instance. The enemy parameters follow from the difficulty
/// (the settings screen sets them) and are not stored; both unlocked lists always contain 0.
class GameSettings {
public:
    int32_t enemyDifficultyLevel = 0;
    int32_t selectedWeapon = 0;
    int32_t enemyInitialAmount = 50;
    int32_t enemyProductionSpeed = 3;
    int32_t enemyMaxAmount = 50;
    std::vector<int32_t> allowedDifficulties{0}; // in unlock order until reloaded
    std::vector<int32_t> allowedWeapons{0};
    /// The bot's way of playing, weakest first (0 the classic bot); with `risingOpponents` the campaign's later
    /// levels raise it. Unlocked like the difficulties.
    int32_t opponentLevel = 0;
    bool risingOpponents = false;
    std::vector<int32_t> allowedOpponents{0};
    /// The owners' colours in battle; read from the store once at start, where the command line may override it.
    OwnerPalette ownerPalette = OwnerPalette::Standard;

    GameSettings() = default;

    /// Replaces `list` with the set of integers in `storedText` (the text stored under `key`), duplicates collapsed
    /// and 0 always included. An empty text is an absent key: nothing changes. A text that is not a JSON array of
    /// non-negative 32-bit integers, or longer than 16 KB, leaves `list` as it is, with one log line. Returns
    /// whether `list` was replaced.
    static bool readAllowedList(std::vector<int32_t>& list, std::string_view storedText, std::string_view key);
};

} // namespace game
