#include "engine/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine::log {

namespace {

struct State {
    std::FILE* file = nullptr;
    bool verbose = false;
    Sink sink;
};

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

void write(Level level, std::string_view line) {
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
    std::filesystem::create_directories(file.parent_path(), ec);
    state().file = std::fopen(file.c_str(), "a");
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
