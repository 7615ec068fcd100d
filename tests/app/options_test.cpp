/*
 * Feeds parseOptions argument lists built in memory and checks either the fields it fills or the
 * text it leaves in ParseResult::error. Accepted lists must leave the error empty before a field
 * is read; refused ones must name the option at fault on one line, even when the argument holds
 * control bytes or is very long. The last test covers defaultDataDir, which depends on the
 * environment and the current folder. Both belong to the whole process, so the test swaps the
 * variables through the scoped EnvVar and returns to its old folder at the end.
 */
#include "app/options.h"
#include "fixtures/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace app {

TEST(Options, GoodLinesSetWhatTheyName) {
    ParseResult r = parseOptions({"--headless", "--fixed-dt", "0.05", "--seed=42", "--frames", "3", "--scene",
                                  "BattleLab", "--screenshot", "x.png", "--data-dir", "/tmp/ff", "--verbose"});
    // An assertion that stops the test, because the optionals dereferenced below may be empty
    // after a failed parse.
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    // --headless alone leaves rendering on, so --screenshot may stand beside it; with --no-render
    // added the same request is refused.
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

    // Some options lean on others: --no-render needs --headless, and --battles needs --autoplay.
    // Each appears without its partner among the bad lines.
    ParseResult play =
        parseOptions({"--headless", "--no-render", "--autoplay", "--battles", "5", "--window", "720x1280", "--events",
                      "--game-mode", "province", "--pixel-ratio", "2.5", "--scratch-data"});
    ASSERT_EQ(play.error, "");
    EXPECT_TRUE(play.options.autoplay);
    EXPECT_EQ(*play.options.battles, 5u);
    EXPECT_EQ(play.options.windowWidth, 720);
    EXPECT_EQ(play.options.windowHeight, 1280);
    EXPECT_TRUE(play.options.events);
    EXPECT_EQ(play.options.gameMode, "province");
    EXPECT_EQ(parseOptions({"--palette", "colour-blind"}).options.palette, "colour-blind");
    EXPECT_FLOAT_EQ(play.options.pixelRatio, 2.5f);
    EXPECT_TRUE(play.options.scratchData);
    // 19 and 10 sit right at the upper limits: the bad lines show 20 and 11 refused.
    ParseResult pairing = parseOptions({"--autoplay", "--level", "19", "--own-country", "10", "--player-policy",
                                        "marshal", "--bot-policy", "tactician"});
    ASSERT_EQ(pairing.error, "");
    EXPECT_EQ(*pairing.options.level, 19);
    EXPECT_EQ(*pairing.options.ownCountry, 10);
    EXPECT_EQ(pairing.options.playerPolicy, "marshal");
    EXPECT_EQ(pairing.options.botPolicy, "tactician");
    EXPECT_TRUE(parseOptions({"--headless", "--capture-levels"}).options.captureLevels);

    // No arguments at all is a valid line. The scene then has its default name, and sceneGiven is
    // what tells that from a scene the caller asked for.
    ParseResult none = parseOptions({});
    EXPECT_EQ(none.error, "");
    EXPECT_EQ(none.options.scene, "ChooseCountry");
    EXPECT_FALSE(none.options.scratchData);
    EXPECT_FALSE(none.options.sceneGiven);
    EXPECT_EQ(none.options.gameMode, "country");
    EXPECT_EQ(none.options.palette, "");
}

TEST(Options, BadLinesGiveOneLineNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        // Text the error must contain. It is the option at fault, which need not be the first
        // argument.
        const char* names;
    };
    // Covers missing, empty, malformed and out-of-range values, switches given a value, and
    // options without their partner. For example, 4294967296 is 2^32, one more than a 32-bit
    // unsigned seed can hold.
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
        {{"--game-mode", "provinces"}, "--game-mode"},
        {{"--palette", "okabe"}, "--palette"},
        {{"--palette", ""}, "--palette"},
        {{"--pixel-ratio", "0"}, "--pixel-ratio"},
        {{"--pixel-ratio", "inf"}, "--pixel-ratio"},
        {{"--pixel-ratio", "2x"}, "--pixel-ratio"},
        {{"--autoplay", "--level", "20"}, "--level"},
        {{"--autoplay", "--own-country", "11"}, "--own-country"},
        {{"--autoplay", "--player-policy", "planner"}, "--player-policy"},
        {{"--autoplay", "--bot-policy", "scripted"}, "--bot-policy"},
        {{"--bot-policy", "marshal"}, "--bot-policy"},
        {{"--level", "3"}, "--level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        ParseResult r = parseOptions(c.args);
        EXPECT_NE(r.error.find(c.names), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(Options, OutsideTextInAnErrorIsOneShortEscapedLine) {
    // The NUL case passes its length, 8, because a plain literal would end at the NUL and leave
    // only three characters.
    const std::string cases[] = {
        "two\nlines",         "\x1b]2;title\x07\x1b[31mred", std::string(120 * 1024, 'x'), std::string("nul\0byte", 8),
        "\xff\xfe not UTF-8",
    };
    for (const std::string& value : cases) {
        // Cut to 20 characters, since one value is 122,880 characters long and would flood a
        // failure report.
        SCOPED_TRACE(value.substr(0, 20));
        // Outside text can reach the message by three ways: as a separate value, as an unknown
        // argument, and as a value joined with an equals sign.
        for (const auto& args : {std::vector<std::string>{"--frames", value}, std::vector<std::string>{value},
                                 std::vector<std::string>{"--frames=" + value}}) {
            ParseResult r = parseOptions(args);
            ASSERT_FALSE(r.error.empty());
            EXPECT_LT(r.error.size(), 300u);
            for (char c : r.error) {
                // Plain char may be signed, which would turn 0xFF into -1; the cast makes the
                // range test see 0 to 255. Only 0x20 to 0x7E pass.
                const auto byte = static_cast<unsigned char>(c);
                EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && byte < 0x80) << "byte " << int(byte) << " in the message";
            }
        }
    }
}

// Sets or removes an environment variable while it lives.
class EnvVar {
public:
    // Keeps the name's pointer, not a copy, so the name must outlive the object. The old value is
    // copied before the change, as setenv may invalidate what getenv returned. No value unsets the
    // variable, while an empty string sets it to empty.
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    // An empty old_ means the variable did not exist before, so it is removed rather than set to
    // an empty string.
    ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Options, DefaultDataFolderIsAlwaysAnAbsolutePath) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::optional<std::string> xdg, home;
        const char* expected; // empty: any absolute path
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", "/data/xdg", "/home/p", "/data/xdg/flagfall"},
        {"relative XDG_DATA_HOME is ignored", "rel/xdg", "/home/p", "/home/p/.local/share/flagfall"},
        {"empty XDG_DATA_HOME", "", "/home/p", "/home/p/.local/share/flagfall"},
        {"relative HOME is ignored", std::nullopt, "rel", ""},
        {"no HOME", std::nullopt, std::nullopt, ""},
    };
    // Without a current folder a relative fallback could not even be resolved.
    const TempDir temp("flagfall-options");
    const fs::path gone = temp / "gone";
    // Read before the move, because the current path cannot be found once its folder is deleted.
    const fs::path back = fs::current_path();
    fs::create_directory(gone);
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    fs::remove(gone);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so both variables are restored before the next one.
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        fs::path dir;
        EXPECT_NO_THROW(dir = defaultDataDir());
        EXPECT_TRUE(dir.is_absolute()) << dir;
        if (*c.expected) {
            EXPECT_EQ(dir, c.expected);
        }
    }
    // The checks inside the loop do not end the test, so a failing case still reaches this return
    // to the old folder.
    ASSERT_EQ(::chdir(back.c_str()), 0);
}

} // namespace app
