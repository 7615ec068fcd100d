/*
 * Keeps preferences in memory and mirrors each change to the prefs table of the shared save
 * database. Opening reads the table once through SaveDatabase::open; from then on reads are
 * answered from values_ and never touch SQLite. A set changes values_ first and then runs one
 * prepared upsert, so the returned bool tells only whether the disk has the value. When no store
 * can be opened, whatever could still be read goes into a plain memory store, which serves the run
 * without saving.
 */
#include "platform/sqlite_prefs_store.h"

#include "engine/log.h"
#include "engine/notice.h"
#include "engine/text_quote.h"
#include "platform/save_database.h"
#include "platform/sqlite_statement.h"

#include <limits>
#include <sqlite3.h>
#include <string>

namespace platform {

namespace {

// Reads the whole table into `values`, which it empties first; an out-of-range or untyped value is left out with a
// log line.
int loadValues(sqlite3* db, MemoryPrefsStore& values) {
    // The reader can run more than once for one open, for instance on the writing connection and
    // then on a read-only one; rows from a broken first pass must not mix with the second.
    values = MemoryPrefsStore();
    SqliteStatement s;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
        // The reader also runs on a save of a newer format, whose tables were not checked, so a
        // NULL key is possible here.
        if (!keyText) {
            continue;
        }
        // The length is asked after the text, since fetching the text may convert the value;
        // taking it from SQLite keeps a key with an embedded zero byte whole.
        std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, 0)));
        switch (sqlite3_column_type(s.stmt, 1)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(s.stmt, 1);
            // SQLite integers have 64 bits: 2147483647 is kept, while 2147483648 is skipped rather
            // than wrapped to a negative number.
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                engine::log::warn("Preference " + engine::quoteText(key) + " holds " + std::to_string(v) +
                                  ", outside the 32-bit range; it is ignored");
                continue;
            }
            values.setInt(key, static_cast<int32_t>(v));
            break;
        }
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1));
            values.setString(key, std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, 1))));
            break;
        }
        default:
            engine::log::warn("Preference " + engine::quoteText(key) +
                              " holds neither an integer nor a text; it is ignored");
            break;
        }
    }
    // The code goes back to SaveDatabase, which decides by it: a damage code sets the file aside,
    // another failure leaves it in place.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

// Takes ownership of `upsert`. The parameter `database` is empty after the move, so db_ is taken
// from the member, which must therefore be declared before db_.
SqlitePrefsStore::SqlitePrefsStore(std::shared_ptr<SaveDatabase> database, sqlite3_stmt* upsert,
                                   MemoryPrefsStore values)
    : database_(std::move(database)), db_(database_->connection()), upsert_(upsert), values_(std::move(values)) {}

// The statement is finalized before the members go, while database_ still holds its connection.
SqlitePrefsStore::~SqlitePrefsStore() {
    sqlite3_finalize(upsert_);
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::filesystem::path& dataDir,
                                                         MemoryPrefsStore* readable) {
    MemoryPrefsStore values;
    bool readStands = false;
    std::shared_ptr<SaveDatabase> database = SaveDatabase::open(
        dataDir, [&values](sqlite3* db) { return loadValues(db, values); }, &readStands);
    // Values from a file that was set aside must not reappear in the empty store that replaces it.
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
            return std::unique_ptr<SqlitePrefsStore>(
                new SqlitePrefsStore(std::move(database), upsert, std::move(values)));
        }
        engine::log::error("Preference store cannot open " + database->file().string() + " (" +
                           sqlite3_errmsg(database->connection()) + "); the file is left as it is");
        sqlite3_finalize(upsert);
    }
    // Reached only without a store: a locked save, for example, may still have been read, and its
    // values are handed to the caller.
    if (readable && readStands) {
        *readable = std::move(values);
    }
    return nullptr;
}

std::unique_ptr<PrefsStore> SqlitePrefsStore::openOrInMemory(const std::filesystem::path& dataDir,
                                                             std::shared_ptr<SaveDatabase>* database) {
    MemoryPrefsStore readable;
    if (auto store = open(dataDir, &readable)) {
        if (database) {
            *database = store->database();
        }
        return store;
    }
    if (database) {
        // Without a store the caller must not keep a handle from before.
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
    return writeInt(key, value);
}

// Leaves values_ alone, so setInts can call it inside its transaction.
bool SqlitePrefsStore::writeInt(std::string_view key, int32_t value) {
    int rc = bindText(upsert_, 1, key);
    if (rc == SQLITE_OK) {
        rc = sqlite3_bind_int64(upsert_, 2, value);
    }
    return checkWrite(rc, key);
}

bool SqlitePrefsStore::setString(std::string_view key, std::string_view value) {
    values_.setString(key, value);
    int rc = bindText(upsert_, 1, key);
    if (rc == SQLITE_OK) {
        rc = bindText(upsert_, 2, value);
    }
    return checkWrite(rc, key);
}

bool SqlitePrefsStore::setInts(std::initializer_list<std::pair<std::string_view, int32_t>> values) {
    for (const auto& [key, value] : values) {
        values_.setInt(key, value);
    }
    // One transaction: the journal holds all of the upserts or none of them when the process dies.
    auto run = [this](const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    auto refused = [this] {
        engine::log::error(std::string("Preferences could not be saved together: ") + sqlite3_errmsg(db_));
        return false;
    };
    // IMMEDIATE takes the write lock at once, so another program's lock is met here and not
    // halfway through the upserts. values_ keeps the new numbers even if this fails.
    if (!run("BEGIN IMMEDIATE")) {
        return refused();
    }
    bool saved = true;
    for (auto it = values.begin(); saved && it != values.end(); ++it) {
        saved = writeInt(it->first, it->second); // a failed upsert says so itself
    }
    if (saved && !run("COMMIT")) {
        saved = refused();
    }
    if (!saved) {
        // A refused COMMIT can leave the transaction open, and later single writes would then join
        // it instead of committing. If SQLite has already rolled back, this fails harmlessly and
        // its result is ignored.
        run("ROLLBACK");
    }
    return saved;
}

// Steps the bound upsert (its own autocommit transaction unless one is open) and resets it for the next call.
bool SqlitePrefsStore::checkWrite(int rc, std::string_view key) {
    // A failed bind arrives here as `rc` and skips the step, so a half-bound row is never written.
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(upsert_);
    }
    const bool saved = rc == SQLITE_DONE;
    if (!saved) {
        engine::log::error("Preference " + engine::quoteText(key) + " could not be saved: " + sqlite3_errmsg(db_));
    }
    // Runs after failures too: SQLite refuses new bindings on a statement that was stepped and not
    // reset. The message is read before this, as later calls may replace it.
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return saved;
}

} // namespace platform
