#pragma once

#include "platform/memory_prefs_store.h"
#include "platform/prefs_store.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SaveDatabase;

/// The device's preference store: the table "prefs" of the save database, a key/value table of 32-bit integers and
/// strings. Every set is its own committed transaction, and setInts one transaction for all its values, so a killed
/// process loses nothing already set and never leaves the file half-written. Values are read from a copy loaded
/// when the database is opened.
///
/// A write that is refused (another program's lock, a full disk, a file that refuses writes) is kept: the value
/// reads back for the rest of the run, and it is written again, with everything else that waits, in one transaction
/// at the next set and about once a second from the engine's frame, and a last time when the store closes. While
/// values wait the player sees one notice ("Progress is waiting to be saved" for a lock, "Progress is not saved"
/// otherwise), taken away once they are saved; the analytics record nothing meanwhile. A value the file can never
/// take (too long) is not kept waiting. No write waits for a lock longer than SaveDatabase::kWriteWaitMs.
class SqlitePrefsStore final : public PrefsStore {
public:
    /// Given the values read from a file that is being set aside, stores in `fresh` those that still make sense
    /// and returns their names.
    using Keep = std::function<std::vector<std::string>(const PrefsStore& setAside, PrefsStore& fresh)>;

    /// Opens the save database in DATA_DIR (see SaveDatabase::open: a file that is not a save of ours is set aside,
    /// any other failure leaves it as it is) and the store on it; nullptr with a log line when either cannot be
    /// used. `readable`, when given, then receives the values that could be read from a file left as it is.
    /// `keep`, when given, decides which values of a file set aside are carried into the new one (said in the log).
    static std::unique_ptr<SqlitePrefsStore> open(const std::filesystem::path& dataDir,
                                                  MemoryPrefsStore* readable = nullptr, const Keep& keep = {});

    /// As open, but never fails: falls back to an in-memory store for this run, holding what could be read, and
    /// tells the player once (log and screen), so the game runs and the next start finds the file as it was.
    /// `database`, when given, receives the save database the store keeps its values in, or nullptr when this
    /// run keeps them in memory.
    static std::unique_ptr<PrefsStore> openOrInMemory(const std::filesystem::path& dataDir,
                                                      std::shared_ptr<SaveDatabase>* database = nullptr,
                                                      const Keep& keep = {});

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

    /// Writes the values that wait, now; true when none waits any more.
    bool saveWaiting();
    /// The names of the values that wait to be written, oldest refusal first.
    const std::vector<std::string>& waiting() const { return unsaved_; }

    /// The save database this store writes to; the analytics may share its connection.
    const std::shared_ptr<SaveDatabase>& database() const { return database_; }

private:
    SqlitePrefsStore(std::shared_ptr<SaveDatabase> database, sqlite3_stmt* upsert, MemoryPrefsStore values);

    int upsert(const std::string& key); // steps the upsert of values_[key]; an SQLite result code
    int commit();                       // writes every waiting key in one transaction
    bool save(std::initializer_list<std::string_view> keys);
    void refused(int rc, const std::string& what);
    void showNotice(const char* line);

    std::shared_ptr<SaveDatabase> database_; // never null
    sqlite3* db_;                            // == database_->connection()
    sqlite3_stmt* upsert_;                   // INSERT .. ON CONFLICT DO UPDATE, parameters ?1 key, ?2 value
    MemoryPrefsStore values_;                // mirrors the table, and what waits to be written
    std::vector<std::string> unsaved_;       // keys whose value in values_ is not in the file yet
    const char* notice_ = nullptr;           // the notice on screen while values wait
    std::uint64_t retryService_ = 0;         // the frame service that retries, while values wait
    std::chrono::steady_clock::time_point nextRetry_;
};

} // namespace platform
