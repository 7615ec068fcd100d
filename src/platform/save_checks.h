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

/// The fault an SQLite result code stands for: only a damaged file says CORRUPT or NOTADB; everything else SQLite
/// reports comes from around the file.
SaveFault classifySqlite(int rc);

/// Looks at the first bytes of the existing `file` without following it anywhere SQLite would not: a FIFO or a
/// device is never opened (it could block or be endless). NotOurs for a file that is no SQLite database, Unavailable
/// for one that cannot be read or is no regular file; None for a database or an empty file.
SaveCheck checkSaveHeader(const std::filesystem::path& file);

/// Checks the existing database open on `db`: the full integrity check, then that its tables are ours (a prefs
/// table of our shape without triggers, or no table at all). It writes nothing itself.
SaveCheck checkSaveTables(sqlite3* db);

} // namespace platform
