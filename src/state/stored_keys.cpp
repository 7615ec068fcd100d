#include "state/stored_keys.h"

#include "engine/log.h"
#include "engine/text_quote.h"
#include "state/game_settings.h"
#include "state/json_helper.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

void logUnusable(std::string_view key, const std::string& why) {
    engine::log::warn("Stored \"" + std::string(key) + "\" " + why + "; it is not used");
}

} // namespace

std::optional<int32_t> StoredKeys::readInt(const platform::PrefsStore& store, std::string_view key) {
    using Kind = platform::PrefsStore::Kind;
    const Kind kind = store.kindOf(key);
    if (kind == Kind::Absent) {
        return std::nullopt;
    }
    if (kind != Kind::Int) {
        logUnusable(key, "holds the text " + engine::quoteText(store.getString(key), 40) + ", not an integer");
        return std::nullopt;
    }
    const int32_t value = store.getInt(key);
    const auto* range = std::find_if(std::begin(kStoredIntKeys), std::end(kStoredIntKeys),
                                     [&](const StoredIntKey& k) { return k.name == key; });
    if (range != std::end(kStoredIntKeys) && (value < range->min || value > range->max)) {
        logUnusable(key, "holds " + std::to_string(value) + ", outside " + std::to_string(range->min) + ".." +
                             std::to_string(range->max));
        return std::nullopt;
    }
    return value;
}

bool StoredKeys::readList(const platform::PrefsStore& store, std::string_view key, std::vector<int32_t>& list) {
    using Kind = platform::PrefsStore::Kind;
    const Kind kind = store.kindOf(key);
    if (kind == Kind::Absent) {
        return false;
    }
    if (kind != Kind::String) {
        logUnusable(key, "holds the integer " + std::to_string(store.getInt(key)) + ", not a JSON array");
        return false;
    }
    return GameSettings::readAllowedList(list, store.getString(key), key);
}

std::optional<int32_t> StoredKeys::readCurrentLevel(const platform::PrefsStore& store) {
    return readInt(store, kCurrentLevelKey);
}

bool StoredKeys::storeCurrentLevel(platform::PrefsStore& store, int32_t level) {
    return store.setInt(kCurrentLevelKey, level);
}

std::optional<int32_t> StoredKeys::readCurrentEnemyIndex(const platform::PrefsStore& store) {
    return readInt(store, kCurrentEnemyIndexKey);
}

bool StoredKeys::storeCurrentLevelAndEnemyIndex(platform::PrefsStore& store, int32_t level, int32_t enemyIndex) {
    return store.setInts({{kCurrentLevelKey, level}, {kCurrentEnemyIndexKey, enemyIndex}});
}

std::optional<int32_t> StoredKeys::readCountryIndex(const platform::PrefsStore& store) {
    return readInt(store, kCountryIndexKey);
}

bool StoredKeys::storeCountryIndex(platform::PrefsStore& store, int32_t countryIndex) {
    return store.setInt(kCountryIndexKey, countryIndex);
}

std::optional<int32_t> StoredKeys::readEnemyDifficultyLevel(const platform::PrefsStore& store) {
    return readInt(store, kEnemyDifficultyLevelKey);
}

bool StoredKeys::storeEnemyDifficultyLevel(platform::PrefsStore& store, int32_t level) {
    return store.setInt(kEnemyDifficultyLevelKey, level);
}

std::optional<int32_t> StoredKeys::readSelectedWeapon(const platform::PrefsStore& store) {
    return readInt(store, kSelectedWeaponKey);
}

bool StoredKeys::storeSelectedWeapon(platform::PrefsStore& store, int32_t weapon) {
    return store.setInt(kSelectedWeaponKey, weapon);
}

bool StoredKeys::readAllowedDifficulties(const platform::PrefsStore& store, std::vector<int32_t>& list) {
    return readList(store, kAllowedDifficultiesKey, list);
}

bool StoredKeys::storeAllowedDifficulties(platform::PrefsStore& store, const std::vector<int32_t>& list) {
    return store.setString(kAllowedDifficultiesKey, JsonHelper::SerializeObject(list));
}

bool StoredKeys::readAllowedWeapons(const platform::PrefsStore& store, std::vector<int32_t>& list) {
    return readList(store, kAllowedWeaponsKey, list);
}

bool StoredKeys::storeAllowedWeapons(platform::PrefsStore& store, const std::vector<int32_t>& list) {
    return store.setString(kAllowedWeaponsKey, JsonHelper::SerializeObject(list));
}

std::optional<int32_t> StoredKeys::readMusicVolume(const platform::PrefsStore& store) {
    return readInt(store, kMusicVolumeKey);
}

bool StoredKeys::storeMusicVolume(platform::PrefsStore& store, int32_t percent) {
    return store.setInt(kMusicVolumeKey, percent);
}

std::optional<int32_t> StoredKeys::readEffectsVolume(const platform::PrefsStore& store) {
    return readInt(store, kEffectsVolumeKey);
}

bool StoredKeys::storeEffectsVolume(platform::PrefsStore& store, int32_t percent) {
    return store.setInt(kEffectsVolumeKey, percent);
}

std::optional<bool> StoredKeys::readSoundMuted(const platform::PrefsStore& store) {
    if (const auto value = readInt(store, kSoundMutedKey)) {
        return *value != 0;
    }
    return std::nullopt;
}

bool StoredKeys::storeSoundMuted(platform::PrefsStore& store, bool muted) {
    return store.setInt(kSoundMutedKey, muted ? 1 : 0);
}

} // namespace game
