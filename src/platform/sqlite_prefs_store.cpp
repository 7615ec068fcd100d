#include "platform/sqlite_prefs_store.h"

#include "engine/log.h"
#include "engine/notice.h"
#include "engine/text_quote.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// What keeps a database from being used. Only NotOurs may cost the player anything: the file is set aside. Any
// other failure (a full disk, the open-file limit, a file we may not read, a lock) passes; the file is left as it
// is and the next start tries again.
enum class OpenFault { None, NotOurs, Unavailable, Busy };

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

// Only a damaged file says CORRUPT or NOTADB; everything else SQLite reports comes from around the file.
OpenFault classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return OpenFault::NotOurs;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenFault::Busy;
    default:
        return OpenFault::Unavailable;
    }
}

void fail(Opened& out, OpenFault fault, std::string reason) {
    out.fault = fault;
    out.reason = std::move(reason);
    sqlite3_finalize(out.upsert);
    out.upsert = nullptr;
    sqlite3_close_v2(out.db);
    out.db = nullptr;
}

void fail(Opened& out, int rc) {
    fail(out, classify(rc), out.db ? sqlite3_errmsg(out.db) : sqlite3_errstr(rc));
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
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Header { Database, Empty, Other, Unreadable };

// Reads the first bytes of `file` without following it anywhere SQLite would not: a FIFO or a device is never
// opened (it could block or be endless).
Header readHeader(const std::filesystem::path& file, std::string& reason) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        reason = std::strerror(errno);
        return Header::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return Header::Unreadable;
    }
    if (st.st_size == 0) {
        return Header::Empty; // SQLite's own empty database
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return Header::Unreadable;
    }
    char header[16] = {};
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof header)) {
        const ssize_t n = ::read(fd, header + got, sizeof header - static_cast<std::size_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            reason = std::strerror(errno);
            ::close(fd);
            return Header::Unreadable;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    ::close(fd);
    if (got == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) == 0) {
        return Header::Database;
    }
    reason = "file is not a database";
    return Header::Other;
}

// The table as this store creates it: key TEXT PRIMARY KEY NOT NULL, value with no declared type. Any other shape
// would convert values silently ("42" to 42, key "007" to "7"), so it is not ours.
bool hasOurShape(sqlite3* db, std::string& why, int& rc) {
    Statement s;
    rc =
        sqlite3_prepare_v2(db, "SELECT name, upper(type), \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid",
                           -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) {
        return false;
    }
    std::string shape;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        for (int i = 0; i < 4; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, i));
            shape += text ? text : "";
            shape += i < 3 ? " " : "; ";
        }
    }
    if (rc != SQLITE_DONE) {
        return false;
    }
    rc = SQLITE_OK;
    if (shape != "key TEXT 1 1; value  0 0; ") {
        why = "its prefs table has other columns, types or keys";
        return false;
    }
    std::string triggers;
    if ((rc = runPragma(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'prefs'",
                        &triggers)) != SQLITE_OK) {
        return false;
    }
    if (triggers != "0") {
        why = "its prefs table has triggers";
        return false;
    }
    return true;
}

// Checks an existing database on the connection that will keep it, and loads its values. The connection may
// write, so SQLite can roll back a transaction that a killed process left in a -journal; it is told not to
// checkpoint when it closes, so a file that fails here is set aside with its WAL unmerged.
void validate(Opened& out) {
    sqlite3_db_config(out.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::string check;
    int rc = runPragma(out.db, "PRAGMA integrity_check(1)", &check);
    if (rc != SQLITE_OK) {
        fail(out, rc);
        return;
    }
    if (check != "ok") {
        fail(out, OpenFault::NotOurs, "integrity check: " + check.substr(0, 200));
        return;
    }
    std::string ours;
    std::string others;
    if ((rc = runPragma(out.db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", &ours)) !=
            SQLITE_OK ||
        (rc = runPragma(out.db, "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'",
                        &others)) != SQLITE_OK) {
        fail(out, rc);
        return;
    }
    if (ours != "1") {
        if (others != "0") {
            fail(out, OpenFault::NotOurs, "a database of something else, without a prefs table");
        }
        return; // a database without tables: the table is made below
    }
    std::string why;
    if (!hasOurShape(out.db, why, rc)) {
        if (rc != SQLITE_OK) {
            fail(out, rc);
        } else {
            fail(out, OpenFault::NotOurs, why);
        }
        return;
    }
    if ((rc = loadValues(out.db, out.values)) != SQLITE_OK) {
        fail(out, rc);
        return;
    }
    sqlite3_db_config(out.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

Opened tryOpen(const std::filesystem::path& file) {
    Opened out;
    std::error_code ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    if (existed) {
        switch (readHeader(file, out.reason)) {
        case Header::Other:
            out.fault = OpenFault::NotOurs;
            return out;
        case Header::Unreadable:
            out.fault = OpenFault::Unavailable;
            return out;
        case Header::Database:
        case Header::Empty:
            break;
        }
    }
    int rc = sqlite3_open_v2(file.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        fail(out, rc);
        return out;
    }
    sqlite3_extended_result_codes(out.db, 1);
    sqlite3_busy_timeout(out.db, 1000);
    if (existed) {
        validate(out);
        if (out.fault != OpenFault::None) {
            return out;
        }
    }

    std::string mode;
    if ((rc = runPragma(out.db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) {
        fail(out, rc);
        return out;
    }
    if (mode != "wal") {
        engine::log::warn("Preference store could not switch to WAL mode (journal mode \"" + mode + "\")");
    }
    // FULL: a commit is on the disk before the call returns, so a phone that dies right after a win keeps the level
    // (NORMAL survives a killed process but can roll back on power loss). A write costs about 0.17 ms instead of 0.02.
    const char* setup = "PRAGMA synchronous=FULL;"
                        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
    if ((rc = sqlite3_exec(out.db, setup, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        fail(out, rc);
        return out;
    }
    // SQLite opens some files for reading only (one we may not write, one of a newer file format) and then
    // refuses every set; better to know now than to lose every set of the run.
    if (sqlite3_db_readonly(out.db, "main") == 1) {
        fail(out, OpenFault::Unavailable, "the file can only be read (we may not write it, or its format is newer)");
        return out;
    }
    rc = sqlite3_prepare_v2(out.db,
                            "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                            -1, &out.upsert, nullptr);
    if (rc != SQLITE_OK) {
        fail(out, rc);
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
    for (int n = 2; fs::exists(target, ec) || fs::exists(withSuffix(target, "-wal"), ec) ||
                    fs::exists(withSuffix(target, "-journal"), ec);
         ++n) {
        target = withSuffix(file, base + "-" + std::to_string(n));
    }
    fs::rename(file, target, ec);
    if (ec) {
        engine::log::error("Preference store could not move " + file.string() + " aside: " + ec.message());
        return {};
    }
    // A WAL or journal left behind would be replayed into the new, empty database.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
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

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::filesystem::path& dataDir,
                                                         MemoryPrefsStore* readable) {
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
    if (opened.fault == OpenFault::Unavailable) {
        engine::log::error("Preference store cannot open " + file.string() + " (" + opened.reason +
                           "); the file is left as it is");
        if (readable) {
            *readable = std::move(opened.values);
        }
        return nullptr;
    }
    if (opened.fault == OpenFault::NotOurs) {
        const fs::path moved = moveAside(file);
        if (moved.empty()) {
            return nullptr;
        }
        engine::log::warn("Preference store " + file.string() + " is not a sound save (" + opened.reason +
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
    MemoryPrefsStore readable;
    if (auto store = open(dataDir, &readable)) {
        return store;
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
        run("ROLLBACK");
    }
    return saved;
}

// Steps the bound upsert (its own autocommit transaction unless one is open) and resets it for the next call.
bool SqlitePrefsStore::checkWrite(int rc, std::string_view key) {
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(upsert_);
    }
    const bool saved = rc == SQLITE_DONE;
    if (!saved) {
        engine::log::error("Preference " + engine::quoteText(key) + " could not be saved: " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return saved;
}

} // namespace platform
