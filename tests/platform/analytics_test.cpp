/*
 * Checks that analytics events and saved preferences can live in one SQLite file, written through
 * one shared connection. The preference store opens the file and hands its database to the
 * analytics service, which cannot open without one. Tests write through both, then look again
 * after a reopen, from a static read by path, or from a second connection. The cases cover a
 * process that ends without cleanup, a write refused halfway, a damaged file and either service
 * closing first. A log capture shows whether anything was reported along the way.
 */
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "platform/analytics.h"
#include "platform/save_database.h"
#include "platform/sqlite_prefs_store.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
protected:
    fs::path database() const { return dir_ / SaveDatabase::kFileName; }
    // Declared before dir_, which is initialised from it; members are initialised in the order of
    // declaration.
    TempDir temp_{"flagfall-analytics"};
    const fs::path dir_ = temp_.path();
};

// One event with values and one without, so both shapes go through each service. expectTwo()
// checks exactly this pair in this order.
void sendTwo(Analytics& analytics) {
    analytics.customEvent("Game Result", {{"Game Result", "Player Won"}});
    analytics.customEvent("Interstitial Ad Not Loaded");
}

// A failed ASSERT leaves only this helper, not the calling test; it keeps the indexing below from
// running on a short list.
void expectTwo(const std::vector<AnalyticsEvent>& events) {
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Game Result");
    EXPECT_EQ(events[0].values, (std::map<std::string, std::string>{{"Game Result", "Player Won"}}));
    EXPECT_EQ(events[1].name, "Interstitial Ad Not Loaded");
    EXPECT_TRUE(events[1].values.empty());
    // Not strictly less: both events can fall in the same millisecond.
    EXPECT_LE(events[0].timeMs, events[1].timeMs);
    // The bound is in milliseconds, so a time kept in seconds, a thousand times smaller, would
    // fail.
    EXPECT_GT(events[0].timeMs, 1'600'000'000'000); // a real wall-clock time
}

TEST_F(AnalyticsTest, BothServicesKeepEventsOldestFirstWithTheirValues) {
    MemoryAnalytics memory;
    sendTwo(memory);
    expectTwo(memory.events());

    auto store = SqlitePrefsStore::open(dir_);
    ASSERT_TRUE(store);
    {
        auto sqlite = SqliteAnalytics::open(store->database());
        ASSERT_TRUE(sqlite);
        sendTwo(*sqlite);
        expectTwo(sqlite->events());
        // Both services write through the one connection while both are open.
        EXPECT_TRUE(store->setInt("currentLevel", 4));
    }
    // Read by path after the analytics service is gone but while the store still holds its
    // connection.
    expectTwo(SqliteAnalytics::read(database()));
    // The first 23 characters depend on the clock, as many as a date and time down to milliseconds
    // take, so the comparison starts at the "Z" after them.
    EXPECT_EQ(formatEvent(SqliteAnalytics::read(database())[0]).substr(23),
              "Z\tGame Result\t{\"Game Result\":\"Player Won\"}");
}

TEST_F(AnalyticsTest, TheEventsTableLeavesTheSaveDatabaseSound) {
    {
        // The inner block closes both services before the file is opened again.
        auto store = SqlitePrefsStore::open(dir_);
        ASSERT_TRUE(store);
        store->setInt("currentLevel", 7);
        auto sqlite = SqliteAnalytics::open(store->database());
        ASSERT_TRUE(sqlite);
        sqlite->customEvent("Level Start", {{"Level Start", "level 7"}});
    }
    LogCapture log;
    auto reopened = SqlitePrefsStore::open(dir_);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getInt("currentLevel"), 7);
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front(); // nothing moved aside as corrupt
    EXPECT_EQ(SqliteAnalytics::read(database()).size(), 1u);
}

TEST_F(AnalyticsTest, NeverCreatesTheDatabaseAndReadsNothingWhereThereIsNone) {
    LogCapture log;
    EXPECT_FALSE(SqliteAnalytics::open(nullptr)) << "no save database, no table of events";
    // Must come before the store is opened: opening the store creates the file, and the next check
    // wants to see that reading did not.
    EXPECT_TRUE(SqliteAnalytics::read(database()).empty());
    EXPECT_FALSE(fs::exists(database()));
    EXPECT_TRUE(log.lines.empty()) << "a save not made yet is no fault";
    auto store = SqlitePrefsStore::open(dir_);
    ASSERT_TRUE(store); // a store without events yet
    // Now the file exists but holds no events, and both ways of reading, by path and through the
    // open connection, give an empty list.
    EXPECT_TRUE(SqliteAnalytics::read(database()).empty());
    EXPECT_TRUE(SqliteAnalytics::read(*store->database()).empty());

    // A run whose store lives in memory has no database to give the events.
    std::shared_ptr<SaveDatabase> save = store->database();
    // The path of the database file itself stands in for the folder, so no file can be made
    // beneath it. The store still opens, in memory. `save` starts out non-null, which shows that
    // the call clears it.
    const fs::path notAFolder = dir_ / SaveDatabase::kFileName;
    ASSERT_TRUE(SqlitePrefsStore::openOrInMemory(notAFolder, &save));
    EXPECT_FALSE(save);
}

// Another process's view of the file: a count from a connection of its own.
std::string countOther(const fs::path& file, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // Stays the answer when the open, the prepare or the step fails, so a failure can't pass for a
    // count of zero.
    std::string result = "<error>";
    // A table name can't be a bound parameter in SQL, so it is joined into the text.
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        // Copied into the string at once, because SQLite's pointer dies with the statement
        // finalised below.
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // Finalising a null statement does nothing, so a failed prepare needs no branch of its own.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

TEST_F(AnalyticsTest, EventsAndValuesOnTheOneConnectionSurviveAKilledProcess) {
    // The fork comes before any connection is open, since a SQLite connection must not be carried
    // into a child process. The parent opens the file only after the child has ended.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = SqlitePrefsStore::open(dir_);
        auto sqlite = store ? SqliteAnalytics::open(store->database()) : nullptr;
        if (!sqlite) {
            // _exit, not a return: the child must not run on into the rest of the test suite.
            _exit(1);
        }
        sqlite->customEvent("Level Start", {{"Level Start", "level 4"}});
        const bool saved = store->setInts({{"currentLevel", 4}, {"currentEnemyIndex", 2}});
        sqlite->customEvent("Game Result", {{"Game Result", "Player Won"}});
        // The string is written only if the integers were saved, and exit code 0 means that both
        // writes succeeded.
        _exit(saved && store->setString("allowedWeapons", "[0,1]") ? 0 : 1); // no destructor, no checkpoint
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    LogCapture log;
    auto store = SqlitePrefsStore::open(dir_);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("currentLevel"), 4);
    EXPECT_EQ(store->getInt("currentEnemyIndex"), 2);
    EXPECT_EQ(store->getString("allowedWeapons"), "[0,1]");
    const auto events = SqliteAnalytics::read(*store->database());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Level Start");
    EXPECT_EQ(events[1].name, "Game Result");
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(AnalyticsTest, ValuesRefusedHalfwayLeaveNoTransactionToSwallowTheNextEvent) {
    auto store = SqlitePrefsStore::open(dir_);
    ASSERT_TRUE(store);
    auto sqlite = SqliteAnalytics::open(store->database());
    ASSERT_TRUE(sqlite);
    sqlite->customEvent("Level Start");
    {
        // The second key is longer than the connection takes: the first upsert is already in the transaction.
        sqlite3_limit(store->database()->connection(), SQLITE_LIMIT_LENGTH, 100);
        const std::string tooLong(200, 'k');
        LogCapture log;
        EXPECT_FALSE(store->setInts({{"currentLevel", 5}, {tooLong, 3}}));
        EXPECT_EQ(log.lines.size(), 1u);
    }
    // Each event is committed on its own, as another process sees at once.
    sqlite->customEvent("Game Result", {{"Game Result", "Player Lost"}});
    // Two means that the event after the refusal was committed too. Held in a transaction left
    // open, it would be invisible to this other connection and the count would be 1.
    EXPECT_EQ(countOther(database(), "analytics_events"), "2");
    EXPECT_EQ(countOther(database(), "prefs"), "0") << "the refused pair is not in the file";
    // The same key that was rolled back can be written now, and the count goes from 0 to 1.
    EXPECT_TRUE(store->setInt("currentLevel", 5));
    EXPECT_EQ(countOther(database(), "prefs"), "1");
}

TEST_F(AnalyticsTest, ADamagedSaveIsSetAsideOnceForBothServices) {
    struct Case {
        const char* name;
        void (*write)(const fs::path& file);
    };
    const Case cases[] = {
        {"not a database", [](const fs::path& file) { std::ofstream(file) << "level=7, and nothing like SQLite"; }},
        {"a database of events only",
         [](const fs::path& file) {
             // A sound SQLite file that lacks the table of preferences. It is set aside just like
             // the file that is no database at all.
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db,
                          "CREATE TABLE analytics_events (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, "
                          "name TEXT NOT NULL, params TEXT NOT NULL)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the fixture's folder, so it is emptied to keep the first case's copy
        // out of the second count.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.write(database());
        auto copies = [this] {
            return std::count_if(fs::directory_iterator(dir_), fs::directory_iterator(), [](const auto& entry) {
                const std::string name = entry.path().filename().string();
                // SQLite's -wal and -shm companions may be moved along with the file; skipping
                // them makes one set-aside save count once.
                return name.starts_with("save.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm");
            });
        };
        {
            LogCapture log;
            std::shared_ptr<SaveDatabase> save;
            auto store = SqlitePrefsStore::openOrInMemory(dir_, &save);
            // Non-null means a fresh database on disk was opened, not the fallback in memory.
            ASSERT_TRUE(save);
            auto sqlite = SqliteAnalytics::open(save);
            ASSERT_TRUE(sqlite);
            sqlite->customEvent("Level Start");
            EXPECT_TRUE(store->setInt("currentLevel", 1));
            // Still one copy and one log line after both services have opened and written.
            EXPECT_EQ(copies(), 1);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find("moved it to save.db.corrupt-"), std::string::npos) << log.lines[0];
        }
        LogCapture log;
        auto reopened = SqlitePrefsStore::open(dir_);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->getInt("currentLevel"), 1);
        EXPECT_EQ(SqliteAnalytics::read(*reopened->database()).size(), 1u);
        EXPECT_EQ(copies(), 1) << "the fresh save holds both services' tables and is sound";
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(AnalyticsTest, TheConnectionStaysOpenWhileEitherServiceLives) {
    // Each order closes one service and then writes through the other, which fails if the first
    // took the connection with it.
    for (const bool storeGoesFirst : {true, false}) {
        SCOPED_TRACE(storeGoesFirst ? "store closed first" : "analytics closed first");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        {
            auto store = SqlitePrefsStore::open(dir_);
            ASSERT_TRUE(store);
            auto sqlite = SqliteAnalytics::open(store->database());
            ASSERT_TRUE(sqlite);
            LogCapture log;
            if (storeGoesFirst) {
                store.reset();
                sqlite->customEvent("Level Start");
                EXPECT_EQ(sqlite->events().size(), 1u);
            } else {
                sqlite.reset();
                EXPECT_TRUE(store->setInt("currentLevel", 6));
            }
            EXPECT_TRUE(log.lines.empty());
        }
        auto reopened = SqlitePrefsStore::open(dir_);
        ASSERT_TRUE(reopened);
        // Only the survivor wrote: with the store closed first there is one event and the level
        // reads as 0, the value for a missing key; otherwise no event and level 6.
        EXPECT_EQ(SqliteAnalytics::read(*reopened->database()).size(), storeGoesFirst ? 1u : 0u);
        EXPECT_EQ(reopened->getInt("currentLevel"), storeGoesFirst ? 0 : 6);
    }
}

} // namespace
} // namespace platform
