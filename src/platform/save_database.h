#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct sqlite3;

namespace platform {

/// The device's save: one SQLite database DATA_DIR/save.db and the one connection to it that the preference store
/// and the analytics share. It is in WAL mode where SQLite has WAL (a rollback journal in the browser, said once in
/// the log), with synchronous=FULL, so a committed write survives a power cut. The connection closes with the last
/// service that holds the database. Main thread only.
class SaveDatabase {
public:
    static constexpr const char* kFileName = "save.db";

    /// Reads what a service keeps in the file, on the connection of an existing file that passed the checks and
    /// before anything is written to it. Returns an SQLite result code: one that says the file is damaged sets it
    /// aside like a failed check; any other failure passes.
    using Reader = std::function<int(sqlite3* db)>;

    /// Opens DATA_DIR/save.db, creating the folder and the database when missing. Only a file that is positively
    /// not a save of ours (no SQLite header, a failed integrity check, a schema other than ours, a damaged read) is
    /// moved aside to save.db.corrupt-<UTC time> (with its -wal, -shm and -journal files) with a log line, and an
    /// empty database takes its place. A transaction that a killed process left in a -journal is rolled back. Any
    /// other failure (a full disk, no file descriptors left, a file we may not read, a lock held by another
    /// process) leaves the file untouched and returns nullptr with a log line; so does a file SQLite can only read.
    /// `read`, when given, runs on an existing file once it passed the checks. `readStands`, when given, is set to
    /// whether what `read` last read may be used this run: true when the database is open on that file, or when a
    /// passing fault other than a lock left the file as it is; false when the file was set aside or is in use.
    static std::shared_ptr<SaveDatabase> open(const std::filesystem::path& dataDir, const Reader& read = {},
                                              bool* readStands = nullptr);

    /// Opens the existing `file` for reading only, without checking or changing it, for a report on a save that
    /// this run may not hold. nullptr with `error` empty when there is no such file, with the reason in `error`
    /// when it cannot be opened.
    static std::shared_ptr<SaveDatabase> openToRead(const std::filesystem::path& file, std::string& error);

    ~SaveDatabase();
    SaveDatabase(const SaveDatabase&) = delete;
    SaveDatabase& operator=(const SaveDatabase&) = delete;

    /// The one connection, open for the life of this object.
    sqlite3* connection() const { return db_; }
    const std::filesystem::path& file() const { return file_; }

private:
    SaveDatabase(sqlite3* db, std::filesystem::path file);

    sqlite3* db_;
    std::filesystem::path file_;
};

} // namespace platform
