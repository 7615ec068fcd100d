/*
 * Checks that a damaged save costs the player only the damaged part. For each case a good save is
 * written, one value or the whole file is spoiled, and the game is started on it in a child
 * process that must end with code 0. The test then opens the same folder itself and reads every
 * key back through StoredKeys. The order matters for whole-file cases, since the child has by then
 * moved the bad file away.
 */
#include "app/app.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "platform/sqlite_prefs_store.h"
#include "state/stored_keys.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <string>
#include <variant>
#include <vector>

namespace game {
namespace {

namespace fs = std::filesystem;

using Value = std::variant<int32_t, std::string>;

// A save a player could have: every key set to a usable value.
const std::map<std::string, Value> kGoodSave = {
    {"currentLevel", 7},
    {"currentEnemyIndex", 3},
    {"countryIndex", 2},
    {"enemyDifficultyLevel", 1},
    {"selectedWeapon", 2},
    {"allowedDifficulties", std::string("[0,1]")},
    {"allowedWeapons", std::string("[0,2]")},
    {"opponentLevel", 2},
    {"risingOpponents", 1},
    {"allowedOpponents", std::string("[0,2]")},
    {"musicVolume", 40},
    {"effectsVolume", 70},
    {"soundMuted", 1},
    {"ownerPalette", 1},
    {"battleSpeed", 2},
    {"inputStyle", 1},
};

// What the readers make of a key: an integer, a list, or nothing.
using Read = std::variant<std::monostate, int32_t, std::vector<int32_t>>;

// The prefix of the key decides which reader is used. An empty result means the reader refused the
// value, which keeps a refusal apart from a list that really is [0].
Read readKey(const platform::PrefsStore& store, const std::string& key) {
    if (key.starts_with("allowed")) {
        std::vector<int32_t> list{0};
        return StoredKeys::readList(store, key, list) ? Read(list) : Read();
    }
    const auto value = StoredKeys::readInt(store, key);
    return value ? Read(*value) : Read();
}

// Knows just the two list texts used in the good save: [0,1], and anything else is taken as [0,2].
// A different list in kGoodSave needs its own branch here.
Read expectedRead(const Value& stored) {
    if (const auto* number = std::get_if<int32_t>(&stored)) {
        return *number;
    }
    return std::get<std::string>(stored) == "[0,1]" ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0, 2};
}

// Binds `value` (integer, real, text or blob) to `UPDATE prefs SET value = ? WHERE key = ?`.
using Binder = std::function<void(sqlite3_stmt*)>;

// A case uses either bind, for one key, or rewrite, for the whole file; the other one stays empty.
struct Case {
    std::string name;
    std::string key; // empty: the whole file is hostile
    Binder bind;
    std::function<void(const fs::path& file)> rewrite; // file-level cases
};

std::vector<Case> hostileCases() {
    std::vector<Case> cases;
    // The closure keeps its own copy of the text because it runs long after this function has
    // returned, and SQLITE_TRANSIENT makes SQLite take a copy as well.
    auto text = [](const std::string& t) {
        return [t](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, t.data(), int(t.size()), SQLITE_TRANSIENT); };
    };
    auto integer = [](sqlite3_int64 v) { return [v](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, v); }; };
    for (const StoredIntKey& k : kStoredIntKeys) {
        const std::string key(k.name);
        cases.push_back({"text instead of an integer", key, text("5"), {}});
        cases.push_back({"real number", key, [](sqlite3_stmt* s) { sqlite3_bind_double(s, 1, 1.5); }, {}});
        // 1 << 40 is 1099511627776, which SQLite stores as an ordinary integer but which does not
        // fit in an int32_t.
        cases.push_back({"beyond 32 bits", key, integer(1ll << 40), {}});
        cases.push_back({"below its range", key, integer(-1), {}});
        // A key whose maximum is already INT32_MAX gets no such row, since one more would be the
        // 32-bit case again. Adding 1ll makes the sum 64 bits wide.
        if (k.max < INT32_MAX) {
            cases.push_back({"above its range", key, integer(k.max + 1ll), {}});
        }
    }
    for (std::string_view name : kStoredListKeys) {
        const std::string key(name);
        std::string manyElements = "[0";
        for (int i = 1; i < 100000; ++i) {
            // Gives 0,1,2,0,1,2 and so on, so each element is a small ordinary number and only the
            // length is unusual.
            manyElements.append(",").append(std::to_string(i % 3));
        }
        cases.push_back({"integer instead of a text", key, integer(5), {}});
        cases.push_back({"1 MB string", key, text(std::string("[\"").append(1 << 20, 'x').append("\"]")), {}});
        // The bytes FF and FE never occur in valid UTF-8, while the brackets and quotes around
        // them are well formed.
        cases.push_back({"invalid UTF-8", key, text("[0,\"\xff\xfe\"]"), {}});
        cases.push_back({"100,000 elements", key, text(manyElements.append("]")), {}});
        cases.push_back({"deep nesting", key, text(std::string(90000, '[') + std::string(90000, ']')), {}});
        cases.push_back({"element beyond 32 bits", key, text("[0,99999999999]"), {}});
        cases.push_back({"negative element", key, text("[0,-1]"), {}});
        cases.push_back({"blob", key, [](sqlite3_stmt* s) { sqlite3_bind_blob(s, 1, "\0\1", 2, SQLITE_STATIC); }, {}});
    }
    auto sql = [](const char* statements) {
        // Removes the good save first, so the statements build a new database that is valid SQLite
        // but not laid out as the game's own.
        return [statements](const fs::path& file) {
            fs::remove(file);
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            sqlite3_exec(db, statements, nullptr, nullptr, nullptr);
            sqlite3_close(db);
        };
    };
    cases.push_back({"a file that is not SQLite", "", {}, [](const fs::path& file) {
                         std::ofstream(file, std::ios::trunc) << "level=7\n";
                     }});
    cases.push_back({"a foreign schema",
                     "",
                     {},
                     sql("CREATE TABLE prefs (key INTEGER PRIMARY KEY, value REAL);"
                         "INSERT INTO prefs VALUES (7, 7.0);")});
    cases.push_back({"a missing table", "", {}, sql("CREATE TABLE scores (name, points);")});
    return cases;
}

class HostileSave : public ::testing::Test {
protected:
    void SetUp() override {
        // Forked at each start; this test loads neither the map nor a store of its own before, so the child begins
        // as a fresh program would.
        GTEST_FLAG_SET(death_test_style, "fast");
    }

    void writeGoodSave() {
        // Clears the whole folder and not just the save, so the log and any file set aside by the
        // previous case cannot be counted for this one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        auto store = platform::SqlitePrefsStore::open(dir_);
        ASSERT_TRUE(store);
        // The type held by the variant picks the setter, so a number is stored as an integer and a
        // list as text.
        for (const auto& [key, value] : kGoodSave) {
            std::holds_alternative<int32_t>(value) ? store->setInt(key, std::get<int32_t>(value))
                                                   : store->setString(key, std::get<std::string>(value));
        }
    }

    void spoil(const Case& c) {
        const fs::path file = dir_ / "save.db";
        if (c.rewrite) {
            c.rewrite(file);
            return;
        }
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "UPDATE prefs SET value = ?1 WHERE key = ?2", -1, &stmt, nullptr);
        c.bind(stmt);
        sqlite3_bind_text(stmt, 2, c.key.data(), int(c.key.size()), SQLITE_TRANSIENT);
        // An UPDATE that matches no row also ends with SQLITE_DONE. Every stored key that gets
        // cases must therefore be present in kGoodSave, or nothing would be spoiled.
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    TempDir temp_{"flagfall-hostile"};
    // Must stay declared after temp_, because members are initialised in the order of their
    // declaration.
    const fs::path dir_ = temp_.path();
};

TEST_F(HostileSave, EachBadValueFallsBackAloneWithOneLineNamingIt) {
    for (const Case& c : hostileCases()) {
        SCOPED_TRACE(std::string(c.name).append(" under ").append(c.key.empty() ? "the file" : c.key));
        writeGoodSave();
        spoil(c);

        // The game starts on it and ends normally.
        EXPECT_EXIT(
            {
                app::Application a({"--headless", "--scene", "Demo", "--frames", "2", "--data-dir", dir_.string()});
                if (a.start()) {
                    while (a.step()) {
                    }
                }
                std::exit(a.finish());
            },
            ::testing::ExitedWithCode(0), "");

        // Created after the child has ended, so it holds just the lines that this process causes
        // by opening the store and reading the keys.
        LogCapture log;
        auto store = platform::SqlitePrefsStore::openOrInMemory(dir_);
        ASSERT_TRUE(store);
        for (const auto& [key, value] : kGoodSave) {
            const Read read = readKey(*store, key);
            // With the file set aside, the store opened here starts empty, so no key may give a
            // value. With one bad key, that key alone is refused and the others must match the
            // good save.
            if (c.key.empty()) {
                EXPECT_TRUE(std::holds_alternative<std::monostate>(read)) << key << ": the file was set aside";
            } else if (key == c.key) {
                EXPECT_TRUE(std::holds_alternative<std::monostate>(read)) << key << " falls back";
            } else {
                EXPECT_EQ(read, expectedRead(value)) << key << " is still there";
            }
        }
        if (c.key.empty()) {
            // The game's own start set the file aside: one line in its log, and the old bytes kept beside it.
            EXPECT_TRUE(log.lines.empty());
            std::ifstream gameLog(dir_ / "flagfall.log");
            std::vector<std::string> problems;
            for (std::string line; std::getline(gameLog, line);) {
                if (line.find(" warn ") != std::string::npos || line.find(" error ") != std::string::npos) {
                    problems.push_back(line);
                }
            }
            // The child's messages do not reach the capture above, so they are read from its log
            // file. Exactly one warning or error is expected, and it must name the save.
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find("save.db"), std::string::npos) << problems[0];
            const bool kept = std::any_of(fs::directory_iterator(dir_), fs::directory_iterator(), [](const auto& e) {
                return e.path().filename().string().starts_with("save.db.corrupt-");
            });
            EXPECT_TRUE(kept);
            continue;
        }
        ASSERT_EQ(log.lines.size(), 1u);
        // Keeps the bad value itself out of the log: a 1 MB string must still give a short line,
        // which names the key in quotes.
        EXPECT_LT(log.lines[0].size(), 400u);
        EXPECT_NE(log.lines[0].find("\"" + c.key + "\""), std::string::npos) << log.lines[0];
    }
}

} // namespace
} // namespace game
