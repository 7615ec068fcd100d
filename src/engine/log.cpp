#include "engine/log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace engine::log {

namespace {

struct State {
    int fd = -1; // the open log file, appended to with one write per line
    std::filesystem::path path;
    long long bytes = 0;       // the file's size as far as this process knows
    bool toldWrite = false;    // a failed write was told on stderr
    bool toldRotation = false; // a failed rotation was told on stderr
    bool toldFull = false;     // a nearly full disk was told on stderr
    bool verbose = false;
    Sink sink;
};

// Built on first use, so a line logged during another file's static initialisation still finds it
// ready.
State& state() {
    static State s;
    return s;
}

const char* levelName(Level level) {
    switch (level) {
    case Level::Debug:
        return "debug";
    case Level::Info:
        return "info";
    case Level::Warn:
        return "warn";
    case Level::Error:
        return "error";
    }
    return "?";
}

// Opens `file` for appending without following a link or blocking on a FIFO; only a regular file is kept. -1 when
// it cannot be used; `bytes` receives its size.
int openRegular(const std::filesystem::path& file, long long& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        bytes = st.st_size;
    }
    return fd;
}

void tell(bool& told, const std::string& line) {
    if (!told) {
        told = true;
        std::fprintf(stderr, "flagfall: %s\n", line.c_str());
    }
}

// Moves the log to `<file>.1` (replacing an older one) and starts it afresh. When it cannot be moved (a folder in
// the way, a read-only folder) it is emptied instead, so it never grows without bound; that is told once.
void rotate(State& s) {
    ::close(s.fd);
    s.fd = -1;
    std::filesystem::path previous = s.path;
    previous += ".1";
    std::error_code ec;
    std::filesystem::rename(s.path, previous, ec);
    s.fd = openRegular(s.path, s.bytes);
    if (ec) {
        tell(s.toldRotation, "the log " + s.path.string() + " could not be moved to " + previous.filename().string() +
                                 " (" + ec.message() + "); it is emptied instead");
        if (s.fd >= 0 && ::ftruncate(s.fd, 0) == 0) {
            s.bytes = 0;
        }
    }
}

// Whether the disk that holds the log has less than kKeepFreeBytes left (false when that cannot be asked).
bool diskNearlyFull(int fd) {
    struct statvfs fs {};
    return ::fstatvfs(fd, &fs) == 0 &&
           static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < static_cast<unsigned long long>(kKeepFreeBytes);
}

void appendLine(State& s, const std::string& text) {
    if (diskNearlyFull(s.fd)) {
        // The last room on the disk is the save's: a line is worth less than the player's progress.
        tell(s.toldFull,
             "the disk holding the log " + s.path.string() +
                 " is nearly full; the log is not written while it stays so, to keep the room for the save");
        return;
    }
    if (s.bytes + static_cast<long long>(text.size()) > kMaxFileBytes) {
        rotate(s); // a long run rotates too, not only a start
        if (s.fd < 0) {
            tell(s.toldWrite, "the log " + s.path.string() + " cannot be reopened; later lines go nowhere");
            return;
        }
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(s.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            tell(s.toldWrite, "the log " + s.path.string() + " cannot be written (" +
                                  std::string(std::strerror(n < 0 ? errno : ENOSPC)) + "); lines may be lost");
            if (done > 0 && ::ftruncate(s.fd, s.bytes) == 0) {
                done = 0; // no half line is left for the next one to run into
            }
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    s.bytes += static_cast<long long>(done);
}

} // namespace

void write(Level level, std::string_view text) {
    // A line is one line of bounded length, whatever it quotes.
    constexpr std::size_t kMaxLine = 4000;
    std::string line;
    for (char c : text.substr(0, kMaxLine)) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line += c;
        }
    }
    if (text.size() > kMaxLine) {
        line += "... (" + std::to_string(text.size()) + " bytes)";
    }
    State& s = state();
    if (s.sink) {
        s.sink(level, line);
    }
    if (s.fd >= 0) {
        auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        appendLine(s, std::string(stamp) + " " + levelName(level) + " " + line + "\n");
    }
    if (s.verbose) {
        std::fprintf(stderr, "%s: %.*s\n", levelName(level), static_cast<int>(line.size()), line.data());
    }
}

void debug(std::string_view line) {
    write(Level::Debug, line);
}
void info(std::string_view line) {
    write(Level::Info, line);
}
void warn(std::string_view line) {
    write(Level::Warn, line);
}
void error(std::string_view line) {
    write(Level::Error, line);
}

bool openFile(const std::filesystem::path& file) {
    closeFile();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    State& s = state();
    s.path = file;
    s.toldWrite = false;
    s.toldRotation = false;
    s.fd = openRegular(file, s.bytes);
    if (s.fd >= 0 && s.bytes > kMaxFileBytes) {
        rotate(s); // a long-lived install keeps this start's log and the one before it, not every start's
    }
    return s.fd >= 0;
}

void closeFile() {
    State& s = state();
    if (s.fd >= 0) {
        ::close(s.fd);
        s.fd = -1;
    }
}

void setVerbose(bool verbose) {
    state().verbose = verbose;
}

Sink setSink(Sink sink) {
    Sink old = std::move(state().sink);
    state().sink = std::move(sink);
    return old;
}

} // namespace engine::log
