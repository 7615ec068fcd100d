#include "platform/save_database.h"

#include "engine/log.h"
#include "platform/save_checks.h"
#include "platform/sqlite_statement.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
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

bool durableWrites = true; // SaveDatabase::setDurable

void fail(Attempt& out, SaveFault fault, std::string reason) {
    out.fault = fault;
    out.reason = std::move(reason);
    sqlite3_close_v2(out.db);
    out.db = nullptr;
}

void fail(Attempt& out, int rc) {
    fail(out, classifySqlite(rc), out.db ? sqlite3_errmsg(out.db) : sqlite3_errstr(rc));
}

int formatVersion(sqlite3* db, int& version) {
    std::string text;
    const int rc = runSql(db, "PRAGMA user_version", &text);
    version = rc == SQLITE_OK ? std::atoi(text.c_str()) : 0;
    return rc;
}

// Checks an existing database on the connection that will keep it, then lets the reader read it. The connection
// may write, so SQLite can roll back a transaction that a killed process left in a -journal; it is told not to
// checkpoint when it closes, so a file that fails here is set aside with its WAL unmerged. A file about to be set
// aside is read by `rescue` first. A newer build's save is never judged by our rules: the reader reads what it can
// and the file is left as it is.
void validate(Attempt& out, const SaveDatabase::Reader& read, const SaveDatabase::Reader& rescue) {
    sqlite3_db_config(out.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    int version = 0;
    if (const int rc = formatVersion(out.db, version); rc != SQLITE_OK) {
        fail(out, rc);
        return;
    }
    if (version > kSaveFormatVersion) {
        if (read) {
            out.read = true;
            read(out.db);
        }
        fail(out, SaveFault::Unavailable,
             "it was written by a newer version of the game (save format " + std::to_string(version) +
                 ", this one knows " + std::to_string(kSaveFormatVersion) + "); it is only read");
        return;
    }
    SaveCheck check = checkSaveTables(out.db);
    if (check.fault != SaveFault::None) {
        if (check.fault == SaveFault::NotOurs && rescue) {
            rescue(out.db);
        }
        fail(out, check.fault, std::move(check.reason));
        return;
    }
    if (!check.hasPrefs) {
        return; // a database without tables: the table is made below
    }
    if (read) {
        out.read = true;
        if (const int rc = read(out.db); rc != SQLITE_OK) {
            if (classifySqlite(rc) == SaveFault::NotOurs && rescue) {
                rescue(out.db);
            }
            fail(out, rc);
            return;
        }
    }
    sqlite3_db_config(out.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

Attempt tryOpen(const std::filesystem::path& file, const SaveDatabase::Reader& read,
                const SaveDatabase::Reader& rescue) {
    Attempt out;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, ec);
    const bool existed = std::filesystem::exists(status);
    if (std::filesystem::is_symlink(status)) {
        // SQLite would convert the file it points at and put its -wal and -shm beside that one, outside the folder.
        out.fault = SaveFault::NotOurs;
        out.reason = "a symbolic link, not a file of its own";
        return out;
    }
    if (existed) {
        SaveCheck header = checkSaveHeader(file);
        if (header.fault != SaveFault::None) {
            out.fault = header.fault;
            out.reason = std::move(header.reason);
            return out;
        }
    }
    int rc = sqlite3_open_v2(file.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) {
        fail(out, rc);
        return out;
    }
    sqlite3_extended_result_codes(out.db, 1);
    sqlite3_busy_timeout(out.db, 1000);
    if (existed) {
        validate(out, read, rescue);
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
    // The WAL is merged into the file every 32 pages and cut back to 128 KB, instead of growing to 4 MB first: on a
    // nearly full disk it is the WAL that takes the room.
    // A throwaway folder's save syncs nothing (OFF): the process hands its writes to the system and goes on.
    const std::string setup = std::string(durableWrites ? "PRAGMA synchronous=FULL; " : "PRAGMA synchronous=OFF; ") +
                              "PRAGMA wal_autocheckpoint=32; PRAGMA journal_size_limit=131072;" + kCreatePrefsTable;
    if ((rc = sqlite3_exec(out.db, setup.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        fail(out, rc);
        return out;
    }
    // SQLite opens some files for reading only (one we may not write, one of a newer file format) and then
    // refuses every write; better to know now than to lose every set of the run.
    if (sqlite3_db_readonly(out.db, "main") == 1) {
        fail(out, SaveFault::Unavailable, "the file can only be read (we may not write it, or its format is newer)");
        return out;
    }
    // Our layout's number, so that a later build knows what it reads. A refusal (a lock, a full disk) is no fault:
    // the next start writes it.
    int version = 0;
    if (formatVersion(out.db, version) == SQLITE_OK && version < kSaveFormatVersion) {
        const std::string pragma = "PRAGMA user_version=" + std::to_string(kSaveFormatVersion);
        sqlite3_exec(out.db, pragma.c_str(), nullptr, nullptr, nullptr);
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

// `file` as the path of an SQLite URI: every byte that could end or change the path is %-escaped.
std::string uriPath(const std::filesystem::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char byte : file.native()) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '%' || c == '?' || c == '#' || c == '&' || c == '=' || c < 0x21 || c >= 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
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

// Reads `file` on a read-only connection of its own when it could not be opened for writing (a full disk, a
// read-only medium, a lock): with its WAL where SQLite can, else the file alone. Only a file that passes the checks
// is read. Whether `read` ran.
bool readOnly(const std::filesystem::path& file, const SaveDatabase::Reader& read) {
    for (const char* options : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* db = nullptr;
        const std::string uri = "file:" + uriPath(file) + options;
        bool done = false;
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr) ==
            SQLITE_OK) {
            sqlite3_busy_timeout(db, 200);
            int version = 0;
            if (formatVersion(db, version) == SQLITE_OK) {
                const SaveCheck check = version > kSaveFormatVersion ? SaveCheck{} : checkSaveTables(db);
                done = check.fault == SaveFault::None && read(db) == SQLITE_OK;
            }
        }
        sqlite3_close_v2(db);
        if (done) {
            return true;
        }
    }
    return false;
}

// The connection to DATA_DIR/save.db in `file`, or nullptr with a log line; `stands` as SaveDatabase::open says.
sqlite3* openSave(const std::filesystem::path& dataDir, const SaveDatabase::Reader& read,
                  const SaveDatabase::Reader& rescue, std::filesystem::path& file, bool& stands) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    file = dataDir / SaveDatabase::kFileName;
    if (ec) {
        engine::log::error("Preference store cannot create the data folder " + dataDir.string() + ": " + ec.message());
        stands = read && fs::is_regular_file(fs::symlink_status(file, ec)) && readOnly(file, read);
        return nullptr;
    }
    Attempt opened = tryOpen(file, read, rescue);
    stands = true;
    if (opened.fault == SaveFault::Busy || opened.fault == SaveFault::Unavailable) {
        const bool busy = opened.fault == SaveFault::Busy;
        engine::log::error("Preference store " + file.string() +
                           (busy ? " is in use by another process (" : " cannot be opened (") + opened.reason +
                           "); the file is left as it is");
        // Whatever still reads is used for this run, which saves nothing.
        if (!opened.read && read && fs::is_regular_file(fs::symlink_status(file, ec)) && readOnly(file, read)) {
            engine::log::warn("Preference store read " + file.string() + " for this run without writing to it");
        }
        return nullptr;
    }
    if (opened.fault == SaveFault::NotOurs) {
        const fs::path moved = moveAside(file);
        stands = false; // what was read from the file set aside is gone with it
        if (moved.empty()) {
            return nullptr;
        }
        engine::log::warn("Preference store " + file.string() + " is not a sound save (" + opened.reason +
                          "); moved it to " + moved.filename().string() + " and started with an empty store");
        opened = tryOpen(file, read, {});
        if (opened.fault != SaveFault::None) {
            engine::log::error("Preference store cannot create " + file.string() + ": " + opened.reason);
            return nullptr;
        }
        stands = opened.read;
    }
    return opened.db;
}

} // namespace

SaveDatabase::SaveDatabase(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {
    sqlite3_busy_handler(db_, &SaveDatabase::busyWait, this);
}

SaveDatabase::~SaveDatabase() {
    sqlite3_close_v2(db_);
}

// Waits for another program's lock in steps of a millisecond, up to waitMs_ in all for one statement.
int SaveDatabase::busyWait(void* self, int count) {
    auto* database = static_cast<SaveDatabase*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) {
        database->busySince_ = now;
    }
    if (now - database->busySince_ >= std::chrono::milliseconds(database->waitMs_)) {
        return 0;
    }
    sqlite3_sleep(1);
    return 1;
}

void SaveDatabase::setDurable(bool durable) {
    durableWrites = durable;
}

void SaveDatabase::noteWrite(int rc) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        waitMs_ = 0;
    } else if (rc == SQLITE_OK || rc == SQLITE_DONE) {
        waitMs_ = kWriteWaitMs;
    }
}

bool SaveDatabase::makeRoom() {
    int walFrames = 0;
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &walFrames, nullptr);
    const bool gaveWay = giveWay_ && giveWay_();
    if (gaveWay) {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    return gaveWay || walFrames > 0;
}

std::int64_t SaveDatabase::roomLeft() const {
    if (roomProbe_) {
        return roomProbe_();
    }
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(file_.parent_path(), ec);
    return ec ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(space.available);
}

std::shared_ptr<SaveDatabase> SaveDatabase::open(const std::filesystem::path& dataDir, const Reader& read,
                                                 bool* readStands, const Reader& rescue) {
    bool stands = false;
    std::filesystem::path file;
    sqlite3* db = openSave(dataDir, read, rescue, file, stands);
    if (readStands) {
        *readStands = stands;
    }
    if (!db) {
        return nullptr;
    }
    sqlite3_busy_timeout(db, 0); // the handler below takes over
    return std::shared_ptr<SaveDatabase>(new SaveDatabase(db, std::move(file)));
}

std::shared_ptr<SaveDatabase> SaveDatabase::openToRead(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    error.clear();
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (!fs::exists(status)) {
        return nullptr;
    }
    if (!fs::is_regular_file(status)) {
        error = "not a regular file";
        return nullptr;
    }
    // With no WAL and no journal beside it the file alone holds every committed write: it is opened as immutable,
    // so SQLite makes no -wal or -shm beside it. Otherwise a read-only connection reads what the WAL holds.
    auto holdsData = [&](const char* suffix) {
        const fs::path companion = withSuffix(file, suffix);
        return fs::exists(fs::symlink_status(companion, ec)) && (fs::file_size(companion, ec) > 0 || ec);
    };
    const bool alone = !holdsData("-wal") && !holdsData("-journal");
    const std::string uri = "file:" + uriPath(file) + (alone ? "?mode=ro&immutable=1" : "?mode=ro");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close_v2(db);
        return nullptr;
    }
    auto database = std::shared_ptr<SaveDatabase>(new SaveDatabase(db, file));
    database->setWriteWait(1000); // a report, not a displayed frame
    return database;
}

} // namespace platform
