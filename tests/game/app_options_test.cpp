/*
 * Command lines go through the parser as argument lists, with no program name in front. Good lines
 * must leave the error empty and fill the options, while bad ones must give an error that names
 * the option at fault. Together the two tests also pin down which options depend on each other.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace app {

TEST(Options, GoodLinesSetWhatTheyName) {
    // Values are given both as a separate argument and after an equals sign, and both forms must
    // work.
    ParseResult r = parseOptions({"--headless", "--fixed-dt", "0.05", "--seed=42", "--frames", "3", "--scene",
                                  "BattleLab", "--screenshot", "x.png", "--data-dir", "/tmp/ff", "--verbose"});
    // Stops the test on a refusal, because the optional values below are dereferenced and may be
    // unset then.
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    // Running headless does not turn drawing off by itself; that takes --no-render as well.
    EXPECT_TRUE(o.render);
    EXPECT_DOUBLE_EQ(*o.fixedDt, 0.05);
    EXPECT_EQ(*o.seed, 42u);
    EXPECT_EQ(*o.frames, 3u);
    EXPECT_EQ(o.scene, "BattleLab");
    EXPECT_TRUE(o.sceneGiven);
    EXPECT_EQ(o.screenshot, "x.png");
    EXPECT_EQ(o.dataDir, "/tmp/ff");
    EXPECT_TRUE(o.verbose);

    ParseResult timing = parseOptions({"--ticks", "900", "--speed", "2", "--print-hash"});
    ASSERT_EQ(timing.error, "");
    EXPECT_EQ(*timing.options.ticks, 900u);
    EXPECT_EQ(timing.options.speed, 2);
    EXPECT_TRUE(timing.options.printHash);

    ParseResult play =
        parseOptions({"--headless", "--no-render", "--autoplay", "--battles", "5", "--window", "720x1280", "--events"});
    ASSERT_EQ(play.error, "");
    EXPECT_TRUE(play.options.autoplay);
    EXPECT_EQ(*play.options.battles, 5u);
    EXPECT_EQ(play.options.windowWidth, 720);
    EXPECT_EQ(play.options.windowHeight, 1280);
    EXPECT_TRUE(play.options.events);
    EXPECT_TRUE(parseOptions({"--headless", "--capture-levels"}).options.captureLevels);

    ParseResult none = parseOptions({});
    EXPECT_EQ(none.error, "");
    EXPECT_EQ(none.options.scene, "ChooseCountry");
    // Tells the default scene apart from the same scene asked for by name.
    EXPECT_FALSE(none.options.sceneGiven);
}

TEST(Options, BadLinesGiveOneLineNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* names;
    };
    // Many cases sit just past a limit or lack a partner option: 4294967296 is one more than 32
    // unsigned bits hold, and --battles 3 is refused alone though --battles 5 passes above beside
    // --autoplay.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--fixed-dt", "0"}, "--fixed-dt"},
        {{"--fixed-dt", "nan"}, "--fixed-dt"},
        {{"--fixed-dt", "5"}, "--fixed-dt"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--ticks", "0"}, "--ticks"},
        {{"--speed", "3"}, "--speed"},
        {{"--speed", "1.5"}, "--speed"},
        {{"--print-hash=1"}, "--print-hash"},
        {{"--seed="}, "--seed"},
        {{"--headless=yes"}, "--headless"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--no-render"}, "--no-render"},
        {{"--headless", "--no-render", "--screenshot", "x.png"}, "--screenshot"},
        {{"--window", "1280"}, "--window"},
        {{"--window", "10x10"}, "--window"},
        {{"--window", "1280x720x3"}, "--window"},
        {{"--battles", "3"}, "--battles"},
        {{"--autoplay", "--battles", "0"}, "--battles"},
        {{"--headless", "--no-render", "--capture-levels"}, "--capture-levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        ParseResult r = parseOptions(c.args);
        // A bad line that was accepted fails here as well, since an empty error contains no option
        // name.
        EXPECT_NE(r.error.find(c.names), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

} // namespace app
