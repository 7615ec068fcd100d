#pragma once

#include "platform/prefs_store.h"
#include "state/battle_recap.h"
#include "state/battle_replay.h"
#include "state/owner_palette.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// The names the preferences are stored under. Only this folder spells them; everyone else reads and writes through
/// StoredKeys.
inline constexpr std::string_view kCurrentLevelKey = "currentLevel";
inline constexpr std::string_view kCurrentEnemyIndexKey = "currentEnemyIndex";
inline constexpr std::string_view kCountryIndexKey = "countryIndex";
inline constexpr std::string_view kEnemyDifficultyLevelKey = "enemyDifficultyLevel";
inline constexpr std::string_view kSelectedWeaponKey = "selectedWeapon";
inline constexpr std::string_view kAllowedDifficultiesKey = "allowedDifficulties";
inline constexpr std::string_view kAllowedWeaponsKey = "allowedWeapons";
inline constexpr std::string_view kOpponentLevelKey = "opponentLevel";
inline constexpr std::string_view kRisingOpponentsKey = "risingOpponents";
inline constexpr std::string_view kAllowedOpponentsKey = "allowedOpponents";
inline constexpr std::string_view kMusicVolumeKey = "musicVolume";
inline constexpr std::string_view kEffectsVolumeKey = "effectsVolume";
inline constexpr std::string_view kSoundMutedKey = "soundMuted";
inline constexpr std::string_view kBattleRecapsKey = "battleRecaps";
inline constexpr std::string_view kOwnerPaletteKey = "ownerPalette";
inline constexpr std::string_view kBattleSpeedKey = "battleSpeed";
inline constexpr std::string_view kInputStyleKey = "inputStyle";
inline constexpr std::string_view kBattleReplaysKey = "battleReplays";

/// One integer preference and the values a reader can use.
struct StoredIntKey {
    std::string_view name;
    int32_t min;
    int32_t max;
};

/// The integer preferences. "currentLevel" may be 20 (the unattended test run's end mark: one past the last
/// level); "currentEnemyIndex" may run past the enemy list (the campaign screen wraps it); the difficulty and weapon
/// name buttons the scene decides on, so only negatives are out of range. The two volumes are percentages and the
/// mute switch is 0 or 1; the owner palette numbers one of the OwnerPalette values. The battle speed is 1 or 2
/// (ticks per displayed frame) and the input style 0 (drag and tap) or 1 (drag only).
inline constexpr StoredIntKey kStoredIntKeys[] = {
    {kCurrentLevelKey, 0, 20},
    {kCurrentEnemyIndexKey, 0, INT32_MAX},
    {kCountryIndexKey, 0, 10},
    {kEnemyDifficultyLevelKey, 0, INT32_MAX},
    {kSelectedWeaponKey, 0, INT32_MAX},
    {kOpponentLevelKey, 0, INT32_MAX},
    {kRisingOpponentsKey, 0, 1},
    {kMusicVolumeKey, 0, 100},
    {kEffectsVolumeKey, 0, 100},
    {kSoundMutedKey, 0, 1},
    {kOwnerPaletteKey, 0, 1},
    {kBattleSpeedKey, 1, 2},
    {kInputStyleKey, 0, 1},
};
static_assert(kOwnerPaletteCount == 2, "the stored palette's range follows the palettes");

/// The two list preferences, JSON arrays of integers.
inline constexpr std::string_view kStoredListKeys[] = {kAllowedDifficultiesKey, kAllowedWeaponsKey,
                                                       kAllowedOpponentsKey};

/// How many battle recaps the store keeps, the latest last.
inline constexpr std::size_t kMaxBattleRecaps = 20;
/// How many battle replays the store keeps, the latest last, and the most decisions one may hold.
inline constexpr std::size_t kMaxBattleReplays = 20;
inline constexpr std::size_t kMaxReplayEvents = 20'000;

/// Reads and writes stored preferences. A stored value that cannot be used (another kind, outside its range, not a
/// JSON array of small non-negative integers) reads as absent, with one log line naming the key; the stored value
/// itself is left as it is. Every writer returns false (with a log line from the store) when the value could not
/// be saved.
class StoredKeys {
public:
    StoredKeys() = delete;

    /// The integer under `key` (one of kStoredIntKeys; any other name is read without a range), or nullopt when
    /// absent or unusable.
    static std::optional<int32_t> readInt(const platform::PrefsStore& store, std::string_view key);

    /// Replaces `list` with the stored set under `key` (see GameSettings::readAllowedList), or leaves it when the
    /// key is absent or unusable. Returns whether `list` was replaced.
    static bool readList(const platform::PrefsStore& store, std::string_view key, std::vector<int32_t>& list);

    /// The campaign level to play next.
    static std::optional<int32_t> readCurrentLevel(const platform::PrefsStore& store);
    static bool storeCurrentLevel(platform::PrefsStore& store, int32_t level);

    /// The enemy the campaign is played against, an index that may run past the enemy list.
    static std::optional<int32_t> readCurrentEnemyIndex(const platform::PrefsStore& store);
    /// Stores the level and the enemy in one transaction: a new pass against the next enemy must not be half stored.
    static bool storeCurrentLevelAndEnemyIndex(platform::PrefsStore& store, int32_t level, int32_t enemyIndex);

    /// The player's own country on the campaign screen.
    static std::optional<int32_t> readCountryIndex(const platform::PrefsStore& store);
    static bool storeCountryIndex(platform::PrefsStore& store, int32_t countryIndex);

    /// The chosen enemy difficulty.
    static std::optional<int32_t> readEnemyDifficultyLevel(const platform::PrefsStore& store);
    static bool storeEnemyDifficultyLevel(platform::PrefsStore& store, int32_t level);

    /// The chosen weapon.
    static std::optional<int32_t> readSelectedWeapon(const platform::PrefsStore& store);
    static bool storeSelectedWeapon(platform::PrefsStore& store, int32_t weapon);

    /// The unlocked difficulties, stored as a compact JSON array; reading works as readList.
    static bool readAllowedDifficulties(const platform::PrefsStore& store, std::vector<int32_t>& list);
    static bool storeAllowedDifficulties(platform::PrefsStore& store, const std::vector<int32_t>& list);

    /// The unlocked weapons, stored as a compact JSON array; reading works as readList.
    static bool readAllowedWeapons(const platform::PrefsStore& store, std::vector<int32_t>& list);
    static bool storeAllowedWeapons(platform::PrefsStore& store, const std::vector<int32_t>& list);
    /// The chosen opponent (0 the classic bot) and whether the campaign raises it, 0 or 1.
    static std::optional<int32_t> readOpponentLevel(const platform::PrefsStore& store);
    static bool storeOpponentLevel(platform::PrefsStore& store, int32_t level);
    static std::optional<int32_t> readRisingOpponents(const platform::PrefsStore& store);
    static bool storeRisingOpponents(platform::PrefsStore& store, bool rising);
    /// The unlocked opponents, stored as a compact JSON array; reading works as readList.
    static bool readAllowedOpponents(const platform::PrefsStore& store, std::vector<int32_t>& list);
    static bool storeAllowedOpponents(platform::PrefsStore& store, const std::vector<int32_t>& list);

    /// Copies into `to` every preference of `from` that reads as usable (each through its reader above, so an
    /// unusable one is left out with its line) and returns the names copied: what is kept of a damaged save.
    static std::vector<std::string> keepReadable(const platform::PrefsStore& from, platform::PrefsStore& to);

    /// The music's and the effects' volumes, in percent.
    static std::optional<int32_t> readMusicVolume(const platform::PrefsStore& store);
    static bool storeMusicVolume(platform::PrefsStore& store, int32_t percent);
    static std::optional<int32_t> readEffectsVolume(const platform::PrefsStore& store);
    static bool storeEffectsVolume(platform::PrefsStore& store, int32_t percent);

    /// Whether the player has silenced the game.
    static std::optional<bool> readSoundMuted(const platform::PrefsStore& store);
    static bool storeSoundMuted(platform::PrefsStore& store, bool muted);

    /// The owner palette; nullopt when absent or unusable (the caller then keeps Standard).
    static std::optional<OwnerPalette> readOwnerPalette(const platform::PrefsStore& store);
    static bool storeOwnerPalette(platform::PrefsStore& store, OwnerPalette palette);

    /// How fast battles run (1 or 2) and how the player aims (0 drag and tap, 1 drag only).
    static std::optional<int32_t> readBattleSpeed(const platform::PrefsStore& store);
    static bool storeBattleSpeed(platform::PrefsStore& store, int32_t speed);
    static std::optional<int32_t> readInputStyle(const platform::PrefsStore& store);
    static bool storeInputStyle(platform::PrefsStore& store, int32_t style);

    /// The recaps of the last battles, oldest first, at most kMaxBattleRecaps; empty when absent or unusable (not
    /// a JSON array of recap objects with every count in range).
    static std::vector<BattleRecap> readBattleRecaps(const platform::PrefsStore& store);
    /// Adds `recap` after the stored ones, dropping the oldest beyond kMaxBattleRecaps.
    static bool storeBattleRecap(platform::PrefsStore& store, const BattleRecap& recap);

    /// The replays of the last battles, oldest first, at most kMaxBattleReplays; an entry that cannot be used (a
    /// field missing, of another kind or out of range) is nullopt in its place, with one log line, so the others
    /// keep their positions. Empty when absent or not a JSON array.
    static std::vector<std::optional<BattleReplay>> readBattleReplays(const platform::PrefsStore& store);
    /// Adds `replay` after the stored usable ones, dropping the oldest beyond kMaxBattleReplays.
    static bool storeBattleReplay(platform::PrefsStore& store, const BattleReplay& replay);
    /// Adds the replay that `entry` (one element of the stored list) describes, as storeBattleReplay does; false,
    /// with a log line, when it is not one that reads back.
    static bool storeBattleReplayJson(platform::PrefsStore& store, std::string_view entry);
};

} // namespace game
