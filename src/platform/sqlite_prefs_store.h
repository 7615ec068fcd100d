#pragma once

#include "platform/memory_prefs_store.h"
#include "platform/prefs_store.h"

#include <filesystem>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// The device's preference store: one SQLite database DATA_DIR/save.db in WAL mode with synchronous=FULL (a
/// committed set survives a power cut). Every set is its own committed transaction, and setInts one transaction
/// for all its values, so a killed process loses nothing already set and never leaves the file half-written.
/// Values are read from a copy loaded at open.
class SqlitePrefsStore final : public PrefsStore {
public:
    static constexpr const char* kFileName = "save.db";

    /// Opens DATA_DIR/save.db, creating the folder and the database when missing. Only a file that is positively
    /// not a save of ours (no SQLite header, a failed integrity check, a schema other than ours) is moved aside to
    /// save.db.corrupt-<UTC time> (with its -wal, -shm and -journal files) with a log line, and an empty database
    /// takes its place. A transaction that a killed process left in a -journal is rolled back. Any other failure
    /// (a full disk, no file descriptors left, a file we may not read, a lock held by another process) leaves the
    /// file untouched and returns nullptr with a log line; so does a file SQLite can only read. `readable`, when
    /// given, then receives the values that could be read.
    static std::unique_ptr<SqlitePrefsStore> open(const std::filesystem::path& dataDir,
                                                  MemoryPrefsStore* readable = nullptr);

    /// As open, but never fails: falls back to an in-memory store for this run, holding what could be read, and
    /// tells the player once (log and screen), so the game runs and the next start finds the file as it was.
    static std::unique_ptr<PrefsStore> openOrInMemory(const std::filesystem::path& dataDir);

    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    bool hasKey(std::string_view key) const override;
    Kind kindOf(std::string_view key) const override;
    int32_t getInt(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    bool setInt(std::string_view key, int32_t value) override;
    bool setString(std::string_view key, std::string_view value) override;
    bool setInts(std::initializer_list<std::pair<std::string_view, int32_t>> values) override;

    const std::filesystem::path& file() const { return file_; }

private:
    SqlitePrefsStore(sqlite3* db, sqlite3_stmt* upsert, std::filesystem::path file, MemoryPrefsStore values);

    bool writeInt(std::string_view key, int32_t value); // steps the upsert; the caller keeps values_
    bool checkWrite(int rc, std::string_view key);

    sqlite3* db_;
    sqlite3_stmt* upsert_; // INSERT .. ON CONFLICT DO UPDATE, parameters ?1 key, ?2 value
    std::filesystem::path file_;
    MemoryPrefsStore values_; // mirrors the table
};

} // namespace platform
