#include "platform/sqlite_prefs_store.h"

#include "engine/log.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <sqlite3.h>
#include <string>
#include <system_error>

namespace platform {

namespace {

enum class OpenFault { None, Unusable, Busy };

struct Opened {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    MemoryPrefsStore values;
    OpenFault fault = OpenFault::None;
    std::string reason;
};

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

OpenFault classify(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? OpenFault::Busy : OpenFault::Unusable;
}

void fail(Opened& out, int rc, std::string reason) {
    out.fault = classify(rc);
    out.reason = std::move(reason);
    sqlite3_finalize(out.upsert);
    out.upsert = nullptr;
    sqlite3_close_v2(out.db);
    out.db = nullptr;
}

std::string message(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Runs `sql` and returns its first result column of the first row in `firstValue` (empty when none).
int runPragma(sqlite3* db, const char* sql, std::string* firstValue) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_ROW && firstValue) {
        const auto* text = sqlite3_column_text(s.stmt, 0);
        *firstValue = text ? reinterpret_cast<const char*>(text) : "";
    }
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(s.stmt);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int loadValues(sqlite3* db, MemoryPrefsStore& values) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
        if (!keyText) {
            continue;
        }
        std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, 0)));
        switch (sqlite3_column_type(s.stmt, 1)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(s.stmt, 1);
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                engine::log::warn("Preference \"" + key + "\" holds " + std::to_string(v) +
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
            engine::log::warn("Preference \"" + key + "\" holds neither an integer nor a text; it is ignored");
            break;
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool hasDatabaseHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    return in.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) == 0;
}

// Checks an existing file on a read-only connection and loads its values. A read-only connection neither
// checkpoints nor deletes the WAL when it closes, so a file that fails here is moved aside with all its bytes.
void validate(const std::filesystem::path& file, Opened& out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size == 0) {
        return; // SQLite's own empty database
    }
    if (ec || !hasDatabaseHeader(file)) {
        out.fault = OpenFault::Unusable;
        out.reason = ec ? ec.message() : "file is not a database";
        return;
    }
    int rc = sqlite3_open_v2(file.c_str(), &out.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        fail(out, rc, message(out.db, rc));
        return;
    }
    sqlite3_busy_timeout(out.db, 1000);
    std::string check;
    if ((rc = runPragma(out.db, "PRAGMA quick_check", &check)) != SQLITE_OK) {
        fail(out, rc, message(out.db, rc));
        return;
    }
    if (check != "ok") {
        fail(out, SQLITE_CORRUPT, "integrity check: " + check);
        return;
    }
    std::string tables;
    std::string ours;
    if ((rc = runPragma(out.db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'", &tables)) != SQLITE_OK ||
        (rc = runPragma(out.db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", &ours)) !=
            SQLITE_OK) {
        fail(out, rc, message(out.db, rc));
        return;
    }
    if (ours == "1") {
        if ((rc = loadValues(out.db, out.values)) != SQLITE_OK) {
            fail(out, rc, message(out.db, rc));
            return;
        }
    } else if (tables != "0") {
        fail(out, SQLITE_NOTADB, "a database of something else, without a prefs table");
        return;
    }
    sqlite3_close_v2(out.db);
    out.db = nullptr;
}

Opened tryOpen(const std::filesystem::path& file) {
    Opened out;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        validate(file, out);
        if (out.fault != OpenFault::None) {
            return out;
        }
    }
    int rc = sqlite3_open_v2(file.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        fail(out, rc, message(out.db, rc));
        return out;
    }
    sqlite3_extended_result_codes(out.db, 1);
    sqlite3_busy_timeout(out.db, 1000);

    std::string mode;
    if ((rc = runPragma(out.db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) {
        fail(out, rc, message(out.db, rc));
        return out;
    }
    if (mode != "wal") {
        engine::log::warn("Preference store could not switch to WAL mode (journal mode \"" + mode + "\")");
    }
    const char* setup = "PRAGMA synchronous=NORMAL;"
                        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
    if ((rc = sqlite3_exec(out.db, setup, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        fail(out, rc, message(out.db, rc));
        return out;
    }
    rc = sqlite3_prepare_v2(out.db,
                            "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                            -1, &out.upsert, nullptr);
    if (rc != SQLITE_OK) {
        fail(out, rc, message(out.db, rc));
    }
    return out;
}

// Binds the bytes of `text` (empty, never NULL) to parameter `index`.
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return SQLITE_TOOBIG;
    }
    return sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    return stamp;
}

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
    return std::filesystem::path(file.native() + std::string(suffix));
}

// Moves the database and its WAL companions to <file>.corrupt-<time>[-n]; returns the new path or empty on failure.
std::filesystem::path moveAside(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string base = ".corrupt-" + utcStamp();
    fs::path target = withSuffix(file, base);
    for (int n = 2; fs::exists(target, ec) || fs::exists(withSuffix(target, "-wal"), ec); ++n) {
        target = withSuffix(file, base + "-" + std::to_string(n));
    }
    fs::rename(file, target, ec);
    if (ec) {
        engine::log::error("Preference store could not move " + file.string() + " aside: " + ec.message());
        return {};
    }
    // A WAL left behind would be replayed into the new, empty database.
    for (const char* companion : {"-wal", "-shm"}) {
        const fs::path from = withSuffix(file, companion);
        if (fs::exists(from, ec)) {
            fs::rename(from, withSuffix(target, companion), ec);
            if (ec) {
                fs::remove(from, ec);
            }
        }
    }
    return target;
}

} // namespace

SqlitePrefsStore::SqlitePrefsStore(sqlite3* db, sqlite3_stmt* upsert, std::filesystem::path file,
                                   MemoryPrefsStore values)
    : db_(db), upsert_(upsert), file_(std::move(file)), values_(std::move(values)) {}

SqlitePrefsStore::~SqlitePrefsStore() {
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::filesystem::path& dataDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        engine::log::error("Preference store cannot create the data folder " + dataDir.string() + ": " + ec.message());
        return nullptr;
    }
    const fs::path file = dataDir / kFileName;
    Opened opened = tryOpen(file);
    if (opened.fault == OpenFault::Busy) {
        engine::log::error("Preference store " + file.string() + " is in use by another process (" + opened.reason +
                           ")");
        return nullptr;
    }
    if (opened.fault == OpenFault::Unusable) {
        if (!fs::exists(fs::symlink_status(file, ec))) {
            engine::log::error("Preference store cannot create " + file.string() + ": " + opened.reason);
            return nullptr;
        }
        const fs::path moved = moveAside(file);
        if (moved.empty()) {
            return nullptr;
        }
        engine::log::warn("Preference store " + file.string() + " is unreadable or corrupt (" + opened.reason +
                          "); moved it to " + moved.filename().string() + " and started with an empty store");
        opened = tryOpen(file);
        if (opened.fault != OpenFault::None) {
            engine::log::error("Preference store cannot create " + file.string() + ": " + opened.reason);
            return nullptr;
        }
    }
    return std::unique_ptr<SqlitePrefsStore>(
        new SqlitePrefsStore(opened.db, opened.upsert, file, std::move(opened.values)));
}

std::unique_ptr<PrefsStore> SqlitePrefsStore::openOrInMemory(const std::filesystem::path& dataDir) {
    if (auto store = open(dataDir)) {
        return store;
    }
    engine::log::error("Preferences of this run are kept in memory only and will not be saved");
    return std::make_unique<MemoryPrefsStore>();
}

bool SqlitePrefsStore::hasKey(std::string_view key) const {
    return values_.hasKey(key);
}

int32_t SqlitePrefsStore::getInt(std::string_view key) const {
    return values_.getInt(key);
}

std::string SqlitePrefsStore::getString(std::string_view key) const {
    return values_.getString(key);
}

bool SqlitePrefsStore::setInt(std::string_view key, int32_t value) {
    values_.setInt(key, value);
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

// Steps the bound upsert as its own autocommit transaction and resets it for the next call.
bool SqlitePrefsStore::checkWrite(int rc, std::string_view key) {
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(upsert_);
    }
    const bool saved = rc == SQLITE_DONE;
    if (!saved) {
        engine::log::error("Preference \"" + std::string(key) + "\" could not be saved: " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return saved;
}

} // namespace platform
