#include "state/stored_keys.h"

#include "engine/log.h"
#include "engine/text_quote.h"
#include "state/game_settings.h"
#include "state/json_helper.h"

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace game {

namespace {

void logUnusable(std::string_view key, const std::string& why) {
    engine::log::warn("Stored \"" + std::string(key) + "\" " + why + "; it is not used");
}

// Twenty recaps take about 5 KB; a text far longer is no list of ours.
constexpr std::size_t kMaxRecapsText = 32 * 1024;
constexpr std::size_t kMaxCountryName = 64;
constexpr int32_t kMaxCount = 10'000'000;

/// The integer members of a stored recap, each with the values it may hold.
struct RecapField {
    const char* name;
    int32_t BattleRecap::*member;
    int32_t min;
    int32_t max;
};
constexpr RecapField kRecapFields[] = {
    {"level", &BattleRecap::level, -1, 19},
    {"seconds", &BattleRecap::seconds, 0, kMaxCount},
    {"playerCaptured", &BattleRecap::playerCaptured, 0, kMaxCount},
    {"botCaptured", &BattleRecap::botCaptured, 0, kMaxCount},
    {"playerSent", &BattleRecap::playerSent, 0, kMaxCount},
    {"botSent", &BattleRecap::botSent, 0, kMaxCount},
    {"playerLanded", &BattleRecap::playerLanded, 0, kMaxCount},
    {"botLanded", &BattleRecap::botLanded, 0, kMaxCount},
    {"largestTransfer", &BattleRecap::largestTransfer, 0, kMaxCount},
    {"largestBy", &BattleRecap::largestBy, 0, 2},
};

nlohmann::json recapToJson(const BattleRecap& recap) {
    nlohmann::json object = {{"won", recap.won}};
    for (const RecapField& field : kRecapFields) {
        object[field.name] = recap.*field.member;
    }
    if (!recap.country.empty()) {
        object["country"] = recap.country;
    }
    return object;
}

/// The recap `json` describes, or nullopt with `why` set.
std::optional<BattleRecap> recapFromJson(const nlohmann::json& json, std::string& why) {
    if (!json.is_object()) {
        why = "holds an element that is no object";
        return std::nullopt;
    }
    BattleRecap recap;
    const auto won = json.find("won");
    if (won == json.end() || !won->is_boolean()) {
        why = "holds a recap without \"won\" true or false";
        return std::nullopt;
    }
    recap.won = won->get<bool>();
    for (const RecapField& field : kRecapFields) {
        const auto value = json.find(field.name);
        if (value == json.end() || !value->is_number_integer() || value->get<int64_t>() < field.min ||
            value->get<int64_t>() > field.max) {
            why = std::string("holds a recap whose \"") + field.name + "\" is missing or outside " +
                  std::to_string(field.min) + ".." + std::to_string(field.max);
            return std::nullopt;
        }
        recap.*field.member = static_cast<int32_t>(value->get<int64_t>());
    }
    if (const auto country = json.find("country"); country != json.end()) {
        if (!country->is_string() || country->get_ref<const std::string&>().size() > kMaxCountryName) {
            why = "holds a recap whose \"country\" is no short text";
            return std::nullopt;
        }
        recap.country = country->get<std::string>();
    }
    return recap;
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
    const std::string text = store.getString(key);
    if (text.empty()) {
        // The game never stores an empty list text; one that is there was put there by something else.
        logUnusable(key, "holds an empty text, not a JSON array");
        return false;
    }
    return GameSettings::readAllowedList(list, text, key);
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

std::optional<int32_t> StoredKeys::readOpponentLevel(const platform::PrefsStore& store) {
    return readInt(store, kOpponentLevelKey);
}

bool StoredKeys::storeOpponentLevel(platform::PrefsStore& store, int32_t level) {
    return store.setInt(kOpponentLevelKey, level);
}

std::optional<int32_t> StoredKeys::readRisingOpponents(const platform::PrefsStore& store) {
    return readInt(store, kRisingOpponentsKey);
}

bool StoredKeys::storeRisingOpponents(platform::PrefsStore& store, bool rising) {
    return store.setInt(kRisingOpponentsKey, rising ? 1 : 0);
}

bool StoredKeys::readAllowedOpponents(const platform::PrefsStore& store, std::vector<int32_t>& list) {
    return readList(store, kAllowedOpponentsKey, list);
}

bool StoredKeys::storeAllowedOpponents(platform::PrefsStore& store, const std::vector<int32_t>& list) {
    return store.setString(kAllowedOpponentsKey, JsonHelper::SerializeObject(list));
}

std::vector<std::string> StoredKeys::keepReadable(const platform::PrefsStore& from, platform::PrefsStore& to) {
    std::vector<std::string> kept;
    for (const StoredIntKey& key : kStoredIntKeys) {
        if (const std::optional<int32_t> value = readInt(from, key.name); value && to.setInt(key.name, *value)) {
            kept.emplace_back(key.name);
        }
    }
    for (std::string_view key : kStoredListKeys) {
        std::vector<int32_t> list;
        if (readList(from, key, list) && to.setString(key, JsonHelper::SerializeObject(list))) {
            kept.emplace_back(key);
        }
    }
    const std::vector<BattleRecap> recaps = readBattleRecaps(from);
    bool recapsKept = !recaps.empty();
    for (const BattleRecap& recap : recaps) {
        recapsKept = storeBattleRecap(to, recap) && recapsKept;
    }
    if (recapsKept) {
        kept.emplace_back(kBattleRecapsKey);
    }
    return kept;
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

std::optional<int32_t> StoredKeys::readBattleSpeed(const platform::PrefsStore& store) {
    return readInt(store, kBattleSpeedKey);
}

bool StoredKeys::storeBattleSpeed(platform::PrefsStore& store, int32_t speed) {
    return store.setInt(kBattleSpeedKey, speed);
}

std::optional<int32_t> StoredKeys::readInputStyle(const platform::PrefsStore& store) {
    return readInt(store, kInputStyleKey);
}

bool StoredKeys::storeInputStyle(platform::PrefsStore& store, int32_t style) {
    return store.setInt(kInputStyleKey, style);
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

std::optional<OwnerPalette> StoredKeys::readOwnerPalette(const platform::PrefsStore& store) {
    if (const auto value = readInt(store, kOwnerPaletteKey)) {
        return paletteFromNumber(*value);
    }
    return std::nullopt;
}

bool StoredKeys::storeOwnerPalette(platform::PrefsStore& store, OwnerPalette palette) {
    return store.setInt(kOwnerPaletteKey, static_cast<int32_t>(palette));
}

} // namespace game

namespace game {

std::vector<BattleRecap> StoredKeys::readBattleRecaps(const platform::PrefsStore& store) {
    using Kind = platform::PrefsStore::Kind;
    const Kind kind = store.kindOf(kBattleRecapsKey);
    if (kind == Kind::Absent) {
        return {};
    }
    if (kind != Kind::String) {
        logUnusable(kBattleRecapsKey,
                    "holds the integer " + std::to_string(store.getInt(kBattleRecapsKey)) + ", not a JSON array");
        return {};
    }
    const std::string text = store.getString(kBattleRecapsKey);
    if (text.size() > kMaxRecapsText) {
        logUnusable(kBattleRecapsKey, "is longer than " + std::to_string(kMaxRecapsText) + " bytes");
        return {};
    }
    std::string error;
    const std::optional<nlohmann::json> json = platform::JsonSerializer::read<nlohmann::json>(text, &error);
    if (!json || !json->is_array()) {
        logUnusable(kBattleRecapsKey,
                    "is not a JSON array (" + engine::quoteText(text, 40) + (error.empty() ? "" : ": " + error) + ")");
        return {};
    }
    std::vector<BattleRecap> recaps;
    for (const nlohmann::json& element : *json) {
        std::string why;
        std::optional<BattleRecap> recap = recapFromJson(element, why);
        if (!recap) {
            logUnusable(kBattleRecapsKey, why);
            return {};
        }
        recaps.push_back(std::move(*recap));
    }
    if (recaps.size() > kMaxBattleRecaps) {
        recaps.erase(recaps.begin(), recaps.end() - static_cast<std::ptrdiff_t>(kMaxBattleRecaps));
    }
    return recaps;
}

bool StoredKeys::storeBattleRecap(platform::PrefsStore& store, const BattleRecap& recap) {
    std::vector<BattleRecap> recaps = readBattleRecaps(store);
    recaps.push_back(recap);
    const std::size_t drop = recaps.size() > kMaxBattleRecaps ? recaps.size() - kMaxBattleRecaps : 0;
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = drop; i < recaps.size(); ++i) {
        list.push_back(recapToJson(recaps[i]));
    }
    const std::string text = JsonHelper::SerializeObject(list);
    return !text.empty() && store.setString(kBattleRecapsKey, text);
}

} // namespace game
