#include "engine/log.h"
#include "engine/text_quote.h"
#include "fixtures/log_capture.h"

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

} // namespace
} // namespace engine
