#include "platform/analytics.h"

#include "engine/log.h"
#include "platform/save_database.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace platform {

namespace {

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS analytics_events ("
                                     "id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, name TEXT NOT NULL, "
                                     "params TEXT NOT NULL)";

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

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
    nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object()) {
        return values;
    }
    for (const auto& [key, value] : object.items()) {
        values[key] = value.is_string() ? value.get<std::string>() : value.dump();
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
    sqlite3_finalize(insert_);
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
    return std::unique_ptr<SqliteAnalytics>(new SqliteAnalytics(std::move(database), insert));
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
    sqlite3_stmt* insert = insert_;
    const std::string params = valuesText(values);
    sqlite3_bind_int64(insert, 1, nowMs());
    sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, params.data(), static_cast<int>(params.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) {
        engine::log::error("Analytics event \"" + std::string(name) +
                           "\" could not be recorded: " + sqlite3_errmsg(database_->connection()));
    }
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
}

std::vector<AnalyticsEvent> SqliteAnalytics::events() const {
    return selectAll(database_->connection());
}

std::string formatEvent(const AnalyticsEvent& event) {
    const std::time_t seconds = static_cast<std::time_t>(event.timeMs / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(event.timeMs % 1000));
    return std::string(stamp) + millis + "\t" + event.name + "\t" + valuesText(event.values);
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

void setAnalytics(std::unique_ptr<Analytics> service) {
    current() = service ? std::move(service) : std::make_unique<MemoryAnalytics>();
}

} // namespace platform
