/*
 * Formats log lines and sends them to up to three places: a sink, a file and stderr. The level
 * helpers all go through write, which cleans the text once and then consults one shared state for
 * the active outputs. Opening a file closes the previous one, sets an oversized log aside and
 * accepts only a regular file. There is no locking around the shared state.
 */
#include "engine/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::log {

namespace {

struct State {
    std::FILE* file = nullptr;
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

} // namespace

void write(Level level, std::string_view text) {
    // A line is one line of bounded length, whatever it quotes.
    constexpr std::size_t kMaxLine = 4000;
    std::string line;
    // The limit applies before escaping, so escapes can lengthen the result. A 5,000-byte text
    // keeps its first 4,000 bytes and ends in "... (5000 bytes)".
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
    if (s.file) {
        auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::fprintf(s.file, "%s %s %.*s\n", stamp, levelName(level), static_cast<int>(line.size()), line.data());
        // Flushed per line, so the lines already written survive if the program crashes.
        std::fflush(s.file);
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
    // A failure here is ignored, because the open below fails as well if the folder is missing.
    std::filesystem::create_directories(file.parent_path(), ec);
    // Non-blocking, so that a FIFO in the log's place cannot hold up the start; only a regular file is kept.
    const auto openRegular = [&file](struct stat& st) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
        // The check uses the open descriptor, so it describes the very file that will be written.
        // It also fills in the size used below.
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    struct stat st {};
    int fd = openRegular(st);
    if (fd >= 0 && st.st_size > kMaxFileBytes) {
        // A long-lived install keeps this start's log and the one before it, not every start's.
        ::close(fd);
        std::filesystem::path previous = file;
        previous += ".1";
        // If the rename fails, the reopen simply goes on appending to the old file.
        std::filesystem::rename(file, previous, ec);
        fd = openRegular(st);
    }
    if (fd < 0) {
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor, and fclose releases both; on failure it must be
    // closed by hand.
    state().file = ::fdopen(fd, "a");
    if (!state().file) {
        ::close(fd);
    }
    return state().file != nullptr;
}

void closeFile() {
    if (state().file) {
        std::fclose(state().file);
        state().file = nullptr;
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
