#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "platform/config.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using platform::Config;

TEST(Config, ValuesOfTheRightKindAreReadAndBadKeysFallBackWithOneLineEach) {
    LogCapture log;
    const Config c =
        Config::parse(R"({"name":"abc","delay":2.5,"count":7,"flag":true,"wrong":"x","big":99999999999,"half":1.5})");
    EXPECT_EQ(c.getString("name", "d"), "abc");
    EXPECT_DOUBLE_EQ(c.getNumber("delay", 1), 2.5);
    EXPECT_DOUBLE_EQ(c.getNumber("count", 1), 7);
    EXPECT_EQ(c.getInt("count", 1), 7);
    EXPECT_TRUE(c.getBool("flag", false));
    EXPECT_EQ(c.getString("missing", "d"), "d");
    EXPECT_TRUE(log.lines.empty()) << "good and missing keys are no error";

    struct Bad {
        const char* key;
        bool (*read)(const Config&);
    };
    const Bad bad[] = {
        {"wrong", [](const Config& s) { return s.getBool("wrong", true); }},
        {"big", [](const Config& s) { return s.getInt("big", 3) == 3; }},
        {"half", [](const Config& s) { return s.getInt("half", 3) == 3; }},
        {"name", [](const Config& s) { return s.getNumber("name", 4) == 4; }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.key);
        log.lines.clear();
        EXPECT_TRUE(b.read(c));
        EXPECT_TRUE(b.read(c));
        ASSERT_EQ(log.lines.size(), 1u) << "one line per bad key, however often it is read";
        EXPECT_NE(log.lines[0].find(b.key), std::string::npos);
    }
}

// The edges of a 32-bit integer setting: the values just inside are read, those just past either end (also those
// that still fit 32 bits unsigned) fall back to the default with one line.
TEST(Config, AnIntegerSettingIsReadExactlyUpToTheEdgesOf32Bits) {
    const struct {
        const char* text;
        std::optional<int> read; // nullopt: the default, with one log line
    } cases[] = {
        {"2147483647", 2147483647},   {"-2147483648", -2147483648},  {"0", 0},
        {"2147483648", std::nullopt}, {"3000000000", std::nullopt},  {"4294967295", std::nullopt},
        {"4294967296", std::nullopt}, {"-2147483649", std::nullopt}, {"-3000000000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const Config settings = Config::parse(std::string(R"({"count":)") + c.text + "}");
        EXPECT_EQ(settings.getInt("count", 3), c.read.value_or(3));
        EXPECT_EQ(settings.getInt("count", 3), c.read.value_or(3));
        EXPECT_EQ(log.lines.size(), c.read ? 0u : 1u);
    }
}

TEST(Config, AMissingFileIsSilentAndABadFileIsOneLine) {
    LogCapture log;
    const TempDir dir("flagfall-config");
    const auto file = dir / Config::kFileName;
    EXPECT_EQ(Config::load(file).getInt("x", 5), 5);
    EXPECT_TRUE(log.lines.empty());

    for (const char* text : {"[1,2]", "{not json", ""}) {
        SCOPED_TRACE(text);
        log.lines.clear();
        std::ofstream(file) << text;
        EXPECT_EQ(Config::load(file).getString("x", "d"), "d");
        EXPECT_EQ(log.lines.size(), 1u);
    }
    std::ofstream(file) << R"({"x":"file"})";
    EXPECT_EQ(Config::load(file).getString("x", "d"), "file");
}
