/*
 * Moves settings, battle recaps and battle replays between the preference store and typed values,
 * treating malformed data as unusable instead of repairing it. Single numbers pass through readInt
 * and number lists through readList, while recaps and replays have pairs of JSON converters driven
 * by field tables. Storing a recap or replay reads the present list, appends, drops the oldest
 * beyond the limit and writes the whole list back, so the reading rules also decide what survives
 * a store. keepReadable runs these readers and writers over two stores to carry the usable part
 * across. Nothing is cached between calls.
 */
#include "state/stored_keys.h"

#include "engine/log.h"
#include "engine/text_quote.h"
#include "state/game_settings.h"
#include "state/json_helper.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace game {

namespace {

// `why` continues the sentence after the key, so it has to start with a verb: "holds 25, outside
// 0..19" reads on from the quoted name.
void logUnusable(std::string_view key, const std::string& why) {
    engine::log::warn("Stored \"" + std::string(key) + "\" " + why + "; it is not used");
}

// Twenty recaps take about 5 KB; a text far longer is no list of ours.
constexpr std::size_t kMaxRecapsText = 32 * 1024;
// Counted in bytes of the UTF-8 text, not in characters; a name of exactly 64 bytes passes.
constexpr std::size_t kMaxCountryName = 64;
// Well inside int32_t, so a number that passed this limit can be narrowed without loss.
constexpr int32_t kMaxCount = 10'000'000;

/// The integer members of a stored recap, each with the values it may hold.
struct RecapField {
    const char* name;
    int32_t BattleRecap::*member;
    int32_t min;
    int32_t max;
};
// Both recapToJson and recapFromJson loop over this table, so a new row is written and required
// from then on. A stored recap without that member fails, and readBattleRecaps then gives up the
// whole list. The names are part of the stored format: renaming one has the same effect.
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
    // The double braces matter: nlohmann turns a list of pairs that start with a text into an
    // object, here one with the single member "won".
    nlohmann::json object = {{"won", recap.won}};
    for (const RecapField& field : kRecapFields) {
        object[field.name] = recap.*field.member;
    }
    // The country is the one optional member: it is left out when empty, and recapFromJson accepts
    // its absence.
    if (!recap.country.empty()) {
        object["country"] = recap.country;
    }
    return object;
}

/// The recap `json` describes, or nullopt with `why` set.
std::optional<BattleRecap> recapFromJson(const nlohmann::json& json, std::string& why) {
    // The checks stop at the first problem, and a half-filled recap is never returned.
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
        // The type is tested first because get<int64_t>() throws on a text. A number written as
        // 12.0 is a float to nlohmann and is refused too. Comparing in 64 bits keeps 4294967301
        // from being cut down to 5 and accepted.
        if (value == json.end() || !value->is_number_integer() || value->get<int64_t>() < field.min ||
            value->get<int64_t>() > field.max) {
            why = std::string("holds a recap whose \"") + field.name + "\" is missing or outside " +
                  std::to_string(field.min) + ".." + std::to_string(field.max);
            return std::nullopt;
        }
        recap.*field.member = static_cast<int32_t>(value->get<int64_t>());
    }
    if (const auto country = json.find("country"); country != json.end()) {
        // get_ref looks at the text in place and is only valid on a string, so is_string() has to
        // come before it.
        if (!country->is_string() || country->get_ref<const std::string&>().size() > kMaxCountryName) {
            why = "holds a recap whose \"country\" is no short text";
            return std::nullopt;
        }
        recap.country = country->get<std::string>();
    }
    return recap;
}

} // namespace

// The common path of the integer keys. The kind is asked first, which separates an absent key
// (nullopt without a log line, the normal case on a first run) from a text under the key or a
// number out of range (nullopt with a log line). Callers see nullopt in all three cases and keep
// their default.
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
    // The limits come from the key's row in kStoredIntKeys; a key without a row is returned
    // whatever its number is.
    const auto* range = std::find_if(std::begin(kStoredIntKeys), std::end(kStoredIntKeys),
                                     [&](const StoredIntKey& k) { return k.name == key; });
    if (range != std::end(kStoredIntKeys) && (value < range->min || value > range->max)) {
        logUnusable(key, "holds " + std::to_string(value) + ", outside " + std::to_string(range->min) + ".." +
                             std::to_string(range->max));
        return std::nullopt;
    }
    return value;
}

// The common path of the list keys. False means `list` is untouched, whether the key is absent, of
// the wrong kind or unreadable; only the absent key goes unlogged.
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
    // readAllowedList takes an empty text for an absent key and says nothing, so the log line has
    // to be written before calling it.
    if (text.empty()) {
        // The game never stores an empty list text; one that is there was put there by something else.
        logUnusable(key, "holds an empty text, not a JSON array");
        return false;
    }
    // The stored order is not kept: [2,1,2] passes through a set as 1, 2 and comes out as 0, 1, 2,
    // since 0 is added when missing.
    return GameSettings::readAllowedList(list, text, key);
}

std::optional<int32_t> StoredKeys::readCurrentLevel(const platform::PrefsStore& store) {
    return readInt(store, kCurrentLevelKey);
}

// Like the other integer setters, this tests no range; the limits are applied when readInt fetches
// the number again.
bool StoredKeys::storeCurrentLevel(platform::PrefsStore& store, int32_t level) {
    return store.setInt(kCurrentLevelKey, level);
}

std::optional<int32_t> StoredKeys::readCurrentEnemyIndex(const platform::PrefsStore& store) {
    return readInt(store, kCurrentEnemyIndexKey);
}

bool StoredKeys::storeCurrentLevelAndEnemyIndex(platform::PrefsStore& store, int32_t level, int32_t enemyIndex) {
    // One call carries both numbers, so there is one result for the pair.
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

// The list is written in the order given, so {0, 2, 1} is stored as [0,2,1] and comes back sorted.
// An empty list is stored as [] and reads back as just 0.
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

// Gives the stored number itself; turning it into a bool is left to the caller, whereas
// readSoundMuted does so here.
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

// Copies what can be read in `from` into `to` and returns the names of the keys carried over. `to`
// is not cleared: a key that is unreadable in `from` keeps whatever `to` has, and recaps and
// replays are appended to those already there. The readers log what they refuse.
std::vector<std::string> StoredKeys::keepReadable(const platform::PrefsStore& from, platform::PrefsStore& to) {
    std::vector<std::string> kept;
    for (const StoredIntKey& key : kStoredIntKeys) {
        // A key counts as kept only if it was readable and the write succeeded as well.
        if (const std::optional<int32_t> value = readInt(from, key.name); value && to.setInt(key.name, *value)) {
            kept.emplace_back(key.name);
        }
    }
    for (std::string_view key : kStoredListKeys) {
        std::vector<int32_t> list;
        // The list is serialized anew instead of copying its text, so `to` receives the sorted
        // form without duplicates and with 0.
        if (readList(from, key, list) && to.setString(key, JsonHelper::SerializeObject(list))) {
            kept.emplace_back(key);
        }
    }
    const std::vector<BattleRecap> recaps = readBattleRecaps(from);
    // Recaps count as kept only when there is at least one and all of them were stored.
    bool recapsKept = !recaps.empty();
    for (const BattleRecap& recap : recaps) {
        // The store call stands on the left of && so that it still runs after an earlier failure;
        // the other way round, one failed recap would skip the rest.
        recapsKept = storeBattleRecap(to, recap) && recapsKept;
    }
    if (recapsKept) {
        kept.emplace_back(kBattleRecapsKey);
    }
    bool replaysKept = false;
    for (const std::optional<BattleReplay>& replay : readBattleReplays(from)) {
        // Replays need only one success, since they are readable one by one. Here too the store
        // call comes first, because `replaysKept || ...` would stop storing after the first
        // success.
        replaysKept = (replay && storeBattleReplay(to, *replay)) || replaysKept;
    }
    if (replaysKept) {
        kept.emplace_back(kBattleReplaysKey);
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

// nullopt stays distinct from false, so a caller can tell "never stored" from "stored as not
// muted".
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
        // paletteFromNumber tests the number against kOwnerPaletteCount itself, so the cast to the
        // enum happens only for a number that names a palette.
        return paletteFromNumber(*value);
    }
    return std::nullopt;
}

bool StoredKeys::storeOwnerPalette(platform::PrefsStore& store, OwnerPalette palette) {
    return store.setInt(kOwnerPaletteKey, static_cast<int32_t>(palette));
}

} // namespace game

namespace game {

// Returns the recaps oldest first, since storing appends at the end. It is all or nothing: one
// malformed element empties the result, and the next storeBattleRecap then begins a new list.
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
    // The length is tested before parsing, so an oversized text costs no parse.
    if (text.size() > kMaxRecapsText) {
        logUnusable(kBattleRecapsKey, "is longer than " + std::to_string(kMaxRecapsText) + " bytes");
        return {};
    }
    std::string error;
    const std::optional<nlohmann::json> json = platform::JsonSerializer::read<nlohmann::json>(text, &error);
    // A text can be valid JSON and still land here, such as an object instead of an array; the
    // parser then has no error to report, hence the test for an empty `error` in the message.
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
    // Trimming comes after all elements were converted, so a malformed recap voids the list even
    // if it is old enough to be dropped here. With a limit of 20, a list of 23 loses its first 3.
    if (recaps.size() > kMaxBattleRecaps) {
        recaps.erase(recaps.begin(), recaps.end() - static_cast<std::ptrdiff_t>(kMaxBattleRecaps));
    }
    return recaps;
}

// A whole-list rewrite: the present recaps are read, the new one goes last and the oldest falls
// out when the list is full.
bool StoredKeys::storeBattleRecap(platform::PrefsStore& store, const BattleRecap& recap) {
    std::vector<BattleRecap> recaps = readBattleRecaps(store);
    recaps.push_back(recap);
    // The comparison guards an unsigned subtraction that would wrap for a short list. As
    // readBattleRecaps already trims to the limit, this is 0 or 1.
    const std::size_t drop = recaps.size() > kMaxBattleRecaps ? recaps.size() - kMaxBattleRecaps : 0;
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = drop; i < recaps.size(); ++i) {
        list.push_back(recapToJson(recaps[i]));
    }
    const std::string text = JsonHelper::SerializeObject(list);
    // SerializeObject returns an empty text when a recap holds text that is not UTF-8. Testing for
    // it leaves the stored list as it was instead of overwriting it with nothing.
    return !text.empty() && store.setString(kBattleRecapsKey, text);
}

} // namespace game

namespace game {

namespace {

// A replay of a long battle is a few KB; twenty of the longest are far below this.
constexpr std::size_t kMaxReplaysText = 4 * 1024 * 1024;
constexpr int64_t kMaxTick = int64_t{1} << 48; // far beyond any run (150,000 years of ticks)

/// The whole-number members of a stored replay, each with the values it may hold.
struct ReplayIntField {
    const char* name;
    int32_t BattleReplay::*member;
    int32_t min;
    int32_t max;
};
// Used by replayToJson and replayFromJson alike, so each member listed is both written and
// required. Some stored names differ from the members' ("difficulty", "weapon"); the stored name
// is what existing replays depend on.
constexpr ReplayIntField kReplayIntFields[] = {
    {"level", &BattleReplay::level, 0, 19},
    {"difficulty", &BattleReplay::enemyDifficultyLevel, 0, INT32_MAX},
    {"enemyInitialAmount", &BattleReplay::enemyInitialAmount, 0, kMaxCount},
    {"enemyProductionSpeed", &BattleReplay::enemyProductionSpeed, 0, kMaxCount},
    {"enemyMaxAmount", &BattleReplay::enemyMaxAmount, 0, kMaxCount},
    {"weapon", &BattleReplay::selectedWeapon, 0, INT32_MAX},
    {"opponentLevel", &BattleReplay::opponentLevel, 0, INT32_MAX},
    {"opponent", &BattleReplay::opponent, 0, 1000},
    {"viewWidth", &BattleReplay::viewWidth, 0, 100'000},
    {"viewHeight", &BattleReplay::viewHeight, 0, 100'000},
};
struct ReplayTickField {
    const char* name;
    std::uint64_t BattleReplay::*member;
};
// "stream" is read under the same bounds as the ticks, 0 to 2^48, so a larger value would make the
// replay unreadable.
constexpr ReplayTickField kReplayTickFields[] = {
    {"stream", &BattleReplay::stream},
    {"startTick", &BattleReplay::startTick},
    {"clockTick", &BattleReplay::clockTick},
    {"endTick", &BattleReplay::endTick},
};
struct ReplayTextField {
    const char* name;
    std::string BattleReplay::*member;
};
// All three must be present, though an empty text is accepted; a recap's country, in contrast, may
// be missing.
constexpr ReplayTextField kReplayTextFields[] = {
    {"own", &BattleReplay::ownCountry},
    {"enemy", &BattleReplay::enemyCountry},
    {"country", &BattleReplay::provinceCountry},
};

// Sixteen lower-case digits padded with zeros, so 255 becomes "00000000000000ff"; the 17th byte is
// the terminator. As a text the full 64 bits survive, while wholeIn caps a number above INT64_MAX.
// replayFromJson accepts exactly this form.
std::string hashText(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

nlohmann::json replayToJson(const BattleReplay& replay) {
    nlohmann::json object = {{"province", replay.province},
                             {"rising", replay.risingOpponents},
                             {"seed", replay.seed},
                             {"hash", hashText(replay.endHash)}};
    for (const ReplayIntField& field : kReplayIntFields) {
        object[field.name] = replay.*field.member;
    }
    for (const ReplayTickField& field : kReplayTickFields) {
        object[field.name] = replay.*field.member;
    }
    for (const ReplayTextField& field : kReplayTextFields) {
        object[field.name] = replay.*field.member;
    }
    // Launches as [tick, source, target], a scripted player's as [tick, source, target, 1], the draws of its turn as
    // [tick, 0, draws, 3], lifts as [tick, base].
    nlohmann::json events = nlohmann::json::array();
    // An event's kind is not stored by name: eventFromJson infers it from the number of elements
    // and, for four, from the last one. A new kind needs a shape that differs from these, added in
    // both functions.
    for (const ReplayEvent& e : replay.events) {
        if (e.kind == ReplayEvent::Kind::Lift) {
            events.push_back({e.tick, e.target});
        } else if (e.kind == ReplayEvent::Kind::LateLaunch) {
            events.push_back({e.tick, e.source, e.target, 1});
        } else if (e.kind == ReplayEvent::Kind::LateDraws) {
            // For this kind `target` holds the number of draws, not a base; the 0 fills the place
            // of the source.
            events.push_back({e.tick, 0, e.target, 3});
        } else {
            events.push_back({e.tick, e.source, e.target});
        }
    }
    object["events"] = std::move(events);
    return object;
}

/// `json` as a whole number in [min, max], or nullopt.
std::optional<int64_t> wholeIn(const nlohmann::json& json, int64_t min, int64_t max) {
    if (!json.is_number_integer()) {
        return std::nullopt;
    }
    // An unsigned number above INT64_MAX would turn negative in get<int64_t>(). It is capped
    // instead, so 18446744073709551615 becomes INT64_MAX and fails the upper limits used here.
    const int64_t value =
        json.is_number_unsigned() && json.get<std::uint64_t>() > INT64_MAX ? INT64_MAX : json.get<int64_t>();
    return value >= min && value <= max ? std::optional<int64_t>(value) : std::nullopt;
}

// Decodes one event, refusing a tick before `notBefore`. The caller passes the previous event's
// tick, which keeps the list in time order; equal ticks are allowed.
std::optional<ReplayEvent> eventFromJson(const nlohmann::json& json, std::uint64_t notBefore) {
    if (!json.is_array() || json.size() < 2 || json.size() > 4) {
        return std::nullopt;
    }
    ReplayEvent event;
    const auto tick = wholeIn(json[0], static_cast<int64_t>(notBefore), kMaxTick);
    if (!tick) {
        return std::nullopt;
    }
    event.tick = static_cast<std::uint64_t>(*tick);
    // [120,4] is a lift at tick 120 on base 4, with `source` left at its default.
    if (json.size() == 2) {
        const auto base = wholeIn(json[1], 1, kMaxCount);
        if (!base) {
            return std::nullopt;
        }
        event.kind = ReplayEvent::Kind::Lift;
        event.target = static_cast<int32_t>(*base);
        return event;
    }
    // This shape has to be recognised before the launches, whose source must be at least 1:
    // [120,0,5,3] means 5 draws at tick 120 and would be refused below.
    if (json.size() == 4 && wholeIn(json[3], 3, 3)) {
        const auto draws = wholeIn(json[2], 1, kMaxCount);
        // An empty optional also compares unequal to 0, so a text or a fraction in this place is
        // refused along with a wrong number.
        if (wholeIn(json[1], 0, 0) != 0 || !draws) {
            return std::nullopt;
        }
        event.kind = ReplayEvent::Kind::LateDraws;
        event.target = static_cast<int32_t>(*draws);
        return event;
    }
    const auto source = wholeIn(json[1], 1, kMaxCount);
    const auto target = wholeIn(json[2], 1, kMaxCount);
    // [120,4,7] is a launch and [120,4,7,1] a scripted player's launch, while [120,4,7,2] is
    // refused.
    if (!source || !target || (json.size() == 4 && wholeIn(json[3], 1, 1) != 1)) {
        return std::nullopt;
    }
    event.kind = json.size() == 4 ? ReplayEvent::Kind::LateLaunch : ReplayEvent::Kind::Launch;
    event.source = static_cast<int32_t>(*source);
    event.target = static_cast<int32_t>(*target);
    return event;
}

/// The replay `json` describes, or nullopt with `why` set.
std::optional<BattleReplay> replayFromJson(const nlohmann::json& json, std::string& why) {
    if (!json.is_object()) {
        why = "holds an element that is no object";
        return std::nullopt;
    }
    BattleReplay replay;
    // Pairs each stored name with a pointer to its bool member, so both flags share one check.
    for (auto [name, member] :
         {std::pair{"province", &BattleReplay::province}, {"rising", &BattleReplay::risingOpponents}}) {
        const auto value = json.find(name);
        if (value == json.end() || !value->is_boolean()) {
            why = std::string("holds a replay without \"") + name + "\" true or false";
            return std::nullopt;
        }
        replay.*member = value->get<bool>();
    }
    for (const ReplayIntField& field : kReplayIntFields) {
        const auto value = json.find(field.name);
        // A missing member and one of the wrong type or range both end as nullopt, which is why
        // the message names both causes.
        const auto number = value == json.end() ? std::nullopt : wholeIn(*value, field.min, field.max);
        if (!number) {
            why = std::string("holds a replay whose \"") + field.name + "\" is missing or outside " +
                  std::to_string(field.min) + ".." + std::to_string(field.max);
            return std::nullopt;
        }
        replay.*field.member = static_cast<int32_t>(*number);
    }
    for (const ReplayTickField& field : kReplayTickFields) {
        const auto value = json.find(field.name);
        const auto number = value == json.end() ? std::nullopt : wholeIn(*value, 0, kMaxTick);
        if (!number) {
            why = std::string("holds a replay whose \"") + field.name + "\" is missing or no tick";
            return std::nullopt;
        }
        replay.*field.member = static_cast<std::uint64_t>(*number);
    }
    const auto seed = json.find("seed");
    const auto seedValue = seed == json.end() ? std::nullopt : wholeIn(*seed, 0, UINT32_MAX);
    if (!seedValue) {
        why = "holds a replay whose \"seed\" is missing or no 32-bit seed";
        return std::nullopt;
    }
    replay.seed = static_cast<std::uint32_t>(*seedValue);
    for (const ReplayTextField& field : kReplayTextFields) {
        const auto value = json.find(field.name);
        if (value == json.end() || !value->is_string() ||
            value->get_ref<const std::string&>().size() > kMaxCountryName) {
            why = std::string("holds a replay whose \"") + field.name + "\" is no short text";
            return std::nullopt;
        }
        replay.*field.member = value->get<std::string>();
    }
    const auto hash = json.find("hash");
    // Upper-case digits are refused as well, since hashText writes lower case only.
    if (hash == json.end() || !hash->is_string() || hash->get_ref<const std::string&>().size() != 16 ||
        hash->get_ref<const std::string&>().find_first_not_of("0123456789abcdef") != std::string::npos) {
        why = "holds a replay whose \"hash\" is not 16 hexadecimal digits";
        return std::nullopt;
    }
    // The check above is what keeps std::stoull from throwing: 16 hexadecimal digits are a valid
    // number and fit 64 bits exactly.
    replay.endHash = std::stoull(hash->get<std::string>(), nullptr, 16);
    // The order required is start, clock, end, equality included: 100, 160, 900 passes, while a
    // clock at 90 or 901 does not. The events below rely on these bounds.
    if (replay.endTick < replay.startTick || replay.clockTick < replay.startTick || replay.clockTick > replay.endTick) {
        why = "holds a replay that ends before it starts or whose clock starts outside it";
        return std::nullopt;
    }
    const auto events = json.find("events");
    if (events == json.end() || !events->is_array() || events->size() > kMaxReplayEvents) {
        why = "holds a replay whose \"events\" is no list of at most " + std::to_string(kMaxReplayEvents);
        return std::nullopt;
    }
    // Events must lie from startTick up to but not including endTick and never go back. For a
    // battle from 100 to 900, ticks 100, 250, 250, 899 pass; 240 after 250 or an event at 900
    // refuses the whole replay.
    std::uint64_t last = replay.startTick;
    for (const nlohmann::json& element : *events) {
        std::optional<ReplayEvent> event = eventFromJson(element, last);
        if (!event || event->tick >= replay.endTick) {
            why = "holds a replay with a decision that is malformed or out of its battle's ticks";
            return std::nullopt;
        }
        last = event->tick;
        replay.events.push_back(*event);
    }
    return replay;
}

} // namespace

// Returns one slot per stored replay, oldest first. Unlike a bad recap, an unreadable replay costs
// only itself: it becomes nullopt in its place, so the positions of the others do not shift. An
// empty result means that the key is absent, unusable as a whole or holds an empty array.
std::vector<std::optional<BattleReplay>> StoredKeys::readBattleReplays(const platform::PrefsStore& store) {
    using Kind = platform::PrefsStore::Kind;
    const Kind kind = store.kindOf(kBattleReplaysKey);
    if (kind == Kind::Absent) {
        return {};
    }
    if (kind != Kind::String) {
        logUnusable(kBattleReplaysKey,
                    "holds the integer " + std::to_string(store.getInt(kBattleReplaysKey)) + ", not a JSON array");
        return {};
    }
    const std::string text = store.getString(kBattleReplaysKey);
    if (text.size() > kMaxReplaysText) {
        logUnusable(kBattleReplaysKey, "is longer than " + std::to_string(kMaxReplaysText) + " bytes");
        return {};
    }
    std::string error;
    const std::optional<nlohmann::json> json = platform::JsonSerializer::read<nlohmann::json>(text, &error);
    if (!json || !json->is_array()) {
        logUnusable(kBattleReplaysKey,
                    "is not a JSON array (" + engine::quoteText(text, 40) + (error.empty() ? "" : ": " + error) + ")");
        return {};
    }
    std::vector<std::optional<BattleReplay>> replays;
    // The oldest entries beyond the limit are skipped before conversion, so they cause no log
    // lines.
    const std::size_t skip = json->size() > kMaxBattleReplays ? json->size() - kMaxBattleReplays : 0;
    for (std::size_t i = skip; i < json->size(); ++i) {
        std::string why;
        std::optional<BattleReplay> replay = replayFromJson((*json)[i], why);
        if (!replay) {
            // The number logged counts from 1 in the stored array, skipped entries included: with
            // 2 skipped, the first one converted is entry 3. logUnusable would be wrong here, as
            // the rest of the key is still used.
            engine::log::warn("Stored \"" + std::string(kBattleReplaysKey) + "\" entry " + std::to_string(i + 1) + " " +
                              why + "; that battle cannot be replayed");
        }
        replays.push_back(std::move(replay));
    }
    return replays;
}

// The text is converted to a replay and written out again, so it meets the same checks as a stored
// one and members unknown to replayFromJson are not carried along.
bool StoredKeys::storeBattleReplayJson(platform::PrefsStore& store, std::string_view entry) {
    std::string error;
    const std::optional<nlohmann::json> json =
        platform::JsonSerializer::read<nlohmann::json>(std::string(entry), &error);
    // Starts with the parser's reason; replayFromJson replaces it if the text parses but describes
    // no replay.
    std::string why = error.empty() ? "is no JSON text" : error;
    const std::optional<BattleReplay> replay = json ? replayFromJson(*json, why) : std::nullopt;
    if (!replay) {
        engine::log::warn("A battle replay to add " + why + "; it is not kept");
        return false;
    }
    return storeBattleReplay(store, *replay);
}

bool StoredKeys::storeBattleReplay(platform::PrefsStore& store, const BattleReplay& replay) {
    // Reading refuses a list of events longer than this, so such a replay is turned away before
    // the stored list is touched.
    if (replay.events.size() > kMaxReplayEvents) {
        engine::log::warn("A battle of " + std::to_string(replay.events.size()) +
                          " decisions is too long to keep for a replay");
        return false;
    }
    std::vector<BattleReplay> replays;
    // Unreadable entries are dropped for good at this point, and the later ones move up in the
    // list that is written back. Moving out of `stored` is fine because the vector is a temporary
    // of this loop.
    for (std::optional<BattleReplay>& stored : readBattleReplays(store)) {
        if (stored) {
            replays.push_back(std::move(*stored));
        }
    }
    replays.push_back(replay);
    // Counted after the unreadable entries are gone, so they make room first: with a limit of 20,
    // 18 readable of 20 stored plus the new one make 19, and nothing readable is lost.
    const std::size_t drop = replays.size() > kMaxBattleReplays ? replays.size() - kMaxBattleReplays : 0;
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = drop; i < replays.size(); ++i) {
        list.push_back(replayToJson(replays[i]));
    }
    const std::string text = JsonHelper::SerializeObject(list);
    // As with the recaps, an empty text means that serializing failed, and the stored replays stay
    // as they were.
    return !text.empty() && store.setString(kBattleReplaysKey, text);
}

} // namespace game
