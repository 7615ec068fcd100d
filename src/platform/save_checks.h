#pragma once

#include <filesystem>
#include <string>

struct sqlite3;

namespace platform {

/// What keeps a save database from being used. Only NotOurs may cost the player anything: the file is set aside.
/// Any other failure (a full disk, the open-file limit, a file we may not read, a lock) passes; the file is left as
/// it is and the next start tries again.
enum class SaveFault { None, NotOurs, Unavailable, Busy };

/// What a check found, and the words that explain a fault in the log.
struct SaveCheck {
    SaveFault fault = SaveFault::None;
    std::string reason;
    bool hasPrefs = false; // the database holds a prefs table of our shape (checkSaveTables only)
};

/// The preference table as the store creates it: key TEXT PRIMARY KEY NOT NULL, value with no declared type. It is
/// the only shape checkSaveTables accepts.
inline constexpr const char* kCreatePrefsTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";

/// The analytics table as the analytics create it; the only shape checkSaveTables accepts under that name.
inline constexpr const char* kCreateEventsTable =
    "CREATE TABLE IF NOT EXISTS analytics_events (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, name TEXT NOT "
    "NULL, params TEXT NOT NULL)";

/// The layout of the save this build writes, kept in the file's user_version. 0 is the same layout written before
/// the number was kept; a higher number is a newer build's save, which this build only reads.
inline constexpr int kSaveFormatVersion = 1;

/// The fault an SQLite result code stands for: only a damaged file says CORRUPT or NOTADB; everything else SQLite
/// reports comes from around the file.
SaveFault classifySqlite(int rc);

/// Looks at the first bytes of the existing `file` without following it anywhere SQLite would not: a FIFO or a
/// device is never opened (it could block or be endless). NotOurs for a file that is no SQLite database, Unavailable
/// for one that cannot be read or is no regular file; None for a database or an empty file.
SaveCheck checkSaveHeader(const std::filesystem::path& file);

/// Checks the existing database open on `db`: the full integrity check, then that its tables are ours: a prefs
/// table created exactly as we create it, holding text keys only, an analytics table of our shape or none, and no
/// trigger or index of anyone else's anywhere (either could change or refuse what we write); or no table at all.
/// Other tables and views are left alone. It writes nothing itself.
SaveCheck checkSaveTables(sqlite3* db);

} // namespace platform
