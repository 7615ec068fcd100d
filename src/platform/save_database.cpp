#include "platform/save_database.h"

#include "engine/log.h"
#include "platform/save_checks.h"
#include "platform/sqlite_statement.h"

#include <chrono>
#include <ctime>
#include <sqlite3.h>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

// One try at opening the file; on a fault the connection is closed again.
struct Attempt {
    sqlite3* db = nullptr;
    SaveFault fault = SaveFault::None;
    std::string reason;
    bool read = false; // the reader ran on this file
};

void fail(Attempt& out, SaveFault fault, std::string reason) {
    out.fault = fault;
    out.reason = std::move(reason);
    sqlite3_close_v2(out.db);
    out.db = nullptr;
}

void fail(Attempt& out, int rc) {
    fail(out, classifySqlite(rc), out.db ? sqlite3_errmsg(out.db) : sqlite3_errstr(rc));
}

// Checks an existing database on the connection that will keep it, then lets the reader read it. The connection
// may write, so SQLite can roll back a transaction that a killed process left in a -journal; it is told not to
// checkpoint when it closes, so a file that fails here is set aside with its WAL unmerged.
void validate(Attempt& out, const SaveDatabase::Reader& read) {
    sqlite3_db_config(out.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    SaveCheck check = checkSaveTables(out.db);
    if (check.fault != SaveFault::None) {
        fail(out, check.fault, std::move(check.reason));
        return;
    }
    if (!check.hasPrefs) {
        return; // a database without tables: the table is made below
    }
    if (read) {
        out.read = true;
        if (const int rc = read(out.db); rc != SQLITE_OK) {
            fail(out, rc);
            return;
        }
    }
    sqlite3_db_config(out.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

Attempt tryOpen(const std::filesystem::path& file, const SaveDatabase::Reader& read) {
    Attempt out;
    std::error_code ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    if (existed) {
        SaveCheck header = checkSaveHeader(file);
        if (header.fault != SaveFault::None) {
            out.fault = header.fault;
            out.reason = std::move(header.reason);
            return out;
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
        validate(out, read);
        if (out.fault != SaveFault::None) {
            return out;
        }
    }

    // The browser's SQLite is built without WAL (its file system has no shared memory): it keeps a rollback
    // journal, and the line below says so once.
    std::string mode;
    if ((rc = runSql(out.db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) {
        fail(out, rc);
        return out;
    }
    if (mode != "wal") {
        engine::log::warn("Preference store could not switch to WAL mode (journal mode \"" + mode + "\")");
    }
    // FULL: a commit is on the disk before the call returns, so a phone that dies right after a win keeps the level
    // (NORMAL survives a killed process but can roll back on power loss). A write costs about 0.17 ms instead of 0.02.
    const std::string setup = std::string("PRAGMA synchronous=FULL;") + kCreatePrefsTable;
    if ((rc = sqlite3_exec(out.db, setup.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        fail(out, rc);
        return out;
    }
    // SQLite opens some files for reading only (one we may not write, one of a newer file format) and then
    // refuses every write; better to know now than to lose every set of the run.
    if (sqlite3_db_readonly(out.db, "main") == 1) {
        fail(out, SaveFault::Unavailable, "the file can only be read (we may not write it, or its format is newer)");
    }
    return out;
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

// The connection to DATA_DIR/save.db in `file`, or nullptr with a log line; `stands` as SaveDatabase::open says.
sqlite3* openSave(const std::filesystem::path& dataDir, const SaveDatabase::Reader& read, std::filesystem::path& file,
                  bool& stands) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        engine::log::error("Preference store cannot create the data folder " + dataDir.string() + ": " + ec.message());
        return nullptr;
    }
    file = dataDir / SaveDatabase::kFileName;
    Attempt opened = tryOpen(file, read);
    if (opened.fault == SaveFault::Busy) {
        engine::log::error("Preference store " + file.string() + " is in use by another process (" + opened.reason +
                           ")");
        return nullptr;
    }
    if (opened.fault == SaveFault::Unavailable) {
        engine::log::error("Preference store cannot open " + file.string() + " (" + opened.reason +
                           "); the file is left as it is");
        stands = true;
        return nullptr;
    }
    stands = true;
    if (opened.fault == SaveFault::NotOurs) {
        const fs::path moved = moveAside(file);
        stands = false; // what was read from the file set aside is gone with it
        if (moved.empty()) {
            return nullptr;
        }
        engine::log::warn("Preference store " + file.string() + " is not a sound save (" + opened.reason +
                          "); moved it to " + moved.filename().string() + " and started with an empty store");
        opened = tryOpen(file, read);
        if (opened.fault != SaveFault::None) {
            engine::log::error("Preference store cannot create " + file.string() + ": " + opened.reason);
            return nullptr;
        }
        stands = opened.read;
    }
    return opened.db;
}

} // namespace

SaveDatabase::SaveDatabase(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

SaveDatabase::~SaveDatabase() {
    sqlite3_close_v2(db_);
}

std::shared_ptr<SaveDatabase> SaveDatabase::open(const std::filesystem::path& dataDir, const Reader& read,
                                                 bool* readStands) {
    bool stands = false;
    std::filesystem::path file;
    sqlite3* db = openSave(dataDir, read, file, stands);
    if (readStands) {
        *readStands = stands;
    }
    return db ? std::shared_ptr<SaveDatabase>(new SaveDatabase(db, std::move(file))) : nullptr;
}

std::shared_ptr<SaveDatabase> SaveDatabase::openToRead(const std::filesystem::path& file, std::string& error) {
    error.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return nullptr;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 1000);
    return std::shared_ptr<SaveDatabase>(new SaveDatabase(db, file));
}

} // namespace platform
