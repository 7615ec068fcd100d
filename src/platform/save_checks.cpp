/*
 * Decides whether a file can serve as the save database and, if not, which kind of fault stands in
 * the way. checkSaveHeader looks at the raw file without SQLite. checkSaveTables takes an open
 * connection and checks integrity first, then which tables exist, then the columns and triggers of
 * prefs. Both answer with a SaveCheck, and classifySqlite sorts SQLite's result codes into the
 * fault kinds.
 */
#include "platform/save_checks.h"

#include "platform/sqlite_statement.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

SaveCheck fault(SaveFault kind, std::string reason) {
    return {kind, std::move(reason), false};
}

SaveCheck sqliteFault(sqlite3* db, int rc) {
    return fault(classifySqlite(rc), sqlite3_errmsg(db));
}

// Any other shape would convert values silently ("42" to 42, key "007" to "7"), so it is not ours. `rc` says
// whether SQLite itself failed on the way.
bool hasOurShape(sqlite3* db, std::string& why, int& rc) {
    SqliteStatement s;
    rc =
        sqlite3_prepare_v2(db, "SELECT name, upper(type), \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid",
                           -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) {
        return false;
    }
    std::string shape;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        // Each column adds its name, upper-case type, not-null flag and key position, so a key
        // declared TEXT NOT NULL PRIMARY KEY adds "key TEXT 1 1; ".
        for (int i = 0; i < 4; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, i));
            shape += text ? text : "";
            shape += i < 3 ? " " : "; ";
        }
    }
    if (rc != SQLITE_DONE) {
        return false;
    }
    // The loop ended with SQLITE_DONE, which the caller would take for a failure of SQLite instead
    // of a wrong shape.
    rc = SQLITE_OK;
    // The two spaces after value stand around an empty type: a column declared without one keeps
    // integers and text as they were stored.
    if (shape != "key TEXT 1 1; value  0 0; ") {
        why = "its prefs table has other columns, types or keys";
        return false;
    }
    std::string triggers;
    if ((rc = runSql(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'prefs'",
                     &triggers)) != SQLITE_OK) {
        return false;
    }
    if (triggers != "0") {
        why = "its prefs table has triggers";
        return false;
    }
    return true;
}

} // namespace

SaveFault classifySqlite(int rc) {
    // The low byte is the primary code, so extended codes sort with it: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return SaveFault::NotOurs;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SaveFault::Busy;
    default:
        return SaveFault::Unavailable;
    }
}

SaveCheck checkSaveHeader(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        return fault(SaveFault::Unavailable, std::strerror(errno));
    }
    // Tested before the open, so a folder or a device is refused without being opened.
    if (!S_ISREG(st.st_mode)) {
        return fault(SaveFault::Unavailable, "not a regular file");
    }
    if (st.st_size == 0) {
        return {}; // SQLite's own empty database
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return fault(SaveFault::Unavailable, std::strerror(errno));
    }
    char header[16] = {};
    ssize_t got = 0;
    // A read may return fewer bytes than asked for, so this goes on until the 16 are there or the
    // file ends.
    while (got < static_cast<ssize_t>(sizeof header)) {
        const ssize_t n = ::read(fd, header + got, sizeof header - static_cast<std::size_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            std::string reason = std::strerror(errno);
            ::close(fd);
            return fault(SaveFault::Unavailable, std::move(reason));
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    ::close(fd);
    // The 15 visible characters and the closing NUL of the literal make up the 16 bytes compared.
    // A shorter file fails on got.
    if (got == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) == 0) {
        return {};
    }
    return fault(SaveFault::NotOurs, "file is not a database");
}

SaveCheck checkSaveTables(sqlite3* db) {
    std::string check;
    int rc = runSql(db, "PRAGMA integrity_check(1)", &check);
    if (rc != SQLITE_OK) {
        return sqliteFault(db, rc);
    }
    if (check != "ok") {
        return fault(SaveFault::NotOurs, "integrity check: " + check.substr(0, 200));
    }
    std::string ours;
    std::string others;
    // The escape makes the underscore literal, so only names that begin with sqlite_ are left out.
    // Indexes, views and triggers count as well: a database with a single view gives "1" and is
    // refused below.
    if ((rc = runSql(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", &ours)) !=
            SQLITE_OK ||
        (rc = runSql(db, "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'", &others)) !=
            SQLITE_OK) {
        return sqliteFault(db, rc);
    }
    if (ours != "1") {
        if (others != "0") {
            return fault(SaveFault::NotOurs, "a database of something else, without a prefs table");
        }
        return {}; // a database without tables: the table is made when it is set up
    }
    std::string why;
    if (!hasOurShape(db, why, rc)) {
        // An rc other than SQLITE_OK means the check itself could not be completed, so the fault
        // follows the code; otherwise why names the mismatch.
        return rc != SQLITE_OK ? sqliteFault(db, rc) : fault(SaveFault::NotOurs, why);
    }
    // The last member is true only here, where a prefs table exists and has passed the checks; an
    // empty database also has no fault but leaves it unset.
    return {SaveFault::None, {}, true};
}

} // namespace platform
