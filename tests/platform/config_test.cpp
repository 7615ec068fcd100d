/*
 * Checks that settings come back as typed values and that bad input falls back to the caller's
 * default with one log line. Text goes in through parse() or from a file through load(), and the
 * getters then judge the kind of each value as it is read. A missing key or file is silent, while
 * a wrong kind or an unusable file is reported once. Loads that might block or never end run in a
 * child process with a time limit, so they fail a test instead of stalling it.
 */
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "platform/config.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        // True when the getter gave its default. Each default differs from what a careless
        // conversion would yield: 1.5 cut to 1 is not 3.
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
        // The second read must give the default again but add no second line.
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
        // -3000000000 cut to 32 bits would wrap to 1294967296, a believable number, so it has to
        // be refused, not converted.
        std::optional<int> read; // nullopt: the default, with one log line
    } cases[] = {
        {"2147483647", 2147483647},   {"-2147483648", -2147483648},  {"0", 0},
        {"2147483648", std::nullopt}, {"3000000000", std::nullopt},  {"4294967295", std::nullopt},
        {"4294967296", std::nullopt}, {"-2147483649", std::nullopt}, {"-3000000000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        // A fresh Config for each case: the warning is given once per Config, so the same key
        // "count" is reported anew each time.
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

    // Valid JSON that is no object, broken JSON and an empty file: each counts as a bad file,
    // unlike a missing one.
    for (const char* text : {"[1,2]", "{not json", ""}) {
        SCOPED_TRACE(text);
        log.lines.clear();
        // The unnamed stream closes at the end of the statement, so the text is on disk before
        // load() reads it.
        std::ofstream(file) << text;
        EXPECT_EQ(Config::load(file).getString("x", "d"), "d");
        EXPECT_EQ(log.lines.size(), 1u);
    }
    std::ofstream(file) << R"({"x":"file"})";
    EXPECT_EQ(Config::load(file).getString("x", "d"), "file");
}

namespace {

namespace fs = std::filesystem;

struct ScratchDir {
    ScratchDir() {
        // mkdtemp needs the six trailing X and overwrites them in place, hence a string of its own
        // that can be written to.
        std::string pattern = (fs::temp_directory_path() / "flagfall-config-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        // With an error code remove_all reports failure without throwing, as a destructor must not
        // throw. It removes a symbolic link itself, not what the link points to.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Runs `body` in a child process and says whether it ended with code 0 within `seconds`; a child that hangs is
// killed, so a load that blocks or reads without end fails the test instead of holding the suite.
bool endsWellWithin(int seconds, const std::function<bool()>& body) {
    // The child has its own copy of memory, so a failed check or a captured log line in it never
    // reaches the parent. Only the exit code does, which is why the body returns a bool.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body() ? 0 : 1);
    }
    // A hundred polls a second with 10 ms of sleep between them: a limit of 5 s gives 500 polls.
    // WNOHANG makes waitpid return 0 at once while the child still runs.
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        ::usleep(10'000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

} // namespace

TEST(Config, ASettingsFileThatIsNoSmallRegularFileGivesTheDefaultsWithOneLineSayingWhy) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;
        const char* why; // a word of the line
    };
    // Opening a FIFO to read normally blocks until someone writes, and /dev/zero never reaches an
    // end. Both must be turned away by the kind of file, before any reading.
    const Case cases[] = {
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "regular"},
        {"a link to an endless device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, "regular"},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "regular"},
        {"a file past the cap",
         [](const fs::path& file) {
             // The value alone is as long as the cap, and the key, quotes and braces put the file
             // 16 bytes past it.
             std::ofstream(file) << R"({"adsGameId":")" << std::string(Config::kMaxFileBytes, 'x') << "\"}";
         },
         "bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path file = dir.path / Config::kFileName;
        c.make(file);
        EXPECT_TRUE(endsWellWithin(5, [&] {
            LogCapture log;
            const Config settings = Config::load(file);
            // The reason is checked inside the child, where the log was captured.
            return !settings.has("adsGameId") && log.lines.size() == 1 && log.lines[0].find(c.why) != std::string::npos;
        })) << "the start neither blocks nor reads without end, and says why once";
    }
    ScratchDir dir;
    const fs::path file = dir.path / Config::kFileName;
    // Half the cap plus the same 16 bytes stays within the limit, so the whole value must come
    // back.
    std::ofstream(file) << R"({"adsGameId":")" << std::string(Config::kMaxFileBytes / 2, 'x') << "\"}";
    EXPECT_EQ(Config::load(file).getString("adsGameId", "d").size(), Config::kMaxFileBytes / 2)
        << "a file within the cap is read whole";
}

TEST(Config, NestingTooDeepToWalkRefusesTheFileBeforeAnythingDescribesIt) {
    // 60,000 nested arrays under a key the game reads: describing it for the warning would recurse 60,000 deep.
    const std::string deep = R"({"adsGameId":)" + std::string(60000, '[') + std::string(60000, ']') + "}";
    // The second text is given its length of 22: 17 characters of valid object, a NUL and "junk".
    // Without the length the string would end at the NUL and parse as a good file.
    for (const std::string& text : {deep, std::string("{\"adsGameId\":\"a\"}\0junk", 22)}) {
        SCOPED_TRACE(text.substr(0, 20));
        LogCapture log;
        const Config settings = Config::parse(text);
        EXPECT_FALSE(settings.has("adsGameId"));
        // Asked only if the key is gone. Had the parse kept the deep value, the getter would try
        // to describe it and could overflow the stack, ending the whole run instead of failing
        // this test.
        if (!settings.has("adsGameId")) {
            EXPECT_EQ(settings.getString("adsGameId", "d"), "d");
        }
        ASSERT_EQ(log.lines.size(), 1u);
        // The warning must not carry the text along, which is over 120,000 characters in the first
        // case.
        EXPECT_LT(log.lines[0].size(), 300u);
    }
    LogCapture log;
    // Four levels are accepted by the parse, so here the getter is what refuses the value, for its
    // kind.
    const Config shallow = Config::parse(R"({"adsGameId":[[[[1]]]]})");
    EXPECT_EQ(shallow.getString("adsGameId", "d"), "d");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("an array"), std::string::npos) << "a value is described, never dumped whole";
}
