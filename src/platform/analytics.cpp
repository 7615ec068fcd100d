#include "platform/analytics.h"

#include "engine/log.h"
#include "engine/text_quote.h"
#include "platform/json_serializer.h"
#include "platform/save_database.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <sqlite3.h>

namespace platform {

namespace {

// SQLite assigns the id when an insert leaves it out, normally one above the largest present, so
// ordering by id gives the order of recording.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS analytics_events ("
                                     "id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, name TEXT NOT NULL, "
                                     "params TEXT NOT NULL)";

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Gives compact JSON in key order with every value as a string: level set to 3 becomes
// {"level":"3"}.
std::string valuesText(const std::map<std::string, std::string>& values) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        object[key] = value;
    }
    // Replace, not throw, on text that is not UTF-8: an event must never take the game down.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::map<std::string, std::string> parseValues(std::string_view text) {
    std::map<std::string, std::string> values;
    // The shared reader bounds the nesting first: a stored value nested thousands deep would overflow the stack of
    // any walk over it (the dump below included).
    const std::optional<nlohmann::json> object = JsonSerializer::read<nlohmann::json>(text);
    if (!object || !object->is_object()) {
        return values;
    }
    for (const auto& [key, value] : object->items()) {
        values[key] = value.is_string() ? value.get<std::string>()
                                        : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return values;
}

std::vector<AnalyticsEvent> selectAll(sqlite3* db) {
    std::vector<AnalyticsEvent> events;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT time_ms, name, params FROM analytics_events ORDER BY id", -1, &select,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(select);
        return events; // no table yet: nothing recorded
    }
    while (sqlite3_step(select) == SQLITE_ROW) {
        AnalyticsEvent event;
        event.timeMs = sqlite3_column_int64(select, 0);
        // SQLite owns this text only until the next step or finalize, so it is copied into the
        // event within the same pass.
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        const auto* params = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
        event.name = name ? name : "";
        event.values = parseValues(params ? params : "{}");
        events.push_back(std::move(event));
    }
    sqlite3_finalize(select);
    return events;
}

} // namespace

void MemoryAnalytics::customEvent(std::string_view name, const std::map<std::string, std::string>& values) {
    events_.push_back({nowMs(), std::string(name), values});
}

SqliteAnalytics::SqliteAnalytics(std::shared_ptr<SaveDatabase> database, sqlite3_stmt* insert)
    : database_(std::move(database)), insert_(insert) {}

SqliteAnalytics::~SqliteAnalytics() {
    database_->setGiveWay(nullptr);
    sqlite3_finalize(insert_);
}

// Drops the oldest half of the events (at least a few dozen): the room a full disk needs for progress.
bool SqliteAnalytics::giveWay() {
    sqlite3* db = database_->connection();
    const int rc = sqlite3_exec(db,
                                "DELETE FROM analytics_events WHERE id IN (SELECT id FROM analytics_events ORDER BY id "
                                "LIMIT max(32, (SELECT count(*) FROM analytics_events) / 2))",
                                nullptr, nullptr, nullptr);
    const int dropped = rc == SQLITE_OK ? sqlite3_changes(db) : 0;
    if (dropped > 0) {
        engine::log::warn("Analytics dropped their " + std::to_string(dropped) +
                          " oldest events to make room for progress");
    }
    return dropped > 0;
}

// Keeps the table at kMaxEvents events or fewer, the oldest going first; checked every 64 events so that an event
// costs one write.
void SqliteAnalytics::trim(std::int64_t lastId) {
    if (lastId % 64 != 0 || lastId <= kMaxEvents) {
        return;
    }
    sqlite3* db = database_->connection();
    const std::string sql = "DELETE FROM analytics_events WHERE id <= " + std::to_string(lastId - kMaxEvents);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); // a refusal is tried again 64 events later
}

std::unique_ptr<SqliteAnalytics> SqliteAnalytics::open(std::shared_ptr<SaveDatabase> database) {
    if (!database) {
        return nullptr;
    }
    sqlite3* db = database->connection();
    sqlite3_stmt* insert = nullptr;
    int rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db, "INSERT INTO analytics_events (time_ms, name, params) VALUES (?1, ?2, ?3)", -1,
                                &insert, nullptr);
    }
    if (rc != SQLITE_OK) {
        engine::log::error("Analytics cannot use " + database->file().string() + ": " + sqlite3_errmsg(db));
        sqlite3_finalize(insert);
        return nullptr;
    }
    auto service = std::unique_ptr<SqliteAnalytics>(new SqliteAnalytics(std::move(database), insert));
    service->database_->setGiveWay([raw = service.get()] { return raw->giveWay(); });
    return service;
}

std::vector<AnalyticsEvent> SqliteAnalytics::read(const SaveDatabase& database) {
    return selectAll(database.connection());
}

std::vector<AnalyticsEvent> SqliteAnalytics::read(const std::filesystem::path& databaseFile) {
    std::string error;
    const std::shared_ptr<SaveDatabase> database = SaveDatabase::openToRead(databaseFile, error);
    if (!database) {
        if (!error.empty()) {
            engine::log::error("Analytics cannot read " + databaseFile.string() + ": " + error);
        }
        return {};
    }
    return read(*database);
}

void SqliteAnalytics::customEvent(std::string_view name, const std::map<std::string, std::string>& values) {
    if (database_->progressWaiting()) {
        // Progress waits for the disk's room or the lock's next chance: an event must take neither.
        if (!skipping_) {
            engine::log::warn("Analytics record nothing while progress waits to be saved");
            skipping_ = true;
        }
        return;
    }
    skipping_ = false;
    if (database_->roomLeft() < SaveDatabase::kReserveBytes) {
        // The disk is nearly full: the last room is kept for progress, so the oldest events make room for this one.
        const int rc = sqlite3_exec(
            database_->connection(),
            "DELETE FROM analytics_events WHERE id IN (SELECT id FROM analytics_events ORDER BY id LIMIT 8)", nullptr,
            nullptr, nullptr);
        if (rc != SQLITE_OK || sqlite3_changes(database_->connection()) == 0) {
            if (!nearlyFull_) {
                engine::log::warn("Analytics record nothing while the disk is nearly full");
                nearlyFull_ = true;
            }
            return;
        }
    }
    nearlyFull_ = false;
    sqlite3_stmt* insert = insert_;
    const std::string params = valuesText(values);
    sqlite3_bind_int64(insert, 1, nowMs());
    sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, params.data(), static_cast<int>(params.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(insert);
    database_->noteWrite(rc);
    if (rc != SQLITE_DONE) {
        engine::log::error("Analytics event " + engine::quoteText(name, 80) +
                           " could not be recorded: " + sqlite3_errmsg(database_->connection()));
    }
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    if (rc == SQLITE_DONE) {
        trim(sqlite3_last_insert_rowid(database_->connection()));
    }
}

std::vector<AnalyticsEvent> SqliteAnalytics::events() const {
    return selectAll(database_->connection());
}

std::string formatEvent(const AnalyticsEvent& event) {
    // Whole seconds rounded down, so a time before 1970 still shows 0 to 999 milliseconds.
    const std::int64_t millis = ((event.timeMs % 1000) + 1000) % 1000;
    // Rounded down without subtracting first: the earliest stored time would overflow.
    const std::int64_t seconds = event.timeMs / 1000 - (millis != 0 && event.timeMs < 0 ? 1 : 0);
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::string when;
    if (gmtime_r(&t, &tm) && tm.tm_year >= -1900 && tm.tm_year <= 9999 - 1900) {
        char stamp[48];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(millis));
        when = std::string(stamp) + fraction;
    } else {
        when = std::to_string(event.timeMs) + "ms"; // outside the years 0 to 9999: the stored number as it is
    }
    // A name is printed as it is unless it holds what could break the line or drive a terminal; then it is quoted
    // as the log quotes outside text.
    const bool plain = engine::validUtf8Prefix(event.name) == event.name.size() &&
                       std::none_of(event.name.begin(), event.name.end(), [](char c) {
                           const auto u = static_cast<unsigned char>(c);
                           return u < 0x20 || u == 0x7f || c == '"' || c == '\\';
                       });
    return when + "\t" + (plain ? event.name : engine::quoteText(event.name, 200)) + "\t" + valuesText(event.values);
}

namespace {
std::unique_ptr<Analytics>& current() {
    static std::unique_ptr<Analytics> service = std::make_unique<MemoryAnalytics>();
    return service;
}
} // namespace

Analytics& analytics() {
    return *current();
}

// Null installs a new in-memory service, so analytics() always has one to return. Events held by a
// replaced in-memory service are not carried over, and references to the old service become
// invalid.
void setAnalytics(std::unique_ptr<Analytics> service) {
    current() = service ? std::move(service) : std::make_unique<MemoryAnalytics>();
}

std::unique_ptr<Analytics> exchangeAnalytics(std::unique_ptr<Analytics> service) {
    std::unique_ptr<Analytics> old = std::move(current());
    setAnalytics(std::move(service));
    return old;
}

} // namespace platform
