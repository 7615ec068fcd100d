#pragma once

#include "platform/memory_prefs_store.h"
#include "platform/prefs_store.h"

#include <filesystem>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SaveDatabase;

/// The device's preference store: the table "prefs" of the save database, a key/value table of 32-bit integers and
/// strings. Every set is its own committed transaction, and setInts one transaction for all its values, so a killed
/// process loses nothing already set and never leaves the file half-written. Values are read from a copy loaded
/// when the database is opened.
class SqlitePrefsStore final : public PrefsStore {
public:
    /// Opens the save database in DATA_DIR (see SaveDatabase::open: a file that is not a save of ours is set aside,
    /// any other failure leaves it as it is) and the store on it; nullptr with a log line when either cannot be
    /// used. `readable`, when given, then receives the values that could be read from a file left as it is.
    static std::unique_ptr<SqlitePrefsStore> open(const std::filesystem::path& dataDir,
                                                  MemoryPrefsStore* readable = nullptr);

    /// As open, but never fails: falls back to an in-memory store for this run, holding what could be read, and
    /// tells the player once (log and screen), so the game runs and the next start finds the file as it was.
    /// `database`, when given, receives the save database the store keeps its values in, or nullptr when this
    /// run keeps them in memory.
    static std::unique_ptr<PrefsStore> openOrInMemory(const std::filesystem::path& dataDir,
                                                      std::shared_ptr<SaveDatabase>* database = nullptr);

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

    /// The save database this store writes to; the analytics may share its connection.
    const std::shared_ptr<SaveDatabase>& database() const { return database_; }

private:
    SqlitePrefsStore(std::shared_ptr<SaveDatabase> database, sqlite3_stmt* upsert, MemoryPrefsStore values);

    bool writeInt(std::string_view key, int32_t value); // steps the upsert; the caller keeps values_
    bool checkWrite(int rc, std::string_view key);

    std::shared_ptr<SaveDatabase> database_; // never null
    sqlite3* db_;                            // == database_->connection()
    sqlite3_stmt* upsert_;                   // INSERT .. ON CONFLICT DO UPDATE, parameters ?1 key, ?2 value
    MemoryPrefsStore values_;                // mirrors the table
};

} // namespace platform
