/*
 * Checks the StoredKeys layer, which gives the values in a save their keys, kinds and accepted
 * ranges on top of a plain PrefsStore. Writers run against a recording store, so the raw entries
 * and the values read back can both be compared. Further tests feed the readers damaged values,
 * copy the readable part of a damaged save into a new store, and scan the source tree for keys
 * spelled outside the state folder. Where log lines are counted, the capture starts after the
 * store has been filled, so only the reading is measured.
 */
#include "fixtures/log_capture.h"
#include "platform/memory_prefs_store.h"
#include "state/stored_keys.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace game {
namespace {

namespace fs = std::filesystem;

// A memory store that notes every write as the save file would see it: one entry per transaction, integers bare
// and texts quoted.
class RecordingStore final : public platform::PrefsStore {
public:
    // The queries go straight to the inner store, so the readers see the values that were written
    // and not the recorded text.
    bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
    Kind kindOf(std::string_view key) const override { return inner_.kindOf(key); }
    int32_t getInt(std::string_view key) const override { return inner_.getInt(key); }
    std::string getString(std::string_view key) const override { return inner_.getString(key); }
    bool setInt(std::string_view key, int32_t value) override {
        // Noted before the write is passed on, so the entry appears whatever the inner store
        // returns.
        transactions.push_back(std::string(key) + "=" + std::to_string(value));
        return inner_.setInt(key, value);
    }
    bool setString(std::string_view key, std::string_view value) override {
        // The quotes keep the kinds apart: the text 2 is noted as key='2' and the integer 2 as
        // key=2, so a writer that switched kinds would fail the comparison.
        transactions.push_back(std::string(key) + "='" + std::string(value) + "'");
        return inner_.setString(key, value);
    }
    // The pairs reach the inner store one at a time; it is the single entry in transactions that
    // shows they arrived as one batch. Level 0 with enemy 4 is noted as "currentLevel=0
    // currentEnemyIndex=4", whereas two setInt calls would leave two entries.
    bool setInts(std::initializer_list<std::pair<std::string_view, int32_t>> values) override {
        std::string batch;
        bool saved = true;
        for (const auto& [key, value] : values) {
            batch.append(batch.empty() ? "" : " ").append(key).append("=").append(std::to_string(value));
            // The write stands before && saved, so a failed pair does not stop the later ones from
            // being written, yet the result stays false.
            saved = inner_.setInt(key, value) && saved;
        }
        transactions.push_back(batch);
        return saved;
    }

    std::vector<std::string> transactions;

private:
    platform::MemoryPrefsStore inner_;
};

// Every key as its own reader sees it, in a fixed order; absent or unusable keys are left out.
std::string readEveryKey(const platform::PrefsStore& store) {
    // The labels are short names of this test and not the stored keys. Fields are joined by single
    // spaces in the order of the calls below, so changing that order changes the expected texts in
    // the cases.
    std::string read;
    auto add = [&](std::string_view key, const std::string& value) {
        read.append(read.empty() ? "" : " ").append(key).append("=").append(value);
    };
    auto addInt = [&](std::string_view key, std::optional<int32_t> value) {
        if (value) {
            add(key, std::to_string(*value));
        }
    };
    // Takes the reader as a function pointer, since both list readers have the same signature. The
    // list starts empty, so what is printed comes from the reader alone.
    auto addList = [&](std::string_view key, bool (*reader)(const platform::PrefsStore&, std::vector<int32_t>&)) {
        std::vector<int32_t> list;
        if (reader(store, list)) {
            std::string text;
            for (int32_t v : list) {
                text.append(text.empty() ? "" : ",").append(std::to_string(v));
            }
            add(key, "[" + text + "]");
        }
    };
    addInt("level", StoredKeys::readCurrentLevel(store));
    addInt("enemy", StoredKeys::readCurrentEnemyIndex(store));
    addInt("country", StoredKeys::readCountryIndex(store));
    addInt("difficulty", StoredKeys::readEnemyDifficultyLevel(store));
    addInt("weapon", StoredKeys::readSelectedWeapon(store));
    addList("difficulties", &StoredKeys::readAllowedDifficulties);
    addList("weapons", &StoredKeys::readAllowedWeapons);
    addInt("music", StoredKeys::readMusicVolume(store));
    addInt("effects", StoredKeys::readEffectsVolume(store));
    // Tests whether a value is present, not whether it is true: a stored false must print as
    // muted=no, while an absent key prints nothing.
    if (const auto muted = StoredKeys::readSoundMuted(store)) {
        add("muted", *muted ? "yes" : "no");
    }
    if (const auto palette = StoredKeys::readOwnerPalette(store)) {
        add("palette", std::string(paletteFlagName(*palette)));
    }
    return read;
}

// The stored file keeps its keys, kinds and transactions, and each value reads back through its own checked reader
// (values at the edge of their range, so a writer and reader that disagree on the key or the range show).
TEST(StoredKeys, EachWriterStoresWhatItsReaderReadsBack) {
    using Store = platform::PrefsStore;
    // One writer call with the two things it must produce: the exact entries in the store, and the
    // text readEveryKey builds from that store afterwards.
    struct Case {
        const char* name;
        std::function<void(Store&)> write;
        std::vector<std::string> transactions;
        std::string read;
    };
    const Case cases[] = {
        {"level", [](Store& s) { StoredKeys::storeCurrentLevel(s, 20); }, {"currentLevel=20"}, "level=20"},
        {"level and enemy together",
         [](Store& s) { StoredKeys::storeCurrentLevelAndEnemyIndex(s, 0, 4); },
         {"currentLevel=0 currentEnemyIndex=4"},
         "level=0 enemy=4"},
        {"country", [](Store& s) { StoredKeys::storeCountryIndex(s, 10); }, {"countryIndex=10"}, "country=10"},
        {"difficulty",
         [](Store& s) { StoredKeys::storeEnemyDifficultyLevel(s, 2); },
         {"enemyDifficultyLevel=2"},
         "difficulty=2"},
        {"weapon", [](Store& s) { StoredKeys::storeSelectedWeapon(s, 3); }, {"selectedWeapon=3"}, "weapon=3"},
        {"unlocked difficulties, in unlock order",
         [](Store& s) {
             // The stored text keeps the order given here, 0, 2, 1, but the reader returns the
             // values sorted, so the expected read is [0,1,2].
             StoredKeys::storeAllowedDifficulties(s, {0, 2, 1});
         },
         {"allowedDifficulties='[0,2,1]'"},
         "difficulties=[0,1,2]"},
        {"unlocked weapons",
         [](Store& s) {
             StoredKeys::storeAllowedWeapons(s, {0, 3});
         },
         {"allowedWeapons='[0,3]'"},
         "weapons=[0,3]"},
        {"music volume", [](Store& s) { StoredKeys::storeMusicVolume(s, 100); }, {"musicVolume=100"}, "music=100"},
        {"effects volume", [](Store& s) { StoredKeys::storeEffectsVolume(s, 0); }, {"effectsVolume=0"}, "effects=0"},
        {"muted", [](Store& s) { StoredKeys::storeSoundMuted(s, true); }, {"soundMuted=1"}, "muted=yes"},
        {"sound back on", [](Store& s) { StoredKeys::storeSoundMuted(s, false); }, {"soundMuted=0"}, "muted=no"},
        {"colour-blind palette",
         [](Store& s) { StoredKeys::storeOwnerPalette(s, OwnerPalette::ColourBlind); },
         {"ownerPalette=1"},
         "palette=colour-blind"},
        {"standard palette",
         [](Store& s) { StoredKeys::storeOwnerPalette(s, OwnerPalette::Standard); },
         {"ownerPalette=0"},
         "palette=standard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so nothing left by an earlier writer shows up in the read.
        RecordingStore store;
        c.write(store);
        // The whole list is compared, so a missing, extra or split transaction fails even when the
        // values read back correctly.
        EXPECT_EQ(store.transactions, c.transactions);
        EXPECT_EQ(readEveryKey(store), c.read);
    }
}

// Outside src/state/ a stored key is read and written only through StoredKeys, so no other file spells one as a
// string literal. Comments may name keys, and a log text quotes them escaped (\"currentLevel\"), which never matches.
TEST(StoredKeys, NoKeyIsSpelledOutsideTheStateFolder) {
    // The path starts at the fixtures folder and climbs two levels. lexically_normal folds the
    // ".." parts by text alone, without looking at the disk, so the next check confirms that the
    // folder exists.
    const fs::path src = (fs::path(FLAGFALL_FIXTURES_DIR) / ".." / ".." / "src").lexically_normal();
    ASSERT_TRUE(fs::is_directory(src / "state")) << src;
    std::vector<std::string> quoted;
    // The search text includes both quote marks, so it matches a whole literal only:
    // "currentLevel" is not found inside a longer literal that merely begins with the same
    // letters.
    auto quote = [&](std::string_view key) { quoted.emplace_back("\"").append(key).append("\""); };
    for (const StoredIntKey& key : kStoredIntKeys) {
        quote(key.name);
    }
    for (std::string_view key : kStoredListKeys) {
        quote(key);
    }
    std::vector<std::string> found;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& path = entry.path();
        // generic_string uses forward slashes on every platform, which the comparison with
        // "state/" below relies on.
        const std::string relative = path.lexically_relative(src).generic_string();
        if (!entry.is_regular_file() || relative.starts_with("state/") ||
            (path.extension() != ".cpp" && path.extension() != ".h")) {
            continue;
        }
        ++files;
        std::ifstream in(path);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line.compare(start, 2, "//") == 0 || line.compare(start, 1, "*") == 0) {
                continue;
            }
            // When there is no trailing comment, find returns npos and substr keeps the whole
            // line. The spaces around the slashes are required, so the // in a web address within
            // a literal does not cut the line.
            const std::string code = line.substr(0, line.find(" // ")); // a trailing comment as formatted
            for (const std::string& key : quoted) {
                if (code.find(key) != std::string::npos) {
                    found.push_back("src/" + relative + ":" + std::to_string(number) + ": " + key);
                }
            }
        }
    }
    // Without this a walk that reached no sources would find no spelled key and pass.
    EXPECT_GT(files, 50u) << "the walk found the sources";
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(StoredKeysHostile, AListTextThatIsEmptyOrEndsEarlyAtANulFallsBackWithOneLineNamingTheKey) {
    // The lengths 8 and 6 are given because a string built from a bare literal would end at the
    // NUL. What stands before the NUL, [1] or [0,2], is a valid list on its own, so a reader that
    // stopped there would wrongly accept it.
    const std::string texts[] = {"", std::string("[1]\0junk", 8), std::string("[0,2]\0", 6)};
    for (std::string_view key : kStoredListKeys) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(key) + " = " + std::to_string(text.size()) + " bytes");
            platform::MemoryPrefsStore store;
            store.setString(key, text);
            // Differs from the lists before the NULs, so taking over either of them would show in
            // the comparison below.
            std::vector<int32_t> list{0, 3};
            LogCapture log;
            EXPECT_FALSE(StoredKeys::readList(store, key, list));
            EXPECT_EQ(list, (std::vector<int32_t>{0, 3})) << "the current list is kept";
            ASSERT_EQ(log.lines.size(), 1u);
            // The key is looked for with its quote marks, so the log line must quote the name and
            // not just contain it.
            std::string quoted = "\"";
            quoted.append(key).append("\"");
            EXPECT_NE(log.lines[0].find(quoted), std::string::npos) << log.lines[0];
        }
    }
    // The contrast with the first text above: a key that holds an empty string logs a line, while
    // a key that was never stored is silent. Both return false.
    platform::MemoryPrefsStore absent;
    std::vector<int32_t> list{0};
    LogCapture log;
    EXPECT_FALSE(StoredKeys::readList(absent, kAllowedWeaponsKey, list));
    EXPECT_TRUE(log.lines.empty()) << "an absent key is no fault";
}

TEST(StoredKeys, WhatIsKeptOfADamagedSaveIsWhatItsReadersAccept) {
    // The single values are written through the store's own setters, so the test can choose a
    // wrong kind or a broken text for a key.
    platform::MemoryPrefsStore from;
    from.setInt(kCurrentLevelKey, 7);
    from.setInt(kCurrentEnemyIndexKey, -4); // out of range: left out
    from.setString(kCountryIndexKey, "2");  // a text where an integer belongs: left out
    from.setString(kAllowedWeaponsKey, "[0,1]");
    from.setString(kAllowedDifficultiesKey, "[1,"); // not a JSON array: left out
    BattleRecap recap;
    recap.won = true;
    recap.level = 6;
    ASSERT_TRUE(StoredKeys::storeBattleRecap(from, recap));
    // Starts after the source store is filled, so the count at the end covers keepReadable and the
    // reads that follow it.
    LogCapture log;
    platform::MemoryPrefsStore to;
    const std::vector<std::string> kept = StoredKeys::keepReadable(from, to);
    // The returned names are compared in order as well as content: level, weapons, then recaps.
    EXPECT_EQ(kept, (std::vector<std::string>{std::string(kCurrentLevelKey), std::string(kAllowedWeaponsKey),
                                              std::string(kBattleRecapsKey)}));
    EXPECT_EQ(to.getInt(kCurrentLevelKey), 7);
    EXPECT_EQ(to.getString(kAllowedWeaponsKey), "[0,1]");
    EXPECT_EQ(StoredKeys::readBattleRecaps(to), std::vector<BattleRecap>{recap});
    // The values left out must be absent from the new store, not replaced by defaults, so a later
    // read finds no such key.
    EXPECT_FALSE(to.hasKey(kCurrentEnemyIndexKey));
    EXPECT_FALSE(to.hasKey(kCountryIndexKey));
    EXPECT_FALSE(to.hasKey(kAllowedDifficultiesKey));
    // One line each for the enemy index, the country index and the difficulties. The three values
    // that were kept add none.
    EXPECT_EQ(log.lines.size(), 3u) << "each value left out says so once";
}

} // namespace
} // namespace game
