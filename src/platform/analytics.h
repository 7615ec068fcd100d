#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace platform {

class SaveDatabase;

/// One recorded custom event: its name, its named values and when it was sent (milliseconds since 1970, UTC).
struct AnalyticsEvent {
    std::int64_t timeMs = 0;
    std::string name;
    std::map<std::string, std::string> values;
};

/// The analytics service: custom events with a name and optional named values, appended in the order they are
/// sent. Sending never fails from the caller's side; a lost event is one log line. Main thread only.
class Analytics {
public:
    virtual ~Analytics() = default;
    /// Records `name` with `values` and the current time.
    virtual void customEvent(std::string_view name, const std::map<std::string, std::string>& values = {}) = 0;
    /// Every recorded event, oldest first.
    virtual std::vector<AnalyticsEvent> events() const = 0;
};

/// Headless analytics: keeps the events in memory for the life of the object.
class MemoryAnalytics final : public Analytics {
public:
    void customEvent(std::string_view name, const std::map<std::string, std::string>& values = {}) override;
    std::vector<AnalyticsEvent> events() const override { return events_; }

private:
    std::vector<AnalyticsEvent> events_;
};

/// The events appended to the table "analytics_events" of the save database, on the connection the preference
/// store writes with, one committed insert per event. Progress comes first: the table keeps the newest kMaxEvents
/// events; on a nearly full disk (SaveDatabase::kReserveBytes) each new event replaces old ones instead of taking
/// room; nothing is recorded while progress waits to be saved; and when a full disk refuses progress the oldest half
/// is dropped to make room.
class SqliteAnalytics final : public Analytics {
public:
    static constexpr std::int64_t kMaxEvents = 2000;

    /// Records into `database`, which must be open (the preference store opens it), adding the table when
    /// missing. nullptr with a log line when the table cannot be used.
    static std::unique_ptr<SqliteAnalytics> open(std::shared_ptr<SaveDatabase> database);
    /// The events recorded in `database`, oldest first; empty when there is no table yet. Changes nothing.
    static std::vector<AnalyticsEvent> read(const SaveDatabase& database);
    /// The events recorded in `databaseFile`, oldest first, read without changing the file; empty when there is
    /// no such file or table. For a save that no open database holds.
    static std::vector<AnalyticsEvent> read(const std::filesystem::path& databaseFile);

    ~SqliteAnalytics() override;
    SqliteAnalytics(const SqliteAnalytics&) = delete;
    SqliteAnalytics& operator=(const SqliteAnalytics&) = delete;

    void customEvent(std::string_view name, const std::map<std::string, std::string>& values = {}) override;
    std::vector<AnalyticsEvent> events() const override;

private:
    SqliteAnalytics(std::shared_ptr<SaveDatabase> database, sqlite3_stmt* insert);
    bool giveWay();
    void trim(std::int64_t lastId);

    std::shared_ptr<SaveDatabase> database_; // never null
    sqlite3_stmt* insert_;                   // ?1 time, ?2 name, ?3 values as a JSON object
    bool skipping_ = false;                  // events are being left out while progress waits
    bool nearlyFull_ = false;                // the disk is nearly full and there is no event left to drop
};

/// One event as a line: UTC time, a tab, the name, a tab, the values as a JSON object.
std::string formatEvent(const AnalyticsEvent& event);

/// The process-wide service; an empty in-memory one until the app installs another with setAnalytics.
Analytics& analytics();
/// Installs `service`; nullptr installs a fresh in-memory one.
void setAnalytics(std::unique_ptr<Analytics> service);
/// Installs `service` as setAnalytics does and hands back the service it replaces, to be put back later.
std::unique_ptr<Analytics> exchangeAnalytics(std::unique_ptr<Analytics> service);

} // namespace platform
