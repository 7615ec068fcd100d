/*
 * Checks the key-value store for preferences, first as a contract shared by the memory and the
 * SQLite implementation, then for what only a file can show. Most tests work in their own
 * temporary folder on save.db: they prepare the file through a store, raw bytes or a plain SQLite
 * connection, open the store, and compare values, log lines, player notices and files moved aside.
 * Two outcomes are kept apart throughout. A file that is damaged or of a foreign shape is set
 * aside and replaced, while an error that may pass leaves the file alone and the run continues in
 * memory. Stores are closed before a file is reopened or overwritten, except where a test needs an
 * open connection or a killed process.
 */
#include "engine/log.h"
#include "engine/notice.h"
#include "fixtures/log_capture.h"
#include "fixtures/set_aside_saves.h"
#include "fixtures/temp_dir.h"
#include "platform/memory_prefs_store.h"
#include "platform/save_database.h"
#include "platform/sqlite_prefs_store.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps each byte as it is, which the byte-for-byte comparisons rely on. A file that
// cannot be opened reads as an empty string.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream closes when the function returns, so the bytes have left
// its buffer before a store opens the file.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs `sql` on a separate connection, as another process would see the file.
std::string queryOther(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::string result = "<error>";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        // Only the first column of the first row is returned, and SQLite converts integers to
        // text, so a stored 4 comes back as "4". The text is copied into result before the
        // statement is finalized, because finalizing frees SQLite's buffer.
        result =
            sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "<no row>";
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// The store contract, run against the headless and the SQLite implementation.
struct MemoryFactory {
    std::unique_ptr<PrefsStore> make(const fs::path&) { return std::make_unique<MemoryPrefsStore>(); }
};
struct SqliteFactory {
    std::unique_ptr<PrefsStore> make(const fs::path& dir) { return SqlitePrefsStore::open(dir); }
};

// The member order matters: dir exists before the factory opens a store in it, and the store is
// destroyed before dir.
template <class Factory> class PrefsStoreContract : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<PrefsStore> store = Factory{}.make(dir.path());
};

using Factories = ::testing::Types<MemoryFactory, SqliteFactory>;
// Each TYPED_TEST below runs once per factory. The tests reach the fixture through this-> because
// their base class depends on the template parameter.
TYPED_TEST_SUITE(PrefsStoreContract, Factories);

TYPED_TEST(PrefsStoreContract, AbsentKeysReadAsZeroAndEmpty) {
    ASSERT_TRUE(this->store);
    EXPECT_FALSE(this->store->hasKey("currentLevel"));
    EXPECT_EQ(this->store->getInt("currentLevel"), 0);
    EXPECT_EQ(this->store->getString("allowedWeapons"), "");
}

// A key holds one value of one kind. Setting the other kind replaces it, and reading it as the
// wrong kind gives the same result as an absent key: 0 or an empty string.
TYPED_TEST(PrefsStoreContract, SetReplacesValueOfEitherKind) {
    PrefsStore& prefs = *this->store;
    EXPECT_TRUE(prefs.setInt("k", 7));
    EXPECT_TRUE(prefs.setInt("k", -3));
    EXPECT_TRUE(prefs.hasKey("k"));
    EXPECT_EQ(prefs.getInt("k"), -3);
    EXPECT_EQ(prefs.getString("k"), "") << "an integer key has no string value";

    EXPECT_TRUE(prefs.setString("k", "[0]"));
    EXPECT_EQ(prefs.getString("k"), "[0]");
    EXPECT_EQ(prefs.getInt("k"), 0) << "a string key has no integer value";
}

TYPED_TEST(PrefsStoreContract, EmptyStringIsStoredNotAbsent) {
    // The key is empty as well as the value, so neither may be treated as missing.
    EXPECT_TRUE(this->store->setString("", ""));
    EXPECT_TRUE(this->store->hasKey(""));
    EXPECT_EQ(this->store->getString(""), "");
}

TEST(SqlitePrefsStore, ValuesSurviveReopening) {
    TempDir dir;
    // Serves as both key and value. Its quotes would end a literal if the store pasted text into
    // its SQL.
    const std::string quoted = "it's \"quoted\"'); DROP TABLE prefs; --";
    // The length is given because a plain C string would end at the NUL after a. The five bytes
    // also include a line break and 0xff, which is not valid UTF-8.
    const std::string binary("a\0b\n\xff", 5);
    {
        auto store = SqlitePrefsStore::open(dir.path());
        ASSERT_TRUE(store);
        store->setInt("currentLevel", 7);
        store->setInt("min", std::numeric_limits<int32_t>::min());
        store->setInt("max", std::numeric_limits<int32_t>::max());
        store->setString("allowedWeapons", "[0,2,1]");
        store->setString(quoted, quoted);
        store->setString("binary", binary);
        store->setInt("currentLevel", 8);
    }
    // Capturing starts after the first store is closed, so the empty log speaks for the reopening
    // alone.
    LogCapture log;
    auto store = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("currentLevel"), 8);
    EXPECT_EQ(store->getInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store->getInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store->getString("allowedWeapons"), "[0,2,1]");
    EXPECT_EQ(store->getString(quoted), quoted);
    EXPECT_EQ(store->getString("binary"), binary);
    EXPECT_FALSE(store->hasKey("absent"));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(setAsideSaves(dir.path()).empty());
}

TEST(SqlitePrefsStore, EachSetIsCommittedBeforeItReturns) {
    TempDir dir;
    auto store = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(store);
    store->setInt("currentLevel", 4);
    store->setString("allowedDifficulties", "[0,1]");
    // Another connection sees the values while the store is still open: nothing waits in an open transaction.
    const fs::path file = dir.path() / "save.db";
    EXPECT_EQ(queryOther(file, "SELECT value FROM prefs WHERE key = 'currentLevel'"), "4");
    EXPECT_EQ(queryOther(file, "SELECT value FROM prefs WHERE key = 'allowedDifficulties'"), "[0,1]");
    // WAL mode is recorded in the database file, so a separate connection reports it too.
    EXPECT_EQ(queryOther(file, "PRAGMA journal_mode"), "wal");
}

// A save in a throwaway folder (a tournament's) leaves the writing to the system; every other save waits for the
// disk on each commit. Either way the values are in the file for the next connection.
TEST(SqlitePrefsStore, OnlyAThrowawaySaveSkipsWaitingForTheDisk) {
    const struct {
        bool durable;
        const char* synchronous; // SQLite's number: 2 FULL, 0 OFF
    } cases[] = {{true, "2"}, {false, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.durable ? "durable" : "throwaway");
        TempDir dir;
        // The setting is static and applies to stores opened after it. It is put back right after
        // the open and before the first assertion, so a failure cannot leave later tests with the
        // throwaway setting.
        SaveDatabase::setDurable(c.durable);
        auto store = SqlitePrefsStore::open(dir.path());
        SaveDatabase::setDurable(true);
        ASSERT_TRUE(store && store->database());
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(store->database()->connection(), "PRAGMA synchronous", -1, &stmt, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), c.synchronous);
        sqlite3_finalize(stmt);
        store->setInt("currentLevel", 6);
        EXPECT_EQ(queryOther(dir.path() / "save.db", "SELECT value FROM prefs WHERE key = 'currentLevel'"), "6");
    }
}

TEST(SqlitePrefsStore, KilledProcessKeepsEverySetValue) {
    TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = SqlitePrefsStore::open(dir.path());
        store->setInt("currentLevel", 9);
        store->setString("allowedWeapons", "[0,1]");
        // The exit code carries the child's result, because a failed expectation in the child
        // would not reach the parent's test run.
        _exit(store->getInt("currentLevel") == 9 ? 0 : 1); // no destructor, no checkpoint, no close
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A clean close of the last connection folds the WAL into save.db and deletes it. Its presence
    // therefore proves that the child ended without closing.
    EXPECT_TRUE(fs::exists(dir.path() / "save.db-wal")) << "the values are still only in the WAL";

    LogCapture log;
    auto store = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("currentLevel"), 9);
    EXPECT_EQ(store->getString("allowedWeapons"), "[0,1]");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(setAsideSaves(dir.path()).empty());
}

// Returns void because ASSERT macros need that. A failure ends this helper but not the calling
// test, which is marked as failed and carries on.
void exec(sqlite3* db, const char* sql) {
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

TEST(SqlitePrefsStore, ValuesSetTogetherAreCommittedTogetherOrNotAtAll) {
    // Each way a pair can fail, made by another connection on the same file and undone by it.
    struct Case {
        const char* what;
        const char* refuse;
        const char* allow;
    };
    // BEGIN IMMEDIATE takes the write lock, so the store cannot write at all. The triggers act on
    // one key only, and there is one each for INSERT and UPDATE so that the refusal does not
    // depend on which statement the store uses.
    const Case cases[] = {
        {"another process holds the write lock before the first value", "BEGIN IMMEDIATE", "ROLLBACK"},
        // The first value is written inside the transaction; only the second is refused, as a full disk or a
        // damaged page would refuse it.
        {"the second value cannot be written",
         "CREATE TRIGGER refuse_insert BEFORE INSERT ON prefs WHEN NEW.key = 'currentEnemyIndex' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
         "CREATE TRIGGER refuse_update BEFORE UPDATE ON prefs WHEN NEW.key = 'currentEnemyIndex' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
         "DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::notice::clear(); // a notice is told once per run, and an earlier test may have told it
        TempDir dir;
        const fs::path file = dir.path() / "save.db";
        auto store = SqlitePrefsStore::open(dir.path());
        ASSERT_TRUE(store);
        store->setInt("currentLevel", 7);
        // The pair 19 and 1 is the committed state that must survive the refused write. It also
        // shows that setInts works before anything stands in its way.
        ASSERT_TRUE(store->setInts({{"currentLevel", 19}, {"currentEnemyIndex", 1}}));
        EXPECT_EQ(queryOther(file, "SELECT value FROM prefs WHERE key = 'currentLevel'"), "19");
        EXPECT_EQ(queryOther(file, "SELECT value FROM prefs WHERE key = 'currentEnemyIndex'"), "1");

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        exec(other, c.refuse);
        {
            LogCapture log;
            // Here the run and the file part ways: the file keeps 19 and 1 while the store answers
            // 0 and 2 from now on.
            EXPECT_FALSE(store->setInts({{"currentLevel", 0}, {"currentEnemyIndex", 2}}));
            EXPECT_EQ(log.lines.size(), 2u) << "the refusal and the player's notice are said once each";
        }
        // The lock or the triggers have to go before the later setInts, which must succeed on the
        // same open store.
        exec(other, c.allow);
        sqlite3_close(other);
        EXPECT_EQ(queryOther(file, "SELECT value FROM prefs WHERE key = 'currentLevel'"), "19")
            << "the first value is not stored without the second";
        EXPECT_EQ(queryOther(file, "SELECT value FROM prefs WHERE key = 'currentEnemyIndex'"), "1");
        EXPECT_EQ(store->getInt("currentLevel"), 0) << "this run goes on with the values it was given";
        EXPECT_EQ(store->getInt("currentEnemyIndex"), 2);

        // currentLevel is already 0 for this run but still 19 in the file. Skipping a value that
        // looks unchanged would leave 19 behind, so the refused value has to be written now.
        EXPECT_TRUE(store->setInts({{"currentLevel", 0}, {"currentEnemyIndex", 3}})) << "the store works on";
        EXPECT_EQ(queryOther(file, "SELECT value FROM prefs WHERE key = 'currentLevel'"), "0");
        EXPECT_EQ(queryOther(file, "SELECT value FROM prefs WHERE key = 'currentEnemyIndex'"), "3");
    }
}

TEST(SqlitePrefsStore, CreatesMissingDataFolder) {
    TempDir dir;
    // Two levels are missing, so creating only the last folder would not be enough.
    const fs::path nested = dir.path() / "a" / "b";
    auto store = SqlitePrefsStore::open(nested);
    ASSERT_TRUE(store);
    EXPECT_TRUE(fs::exists(nested / "save.db"));
}

// Gives the bytes of a healthy SQLite database whose prefs table has three unrelated columns. The
// file is removed again, so the folder is empty when the caller writes these bytes as save.db.
std::string validDatabaseWithForeignTable(const fs::path& dir) {
    const fs::path file = dir / "foreign.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs (a, b, c); INSERT INTO prefs VALUES (1, 2, 3);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = readBytes(file);
    fs::remove(file);
    return bytes;
}

std::string truncatedDatabase(const fs::path& dir) {
    const fs::path file = dir / "whole.db";
    {
        auto store = SqlitePrefsStore::open(dir);
        // A value of 20,000 bytes cannot fit on one 4096-byte page, so the file spans several and
        // the cut at 4196 bytes really loses content.
        store->setString("filler", std::string(20000, 'x'));
    }
    std::string bytes = readBytes(dir / "save.db");
    // The companion files go as well, because SQLite would pair a leftover WAL with whatever
    // save.db is written next.
    for (const char* name : {"save.db", "save.db-wal", "save.db-shm"}) {
        fs::remove(dir / name);
    }
    return bytes.substr(0, 4096 + 100); // the first page and a little of the next
}

// A sound-looking file whose keys are out of order: a quick check passes it, but an upsert then misses the stored
// row, and the next start reads the old value back.
std::string keysOutOfOrder(const fs::path& dir) {
    {
        auto store = SqlitePrefsStore::open(dir);
        store->setInt("currentLevel", 7);
        store->setInt("countryIndex", 2);
        store->setInt("currentEnemyIndex", 3);
    }
    std::string bytes = readBytes(dir / "save.db");
    for (const char* name : {"save.db", "save.db-wal", "save.db-shm"}) {
        fs::remove(dir / name);
    }
    const auto at = bytes.find("currentEnemyIndex");
    // Both names are 17 bytes long, so no length or offset in the page changes. Sorted, the keys
    // were countryIndex, currentEnemyIndex, currentLevel. After the swap a name starting with s
    // stands before currentLevel, and a search that trusts the order can miss it. If the name were
    // not found, the file would stay sound and the test using it would fail.
    return at == std::string::npos ? bytes : bytes.replace(at, 17, "selectedWeapondex");
}

TEST(SqlitePrefsStore, UnreadableFileIsMovedAsideAndAnEmptyStoreOpens) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing and convert
        // to it like the named helpers.
        std::string (*bytes)(const fs::path&);
    };
    const Case cases[] = {
        {"garbage", [](const fs::path&) { return std::string("this is not a database\x01\x02\xff", 25); }},
        {"garbage of a page", [](const fs::path&) { return std::string(8192, '\x5a'); }},
        {"sqlite file of another program", validDatabaseWithForeignTable},
        {"truncated database", truncatedDatabase},
        {"keys out of order", keysOutOfOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string old = c.bytes(dir.path());
        writeBytes(dir.path() / "save.db", old);

        LogCapture log;
        auto store = SqlitePrefsStore::open(dir.path());
        ASSERT_TRUE(store);
        // The file with keys out of order did hold currentLevel, so its absence shows that nothing
        // was carried over into the fresh database.
        EXPECT_FALSE(store->hasKey("currentLevel"));
        EXPECT_TRUE(store->setInt("currentLevel", 3));

        const auto moved = setAsideSaves(dir.path());
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(readBytes(moved[0]), old) << "the old file is kept byte for byte";
        ASSERT_EQ(log.lines.size(), 1u);
        // The single log line has to name the moved file, so that it can be found again.
        EXPECT_NE(log.lines[0].find(moved[0].filename().string()), std::string::npos) << log.lines[0];

        store.reset();
        auto reopened = SqlitePrefsStore::open(dir.path());
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->getInt("currentLevel"), 3);
        // The count is still one after a second start, so the replacement was not itself judged
        // damaged.
        EXPECT_EQ(setAsideSaves(dir.path()).size(), 1u) << "the fresh database is sound";
    }
}

TEST(SqlitePrefsStore, AnEmptyFileIsSQLitesEmptyDatabaseAndOpensSilently) {
    // A save.db of 0 bytes is what SQLite itself leaves when a first start dies before its first write.
    TempDir dir;
    writeBytes(dir.path() / "save.db", "");
    LogCapture log;
    engine::notice::clear();
    auto store = SqlitePrefsStore::openOrInMemory(dir.path());
    ASSERT_TRUE(store);
    // openOrInMemory gives a working store either way, so only the dynamic type tells whether the
    // file is in use.
    EXPECT_TRUE(dynamic_cast<SqlitePrefsStore*>(store.get())) << "the file is used, not replaced by memory";
    EXPECT_FALSE(store->hasKey("currentLevel"));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_TRUE(engine::notice::lines().empty());
    EXPECT_TRUE(setAsideSaves(dir.path()).empty()) << "nothing is set aside";
    EXPECT_TRUE(store->setInt("currentLevel", 4));

    store.reset();
    auto reopened = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getInt("currentLevel"), 4);
    EXPECT_TRUE(log.lines.empty());
}

// SQLite finds a WAL by the name of its database. The old one has to leave with its file, and it
// keeps the -wal suffix after the new name so that the two still belong together.
TEST(SqlitePrefsStore, StaleWalOfMovedFileIsMovedWithIt) {
    TempDir dir;
    writeBytes(dir.path() / "save.db", "garbage garbage garbage garbage");
    writeBytes(dir.path() / "save.db-wal", "old wal");
    auto store = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(store);
    const auto moved = setAsideSaves(dir.path());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readBytes(moved[0].string() + "-wal"), "old wal");
}

TEST(SqlitePrefsStore, SecondCorruptionInTheSameSecondKeepsBothCopies) {
    TempDir dir;
    writeBytes(dir.path() / "save.db", "first garbage, long enough to be read");
    // The temporary store is closed at once, so the next write replaces a file that no connection
    // holds open.
    SqlitePrefsStore::open(dir.path()).reset();
    writeBytes(dir.path() / "save.db", "second garbage, long enough to be read");
    SqlitePrefsStore::open(dir.path()).reset();
    std::vector<std::string> contents;
    for (const auto& file : setAsideSaves(dir.path())) {
        contents.push_back(readBytes(file));
    }
    // The two copies may be listed in either order, so they are sorted before the comparison.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first garbage, long enough to be read",
                                                  "second garbage, long enough to be read"}));
}

TEST(SqlitePrefsStore, DataFolderThatCannotExistFallsBackToMemory) {
    TempDir dir;
    writeBytes(dir.path() / "file", "x");
    LogCapture log;
    // The path names a regular file, so no folder can be made there. open reports this with a null
    // pointer, while openOrInMemory on the same path still gives a usable store.
    EXPECT_FALSE(SqlitePrefsStore::open(dir.path() / "file"));
    auto store = SqlitePrefsStore::openOrInMemory(dir.path() / "file");
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->setInt("currentLevel", 2));
    EXPECT_EQ(store->getInt("currentLevel"), 2);
    EXPECT_FALSE(log.lines.empty());
    // The file standing in the way is neither replaced nor moved.
    EXPECT_EQ(readBytes(dir.path() / "file"), "x");
}

// The file holds 64-bit integers: the edges of 32 bits are read, anything past either end (also what still fits 32
// bits unsigned) is ignored with one line naming its key.
TEST(SqlitePrefsStore, OutOfRangeIntegerInFileIsIgnoredWithLogLine) {
    // Cutting the numbers down to 32 bits would hide the problem: 3000000000 would read as
    // -1294967296 and 4294967296 as 0. The rows marked false must therefore count as absent.
    const struct {
        const char* key;
        const char* stored;
        bool read;
    } cases[] = {
        {"max", "2147483647", true},
        {"min", "-2147483648", true},
        {"justPastMax", "2147483648", false},
        {"fitsUnsigned", "3000000000", false},
        {"pastUnsigned", "4294967296", false},
        {"justPastMin", "-2147483649", false},
        {"currentLevel", "99999999999", false},
    };
    TempDir dir;
    // The store creates the table first, so the rows added by the plain connection sit in the
    // right shape and only their values are unusual.
    SqlitePrefsStore::open(dir.path()).reset();
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() / "save.db").c_str(), &db);
    for (const auto& c : cases) {
        const std::string insert = std::string("INSERT INTO prefs VALUES ('") + c.key + "', " + c.stored + ")";
        ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << insert;
    }
    sqlite3_close(db);

    LogCapture log;
    auto store = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(store);
    std::size_t ignored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->hasKey(c.key), c.read);
        if (c.read) {
            EXPECT_EQ(std::to_string(store->getInt(c.key)), c.stored);
            continue;
        }
        ++ignored;
        // The quotes make the search match a whole key name and not part of another word.
        const std::string quoted = std::string("\"") + c.key + "\"";
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [&](const std::string& line) { return line.find(quoted) != std::string::npos; }),
                  1);
    }
    // Five of the seven rows are out of range, so exactly five lines are expected and the two edge
    // values cause none.
    EXPECT_EQ(log.lines.size(), ignored);
}

// A save.db holding two values, closed cleanly.
void writeSave(const fs::path& dir) {
    // The store closes at the end of the function, so the caller can read save.db as a finished
    // file.
    auto store = SqlitePrefsStore::open(dir);
    ASSERT_TRUE(store);
    store->setInt("currentLevel", 7);
    store->setString("allowedWeapons", "[0,2]");
}

// Lowers a resource limit while it lives.
class Limit {
public:
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without privileges.
    Limit(int resource, rlim_t value) : resource_(resource) {
        getrlimit(resource_, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = value;
        setrlimit(resource_, &lowered);
    }
    ~Limit() { setrlimit(resource_, &old_); }

private:
    int resource_;
    rlimit old_{};
};

// The lowest file descriptor number not in use: a limit at it lets no further file open.
rlim_t nextDescriptor() {
    // dup returns the lowest free number, and RLIMIT_NOFILE is one above the highest number
    // allowed. With 0 to 4 in use the result is 5, and a limit of 5 allows only 0 to 4.
    const int fd = ::dup(0);
    ::close(fd);
    return static_cast<rlim_t>(fd);
}

TEST(SqlitePrefsStore, PassingErrorsKeepTheSaveAndRunInMemory) {
    struct Case {
        const char* name;
        // shared_ptr<void> can hold handles of different types. Whatever it holds, the condition
        // is undone when the last copy goes away.
        std::function<std::shared_ptr<void>(const fs::path& dir)> arrange; // the returned handle undoes it
        bool readable = false;                                             // this run still shows the values
    };
    std::signal(SIGXFSZ, SIG_IGN); // a write past the file-size limit fails with EFBIG instead of killing us
    const Case cases[] = {
        {"disk full (no byte may be written)", [](const fs::path&) { return std::make_shared<Limit>(RLIMIT_FSIZE, 0); },
         true},
        {"open-file limit reached",
         [](const fs::path&) { return std::make_shared<Limit>(RLIMIT_NOFILE, nextDescriptor()); }},
        {"file the player may not read",
         [](const fs::path& dir) -> std::shared_ptr<void> {
             fs::permissions(dir / "save.db", fs::perms::none);
             const fs::path file = dir / "save.db";
             // A shared_ptr runs its deleter even for a null pointer, so the permissions come back
             // although it owns no object.
             return std::shared_ptr<void>(
                 nullptr, [file](void*) { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name).starts_with("file the player") && ::geteuid() == 0) {
            continue; // root reads every file
        }
        TempDir dir;
        writeSave(dir.path());
        const std::string before = readBytes(dir.path() / "save.db");
        LogCapture log;
        engine::notice::clear();
        std::unique_ptr<PrefsStore> store;
        {
            // The handle lives only in this block: the condition holds while the store opens and
            // is gone before the file is read and reopened below.
            auto undo = c.arrange(dir.path());
            store = SqlitePrefsStore::openOrInMemory(dir.path());
        }
        ASSERT_TRUE(store);
        EXPECT_FALSE(dynamic_cast<SqlitePrefsStore*>(store.get())) << "this run keeps its values in memory";
        // With no bytes left to write, the save can still be read, so this run starts from 7. In
        // the other cases the file cannot be opened and the run starts from 0.
        EXPECT_EQ(store->getInt("currentLevel"), c.readable ? 7 : 0);
        EXPECT_TRUE(store->setInt("currentLevel", 1));
        EXPECT_TRUE(setAsideSaves(dir.path()).empty()) << "nothing was moved aside";
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary file.
        EXPECT_TRUE(readBytes(dir.path() / "save.db") == before) << "the save is untouched";
        EXPECT_FALSE(log.lines.empty());
        EXPECT_EQ(engine::notice::lines().size(), 1u) << "the player is told once";

        store.reset();
        auto later = SqlitePrefsStore::open(dir.path());
        ASSERT_TRUE(later) << "the next start finds the save";
        // The 1 set during the disturbed run lived in memory only, so the next start sees the
        // saved 7.
        EXPECT_EQ(later->getInt("currentLevel"), 7);
        EXPECT_EQ(later->getString("allowedWeapons"), "[0,2]");
    }
}

TEST(SqlitePrefsStore, LeftoverRollbackJournalIsRolledBackNotMovedAside) {
    TempDir dir;
    const fs::path file = dir.path() / "save.db";
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // Builds the file by hand in DELETE mode, since a rollback journal does not arise in WAL
        // mode. The table has the shape the store accepts, so nothing but the journal is unusual
        // on opening.
        sqlite3_exec(db,
                     "PRAGMA journal_mode=DELETE;"
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                     "INSERT INTO prefs VALUES ('currentLevel', 7);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A transaction too large for the page cache writes into the file before it commits; the process dies
        // with the journal still holding the old pages.
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // 200 rows of 2,000 random bytes make about 400,000 bytes, far more than a cache of two
        // pages holds. SQLite has to write changed pages into the file early, after saving the old
        // ones in the journal. There is no COMMIT, so 99 must never become visible.
        sqlite3_exec(db,
                     "PRAGMA cache_size=2; BEGIN;"
                     "UPDATE prefs SET value = 99 WHERE key = 'currentLevel';"
                     "INSERT INTO prefs WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                     "SELECT 'filler' || i, randomblob(2000) FROM n;",
                     nullptr, nullptr, nullptr);
        // Leaves without closing the connection, since a close would roll the transaction back and
        // remove the journal. Exit code 0 tells the parent that the journal is there.
        _exit(fs::exists(dir.path() / "save.db-journal") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no hot journal was left";

    LogCapture log;
    auto store = SqlitePrefsStore::open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_TRUE(setAsideSaves(dir.path()).empty());
    EXPECT_EQ(store->getInt("currentLevel"), 7) << "the unfinished transaction is rolled back";
    EXPECT_FALSE(store->hasKey("filler1"));
    EXPECT_TRUE(log.lines.empty());
}

TEST(SqlitePrefsStore, ForeignTableShapeIsMovedAsideNotConverted) {
    // All of these are healthy SQLite files, so a check for damage alone would accept them. The
    // last is a view with the right column names, which shows that names are not enough.
    const char* shapes[] = {
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER) WITHOUT ROWID", // "42" would read as 42
        "CREATE TABLE prefs (key INTEGER PRIMARY KEY NOT NULL, value)",                    // "007" as 7
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value REAL) WITHOUT ROWID",
        "CREATE TABLE prefs (key TEXT, value)", // no key: one name, many values
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value, extra) WITHOUT ROWID",
        "CREATE VIEW prefs AS SELECT 'currentLevel' AS key, 3 AS value",
    };
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        TempDir dir;
        const fs::path file = dir.path() / "save.db";
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, shape, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        const std::string before = readBytes(file);

        LogCapture log;
        auto store = SqlitePrefsStore::open(dir.path());
        ASSERT_TRUE(store);
        const auto moved = setAsideSaves(dir.path());
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(readBytes(moved[0]) == before) << "the old file is kept byte for byte";
        EXPECT_EQ(log.lines.size(), 1u);
        // Both strings look like numbers. They come back unchanged only if the new table's value
        // column does not convert text, which would turn "007" into 7.
        store->setString("allowedWeapons", "007");
        store->setString("k", "42");
        store.reset();
        auto reopened = SqlitePrefsStore::open(dir.path());
        EXPECT_EQ(reopened->getString("allowedWeapons"), "007");
        EXPECT_EQ(reopened->getString("k"), "42");
    }
}

TEST(Prefs, ProcessWideStoreIsReplaceable) {
    setPrefs(std::make_unique<MemoryPrefsStore>());
    prefs().setInt("currentLevel", 5);
    EXPECT_EQ(prefs().getInt("currentLevel"), 5);
    // Passing null drops the current store, yet prefs() still returns a usable one, and it does
    // not know the value set before.
    setPrefs(nullptr);
    EXPECT_FALSE(prefs().hasKey("currentLevel"));
}

} // namespace
} // namespace platform
