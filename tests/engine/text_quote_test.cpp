/*
 * Outside text must come out as one bounded line, both from the quoting function and from the log.
 * The quoting cases compare exact escapes, and the log cases read back captured lines. The last
 * test works on disk, telling from file sizes whether opening the log appended or moved the old
 * file aside.
 */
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
        // Held as a string with its own length, since a plain literal would end at the NUL that
        // one case carries.
        std::string text;
        // Null marks the overlong case, whose expected text is built in the loop.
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
    // Escaping doubles each newline, so the cut has to bound the escaped result too: a megabyte
    // must stay under 800 characters.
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
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the log opens it.
    auto fill = [](const fs::path& path, std::size_t bytes) { std::ofstream(path) << std::string(bytes, 'x'); };
    auto sizeOf = [](const fs::path& path) { return fs::exists(path) ? fs::file_size(path) : 0; };

    fill(file, 1000);
    ASSERT_TRUE(log::openFile(file));
    log::info("small log");
    log::closeFile();
    EXPECT_GT(sizeOf(file), 1000u) << "a small log is appended to";
    EXPECT_FALSE(fs::exists(dir / "flagfall.log.1"));

    // The older copy gets 10 bytes so that its size cannot be mistaken for that of the log
    // replacing it.
    fill(dir / "flagfall.log.1", 10);
    fill(file, log::kMaxFileBytes + 1);
    ASSERT_TRUE(log::openFile(file));
    log::info("fresh log");
    log::closeFile();
    EXPECT_LT(sizeOf(file), 100u) << "a long log starts afresh";
    EXPECT_EQ(sizeOf(dir / "flagfall.log.1"), static_cast<std::uintmax_t>(log::kMaxFileBytes + 1))
        << "the long one replaces the older copy";
}

} // namespace
} // namespace engine
