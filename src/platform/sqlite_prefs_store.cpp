#include "platform/sqlite_prefs_store.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/notice.h"
#include "engine/text_quote.h"
#include "platform/save_database.h"
#include "platform/sqlite_statement.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <string>

namespace platform {

namespace {

constexpr const char* kWaitingNotice = "Progress is waiting to be saved: another program is using the save";
constexpr const char* kFullNotice =
    "Progress is not saved: the disk is full (it is kept, and saved once there is room)";
constexpr const char* kRefusedNotice =
    "Progress is not saved: the save refuses writes (it is kept and tried again; the reason is in the log)";

// One row into `values`; an out-of-range or untyped value is left out with a log line.
void loadRow(sqlite3_stmt* stmt, MemoryPrefsStore& values) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (!keyText) {
        return;
    }
    std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    switch (sqlite3_column_type(stmt, 1)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            engine::log::warn("Preference " + engine::quoteText(key) + " holds " + std::to_string(v) +
                              ", outside the 32-bit range; it is ignored");
            return;
        }
        values.setInt(key, static_cast<int32_t>(v));
        break;
    }
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        values.setString(key, std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1))));
        break;
    }
    default:
        engine::log::warn("Preference " + engine::quoteText(key) +
                          " holds neither an integer nor a text; it is ignored");
        break;
    }
}

// Reads the whole table into `values`, which it empties first.
int loadValues(sqlite3* db, MemoryPrefsStore& values) {
    values = MemoryPrefsStore();
    SqliteStatement s;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        loadRow(s.stmt, values);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads what still reads of the text-keyed rows of a real prefs table in a file about to be set aside, up to the
// first damaged page; never fails.
int rescueValues(sqlite3* db, MemoryPrefsStore& values) {
    values = MemoryPrefsStore();
    std::string type;
    if (runSql(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", &type) != SQLITE_OK || type != "table") {
        return SQLITE_OK;
    }
    SqliteStatement s;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs WHERE typeof(key) = 'text'", -1, &s.stmt, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(s.stmt) == SQLITE_ROW) {
            loadRow(s.stmt, values);
        }
    }
    return SQLITE_OK;
}

// A refusal that no later try can undo: the value itself does not fit the file. A constraint is not one of them:
// it is another program's rule on the file (ours has none), which that program may lift again.
bool refusesTheValue(int rc) {
    switch (rc & 0xff) {
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        return true;
    default:
        return false;
    }
}

} // namespace

SqlitePrefsStore::SqlitePrefsStore(std::shared_ptr<SaveDatabase> database, sqlite3_stmt* upsert,
                                   MemoryPrefsStore values)
    : database_(std::move(database)), db_(database_->connection()), upsert_(upsert), values_(std::move(values)) {}

SqlitePrefsStore::~SqlitePrefsStore() {
    if (retryService_) {
        engine::Engine::removeFrameService(retryService_);
    }
    if (!unsaved_.empty()) {
        // The last chance: no frame is shown any more, so the write may wait for a lock a little longer.
        database_->setWriteWait(1000);
        if (!saveWaiting()) {
            std::string keys;
            for (const std::string& key : unsaved_) {
                keys += (keys.empty() ? "" : ", ") + engine::quoteText(key, 40);
            }
            engine::log::error("Preferences " + keys + " could not be saved before the end of the run");
        }
    }
    database_->setProgressWaiting(false);
    sqlite3_finalize(upsert_);
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::filesystem::path& dataDir,
                                                         MemoryPrefsStore* readable, const Keep& keep) {
    MemoryPrefsStore values;
    MemoryPrefsStore rescued;
    bool readStands = false;
    std::shared_ptr<SaveDatabase> database = SaveDatabase::open(
        dataDir, [&values](sqlite3* db) { return loadValues(db, values); }, &readStands,
        keep ? SaveDatabase::Reader([&rescued](sqlite3* db) { return rescueValues(db, rescued); })
             : SaveDatabase::Reader());
    if (!readStands) {
        values = MemoryPrefsStore();
    }
    sqlite3_stmt* upsert = nullptr;
    if (database) {
        const int rc = sqlite3_prepare_v2(database->connection(),
                                          "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                                          -1, &upsert, nullptr);
        if (rc == SQLITE_OK) {
            std::unique_ptr<SqlitePrefsStore> store(
                new SqlitePrefsStore(std::move(database), upsert, std::move(values)));
            if (keep && rescued.size() > 0) {
                const std::vector<std::string> kept = keep(rescued, *store);
                if (!kept.empty()) {
                    std::string names;
                    for (const std::string& name : kept) {
                        names += (names.empty() ? "" : ", ") + engine::quoteText(name, 40);
                    }
                    engine::log::warn("Preference store kept " + std::to_string(kept.size()) +
                                      " values that still read from the file set aside: " + names);
                }
            }
            return store;
        }
        engine::log::error("Preference store cannot open " + database->file().string() + " (" +
                           sqlite3_errmsg(database->connection()) + "); the file is left as it is");
        sqlite3_finalize(upsert);
    }
    if (readable && readStands) {
        *readable = std::move(values);
    }
    return nullptr;
}

std::unique_ptr<PrefsStore> SqlitePrefsStore::openOrInMemory(const std::filesystem::path& dataDir,
                                                             std::shared_ptr<SaveDatabase>* database,
                                                             const Keep& keep) {
    MemoryPrefsStore readable;
    if (auto store = open(dataDir, &readable, keep)) {
        if (database) {
            *database = store->database();
        }
        return store;
    }
    if (database) {
        database->reset();
    }
    engine::notice::show("Progress cannot be saved in this run (the reason is in the log)");
    return std::make_unique<MemoryPrefsStore>(std::move(readable));
}

bool SqlitePrefsStore::hasKey(std::string_view key) const {
    return values_.hasKey(key);
}

PrefsStore::Kind SqlitePrefsStore::kindOf(std::string_view key) const {
    return values_.kindOf(key);
}

int32_t SqlitePrefsStore::getInt(std::string_view key) const {
    return values_.getInt(key);
}

std::string SqlitePrefsStore::getString(std::string_view key) const {
    return values_.getString(key);
}

bool SqlitePrefsStore::setInt(std::string_view key, int32_t value) {
    values_.setInt(key, value);
    return save({key});
}

bool SqlitePrefsStore::setString(std::string_view key, std::string_view value) {
    values_.setString(key, value);
    return save({key});
}

bool SqlitePrefsStore::setInts(std::initializer_list<std::pair<std::string_view, int32_t>> values) {
    std::vector<std::string_view> keys;
    for (const auto& [key, value] : values) {
        values_.setInt(key, value);
    }
    // The keys join those that wait; all of them go in one transaction, so the journal holds all of the upserts
    // or none of them when the process dies.
    for (const auto& [key, value] : values) {
        if (std::find(unsaved_.begin(), unsaved_.end(), key) == unsaved_.end()) {
            unsaved_.emplace_back(key);
        }
    }
    return saveWaiting();
}

bool SqlitePrefsStore::save(std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        if (std::find(unsaved_.begin(), unsaved_.end(), key) == unsaved_.end()) {
            unsaved_.emplace_back(key);
        }
    }
    return saveWaiting();
}

// Steps the upsert of the value values_ holds under `key` (its own autocommit transaction unless one is open) and
// resets it for the next call.
int SqlitePrefsStore::upsert(const std::string& key) {
    int rc = bindText(upsert_, 1, key);
    if (rc == SQLITE_OK) {
        rc = values_.kindOf(key) == Kind::Int ? sqlite3_bind_int64(upsert_, 2, values_.getInt(key))
                                              : bindText(upsert_, 2, values_.getString(key));
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(upsert_);
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqlitePrefsStore::commit() {
    if (unsaved_.size() == 1) {
        return upsert(unsaved_.front());
    }
    auto run = [this](const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); };
    int rc = run("BEGIN IMMEDIATE");
    for (auto it = unsaved_.begin(); rc == SQLITE_OK && it != unsaved_.end(); ++it) {
        rc = upsert(*it);
    }
    if (rc == SQLITE_OK) {
        rc = run("COMMIT");
    }
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) {
        run("ROLLBACK");
    }
    return rc;
}

bool SqlitePrefsStore::saveWaiting() {
    if (unsaved_.empty()) {
        return true;
    }
    int rc = commit();
    if ((rc & 0xff) == SQLITE_FULL && database_->makeRoom()) {
        rc = commit(); // progress before analytics: they gave up their oldest events for it
    }
    database_->noteWrite(rc);
    if (rc == SQLITE_OK) {
        unsaved_.clear();
        database_->setProgressWaiting(false);
        if (retryService_) {
            engine::Engine::removeFrameService(retryService_);
            retryService_ = 0;
        }
        if (notice_) {
            engine::notice::withdraw(notice_);
            notice_ = nullptr;
            engine::log::info("Progress is saved again");
        }
        return true;
    }
    std::string what = unsaved_.size() == 1 ? "Preference " + engine::quoteText(unsaved_.front())
                                            : std::to_string(unsaved_.size()) + " preferences";
    refused(rc, what);
    return false;
}

void SqlitePrefsStore::refused(int rc, const std::string& what) {
    const bool firstRefusal = !database_->progressWaiting() && !notice_;
    if (firstRefusal || refusesTheValue(rc)) {
        engine::log::error(what + " could not be saved: " + sqlite3_errmsg(db_));
    }
    if (refusesTheValue(rc)) {
        // No later try can write it: the value stays for this run only, and the rest is not held up by it.
        unsaved_.clear();
        showNotice(kRefusedNotice);
        return;
    }
    const int primary = rc & 0xff;
    showNotice(primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? kWaitingNotice
               : primary == SQLITE_FULL                           ? kFullNotice
                                                                  : kRefusedNotice);
    database_->setProgressWaiting(true);
    nextRetry_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    if (!retryService_) {
        // About once a second the frame tries again without waiting, whether or not the game sets anything.
        retryService_ = engine::Engine::addFrameService([this] {
            if (std::chrono::steady_clock::now() >= nextRetry_) {
                saveWaiting();
            }
        });
    }
}

void SqlitePrefsStore::showNotice(const char* line) {
    if (notice_ == line) {
        return;
    }
    if (notice_) {
        engine::notice::withdraw(notice_);
    }
    notice_ = line;
    engine::notice::show(line);
}

} // namespace platform
