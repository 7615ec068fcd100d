/*
 * Puts real SQLite save files into trouble (altered by another program, linked, newer, locked,
 * damaged, short of disk) and checks what becomes of the progress, the file and the player's
 * notice. Typically writeSave leaves level 7 on disk, Other changes or locks the file over its own
 * connection, and SqlitePrefsStore opens it again. The outcome is read from the store, the
 * set-aside files, the captured log and engine::notice. Analytics is opened on the store's own
 * database, so events and progress compete for one file. Notices outlast a test, so tests that
 * count them clear them first.
 */
#include "engine/notice.h"
#include "fixtures/log_capture.h"
#include "fixtures/set_aside_saves.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_vfs.h"
#include "platform/analytics.h"
#include "platform/save_database.h"
#include "platform/sqlite_prefs_store.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Another program's connection to the save.
class Other {
public:
    // No busy timeout is set, so a statement that meets a lock fails at once instead of waiting.
    explicit Other(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~Other() { sqlite3_close(db_); }
    Other(const Other&) = delete;
    Other& operator=(const Other&) = delete;
    // Runs several statements separated by semicolons, stops at the first that fails and returns
    // its code, so SQLITE_OK means that the whole string ran.
    int run(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    // Gives the first column of the first row as text, so a stored 11 reads "11". The bracketed
    // words tell a statement that did not compile from a NULL and from a missing row; "<no row>"
    // also covers a step that failed, for example on a lock.
    std::string one(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(stmt);
            out = rc == SQLITE_ROW
                      ? (sqlite3_column_text(stmt, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                                      : "<null>")
                      : "<no row>";
        }
        // Comes after the copy into out, because the column's text dies with the statement. It
        // also ends the read, and it accepts the null left by a failed prepare.
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// A save of ours holding level 7, closed cleanly.
void writeSave(const fs::path& dir) {
    // The store closes when this function returns, so callers find no connection of ours on the
    // file. A failed ASSERT here leaves only this helper, not the test that called it.
    auto store = SqlitePrefsStore::open(dir);
    ASSERT_TRUE(store);
    store->setInt("currentLevel", 7);
}

// Carries "currentLevel" over from a save that is set aside, as the game carries every usable key.
std::vector<std::string> keepLevel(const PrefsStore& from, PrefsStore& to) {
    // A level that is missing or of another kind is not copied, and the empty list reports that
    // nothing was kept. Otherwise the returned names are the keys carried over.
    if (from.kindOf("currentLevel") != PrefsStore::Kind::Int) {
        return {};
    }
    to.setInt("currentLevel", from.getInt("currentLevel"));
    return {"currentLevel"};
}

TEST(SaveFaults, AFileWithRulesOrKeysOfAnotherProgramIsNotOurSaveButItsLevelIsKept) {
    struct Case {
        const char* name;
        const char* sql; // run on a save of ours holding level 7
    };
    const Case cases[] = {
        // A blob key compares before every text: it was read last and won over the real row.
        {"a blob row under the level's name", "INSERT INTO prefs VALUES (CAST('currentLevel' AS BLOB), 3)"},
        {"a trigger on the events that empties the progress",
         "CREATE TABLE IF NOT EXISTS analytics_events (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, name TEXT "
         "NOT NULL, params TEXT NOT NULL);"
         "CREATE TRIGGER wipe AFTER INSERT ON analytics_events BEGIN DELETE FROM prefs; END"},
        {"an index of its own", "CREATE INDEX by_value ON prefs (value)"},
        {"a prefs table with a foreign constraint",
         "CREATE TABLE owners (k TEXT PRIMARY KEY); ALTER TABLE prefs RENAME TO old_prefs;"
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL REFERENCES owners (k), value) WITHOUT ROWID;"
         "INSERT INTO prefs SELECT * FROM old_prefs; DROP TABLE old_prefs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeSave(dir.path());
        {
            // The inner scope closes this connection before the store opens, so the case tests the
            // changed contents and not a lock.
            Other other(dir.path() / "save.db");
            ASSERT_EQ(other.run(c.sql), SQLITE_OK);
        }
        LogCapture log;
        // keepLevel is what brings level 7 into the new save; the rest of the old file stays in
        // the set-aside copy.
        auto store = SqlitePrefsStore::open(dir.path(), nullptr, &keepLevel);
        ASSERT_TRUE(store);
        EXPECT_EQ(setAsideSaves(dir.path()).size(), 1u) << "the file is set aside as it is";
        EXPECT_EQ(store->getInt("currentLevel"), 7) << "the real row is kept";
        auto analytics = SqliteAnalytics::open(store->database());
        ASSERT_TRUE(analytics);
        // Sending an event would fire the "wipe" trigger if it had come along into the new save,
        // and the level read after reopening would then no longer be 7.
        analytics->customEvent("Level Start");
        // Both are let go, since analytics was opened on the store's database; the reopened store
        // then has to read the level from disk.
        store.reset();
        analytics.reset();
        auto reopened = SqlitePrefsStore::open(dir.path());
        EXPECT_EQ(reopened->getInt("currentLevel"), 7);
        EXPECT_EQ(setAsideSaves(dir.path()).size(), 1u) << "the new save is sound";
    }
}

TEST(SaveFaults, ASaveThatIsALinkIsSetAsideAndWhatItPointsAtIsLeftAlone) {
    TempDir dir;
    TempDir elsewhere;
    const fs::path target = elsewhere.path() / "someone-elses.db";
    // An empty file counts as a valid new database for SQLite, so opening through the link would
    // succeed and fill it. A size still at 0 shows that it was never written.
    std::ofstream(target).close();
    fs::create_directories(dir.path());
    fs::create_symlink(target, dir.path() / "save.db");
    LogCapture log;
    auto store = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->setInt("currentLevel", 2));
    EXPECT_EQ(fs::file_size(target), 0u) << "the file the link points at is not made a save";
    // SQLite resolves a link before naming its side files, so they would appear beside the target
    // and not in the save's folder.
    EXPECT_FALSE(fs::exists(elsewhere.path() / "someone-elses.db-wal"));
    EXPECT_FALSE(fs::exists(elsewhere.path() / "someone-elses.db-shm"));
    EXPECT_FALSE(fs::is_symlink(dir.path() / "save.db"));
    EXPECT_EQ(setAsideSaves(dir.path()).size(), 1u);
}

TEST(SaveFaults, TheFormatVersionIsWrittenAndANewerSaveIsOnlyRead) {
    TempDir dir;
    writeSave(dir.path());
    const fs::path file = dir.path() / "save.db";
    EXPECT_EQ(Other(file).one("PRAGMA user_version"), "1");

    // A later build's layout: a column of its own, and its number.
    {
        Other other(file);
        // Leaving write-ahead logging moves everything into save.db itself, so comparing the bytes
        // of that one file covers the whole save. Version 2 is one above the 1 checked before.
        ASSERT_EQ(other.run("PRAGMA journal_mode=DELETE; ALTER TABLE prefs ADD COLUMN changed INTEGER;"
                            "PRAGMA user_version=2"),
                  SQLITE_OK);
    }
    const std::string before = readBytes(file);
    LogCapture log;
    engine::notice::clear();
    auto store = SqlitePrefsStore::openOrInMemory(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("currentLevel"), 7) << "its values are shown";
    // The write is accepted for this run, while the byte comparison below shows that it does not
    // reach the file. The store is closed before comparing so that a write made on closing would
    // show too.
    EXPECT_TRUE(store->setInt("currentLevel", 8));
    store.reset();
    EXPECT_TRUE(setAsideSaves(dir.path()).empty());
    // Compared inside EXPECT_TRUE so that a failure does not print the binary contents of both
    // files.
    EXPECT_TRUE(readBytes(file) == before) << "the newer save is left as it is";
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].find("newer"), std::string::npos) << log.lines[0];
    EXPECT_EQ(engine::notice::lines().size(), 1u);
}

TEST(SaveFaults, AnIntactSaveThatCannotBeWrittenAtStartIsStillRead) {
    struct Case {
        const char* name;
        // shared_ptr<void> hides the handle's type but still runs the right destructor, so a case
        // can return whatever it has to keep alive.
        std::function<std::shared_ptr<void>(const fs::path& dir)> arrange; // the returned handle undoes it
    };
    const Case cases[] = {
        {"a rollback-journal save another program is reading",
         [](const fs::path& dir) -> std::shared_ptr<void> {
             { Other(dir / "save.db").run("PRAGMA journal_mode=DELETE"); }
             auto reader = std::make_shared<Other>(dir / "save.db");
             // BEGIN alone takes no lock; the SELECT takes a shared one, and the open transaction
             // keeps it until the reader is destroyed. In rollback-journal mode that lets others
             // read but stops them from committing a change.
             reader->run("BEGIN; SELECT count(*) FROM prefs;");
             reader->one("SELECT count(*) FROM prefs");
             return reader;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeSave(dir.path());
        fs::remove(dir.path() / "save.db-shm");
        LogCapture log;
        engine::notice::clear();
        // Declared before undo and therefore destroyed after it: the other program's lock is gone
        // by the time the store closes.
        std::unique_ptr<PrefsStore> store;
        const auto undo = c.arrange(dir.path());
        const auto start = std::chrono::steady_clock::now();
        store = SqlitePrefsStore::openOrInMemory(dir.path());
        // Bounds the time a start may spend waiting for the lock, which is held throughout the
        // open.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt("currentLevel"), 7) << "the game does not start at level 0";
        EXPECT_TRUE(setAsideSaves(dir.path()).empty());
        EXPECT_EQ(engine::notice::lines().size(), 1u) << "the player is told the run is not saved";
    }
}

TEST(SaveFaults, DamageAmongTheEventsKeepsTheProgressThatStillReads) {
    TempDir dir;
    {
        auto store = SqlitePrefsStore::open(dir.path());
        ASSERT_TRUE(store);
        store->setInt("currentLevel", 7);
        auto analytics = SqliteAnalytics::open(store->database());
        for (int i = 0; i < 2000; ++i) {
            analytics->customEvent("Game Result", {{"Game Result", "Player Won"}});
        }
    }
    const fs::path file = dir.path() / "save.db";
    // Pages still in the write-ahead log would be read in place of those in save.db and could hide
    // the damage done next. The scope above closes store and analytics so that the log is folded
    // in.
    ASSERT_FALSE(fs::exists(dir.path() / "save.db-wal") && fs::file_size(dir.path() / "save.db-wal") > 0);
    {
        std::string bytes = readBytes(file);
        std::mt19937 random(21);
        // Overwrites the last 4096 bytes except their first 100, so 3996 bytes at the end of a
        // file that 2000 events have made long. The fixed seed gives the same damage on every run.
        for (std::size_t i = bytes.size() - 4096 + 100; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(random());
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    LogCapture log;
    auto store = SqlitePrefsStore::open(dir.path(), nullptr, &keepLevel);
    ASSERT_TRUE(store);
    ASSERT_EQ(setAsideSaves(dir.path()).size(), 1u) << "the damaged file is set aside";
    EXPECT_EQ(store->getInt("currentLevel"), 7) << "the progress that still reads is kept";
    bool told = false;
    for (const std::string& line : log.lines) {
        // Both words must stand in the same log line; two separate lines with one each would not
        // count.
        told = told || (line.find("kept") != std::string::npos && line.find("currentLevel") != std::string::npos);
    }
    EXPECT_TRUE(told) << "the log says what was kept";
    store.reset();
    EXPECT_EQ(SqlitePrefsStore::open(dir.path())->getInt("currentLevel"), 7);
}

TEST(SaveFaults, ALockOfAnotherProgramNeitherHoldsTheGameNorLosesProgress) {
    TempDir dir;
    writeSave(dir.path());
    const fs::path file = dir.path() / "save.db";
    auto store = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(store);
    auto analytics = SqliteAnalytics::open(store->database());
    ASSERT_TRUE(analytics);
    engine::notice::clear();
    LogCapture log;
    Other other(file);
    // EXCLUSIVE takes the write lock at once, without waiting for a first write, and holds it
    // until COMMIT.
    ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), SQLITE_OK);

    // Four battles' worth of writes while the lock is held: the wait for the lock was a second each.
    const auto start = std::chrono::steady_clock::now();
    for (int level = 8; level < 12; ++level) {
        analytics->customEvent("Level Start");
        // False means that the value is not on disk yet, not that it is lost: getInt gives the
        // newest one and waiting() names its key.
        EXPECT_FALSE(store->setInt("currentLevel", level));
        analytics->customEvent("Game Result");
    }
    // The loop makes twelve writes, two events and one level in each of four rounds, and all of
    // them share this half second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(store->getInt("currentLevel"), 11) << "the run goes on with its values";
    // Four refused writes of one key wait as a single entry, so only the last value, 11, is left
    // to save.
    EXPECT_EQ(store->waiting(), std::vector<std::string>{"currentLevel"});
    ASSERT_EQ(engine::notice::lines().size(), 1u);
    EXPECT_NE(engine::notice::lines()[0].find("waiting to be saved"), std::string::npos);

    other.run("COMMIT");
    EXPECT_TRUE(store->saveWaiting());
    EXPECT_TRUE(store->waiting().empty());
    EXPECT_TRUE(engine::notice::lines().empty()) << "the notice goes once progress is saved";
    // Read over the other connection, so the value must have been committed and not just be held
    // in the store's memory.
    EXPECT_EQ(other.one("SELECT value FROM prefs WHERE key = 'currentLevel'"), "11");

    // A lock still held when the run ends: the last try waits a little longer, then says what is lost.
    ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), SQLITE_OK);
    EXPECT_FALSE(store->setInt("currentLevel", 12));
    EXPECT_EQ(engine::notice::lines().size(), 1u) << "the notice is back on screen";
    // The log has been captured since before the first lock, so the count covers both: the notice
    // returned to the screen without a second log line.
    EXPECT_EQ(
        std::count_if(log.lines.begin(), log.lines.end(),
                      [](const std::string& line) { return line.find("waiting to be saved") != std::string::npos; }),
        1)
        << "but told in the log and on stderr only once";
    // The lock ends before the store does. Nothing calls saveWaiting for level 12, so finding it
    // in the file shows that letting go of the store writes what still waits.
    other.run("COMMIT");
    analytics.reset();
    store.reset();
    EXPECT_EQ(other.one("SELECT value FROM prefs WHERE key = 'currentLevel'"), "12");
}

TEST(SaveFaults, ASaveWhoseSharedMemoryIsAFolderKeepsTheRunGoing) {
    TempDir dir;
    writeSave(dir.path());
    fs::remove(dir.path() / "save.db-shm");
    // A folder under this name keeps SQLite from creating the shared memory that write-ahead
    // logging needs, although save.db itself is intact. The remove before it matters because a
    // file of that name would block the folder.
    fs::create_directory(dir.path() / "save.db-shm");
    engine::notice::clear();
    LogCapture log;
    auto store = SqlitePrefsStore::openOrInMemory(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("currentLevel"), 7);
    const auto start = std::chrono::steady_clock::now();
    store->setInt("currentLevel", 8);
    store->setInt("currentLevel", 9);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(store->getInt("currentLevel"), 9);
    ASSERT_EQ(engine::notice::lines().size(), 1u) << "the player is told, once";
    EXPECT_NE(engine::notice::lines()[0].find("not saved"), std::string::npos);
}

TEST(SaveFaults, OnAFillingDiskProgressIsSavedBeforeEventsAndAFailureIsShown) {
    TempDir dir;
    // Declared before the store so that it is destroyed after it; the room probe below also holds
    // a reference to it.
    TestVfs vfs;
    vfs.setQuota(200 * 1024);
    auto store = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(store);
    store->database()->setRoomProbe([&vfs] { return 200 * 1024 - vfs.used(); });
    auto analytics = SqliteAnalytics::open(store->database());
    ASSERT_TRUE(analytics);
    engine::notice::clear();
    LogCapture log(engine::log::Level::Error);
    const std::string padding(300, 'x'); // events larger than the game's, to fill the disk sooner
    int lost = 0;
    // 400 battles of 5 events with 300 bytes of padding make 600,000 bytes against a quota of
    // 204,800, so the events cannot all stay. Fewer than 2000 left at the end shows that some were
    // dropped.
    for (int battle = 0; battle < 400; ++battle) {
        for (int e = 0; e < 5; ++e) {
            analytics->customEvent("Game Result", {{"padding", padding}});
        }
        lost += store->setInt("currentLevel", battle % 20) ? 0 : 1;
    }
    EXPECT_EQ(lost, 0) << "the events give way to progress";
    EXPECT_LE(vfs.used(), 200 * 1024);
    EXPECT_LT(analytics->events().size(), 2000u);
    EXPECT_TRUE(engine::notice::lines().empty());
    // Takes away the hook by which events make room, so that the next writes meet a disk that
    // stays full.
    store->database()->setGiveWay(nullptr);

    // A disk with no room even after the events gave way: the player is told at once, and once.
    vfs.setQuota(vfs.used());
    // At 300,000 bytes each, these values exceed even the earlier quota, and the quota now equals
    // what is already used.
    EXPECT_FALSE(store->setString("allowedWeapons", std::string(300000, '1')));
    EXPECT_FALSE(store->setString("allowedDifficulties", std::string(300000, '2')));
    ASSERT_EQ(engine::notice::lines().size(), 1u);
    EXPECT_NE(engine::notice::lines()[0].find("Progress is not saved"), std::string::npos);
    // A quota of 0 lifts the limit, which is why both waiting values can now be saved.
    vfs.setQuota(0);
    EXPECT_TRUE(store->saveWaiting());
    EXPECT_TRUE(engine::notice::lines().empty());
}

TEST(SaveFaults, TheEventTableKeepsTheNewestEventsOnly) {
    TempDir dir;
    auto store = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(store);
    auto analytics = SqliteAnalytics::open(store->database());
    ASSERT_TRUE(analytics);
    const int sent = SqliteAnalytics::kMaxEvents + 500;
    for (int i = 0; i < sent; ++i) {
        analytics->customEvent("Level Start", {{"n", std::to_string(i)}});
    }
    const std::vector<AnalyticsEvent> kept = analytics->events();
    // The table may run up to 64 events over its limit, so it need not be trimmed at every insert.
    // With 500 sent beyond the limit, at least 436 must have gone.
    EXPECT_LE(kept.size(), static_cast<std::size_t>(SqliteAnalytics::kMaxEvents) + 64);
    EXPECT_GE(kept.size(), static_cast<std::size_t>(SqliteAnalytics::kMaxEvents));
    // events() lists the oldest first, so the last entry is the one sent last.
    EXPECT_EQ(kept.back().values.at("n"), std::to_string(sent - 1)) << "the newest is kept";
}

} // namespace
} // namespace platform
