#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct sqlite3;

namespace platform {

/// The device's save: one SQLite database DATA_DIR/save.db and the one connection to it that the preference store
/// and the analytics share. It is in WAL mode where SQLite has WAL (a rollback journal in the browser, said once in
/// the log), with synchronous=FULL, so a committed write survives a power cut. The connection closes with the last
/// service that holds the database. The WAL is merged every few dozen writes, so that it stays small on a small
/// disk. Main thread only.
class SaveDatabase {
public:
    static constexpr const char* kFileName = "save.db";
    /// How long a write waits for a lock another program holds, in milliseconds: short enough that no displayed
    /// frame is held noticeably. Opening waits up to a second (no frame is shown yet).
    static constexpr int kWriteWaitMs = 8;

    /// Reads what a service keeps in the file, on the connection of an existing file that passed the checks and
    /// before anything is written to it. Returns an SQLite result code: one that says the file is damaged sets it
    /// aside like a failed check; any other failure passes.
    using Reader = std::function<int(sqlite3* db)>;

    /// Opens DATA_DIR/save.db, creating the folder and the database when missing. Only a file that is positively
    /// not a save of ours (no SQLite header, a failed integrity check, tables, rules or keys other than ours, a
    /// damaged read, a symbolic link) is moved aside to save.db.corrupt-<UTC time> (with its -wal, -shm and
    /// -journal files) with a log line, and an empty database takes its place; `rescue`, when given, first reads
    /// such a file on its connection (a link is not followed), so that what still reads can be kept. A transaction that
    /// a killed process left in a -journal is rolled back. Any other failure (a full disk, no file descriptors left, a
    /// file we may not read, a read-only medium, a lock held by another process, a save of a newer format) leaves the
    /// file untouched and returns nullptr with a log line; so does a file SQLite can only read. `read`, when given,
    /// runs on an existing file once it passed the checks (on a connection of its own, read only, when the file could
    /// not be opened for writing). `readStands`, when given, is set to whether what `read` last read may be used
    /// this run: false only when the file was set aside.
    static std::shared_ptr<SaveDatabase> open(const std::filesystem::path& dataDir, const Reader& read = {},
                                              bool* readStands = nullptr, const Reader& rescue = {});

    /// Opens the existing `file` for reading only, without checking or changing it (nothing is created beside a
    /// file that has no WAL), for a report on a save that this run may not hold. nullptr with `error` empty when
    /// there is no such file, with the reason in `error` when it cannot be opened or is no regular file.
    static std::shared_ptr<SaveDatabase> openToRead(const std::filesystem::path& file, std::string& error);

    /// Whether a committed write waits until it is on the disk (default true). Off, for a run whose data folder is
    /// thrown away afterwards (a tournament's), databases opened from then on leave the writing to the system:
    /// a killed process still loses nothing, a power cut may.
    static void setDurable(bool durable);

    ~SaveDatabase();
    SaveDatabase(const SaveDatabase&) = delete;
    SaveDatabase& operator=(const SaveDatabase&) = delete;

    /// The one connection, open for the life of this object.
    sqlite3* connection() const { return db_; }
    const std::filesystem::path& file() const { return file_; }

    /// Every service tells the result code of each write: after one refused by another program's lock, later
    /// writes try once without waiting, until one goes through again.
    void noteWrite(int rc);
    /// How long the next write may wait for a lock; `ms` replaces it until the next noteWrite.
    void setWriteWait(int ms) { waitMs_ = ms; }

    /// Whether progress values wait to be saved: while they do, the analytics record nothing, so that they take
    /// neither the disk's last room nor the lock's next chance.
    bool progressWaiting() const { return progressWaiting_; }
    void setProgressWaiting(bool waiting) { progressWaiting_ = waiting; }

    /// The room the analytics leave free on the disk for progress: what the WAL may grow to before it is merged,
    /// and the pages a merge adds to the file. Below it they drop their oldest events for each new one.
    static constexpr std::int64_t kReserveBytes = 192 * 1024;
    /// The bytes still free on the disk that holds the save (as good as unlimited when that cannot be asked).
    std::int64_t roomLeft() const;
    /// Replaces the question roomLeft asks the file system (tests: a small disk).
    void setRoomProbe(std::function<std::int64_t()> probe) { roomProbe_ = std::move(probe); }

    /// The analytics' way of giving up room for progress: drops their oldest events; false when there were none.
    void setGiveWay(std::function<bool()> giveWay) { giveWay_ = std::move(giveWay); }
    /// Makes room on a full disk before progress is written again: merges and empties the WAL, and lets the
    /// analytics give way. Whether anything was freed.
    bool makeRoom();

private:
    SaveDatabase(sqlite3* db, std::filesystem::path file);
    static int busyWait(void* self, int count);

    sqlite3* db_;
    std::filesystem::path file_;
    int waitMs_ = kWriteWaitMs;
    std::chrono::steady_clock::time_point busySince_;
    bool progressWaiting_ = false;
    std::function<bool()> giveWay_;
    std::function<std::int64_t()> roomProbe_;
};

} // namespace platform
