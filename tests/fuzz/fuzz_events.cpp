// The event list as a hostile save could hold it: one event row with any time, name and stored values is written
// into a save, listed the way --events lists it, and each line must stay one line.
#include "engine/log.h"
#include "fuzz_scratch.h"
#include "platform/analytics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path& scratch() {
    return fuzzing::scratchFolder("events");
}

} // namespace

// The input: 8 bytes of time (little end first), the name up to the first newline, then the stored values' text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::log::setVerbose(false);
        return true;
    }();
    (void)quiet;
    std::int64_t time = 0;
    if (size >= sizeof time) {
        std::memcpy(&time, data, sizeof time);
        data += sizeof time;
        size -= sizeof time;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = std::min(rest.find('\n'), rest.size());
    const std::string_view name = rest.substr(0, cut);
    const std::string_view params = cut < rest.size() ? rest.substr(cut + 1) : std::string_view();

    const fs::path file = scratch() / "save.db";
    std::error_code ec;
    fs::remove(file, ec);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE analytics_events (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, name TEXT NOT "
                 "NULL, params TEXT NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO analytics_events (time_ms, name, params) VALUES (?1, ?2, ?3)", -1, &insert,
                       nullptr);
    sqlite3_bind_int64(insert, 1, time);
    sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, params.data(), static_cast<int>(params.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
    sqlite3_close(db);

    for (const platform::AnalyticsEvent& event : platform::SqliteAnalytics::read(file)) {
        const std::string line = platform::formatEvent(event);
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos ||
            line.find('\x1b') != std::string::npos) {
            __builtin_trap(); // a stored name or value broke the line or could drive a terminal
        }
    }
    return 0;
}
