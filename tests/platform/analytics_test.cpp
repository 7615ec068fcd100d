#include "fixtures/log_capture.h"
#include "platform/analytics.h"
#include "platform/save_database.h"
#include "platform/sqlite_prefs_store.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() {
        std::string pattern = (fs::temp_directory_path() / "flagfall-analytics-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    ~AnalyticsTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path database() const { return dir_ / SaveDatabase::kFileName; }
    fs::path dir_;
};

void sendTwo(Analytics& analytics) {
    analytics.customEvent("Game Result", {{"Game Result", "Player Won"}});
    analytics.customEvent("Interstitial Ad Not Loaded");
}

void expectTwo(const std::vector<AnalyticsEvent>& events) {
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Game Result");
    EXPECT_EQ(events[0].values, (std::map<std::string, std::string>{{"Game Result", "Player Won"}}));
    EXPECT_EQ(events[1].name, "Interstitial Ad Not Loaded");
    EXPECT_TRUE(events[1].values.empty());
    EXPECT_LE(events[0].timeMs, events[1].timeMs);
    EXPECT_GT(events[0].timeMs, 1'600'000'000'000); // a real wall-clock time
}

TEST_F(AnalyticsTest, BothServicesKeepEventsOldestFirstWithTheirValues) {
    MemoryAnalytics memory;
    sendTwo(memory);
    expectTwo(memory.events());

    auto store = SqlitePrefsStore::open(dir_);
    ASSERT_TRUE(store);
    {
        auto sqlite = SqliteAnalytics::open(database());
        ASSERT_TRUE(sqlite);
        sendTwo(*sqlite);
        expectTwo(sqlite->events());
        // Both connections write the same file while both are open.
        EXPECT_TRUE(store->setInt("currentLevel", 4));
    }
    expectTwo(SqliteAnalytics::read(database()));
    EXPECT_EQ(formatEvent(SqliteAnalytics::read(database())[0]).substr(23),
              "Z\tGame Result\t{\"Game Result\":\"Player Won\"}");
}

TEST_F(AnalyticsTest, TheEventsTableLeavesTheSaveDatabaseSound) {
    {
        auto store = SqlitePrefsStore::open(dir_);
        ASSERT_TRUE(store);
        store->setInt("currentLevel", 7);
        auto sqlite = SqliteAnalytics::open(database());
        ASSERT_TRUE(sqlite);
        sqlite->customEvent("Level Start", {{"Level Start", "level 7"}});
    }
    LogCapture log;
    auto reopened = SqlitePrefsStore::open(dir_);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getInt("currentLevel"), 7);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front(); // nothing moved aside as corrupt
    EXPECT_EQ(SqliteAnalytics::read(database()).size(), 1u);
}

TEST_F(AnalyticsTest, NeverCreatesTheDatabaseAndReadsNothingWhereThereIsNone) {
    LogCapture log;
    EXPECT_FALSE(SqliteAnalytics::open(database()));
    EXPECT_FALSE(fs::exists(database()));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(SqliteAnalytics::read(database()).empty());
    ASSERT_TRUE(SqlitePrefsStore::open(dir_)); // a store without events yet
    EXPECT_TRUE(SqliteAnalytics::read(database()).empty());
}

} // namespace
} // namespace platform
