#pragma once

#include "platform/prefs_store.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace game {

/// One integer preference and the values a reader can use.
struct StoredIntKey {
    std::string_view name;
    int32_t min;
    int32_t max;
};

/// The five integer preferences. "currentLevel" may be 20 (the unattended test run's end mark: one past the last
/// level); "currentEnemyIndex" may run past the enemy list (the campaign screen wraps it); the difficulty and weapon
/// name buttons the scene decides on, so only negatives are out of range.
inline constexpr StoredIntKey kStoredIntKeys[] = {
    {"currentLevel", 0, 20},          {"currentEnemyIndex", 0, INT32_MAX},
    {"countryIndex", 0, 10},          {"enemyDifficultyLevel", 0, INT32_MAX},
    {"selectedWeapon", 0, INT32_MAX},
};

/// The two list preferences, JSON arrays of integers.
inline constexpr std::string_view kStoredListKeys[] = {"allowedDifficulties", "allowedWeapons"};

/// Reads stored preferences for the screens that restore them. A stored value that cannot be used (another kind,
/// outside its range, not a JSON array of small non-negative integers) reads as absent, with one log line naming
/// the key; the stored value itself is left as it is.
class StoredKeys {
public:
    StoredKeys() = delete;

    /// The integer under `key` (one of kStoredIntKeys; any other name is read without a range), or nullopt when
    /// absent or unusable.
    static std::optional<int32_t> readInt(const platform::PrefsStore& store, std::string_view key);

    /// Replaces `list` with the stored set under `key` (see GameSettings::readAllowedList), or leaves it when the
    /// key is absent or unusable. Returns whether `list` was replaced.
    static bool readList(const platform::PrefsStore& store, std::string_view key, std::vector<int32_t>& list);
};

} // namespace game
