/*
 * Checks which links isOpenableLink() accepts, and that openLink() turns down another scheme with
 * a single log line.
 */
#include "engine/links.h"
#include "fixtures/log_capture.h"

#include <gtest/gtest.h>

using namespace engine;

// A link needs the https scheme at its very start and something after it. Leading spaces are
// refused, not trimmed, and so are links with a space, a quote or a line break further in.
TEST(Links, OnlyPlainHttpsLinksAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.org/invite/abc", true},
        {"https://", false},
        {"http://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://example.org/\"; rm -rf ~", false},
        {"https://example.org/$(id)`x`", false},
        {"https://example.org/\nsecond", false},
        {"  https://example.org", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isOpenableLink(c.url), c.openable);
    }
}

TEST(Links, RefusedLinkIsLoggedAndNotOpened) {
    LogCapture log;
    EXPECT_FALSE(openLink("ftp://example.org/file"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("refused"), std::string::npos);
}
