#include "engine/log.h"
#include "engine/text_quote.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace engine {
namespace {

TEST(QuoteText, OutsideTextBecomesOneShortPrintableLine) {
    const struct {
        std::string text;
        const char* quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"two\nlines\r\t", "\"two\\nlines\\r\\t\""},
        {std::string("nul\0", 4), "\"nul\\x00\""},
        {"\x1b[31mred\x7f", "\"\\x1b[31mred\\x7f\""},
        {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac\""},
        {"\xff\xc0\xaf \xed\xa0\x80", "\"\\xff\\xc0\\xaf \\xed\\xa0\\x80\""}, // stray, overlong, surrogate
        {"\xe2\x82", "\"\\xe2\\x82\""},                                       // cut sequence
        {std::string(100, 'a'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        const std::string quoted = quoteText(c.text, 80);
        if (c.quoted) {
            EXPECT_EQ(quoted, c.quoted);
        } else {
            EXPECT_EQ(quoted, "\"" + std::string(80, 'a') + "\"... (100 bytes)");
        }
    }
    EXPECT_LT(quoteText(std::string(1 << 20, '\n')).size(), 200u * 4);
}

TEST(Log, ALineStaysOneLineOfBoundedLength) {
    LogCapture log;
    log::warn("key " + std::string(1 << 20, 'k'));
    log::warn("first\nsecond");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_LT(log.lines[0].size(), 5000u);
    EXPECT_EQ(log.lines[1], "first\\nsecond");
}

TEST(Log, AFileGrownPastItsLimitIsMovedAsideWhenOpened) {
    namespace fs = std::filesystem;
    const TempDir dir("flagfall-log");
    const fs::path file = dir / "flagfall.log";
    auto fill = [](const fs::path& path, std::size_t bytes) { std::ofstream(path) << std::string(bytes, 'x'); };
    auto sizeOf = [](const fs::path& path) { return fs::exists(path) ? fs::file_size(path) : 0; };

    fill(file, 1000);
    ASSERT_TRUE(log::openFile(file));
    log::info("small log");
    log::closeFile();
    EXPECT_GT(sizeOf(file), 1000u) << "a small log is appended to";
    EXPECT_FALSE(fs::exists(dir / "flagfall.log.1"));

    fill(dir / "flagfall.log.1", 10);
    fill(file, log::kMaxFileBytes + 1);
    ASSERT_TRUE(log::openFile(file));
    log::info("fresh log");
    log::closeFile();
    EXPECT_LT(sizeOf(file), 100u) << "a long log starts afresh";
    EXPECT_EQ(sizeOf(dir / "flagfall.log.1"), static_cast<std::uintmax_t>(log::kMaxFileBytes + 1))
        << "the long one replaces the older copy";
}

class LogFile : public ::testing::Test {
protected:
    LogFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "flagfall-log-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    ~LogFile() override {
        log::closeFile();
        std::filesystem::remove_all(dir_);
    }
    static std::uintmax_t sizeOf(const std::filesystem::path& path) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        return ec ? 0 : size;
    }
    std::filesystem::path dir_;
};

TEST_F(LogFile, ALinkInTheLogsPlaceIsRefusedAndWhatItPointsAtIsLeftAlone) {
    const auto outside = dir_ / "outside.txt";
    std::ofstream(outside) << "not ours\n";
    std::filesystem::create_symlink(outside, dir_ / "flagfall.log");
    EXPECT_FALSE(log::openFile(dir_ / "flagfall.log"));
    log::info("a line that must not reach the link's target");
    EXPECT_EQ(sizeOf(outside), 9u);
}

TEST_F(LogFile, ALongRunRotatesAndARotationThatFailsIsToldOnceAndStillBoundsTheFile) {
    const auto file = dir_ / "flagfall.log";
    const std::string line(3000, 'x');
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "a folder named flagfall.log.1" : "rotation free to happen");
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (blocked) {
            std::filesystem::create_directories(dir_ / "flagfall.log.1");
        }
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(log::openFile(file));
        for (long written = 0; written < 3 * log::kMaxFileBytes; written += static_cast<long>(line.size())) {
            log::info(line);
        }
        log::closeFile();
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_LE(sizeOf(file), static_cast<std::uintmax_t>(log::kMaxFileBytes)) << "the file stays bounded";
        if (blocked) {
            EXPECT_TRUE(std::filesystem::is_directory(dir_ / "flagfall.log.1"));
            EXPECT_NE(told.find("could not be moved"), std::string::npos) << told;
            EXPECT_EQ(told.find("could not be moved"), told.rfind("could not be moved")) << "told once: " << told;
        } else {
            EXPECT_GT(sizeOf(dir_ / "flagfall.log.1"), static_cast<std::uintmax_t>(log::kMaxFileBytes / 2));
            EXPECT_TRUE(told.empty()) << told;
        }
    }
}

} // namespace
} // namespace engine
