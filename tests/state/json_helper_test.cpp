/*
 * Checks how integer lists become JSON text and come back, first through JsonHelper alone and then
 * through GameSettings::readAllowedList, which fills a list the caller already holds. Refused text
 * comes back from JsonHelper as nullopt, while readAllowedList returns false and leaves the
 * caller's list as it was. The tests that count log lines build their LogCapture before the call
 * they watch.
 */
#include "engine/log.h"
#include "fixtures/log_capture.h"
#include "state/game_settings.h"
#include "state/json_helper.h"

#include <gtest/gtest.h>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace game {
namespace {

// The empty text must stay first, because the readAllowedList test drops it with subspan(1). The
// rest each break a different rule; 99999999999, for example, is a whole number but exceeds the
// int32_t maximum of 2147483647.
const char* const kBadTexts[] = {"", "x", "[1,", "{\"a\":1}", "[1.5]", "[\"a\"]", "[99999999999]"};

TEST(JsonHelper, WritesStoredArraysExactly) {
    EXPECT_EQ(JsonHelper::SerializeObject(GameSettings{}.allowedDifficulties), "[0]");
    EXPECT_EQ(JsonHelper::SerializeObject(std::vector<int32_t>{0, 2, 1}), "[0,2,1]");
}

TEST(JsonHelper, TextThatIsNotUtf8IsRefusedWithOneLogLine) {
    LogCapture log;
    // The byte 0xFF never occurs in valid UTF-8, so this string cannot be written as JSON text.
    EXPECT_EQ(JsonHelper::SerializeObject(std::vector<std::string>{"\xff"}), "");
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(JsonHelper, ReadsASetCollapsingDuplicates) {
    LogCapture log;
    EXPECT_EQ(JsonHelper::DeserializeObject<std::set<int32_t>>("[0,2,2,1]"), (std::set<int32_t>{0, 1, 2}));
    EXPECT_TRUE(log.lines.empty());
}

TEST(JsonHelper, BadTextIsAbsentWithOneLogLine) {
    for (const char* text : kBadTexts) {
        SCOPED_TRACE(text);
        LogCapture log;
        EXPECT_EQ(JsonHelper::DeserializeObject<std::set<int32_t>>(text), std::nullopt);
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

TEST(AllowedList, BadStoredTextKeepsTheCurrentListWithOneLogLine) {
    for (const char* text : std::span(kBadTexts).subspan(1)) { // "" is an absent key: skipped without a word
        SCOPED_TRACE(text);
        LogCapture log;
        std::vector<int32_t> list{0, 2};
        EXPECT_FALSE(GameSettings::readAllowedList(list, text, "allowedWeapons"));
        EXPECT_EQ(list, (std::vector<int32_t>{0, 2}));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("allowedWeapons"), std::string::npos) << log.lines[0];
    }
}

TEST(AllowedList, EmptyTextIsAnAbsentKey) {
    LogCapture log;
    std::vector<int32_t> list{0, 1};
    EXPECT_FALSE(GameSettings::readAllowedList(list, "", "allowedDifficulties"));
    EXPECT_EQ(list, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(log.lines.empty());
}

TEST(AllowedList, StoredSetReplacesTheListAndAlwaysHoldsZero) {
    const struct {
        const char* text;
        std::vector<int32_t> expected;
    } cases[] = {
        {"[0]", {0}},
        {"[0,2,2,1]", {0, 1, 2}},
        {"[2,1]", {0, 1, 2}},
        {"[]", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // 5 occurs in no stored text, so its absence afterwards shows the list was replaced, not
        // merged.
        std::vector<int32_t> list{0, 5};
        EXPECT_TRUE(GameSettings::readAllowedList(list, c.text, "allowedDifficulties"));
        EXPECT_EQ(list, c.expected);
    }
}

TEST(AllowedList, WrittenListReadsBackAsTheSameSet) {
    GameSettings settings;
    settings.allowedDifficulties = {0, 2, 1};
    const std::string text = JsonHelper::SerializeObject(settings.allowedDifficulties);
    GameSettings reloaded;
    ASSERT_TRUE(GameSettings::readAllowedList(reloaded.allowedDifficulties, text, "allowedDifficulties"));
    // Compared as sets because the list was written as 0, 2, 1 and reading returns it in ascending
    // order.
    EXPECT_EQ(std::set<int32_t>(reloaded.allowedDifficulties.begin(), reloaded.allowedDifficulties.end()),
              (std::set<int32_t>{0, 1, 2}));
}

} // namespace
} // namespace game
